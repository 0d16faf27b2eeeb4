# The generated KERNEL stub's Q_ constants must give every reference slot of KERNEL the
# number kernel_reference_slots.txt gives it ("<slot> <NAME>" per line, in slot order):
# a natives file compiled against one build's stub names the same entities in the next.
#   cmake -DSTUB=kernel_stub.h -DEXPECTED=kernel_reference_slots.txt -P reference_slots_check.cmake
file(STRINGS ${STUB} lines REGEX "^inline constexpr uint16_t Q_[A-Za-z_0-9]+ = [0-9]+;$")
set(actual "")
foreach(line ${lines})
    string(REGEX REPLACE "^inline constexpr uint16_t Q_([A-Za-z_0-9]+) = ([0-9]+);$" "\\2 \\1" slot "${line}")
    string(APPEND actual "${slot}\n")
endforeach()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "KERNEL's reference slots differ from ${EXPECTED}:\n${actual}")
endif()
