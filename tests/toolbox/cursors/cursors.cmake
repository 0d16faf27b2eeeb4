# The cursor's smoke test under the sdl backend, on a private X server (xvfb-run -a),
# reading the server's cursor through XFixes. Like the display's, it fails without them.
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_program(OSTREL_XVFB_RUN xvfb-run)
pkg_check_modules(OSTREL_XFIXES IMPORTED_TARGET x11 xfixes)

if(OSTREL_XVFB_RUN AND OSTREL_XFIXES_FOUND)
    add_executable(toolbox_cursors_sdl_xvfb ${CMAKE_CURRENT_LIST_DIR}/sdl_cursor_xvfb_check.cpp)
    target_link_libraries(toolbox_cursors_sdl_xvfb PRIVATE toolbox_static PkgConfig::OSTREL_XFIXES GTest::gtest
                                                           GTest::gtest_main)
    add_test(NAME toolbox_cursors_sdl_xvfb
             COMMAND ${OSTREL_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:toolbox_cursors_sdl_xvfb>)
    set_tests_properties(toolbox_cursors_sdl_xvfb PROPERTIES
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../display/lsan_x11.supp"
        LABELS "display;xvfb")
else()
    message(WARNING "xvfb-run or XFixes (libxfixes-dev) is missing: the sdl cursor test will fail")
    add_test(NAME toolbox_cursors_sdl_xvfb COMMAND ${CMAKE_COMMAND} -E false)
endif()
