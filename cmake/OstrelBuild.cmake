# Compiler flags shared by every target, sanitizer builds, and the helpers that add
# tests, benchmarks and fuzz targets in one uniform way.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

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

# ostrel_add_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# One GoogleTest executable registered as one ctest test.
function(ostrel_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    find_package(GTest REQUIRED)
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    add_test(NAME ${name} COMMAND ${name})
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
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
