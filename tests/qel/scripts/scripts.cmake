# Every tests/qel/scripts/<name>.q is a qel program run by qelrun: the test passes when the
# program ends with error 0. Each runs a second time with the collector forced at every
# allocation.
file(GLOB qel_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.q)
foreach(script ${qel_scripts})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME qel_script_${name} COMMAND qelrun ${script})
    add_test(NAME qel_script_${name}_gc_stress COMMAND qelrun ${script})
    set_tests_properties(qel_script_${name}_gc_stress PROPERTIES ENVIRONMENT QEL_GC_STRESS=1)
endforeach()
