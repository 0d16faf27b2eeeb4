# qel_add_module(NAME SOURCE [UNITS unit.q...] [STUB header [NATIVES list]] [SLOTS layout] [MAIN]
#                [OUTPUT_DIRECTORY dir] [LIBRARY_DIRECTORIES dir...] [DEPENDS target...])
# Compiles a qel module with qelc at build time into <dir>/<NAME>.qel (dir defaults to the
# current binary folder) and, with STUB, writes its module stub header there too, so that
# the natives' sources listing the header are compiled after it; NATIVES names a file that
# receives the module's natives, one a line (for the build's natives check). SLOTS names a
# slot layout ("<slot> <name>" a line) that the module's reference slots, and so its Q_
# constants, must follow instead of the order its sources first name them. MAIN names the
# dispatcher qelMain (a host's main module). Every module but KERNEL is compiled against
# the build's KERNEL.qel; imports are looked for in LIBRARY_DIRECTORIES first, and DEPENDS
# names the targets that build them. SOURCE names the module; the UNITS sources hold
# further units (classes, programs, objects) read into the same module, so that what two
# modules declare alike is written once. The target qel_module_<NAME> builds the outputs
# (qel_module_<TARGET> with TARGET given, for two modules of one name); the variable
# qel_module_<NAME>_FILE names the compiled module for the caller.
set(QEL_KERNEL_FOLDER ${CMAKE_BINARY_DIR}/qel CACHE INTERNAL "Where the build puts libqel and KERNEL.qel")

function(qel_add_module name)
    cmake_parse_arguments(Q "MAIN" "STUB;NATIVES;SLOTS;OUTPUT_DIRECTORY;TARGET" "UNITS;LIBRARY_DIRECTORIES;DEPENDS"
                          ${ARGN})
    set(sources ${Q_UNPARSED_ARGUMENTS})
    list(LENGTH sources source_count)
    if(NOT source_count EQUAL 1)
        message(FATAL_ERROR "qel_add_module(${name}) needs one source (further ones go after UNITS)")
    endif()
    get_filename_component(main_source ${sources} ABSOLUTE)
    set(units)
    foreach(unit ${Q_UNITS})
        get_filename_component(unit ${unit} ABSOLUTE)
        list(APPEND units ${unit})
    endforeach()
    if(Q_OUTPUT_DIRECTORY)
        set(folder ${Q_OUTPUT_DIRECTORY})
    else()
        set(folder ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(target ${name})
    if(Q_TARGET)
        set(target ${Q_TARGET})
    endif()
    set(compiled ${folder}/${name}.qel)
    set(outputs ${compiled})
    set(arguments -o ${compiled})
    if(Q_STUB)
        list(APPEND outputs ${Q_STUB})
        list(APPEND arguments --stub ${Q_STUB})
        if(Q_NATIVES)
            list(APPEND outputs ${Q_NATIVES})
            list(APPEND arguments --natives ${Q_NATIVES})
        endif()
    endif()
    if(Q_MAIN)
        list(APPEND arguments --main)
    endif()
    set(depends qelc ${main_source} ${units} ${Q_DEPENDS})
    if(Q_SLOTS)
        get_filename_component(layout ${Q_SLOTS} ABSOLUTE)
        list(APPEND arguments --slots ${layout})
        list(APPEND depends ${layout})
    endif()
    if(NOT name STREQUAL "KERNEL")
        list(APPEND arguments --kernel ${QEL_KERNEL_FOLDER})
        list(APPEND depends ${QEL_KERNEL_FOLDER}/KERNEL.qel)
    endif()
    foreach(library ${Q_LIBRARY_DIRECTORIES})
        list(APPEND arguments -L ${library})
    endforeach()
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND qelc ${arguments} ${main_source} ${units}
        DEPENDS ${depends}
        COMMENT "Compiling qel module ${name}"
        VERBATIM)
    add_custom_target(qel_module_${target} ALL DEPENDS ${outputs})
    set(qel_module_${name}_FILE ${compiled} PARENT_SCOPE)
    set_property(GLOBAL APPEND PROPERTY QEL_COMPILED_MODULES ${compiled})
endfunction()
