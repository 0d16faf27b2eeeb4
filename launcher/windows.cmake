# The Windows builds of the launcher, as cross-compiled sub-builds of windows/ with mingw-w64:
# i686, the 32-bit Launcher.exe that ships, and x86_64, the same sources with the test
# programs, which the tests run under wine64 (this machine's kernel runs no 32-bit code).
# Both compile expat from Debian's source package, fetched once into the build folder.
include(ExternalProject)

find_program(OSTREL_MINGW_I686 i686-w64-mingw32-g++)
find_program(OSTREL_MINGW_X86_64 x86_64-w64-mingw32-g++)
if(NOT OSTREL_MINGW_I686 OR NOT OSTREL_MINGW_X86_64)
    message(FATAL_ERROR "mingw-w64 (g++-mingw-w64-i686, g++-mingw-w64-x86-64) is missing: run scripts/install-deps")
endif()

set(launcher_expat_source ${CMAKE_CURRENT_BINARY_DIR}/expat-source)
ExternalProject_Add(launcher_expat_source
    PREFIX ${CMAKE_CURRENT_BINARY_DIR}/expat-fetch
    DOWNLOAD_COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/fetch-expat-source ${launcher_expat_source}
    CONFIGURE_COMMAND ""
    BUILD_COMMAND ""
    INSTALL_COMMAND "")

set(test_programs_i686 "")
set(test_programs_x86_64 ${CMAKE_SOURCE_DIR}/tests/launcher/windows)
foreach(architecture i686 x86_64)
    ExternalProject_Add(launcher_windows_${architecture}
        SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/windows
        BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/windows-${architecture}
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/windows/mingw-${architecture}.cmake
            -DCMAKE_BUILD_TYPE=Release
            -DEXPAT_SOURCE_DIR=${launcher_expat_source}/expat
            -DOSTREL_LAUNCHER_TEST_PROGRAMS=${test_programs_${architecture}}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        DEPENDS launcher_expat_source)
endforeach()

# Where the tests find the programs.
set(OSTREL_LAUNCHER_EXE_I686 ${CMAKE_CURRENT_BINARY_DIR}/windows-i686/Launcher.exe CACHE INTERNAL "")
set(OSTREL_LAUNCHER_WINDOWS_TEST_BUILD ${CMAKE_CURRENT_BINARY_DIR}/windows-x86_64 CACHE INTERNAL "")
