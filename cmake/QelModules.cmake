# qel_add_module(NAME SOURCE [SOURCE...] [STUB header] [MAIN] [OUTPUT_DIRECTORY dir]
#                [LIBRARY_DIRECTORIES dir...] [PLUGIN_BUNDLE])
# Compiles a qel module with qelc at build time into <dir>/<NAME>.qel (dir defaults to the
# current binary folder) and, with STUB, writes its module stub header there too, so that
# the natives' sources listing the header are compiled after it. MAIN names the
# dispatcher qelMain (a host's main module). Every module but KERNEL is compiled against
# the build's KERNEL.qel. The target qel_module_<NAME> builds the outputs; the variable
# qel_module_<NAME>_FILE names the compiled module for the caller.
# The first SOURCE is the module's source; further ones are listed as dependencies.
set(QEL_KERNEL_FOLDER ${CMAKE_BINARY_DIR}/qel CACHE INTERNAL "Where the build puts libqel and KERNEL.qel")

function(qel_add_module name)
    cmake_parse_arguments(Q "MAIN" "STUB;OUTPUT_DIRECTORY" "LIBRARY_DIRECTORIES" ${ARGN})
    set(sources ${Q_UNPARSED_ARGUMENTS})
    if(NOT sources)
        message(FATAL_ERROR "qel_add_module(${name}) needs a source")
    endif()
    list(GET sources 0 main_source)
    get_filename_component(main_source ${main_source} ABSOLUTE)
    if(Q_OUTPUT_DIRECTORY)
        set(folder ${Q_OUTPUT_DIRECTORY})
    else()
        set(folder ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    set(compiled ${folder}/${name}.qel)
    set(outputs ${compiled})
    set(arguments -o ${compiled})
    if(Q_STUB)
        list(APPEND outputs ${Q_STUB})
        list(APPEND arguments --stub ${Q_STUB})
    endif()
    if(Q_MAIN)
        list(APPEND arguments --main)
    endif()
    set(depends qelc ${sources})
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
        COMMAND qelc ${arguments} ${main_source}
        DEPENDS ${depends}
        COMMENT "Compiling qel module ${name}"
        VERBATIM)
    add_custom_target(qel_module_${name} ALL DEPENDS ${outputs})
    set(qel_module_${name}_FILE ${compiled} PARENT_SCOPE)
    set_property(GLOBAL APPEND PROPERTY QEL_COMPILED_MODULES ${compiled})
endfunction()
