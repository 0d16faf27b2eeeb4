# Compiler flags shared by every target, sanitizer builds, and the helpers that add
# tests, benchmarks and fuzz targets in one uniform way.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Programs and libraries are linked by lld when it is installed: on the sanitizer builds'
# test programs it takes a third to a half of the default linker's time. OSTREL_LINKER
# names another linker for -fuse-ld= (bfd, gold), or none (empty) for the compiler's own.
find_program(OSTREL_LLD ld.lld)
if(OSTREL_LLD)
    set(ostrel_default_linker lld)
else()
    set(ostrel_default_linker "")
endif()
set(OSTREL_LINKER "${ostrel_default_linker}" CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
if(OSTREL_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=${OSTREL_LINKER} OSTREL_LINKER_WORKS_${OSTREL_LINKER})
    if(OSTREL_LINKER_WORKS_${OSTREL_LINKER})
        add_link_options(-fuse-ld=${OSTREL_LINKER})
    else()
        message(WARNING "The compiler cannot link with -fuse-ld=${OSTREL_LINKER}: its default linker is used")
    endif()
endif()

if(OSTREL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(OSTREL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    add_compile_definitions(OSTREL_ASAN=1)
elseif(OSTREL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    add_compile_definitions(OSTREL_TSAN=1)
endif()

# ostrel_use_headers(<target> <used target>...)
# Compiles target against the headers of the targets named (their include folders,
# definitions and options) without linking them: for a static library of code shared by
# programs that each bring their own kernel or toolbox, shared or static.
function(ostrel_use_headers target)
    foreach(used ${ARGN})
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${used},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${used},INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${used},INTERFACE_COMPILE_OPTIONS>)
    endforeach()
endfunction()

# ostrel_use_test_pch(<target>...)
# Compiles the targets' sources with GoogleTest, GoogleMock and the standard headers tests
# use most precompiled once per configuration (GCC only; OSTREL_TEST_PCH=OFF turns it off).
# The header is built by ostrel_test_pch, a program with only the flags every test shares
# (the build's options and GoogleTest's definitions); GCC uses it for a source whose own
# definitions leave those headers alone and otherwise reads the headers themselves, so a
# test's own definitions cost it the time saved, never its correctness. Sources every test
# includes first are listed here; a test's other headers are its own.
option(OSTREL_TEST_PCH "Precompile GoogleTest once for all tests (GCC)" ON)
function(ostrel_use_test_pch)
    if(NOT OSTREL_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    if(NOT TARGET ostrel_test_pch)
        find_package(GTest REQUIRED)
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/ostrel_test_pch/main.cpp CONTENT "int main() { return 0; }\n")
        add_executable(ostrel_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/ostrel_test_pch/main.cpp)
        target_link_libraries(ostrel_test_pch PRIVATE GTest::gtest GTest::gmock)
        target_precompile_headers(ostrel_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <algorithm>
            <array> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional> <map> <memory>
            <optional> <sstream> <string> <string_view> <thread> <vector>)
    endif()
    foreach(target ${ARGN})
        target_precompile_headers(${target} REUSE_FROM ostrel_test_pch)
    endforeach()
    # ccache takes a compile that uses a precompiled header only with this sloppiness
    # (otherwise it runs the compiler every time and caches nothing).
    if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
        set(sloppiness $ENV{CCACHE_SLOPPINESS})
        string(REPLACE "," ";" sloppiness "${sloppiness}")
        list(APPEND sloppiness pch_defines time_macros)
        list(REMOVE_DUPLICATES sloppiness)
        list(JOIN sloppiness "," sloppiness)
        set_target_properties(ostrel_test_pch ${ARGN} PROPERTIES CXX_COMPILER_LAUNCHER
            "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=${sloppiness};${CMAKE_CXX_COMPILER_LAUNCHER}")
    endif()
endfunction()

# ostrel_add_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# One GoogleTest executable registered as one ctest test.
function(ostrel_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    ostrel_use_test_pch(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# ostrel_add_xvfb_test(NAME SOURCES src... LIBS lib... [PACKAGES module...])
# A GoogleTest executable run under a private X server (xvfb-run -a, one 1024x768 screen,
# never reset between clients so a test can reconnect at once),
# linked with Xlib and the pkg-config modules named, labelled display and xvfb. Without
# xvfb-run or those modules the test is still registered and fails, so a missing
# dependency never passes as a skip.
function(ostrel_add_xvfb_test name)
    cmake_parse_arguments(X "" "" "SOURCES;LIBS;PACKAGES" ${ARGN})
    find_package(PkgConfig REQUIRED)
    find_package(GTest REQUIRED)
    find_program(OSTREL_XVFB_RUN xvfb-run)
    pkg_check_modules(${name}_X IMPORTED_TARGET x11 ${X_PACKAGES})
    if(NOT OSTREL_XVFB_RUN OR NOT ${name}_X_FOUND)
        message(WARNING "xvfb-run or x11 ${X_PACKAGES} is missing: ${name} will fail")
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E false)
        return()
    endif()
    add_executable(${name} ${X_SOURCES})
    target_link_libraries(${name} PRIVATE ${X_LIBS} PkgConfig::${name}_X GTest::gtest GTest::gtest_main)
    ostrel_use_test_pch(${name})
    add_test(NAME ${name} COMMAND ${OSTREL_XVFB_RUN} -a -s "-screen 0 1024x768x24 -noreset" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/toolbox/display/lsan_x11.supp"
        LABELS "display;xvfb")
endfunction()

# ostrel_add_benchmark(NAME SOURCES src... LIBS lib...)
# A Google Benchmark executable named bench-NAME; never registered as a test.
function(ostrel_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(bench-${name} ${B_SOURCES})
    target_link_libraries(bench-${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# ostrel_add_fuzzer(NAME SOURCES src... LIBS lib...)
# A libFuzzer target written to <build>/fuzz/bin/fuzz-NAME; seeds live in fuzz/seeds/NAME.
function(ostrel_add_fuzzer name)
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(fuzz-${name} ${F_SOURCES})
    target_link_libraries(fuzz-${name} PRIVATE ${F_LIBS})
    target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/bin)
endfunction()

# GCC 12's optimiser warns falsely (-Wrestrict, -Warray-bounds) about the std::string copies
# it inlines into tests (inserts such as `"M" + std::to_string(i)`, and strings made from
# heap object data); GCC 13 no longer does. Only these two warnings, only in the sources
# named.
function(ostrel_quiet_gcc12_string_warnings)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        set_property(SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS
                     -Wno-restrict -Wno-array-bounds)
    endif()
endfunction()
