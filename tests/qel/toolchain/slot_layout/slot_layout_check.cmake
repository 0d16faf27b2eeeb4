# qelc --slots: a module laid out by a slot layout gets the layout's Q_ constants and
# reads back as it was written; a layout that does not fit the module, or is no layout,
# fails the compilation with its reason and leaves no compiled module.
#   cmake -DQELC=... -DKERNEL_FOLDER=... -DWORK=folder -P slot_layout_check.cmake
set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(compiled ${WORK}/laid_out.qel)
set(stub ${WORK}/laid_out_stub.h)

# Compiles laid_out.q with the layout; sets status and errors in the caller.
macro(compile_with layout)
    file(REMOVE ${compiled})
    execute_process(COMMAND ${QELC} --kernel ${KERNEL_FOLDER} --stub ${stub} --slots ${layout} -o ${compiled}
                            ${here}/laid_out.q
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
endmacro()

compile_with(${here}/laid_out.slots)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "qelc refuses laid_out.slots:\n${errors}")
endif()
file(STRINGS ${stub} lines REGEX "^inline constexpr uint16_t Q_[A-Za-z_0-9]+ = [0-9]+;$")
set(constants "")
foreach(line ${lines})
    string(REGEX REPLACE "^inline constexpr uint16_t Q_([A-Za-z_0-9]+) = ([0-9]+);$" "\\2 \\1" constant "${line}")
    string(APPEND constants "${constant}\n")
endforeach()
file(STRINGS ${here}/laid_out.slots entries REGEX "^[0-9]")
list(JOIN entries "\n" layout)
if(NOT constants STREQUAL "${layout}\n")
    message(FATAL_ERROR "the stub's constants do not follow laid_out.slots:\n${constants}")
endif()
# Reading the module links it (a class before its parent, the object in its new slot) and
# checks its code; written again, it must be the same bytes.
execute_process(COMMAND ${QELC} --rewrite --kernel ${KERNEL_FOLDER} ${compiled} ${WORK}/again.qel
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "qelc cannot read the laid-out module:\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${compiled} ${WORK}/again.qel RESULT_VARIABLE different)
if(NOT different EQUAL 0)
    message(FATAL_ERROR "the laid-out module written again differs from what was read")
endif()

# A layout that qelc must refuse with the reason matched by pattern.
function(expect_refusal case text pattern)
    set(layout ${WORK}/${case}.slots)
    file(WRITE ${layout} "${text}")
    compile_with(${layout})
    if(status EQUAL 0 OR EXISTS ${compiled})
        message(SEND_ERROR "${case}: qelc takes the layout")
    elseif(NOT errors MATCHES "${pattern}")
        message(SEND_ERROR "${case}: qelc refuses the layout for another reason:\n${errors}")
    endif()
endfunction()

set(messages "0 GAMMA\n1 BETA\n2 ALPHA\n")
set(rest "3 CSECOND\n4 CFIRST\n5 LAID_OUT\n")
expect_refusal(entity_left_out "0 GAMMA\n1 BETA\n2 CSECOND\n3 CFIRST\n4 LAID_OUT\n"
               "laid_out\\.q:7: error: Alpha has no slot in the slot layout")
expect_refusal(name_of_nothing "${messages}${rest}6 DELTA\n"
               "slot 6 of the slot layout, DELTA, names nothing in the module")
expect_refusal(name_twice "${messages}${rest}6 beta\n" "beta is twice in the slot layout \\(slots 1 and 6\\)")
expect_refusal(class_among_messages "0 GAMMA\n1 CSECOND\n2 ALPHA\n3 BETA\n4 CFIRST\n5 LAID_OUT\n"
               "laid_out\\.q:11: error: cSecond cannot take slot 1 of the slot layout, among the messages")
expect_refusal(no_entry_line "# a comment\n\n0 GAMMA BETA\n" "no_entry_line\\.slots:3: error: a slot layout line is")
expect_refusal(slot_out_of_turn "${messages}4 CSECOND\n" "slot_out_of_turn\\.slots:4: error: slot 4 where slot 3 is due")
expect_refusal(no_slot "# nothing here\n" "no_slot\\.slots: error: the slot layout names no slot")
file(REMOVE ${compiled})
execute_process(COMMAND ${QELC} --kernel ${KERNEL_FOLDER} --slots ${WORK}/missing.slots -o ${compiled} ${here}/laid_out.q
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(status EQUAL 0 OR NOT errors MATCHES "missing\\.slots: error: cannot open the slot layout")
    message(SEND_ERROR "a missing layout: qelc answers ${status}:\n${errors}")
endif()
