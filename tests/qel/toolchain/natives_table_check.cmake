# The generated KERNEL stub's externals table must list, selector by selector, the natives
# of kernel_natives.txt ("<selector> <native>" per line, 0 being qelPoke).
#   cmake -DSTUB=kernel_stub.h -DEXPECTED=kernel_natives.txt -P natives_table_check.cmake
file(STRINGS ${STUB} lines REGEX "^    [A-Za-z_0-9]+,( // [0-9]+)?$")
set(actual "")
set(selector 0)
foreach(line ${lines})
    string(REGEX REPLACE "^    ([A-Za-z_0-9]+),.*$" "\\1" native "${line}")
    if(native STREQUAL "nullptr")
        break()
    endif()
    string(APPEND actual "${selector} ${native}\n")
    math(EXPR selector "${selector} + 1")
endforeach()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "KERNEL's natives table differs from ${EXPECTED}:\n${actual}")
endif()
