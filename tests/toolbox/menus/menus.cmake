# The menu bar, menu clicks and the wheel under the sdl backend, driven by XTest.
ostrel_add_xvfb_test(toolbox_menus_sdl_xvfb SOURCES ${CMAKE_CURRENT_LIST_DIR}/menus_sdl_xvfb_check.cpp
                     LIBS toolbox_static PACKAGES xtst)
