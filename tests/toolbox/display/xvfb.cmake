# The sdl display backend's smoke test: a test binary run under a private X server.
ostrel_add_xvfb_test(toolbox_display_sdl_xvfb SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_xvfb_check.cpp
                     LIBS toolbox_static)
