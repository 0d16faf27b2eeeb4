# Controls under the sdl backend: a pane's drawing on screen and both buttons, through XTest.
ostrel_add_xvfb_test(toolbox_controls_sdl_xvfb SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_controls_xvfb_check.cpp
                     LIBS toolbox_static PACKAGES xtst)
