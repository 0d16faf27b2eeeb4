# Program pools, futures and shared variables run threads: they carry the concurrency
# label (run under ThreadSanitizer by make test-tsan) and a bound on their time.
foreach(test qel_programs_futures_test qel_programs_shared_variables_test qel_programs_pools_test
        qel_programs_run_main_test qel_programs_futures_table_test)
    if(TEST ${test})
        set_tests_properties(${test} PROPERTIES LABELS concurrency TIMEOUT 60)
    endif()
    if(TEST ${test}_gc_stress)
        set_tests_properties(${test}_gc_stress PROPERTIES LABELS concurrency TIMEOUT 60)
    endif()
endforeach()
# The futures table runs its qel program with qelrun, built with the test (so in the
# sanitizer builds too).
if(TARGET qel_programs_futures_table_test)
    add_dependencies(qel_programs_futures_table_test qelrun)
    target_compile_definitions(qel_programs_futures_table_test PRIVATE QEL_QELRUN="$<TARGET_FILE:qelrun>")
endif()
