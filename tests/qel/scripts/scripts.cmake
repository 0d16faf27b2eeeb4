# Every tests/qel/scripts/<name>.q is a qel program run by qelrun: the test passes when the
# program ends with error 0. Each runs a second time with the collector forced at every
# allocation. Every program gets two arguments, the fixtures folder and a work folder of
# its own run (each ending with "/"), so that runs side by side never share a file.
file(GLOB qel_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.q)
set(qel_script_fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures/)
foreach(script ${qel_scripts})
    get_filename_component(name ${script} NAME_WE)
    foreach(variant plain gc_stress)
        set(test qel_script_${name})
        if(variant STREQUAL "gc_stress")
            set(test ${test}_gc_stress)
        endif()
        set(work ${CMAKE_CURRENT_BINARY_DIR}/script_work/${test}/)
        add_test(NAME ${test}_work COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
        add_test(NAME ${test} COMMAND qelrun ${script} ${qel_script_fixtures} ${work})
        set_tests_properties(${test}_work PROPERTIES FIXTURES_SETUP ${test}_work)
        set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${test}_work)
    endforeach()
    set_tests_properties(qel_script_${name}_gc_stress PROPERTIES ENVIRONMENT QEL_GC_STRESS=1)
endforeach()

# The tool chain: how runs end, and compiled modules that read and write back unchanged.
set(toolchain ${CMAKE_CURRENT_LIST_DIR}/../toolchain)
add_test(NAME qel_toolchain_object_main COMMAND qelrun ${toolchain}/object_main.q)
set_tests_properties(qel_toolchain_object_main PROPERTIES PASS_REGULAR_EXPRESSION "error 536870913 \\(0x20000001\\)")
add_test(NAME qel_toolchain_no_arguments COMMAND qelrun ${toolchain}/count_arguments.q)
set_tests_properties(qel_toolchain_no_arguments PROPERTIES PASS_REGULAR_EXPRESSION "error 100 \\(0x00000064\\)")
add_test(NAME qel_toolchain_two_arguments COMMAND qelrun ${toolchain}/count_arguments.q one two)
set_tests_properties(qel_toolchain_two_arguments PROPERTIES PASS_REGULAR_EXPRESSION "error 102 \\(0x00000066\\)")
# A program run without -L needs no temporary folder: it runs where none can be made.
add_test(NAME qel_toolchain_no_temporary_folder COMMAND qelrun ${toolchain}/count_arguments.q one)
set_tests_properties(qel_toolchain_no_temporary_folder PROPERTIES
    ENVIRONMENT TMPDIR=${CMAKE_CURRENT_BINARY_DIR}/no_such_folder
    PASS_REGULAR_EXPRESSION "error 101 \\(0x00000065\\)")
add_test(NAME qel_toolchain_missing_program COMMAND qelrun ${toolchain}/no_such_program.q)
set_tests_properties(qel_toolchain_missing_program PROPERTIES WILL_FAIL TRUE)

# Modules that import a host module find it where the hosts' bundles keep it; the table
# plug-ins import the styled text plug-in's module, found in its bundle.
set(rewrite_arguments -DQELC=$<TARGET_FILE:qelc> -DKERNEL_FOLDER=${QEL_KERNEL_FOLDER}
    "-DLIBRARIES=${OSTREL_PLAYER_FOLDER}/Player.app/Contents/Resources\\;${OSTREL_EDITOR_FOLDER}/Editor.app/Contents/Resources\\;${OSTREL_EDITOR_FOLDER}/modules/EditScribl.bundle/Contents/Resources")
get_property(compiled_modules GLOBAL PROPERTY QEL_COMPILED_MODULES)
foreach(module ${compiled_modules})
    get_filename_component(name ${module} NAME_WE)
    # Two modules of one name (the harness's RunVessa and the player's) get two tests.
    while(TEST qel_toolchain_rewrite_${name})
        set(name ${name}_again)
    endwhile()
    add_test(NAME qel_toolchain_rewrite_${name}
             COMMAND ${CMAKE_COMMAND} ${rewrite_arguments} -DMODULE=${module}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/rewrite/${name} -P ${toolchain}/rewrite_check.cmake)
endforeach()
file(GLOB qel_programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.q ${toolchain}/*.q)
foreach(program ${qel_programs})
    get_filename_component(name ${program} NAME_WE)
    add_test(NAME qel_toolchain_rewrite_program_${name}
             COMMAND ${CMAKE_COMMAND} ${rewrite_arguments} -DSOURCE=${program}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/rewrite/program_${name} -P ${toolchain}/rewrite_check.cmake)
endforeach()

add_test(NAME qel_toolchain_kernel_natives_table
         COMMAND ${CMAKE_COMMAND} -DSTUB=${QEL_KERNEL_FOLDER}/generated/kernel_stub.h -DTABLE=natives
                 -DEXPECTED=${toolchain}/kernel_natives.txt -P ${toolchain}/stub_table_check.cmake)
add_test(NAME qel_toolchain_kernel_reference_slots
         COMMAND ${CMAKE_COMMAND} -DSTUB=${QEL_KERNEL_FOLDER}/generated/kernel_stub.h -DTABLE=slots
                 -DEXPECTED=${toolchain}/kernel_reference_slots.txt -P ${toolchain}/stub_table_check.cmake)
add_test(NAME qel_toolchain_slot_layout
         COMMAND ${CMAKE_COMMAND} -DQELC=$<TARGET_FILE:qelc> -DKERNEL_FOLDER=${QEL_KERNEL_FOLDER}
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/slot_layout -P ${toolchain}/slot_layout/slot_layout_check.cmake)

# How qelrun reports a failure: the code, its name, the file and line of the failing send
# (from the program's line marks), and what was not understood; a passing run prints
# nothing. failures.q picks its failure by its argument.
function(qel_failure_report how expected)
    add_test(NAME qel_toolchain_failure_${how} COMMAND qelrun ${toolchain}/failures.q ${how})
    set_tests_properties(qel_toolchain_failure_${how} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endfunction()
set(failures_at "[^\n]*/failures\\.q")
qel_failure_report(overflow "^error 536870913 \\(0x20000001\\) runtime failure at ${failures_at}:8\n$")
qel_failure_report(divide "^error 536870913 \\(0x20000001\\) runtime failure at ${failures_at}:18\n$")
qel_failure_report(understood
    "^error 536870913 \\(0x20000001\\) runtime failure at ${failures_at}:19: message Count not understood by INTEGER\n$")
qel_failure_report(heap "^error 12 \\(0x0000000C\\) out of memory at ${failures_at}:20\n$")
qel_failure_report(kernel
    "^error 536870913 \\(0x20000001\\) runtime failure at [^\n]*/KERNEL\\.q:[0-9]+ \\(sent from ${failures_at}:21\\): message binary @ not understood by NONE\n$")
qel_failure_report(future "^error 536870913 \\(0x20000001\\) runtime failure at ${failures_at}:22\n$")
qel_failure_report(signal "^error 100 \\(0x00000064\\) at ${failures_at}:23\n$")
add_test(NAME qel_toolchain_failure_none COMMAND qelrun ${toolchain}/failures.q)
set_tests_properties(qel_toolchain_failure_none PROPERTIES FAIL_REGULAR_EXPRESSION ".")
# Compiled by qelc in a process of its own, the program keeps its line marks.
add_test(NAME qel_toolchain_failure_outside_compiler COMMAND qelrun ${toolchain}/failures.q overflow)
set_tests_properties(qel_toolchain_failure_outside_compiler PROPERTIES ENVIRONMENT QELC=$<TARGET_FILE:qelc>
    PASS_REGULAR_EXPRESSION "^error 536870913 \\(0x20000001\\) runtime failure at ${failures_at}:8\n$")
