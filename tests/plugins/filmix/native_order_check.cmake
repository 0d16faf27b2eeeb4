# Checks that the natives of RunFilmix (stub RUN) are those of EditFilmix (stub EDIT), in
# selector order, less exactly the authoring-only natives listed here, and that the
# authoring build has every one of those.
#   cmake -DEDIT=EditFilmix_stub/plugin_stub.h -DRUN=RunFilmix_stub/plugin_stub.h -P native_order_check.cmake
cmake_policy(SET CMP0057 NEW)
set(authoring_only
    cQTStuffRegisterComponent oQTMovieOpenerRegister oQTMovieOpenerVote cQTEffectPickerInitialize
    cQTEffectPickerTerminate cQTEffectPickerRun cQTEffectPickerGetText oQTImageOpenerRegister oQTImageOpenerVote
    oQTPanoramaOpenerVote cQTArchiverCreateExternal cQTArchiverCountFiles)

# The natives a stub declares, in selector order ("void <name>(qel::Machine* machine);").
function(natives_of stub result)
    file(STRINGS ${stub} lines REGEX "^void [A-Za-z0-9_]+\\(qel::Machine\\* machine\\);$")
    set(names)
    foreach(line ${lines})
        string(REGEX REPLACE "^void ([A-Za-z0-9_]+)\\(.*" "\\1" name "${line}")
        if(NOT name STREQUAL "qelPeek")
            list(APPEND names ${name})
        endif()
    endforeach()
    set(${result} ${names} PARENT_SCOPE)
endfunction()

natives_of(${EDIT} edit)
natives_of(${RUN} run)
foreach(name ${authoring_only})
    if(NOT name IN_LIST edit)
        message(FATAL_ERROR "EditFilmix lacks the authoring-only native ${name}")
    endif()
endforeach()
set(expected ${edit})
list(REMOVE_ITEM expected ${authoring_only})
if(NOT expected STREQUAL run)
    message(FATAL_ERROR "RunFilmix's natives are not EditFilmix's less the authoring-only ones:\n"
                        "  expected ${expected}\n  found ${run}")
endif()
list(LENGTH edit editCount)
list(LENGTH run runCount)
message(STATUS "EditFilmix ${editCount} natives, RunFilmix ${runCount}")
