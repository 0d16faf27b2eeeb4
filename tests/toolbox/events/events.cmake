# Waits woken from other threads and by a signal: also run under ThreadSanitizer.
set_tests_properties(toolbox_events_wake_concurrency_test PROPERTIES LABELS concurrency)
