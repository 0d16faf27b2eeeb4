# Every bench/lang/<name>.q runs at its small size (any argument) under qelrun, so the
# language benchmarks keep compiling and checking their own results; each also runs with
# the collector forced at every allocation.
file(GLOB qel_bench_programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.q)
foreach(program ${qel_bench_programs})
    get_filename_component(name ${program} NAME_WE)
    add_test(NAME qel_bench_${name} COMMAND qelrun ${program} small)
    add_test(NAME qel_bench_${name}_gc_stress COMMAND qelrun ${program} small)
    set_tests_properties(qel_bench_${name}_gc_stress PROPERTIES ENVIRONMENT QEL_GC_STRESS=1)
endforeach()
