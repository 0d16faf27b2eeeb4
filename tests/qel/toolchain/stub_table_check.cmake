# The generated KERNEL stub against a table of this folder, one "<number> <name>" a line:
# with TABLE=natives its externals table, selector by selector (0 being qelPoke), against
# kernel_natives.txt; with TABLE=slots its Q_ constants, the reference slots of KERNEL in
# slot order, against kernel_reference_slots.txt. A natives file compiled against one
# build's stub must name the same natives and entities in the next.
#   cmake -DSTUB=kernel_stub.h -DTABLE=natives|slots -DEXPECTED=table.txt -P stub_table_check.cmake
set(actual "")
if(TABLE STREQUAL "natives")
    file(STRINGS ${STUB} lines REGEX "^    [A-Za-z_0-9]+,( // [0-9]+)?$")
    set(selector 0)
    foreach(line ${lines})
        string(REGEX REPLACE "^    ([A-Za-z_0-9]+),.*$" "\\1" native "${line}")
        if(native STREQUAL "nullptr")
            break()
        endif()
        string(APPEND actual "${selector} ${native}\n")
        math(EXPR selector "${selector} + 1")
    endforeach()
elseif(TABLE STREQUAL "slots")
    file(STRINGS ${STUB} lines REGEX "^inline constexpr uint16_t Q_[A-Za-z_0-9]+ = [0-9]+;$")
    foreach(line ${lines})
        string(REGEX REPLACE "^inline constexpr uint16_t Q_([A-Za-z_0-9]+) = ([0-9]+);$" "\\2 \\1" slot "${line}")
        string(APPEND actual "${slot}\n")
    endforeach()
else()
    message(FATAL_ERROR "TABLE must be natives or slots")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "KERNEL's ${TABLE} table differs from ${EXPECTED}:\n${actual}")
endif()
