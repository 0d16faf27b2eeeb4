# The authoring program ends with status 1 and the error's text (code 0x2000000C,
# 536870924) on standard error when its splash picture is missing: a copy whose resource
# file has no PICT 128, so no kernel runs.
#   cmake -DFOLDER=build/<config>/editor -DWORK=folder -P editor_failures_check.cmake
set(program Editor.app/Contents/Linux/editor)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${FOLDER}/ DESTINATION ${WORK}/no_picture)
set(resources ${WORK}/no_picture/Editor.app/Contents/Resources/Editor.resources)
file(READ ${resources} text)
string(REGEX REPLACE "resource 'PICT' 128[^\n]*\n[^\n]*\nend\n" "" stripped "${text}")
if(stripped STREQUAL text)
    message(FATAL_ERROR "no PICT 128 in ${resources}")
endif()
file(WRITE ${resources} "${stripped}")
execute_process(COMMAND ${WORK}/no_picture/${program} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE errors TIMEOUT 120)
if(NOT status EQUAL 1)
    message(FATAL_ERROR "the editor ended with ${status} (1 expected): ${out}${errors}")
endif()
if(NOT errors MATCHES "^editor: [^\n]+ \\[536870924\\]\n$")
    message(FATAL_ERROR "no splash error on standard error: '${errors}'")
endif()
message(STATUS "no_picture: ${errors}")
