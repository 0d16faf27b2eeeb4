# A second run of every model test with the collector stress switch on: the machine
# collector then runs before every allocation and poisons what it vacates. Include this
# file after the qel tests are defined (the targets qel_model_<name> must exist).
file(GLOB qel_model_stress_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
foreach(source ${qel_model_stress_sources})
    get_filename_component(name ${source} NAME_WE)
    add_test(NAME qel_model_${name}_stress COMMAND qel_model_${name})
    set_tests_properties(qel_model_${name}_stress PROPERTIES ENVIRONMENT QEL_GC_STRESS=1)
endforeach()
