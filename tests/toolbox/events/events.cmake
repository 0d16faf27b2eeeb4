# Waits woken from other threads and by a signal: also run under ThreadSanitizer.
set_tests_properties(toolbox_events_wake_concurrency_test PROPERTIES LABELS concurrency)
# Real input under the sdl backend, driven by XTest on a private X server.
ostrel_add_xvfb_test(toolbox_events_sdl_input_xvfb SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_input_xvfb_check.cpp
                     LIBS toolbox_static PACKAGES xtst)
