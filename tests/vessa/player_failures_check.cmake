# The player ends with status 1 and the error's text on standard error when its main
# program fails (a copy without the "modules" folder) and when its splash picture is
# missing (a copy whose resource file has no PICT 128, so no kernel runs).
#   cmake -DFOLDER=build/<config>/player -DWORK=folder -P player_failures_check.cmake
set(program Player.app/Contents/Linux/player)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

file(COPY ${FOLDER}/ DESTINATION ${WORK}/no_modules)
file(REMOVE_RECURSE ${WORK}/no_modules/modules)
file(COPY ${FOLDER}/ DESTINATION ${WORK}/no_picture)
set(resources ${WORK}/no_picture/Player.app/Contents/Resources/Player.resources)
file(READ ${resources} text)
string(REGEX REPLACE "resource 'PICT' 128[^\n]*\n[^\n]*\nend\n" "" stripped "${text}")
if(stripped STREQUAL text)
    message(FATAL_ERROR "no PICT 128 in ${resources}")
endif()
file(WRITE ${resources} "${stripped}")

foreach(case no_modules no_picture)
    execute_process(COMMAND ${WORK}/${case}/${program} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE errors TIMEOUT 120)
    if(NOT status EQUAL 1)
        message(FATAL_ERROR "${case}: the player ended with ${status} (1 expected): ${out}${errors}")
    endif()
    if(NOT errors MATCHES "^player: [^\n]+\n$")
        message(FATAL_ERROR "${case}: no error text on standard error: '${errors}'")
    endif()
    message(STATUS "${case}: ${errors}")
endforeach()
