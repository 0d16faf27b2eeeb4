# The player ends with status 1 and the error's text on standard error when its main
# program fails (a copy without the "modules" folder) and when its splash picture is
# missing (a copy whose resource file has no PICT 128, so no kernel runs). A copy whose
# plug-in lacks its shared object (or whose plug-in's import does) fails with code 12, and
# the scan names the bundle and the dynamic loader's message beside the code's text.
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

# <case>|<bundle whose shared object goes>|<what standard error names besides the text>
set(missing_libraries
    "no_plugin_library|RunChime|RunChime.bundle: "
    "no_import_library|EditScribl|EditScribl.bundle \\(imported by RunGridle.bundle\\): ")
set(out_of_memory "There is not enough memory\\. \\(12\\)")
foreach(entry ${missing_libraries})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 case)
    list(GET entry 1 bundle)
    list(GET entry 2 named)
    file(COPY ${FOLDER}/ DESTINATION ${WORK}/${case})
    set(library ${WORK}/${case}/modules/${bundle}.bundle/Contents/Linux/${bundle}.so)
    if(NOT EXISTS ${library})
        message(FATAL_ERROR "${case}: the player's folder holds no ${library}")
    endif()
    file(REMOVE ${library})
    execute_process(COMMAND ${WORK}/${case}/${program} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE errors TIMEOUT 120)
    if(NOT status EQUAL 1)
        message(FATAL_ERROR "${case}: the player ended with ${status} (1 expected): ${out}${errors}")
    endif()
    set(loader_message "${bundle}\\.so: cannot open shared object file: No such file or directory")
    if(NOT errors MATCHES "player: ${named}${out_of_memory} - [^\n]*/${loader_message}\n"
       OR NOT errors MATCHES "player: ${out_of_memory} \\[12\\]\n")
        message(FATAL_ERROR "${case}: standard error names neither ${bundle} nor the loader's message: '${errors}'")
    endif()
    message(STATUS "${case}: ${errors}")
endforeach()
