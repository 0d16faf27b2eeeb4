# The sdl display backend's smoke test: a test binary run under a private X server
# (xvfb-run -a). Without xvfb-run or Xlib the test is still registered and fails,
# so a missing dependency never passes as a skip.
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_program(OSTREL_XVFB_RUN xvfb-run)
pkg_check_modules(OSTREL_XLIB IMPORTED_TARGET x11)

if(OSTREL_XVFB_RUN AND OSTREL_XLIB_FOUND)
    add_executable(toolbox_display_sdl_xvfb ${CMAKE_CURRENT_LIST_DIR}/sdl_xvfb_check.cpp)
    target_link_libraries(toolbox_display_sdl_xvfb PRIVATE toolbox_static PkgConfig::OSTREL_XLIB GTest::gtest
                                                           GTest::gtest_main)
    add_test(NAME toolbox_display_sdl_xvfb
             COMMAND ${OSTREL_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:toolbox_display_sdl_xvfb>)
    set_tests_properties(toolbox_display_sdl_xvfb PROPERTIES
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_x11.supp"
        LABELS "display;xvfb")
else()
    message(WARNING "xvfb-run or Xlib (libx11-dev) is missing: the sdl backend test will fail")
    add_test(NAME toolbox_display_sdl_xvfb COMMAND ${CMAKE_COMMAND} -E false)
endif()
