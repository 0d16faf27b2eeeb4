# The cursor's smoke test under the sdl backend, reading the X server's cursor through XFixes.
ostrel_add_xvfb_test(toolbox_cursors_sdl_xvfb SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_cursor_xvfb_check.cpp
                     LIBS toolbox_static PACKAGES xfixes)
