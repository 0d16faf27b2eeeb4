# The loader tests' plug-in: a natives library that resolves the kernel's functions from
# the test executable, which therefore exports them.
add_library(qel_test_plug_a SHARED ${CMAKE_CURRENT_LIST_DIR}/plugin/plug_a.cpp)
target_include_directories(qel_test_plug_a PRIVATE ${PROJECT_SOURCE_DIR}/qel/include)
set_target_properties(qel_test_plug_a PROPERTIES PREFIX "" OUTPUT_NAME PlugA)
if(TARGET qel_modules_bundles_test)
    add_dependencies(qel_modules_bundles_test qel_test_plug_a)
    set_target_properties(qel_modules_bundles_test PROPERTIES ENABLE_EXPORTS ON)
    target_compile_definitions(qel_modules_bundles_test PRIVATE QEL_TEST_PLUGIN="$<TARGET_FILE:qel_test_plug_a>")
endif()
# The kernel lock's cases run under ThreadSanitizer too (make test-tsan).
if(TEST qel_startup_kernel_lock_test)
    set_tests_properties(qel_startup_kernel_lock_test PROPERTIES LABELS concurrency TIMEOUT 120)
endif()
