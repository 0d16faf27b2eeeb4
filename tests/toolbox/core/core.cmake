# The interrupt executor's tests: also run under ThreadSanitizer.
set_tests_properties(toolbox_core_interrupt_executor_test PROPERTIES LABELS concurrency)
