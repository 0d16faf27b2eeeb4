# Natives compiled once against one build's host stub and linked into programs whose
# modules share the name but not the slots (a host and its test harness): with
# QEL_STUB_SLOTS_AT_LINK each program's natives read the Q_ constants of its own module.
# laid_out.q is compiled twice as a host module, once in source order and once by
# laid_out.slots, which reverses every kind's slots; reads_slots.cpp is compiled once,
# against the first stub, and each program prints the slots it reads through it.
set(slots_at_link_folder ${CMAKE_CURRENT_BINARY_DIR}/slots_at_link)
set(slots_at_link_source ${CMAKE_CURRENT_LIST_DIR}/../slot_layout)
foreach(build source_order:OFF laid_out:ON)
    string(REPLACE ":" ";" build ${build})
    list(GET build 0 name)
    list(GET build 1 with_layout)
    set(layout)
    if(with_layout)
        set(layout SLOTS ${slots_at_link_source}/laid_out.slots)
    endif()
    qel_add_module(laid_out ${slots_at_link_source}/laid_out.q MAIN TARGET slots_at_link_${name} ${layout}
        STUB ${slots_at_link_folder}/${name}/host_stub.h OUTPUT_DIRECTORY ${slots_at_link_folder}/${name})
endforeach()
add_library(slots_at_link_natives OBJECT ${CMAKE_CURRENT_LIST_DIR}/reads_slots.cpp
    ${slots_at_link_folder}/source_order/host_stub.h)
target_include_directories(slots_at_link_natives PRIVATE ${slots_at_link_folder}/source_order)
target_compile_definitions(slots_at_link_natives PRIVATE QEL_STUB_CONSTANTS_ONLY=1 PUBLIC QEL_STUB_SLOTS_AT_LINK=1)
target_link_libraries(slots_at_link_natives PUBLIC qel)
foreach(build source_order:0_1_2_3_4_5 laid_out:2_1_0_4_3_5)
    string(REPLACE ":" ";" build ${build})
    list(GET build 0 name)
    list(GET build 1 slots)
    add_executable(slots_at_link_${name}_program ${CMAKE_CURRENT_LIST_DIR}/print_slots.cpp
        ${slots_at_link_folder}/${name}/host_stub.h)
    target_include_directories(slots_at_link_${name}_program PRIVATE ${slots_at_link_folder}/${name})
    target_link_libraries(slots_at_link_${name}_program PRIVATE slots_at_link_natives)
    add_test(NAME qel_toolchain_slots_at_link_${name} COMMAND slots_at_link_${name}_program)
    set_tests_properties(qel_toolchain_slots_at_link_${name} PROPERTIES PASS_REGULAR_EXPRESSION "^slots ${slots}\n$")
endforeach()
