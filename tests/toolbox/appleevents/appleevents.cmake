# Events posted from several threads: also run under ThreadSanitizer.
set_tests_properties(toolbox_appleevents_queue_concurrency_test PROPERTIES LABELS concurrency)
