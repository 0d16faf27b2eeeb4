# The channels churned from several threads: also run under ThreadSanitizer. Audio devices
# opened from those threads leave SDL's per-thread data behind (lsan_sdl.supp).
set_tests_properties(toolbox_sound_sound_concurrency_test PROPERTIES
    LABELS concurrency
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_sdl.supp")
