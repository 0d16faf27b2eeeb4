# Host programs and plug-ins: each is built from a qel module and the natives of that module,
# compiled against the module's stub (Q_ constants are slots of one compiled module).
#
#   <folder>/<Name>.app/Contents/Linux/<program>       the program; run path $ORIGIN/../Frameworks
#   <folder>/<Name>.app/Contents/Frameworks/           libqel (with KERNEL.qel) and the toolbox
#   <folder>/<Name>.app/Contents/Resources/            the host module and the resource file
#   <folder>/modules/<Module>.bundle/Contents/Linux/<Module>.so
#   <folder>/modules/<Module>.bundle/Contents/Resources/<Module>.qel and <Module>.resources
#
# Natives are defined with QEL_NATIVE (qel/native.h), which records them in the binary; the
# build compares those records with the module's declared natives and fails, naming them,
# when either side lacks one. Sources include the stub by a neutral name ("host_stub.h" or
# "plugin_stub.h") with QEL_STUB_CONSTANTS_ONLY defined; one generated file defines it.

set(OSTREL_PLAYER_FOLDER ${CMAKE_BINARY_DIR}/player CACHE INTERNAL "The player's folder")
set(OSTREL_EDITOR_FOLDER ${CMAKE_BINARY_DIR}/editor CACHE INTERNAL "The authoring program's folder")
set(OSTREL_NATIVES_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_natives.cmake CACHE INTERNAL "")
set(OSTREL_JOIN_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/join_resources.cmake CACHE INTERNAL "")
# Headers hosts and plug-ins share without linking each other (<vessa/host_kinds.h>).
set(OSTREL_HOST_INCLUDE ${PROJECT_SOURCE_DIR}/native_helpers/include CACHE INTERNAL "")

# Every host depends on the bundles its modules folder carries, so that building the host
# alone yields a program that runs. Plug-ins are added after the hosts: each bundle (and
# each copy or library it carries) is listed under its folder as it is made, and the hosts'
# dependencies are added once the top-level directory has been read.
function(_ostrel_modules_property folder result)
    cmake_path(NORMAL_PATH folder)
    set(${result} "OSTREL_BUNDLES_IN:${folder}" PARENT_SCOPE)
endfunction()

# Lists targets among what the modules folder `folder` carries.
function(_ostrel_folder_carries folder)
    _ostrel_modules_property(${folder} property)
    set_property(GLOBAL APPEND PROPERTY ${property} ${ARGN})
endfunction()

function(_ostrel_hosts_depend_on_bundles)
    get_property(hosts GLOBAL PROPERTY OSTREL_HOSTS)
    foreach(host ${hosts})
        get_property(folder TARGET ${host} PROPERTY OSTREL_MODULES_FOLDER)
        _ostrel_modules_property(${folder} property)
        get_property(bundles GLOBAL PROPERTY ${property})
        if(bundles)
            add_dependencies(${host} ${bundles})
        endif()
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _ostrel_hosts_depend_on_bundles)

# The one file of a target that defines its module stub.
function(_ostrel_stub_definition file header)
    file(CONFIGURE OUTPUT ${file} CONTENT "// Defines the module stub of this target: externals, dispatcher, gqModule, qelPeek.
#undef QEL_STUB_CONSTANTS_ONLY
#include \"${header}\"
")
endfunction()

# After every link of target, its recorded natives must equal the module's (list file).
function(_ostrel_check_natives target module list)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${target}> -DDECLARED=${list} -DMODULE=${module}
                -DOBJCOPY=${CMAKE_OBJCOPY} -P ${OSTREL_NATIVES_CHECK}
        VERBATIM)
endfunction()

# Copies source to destination whenever source changes; the output joins `outputs`.
macro(_ostrel_copy_file source destination depends)
    add_custom_command(OUTPUT ${destination}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${destination}
        DEPENDS ${depends}
        VERBATIM)
    list(APPEND outputs ${destination})
endmacro()

# ostrel_add_host(<target> MODULE name SOURCE module.q [UNITS unit.q...] APP Name.app FOLDER dir
#                 PROGRAM program SOURCES source.cpp... [RESOURCES file...] [FILES file...]
#                 [DEFINITIONS def...] [LIBS lib...])
# Compiles the host module (its dispatcher qelMain) into the bundle's resources, then the
# SOURCES against its stub into the program, and lays the bundle out in FOLDER with a
# modules folder beside it, on whose bundles the program depends. The RESOURCES files are joined, in order, into the
# bundle's one resource file, so resources both hosts share are written once; the FILES it
# names (pictures) are copied beside it.
function(ostrel_add_host target)
    cmake_parse_arguments(H "" "MODULE;SOURCE;APP;FOLDER;PROGRAM"
                          "UNITS;SOURCES;DEFINITIONS;LIBS;RESOURCES;FILES" ${ARGN})
    set(bundle ${H_FOLDER}/${H_APP})
    set(resources ${bundle}/Contents/Resources)
    set(frameworks ${bundle}/Contents/Frameworks)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_stub)
    qel_add_module(${H_MODULE} ${H_SOURCE} UNITS ${H_UNITS} MAIN TARGET ${target}
                   STUB ${generated}/host_stub.h NATIVES ${generated}/natives.txt OUTPUT_DIRECTORY ${resources})
    _ostrel_stub_definition(${generated}/host_stub.cpp ${generated}/host_stub.h)

    add_executable(${target} ${H_SOURCES} ${generated}/host_stub.cpp ${generated}/host_stub.h)
    target_include_directories(${target} PRIVATE ${generated} ${PROJECT_SOURCE_DIR}/vessa ${OSTREL_HOST_INCLUDE})
    target_compile_definitions(${target} PRIVATE QEL_STUB_CONSTANTS_ONLY=1 ${H_DEFINITIONS})
    target_link_libraries(${target} PRIVATE qel ostrel-toolbox ${H_LIBS})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${H_PROGRAM} OSTREL_STUB_FOLDER ${generated}
        RUNTIME_OUTPUT_DIRECTORY ${bundle}/Contents/Linux
        BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN/../Frameworks")
    _ostrel_check_natives(${target} ${H_MODULE} ${generated}/natives.txt)

    # The bundle's other contents, kept up to date by a target the program depends on.
    set(outputs)
    _ostrel_copy_file($<TARGET_FILE:qel> ${frameworks}/libqel.so qel)
    _ostrel_copy_file(${QEL_KERNEL_FOLDER}/KERNEL.qel ${frameworks}/KERNEL.qel
                      "${QEL_KERNEL_FOLDER}/KERNEL.qel;qel_module_KERNEL")
    _ostrel_copy_file($<TARGET_FILE:ostrel-toolbox> ${frameworks}/libostrel-toolbox.so
                      ostrel-toolbox)
    if(H_RESOURCES)
        set(resource_files)
        foreach(file ${H_RESOURCES})
            get_filename_component(file ${file} ABSOLUTE)
            list(APPEND resource_files ${file})
        endforeach()
        get_filename_component(app_name ${H_APP} NAME_WE)
        set(joined ${resources}/${app_name}.resources)
        add_custom_command(OUTPUT ${joined}
            COMMAND ${CMAKE_COMMAND} -DOUTPUT=${joined} "-DSOURCES=${resource_files}"
                    -DROOT=${PROJECT_SOURCE_DIR} -P ${OSTREL_JOIN_RESOURCES}
            DEPENDS ${resource_files} ${OSTREL_JOIN_RESOURCES}
            VERBATIM)
        list(APPEND outputs ${joined})
    endif()
    foreach(file ${H_FILES})
        get_filename_component(file ${file} ABSOLUTE)
        get_filename_component(file_name ${file} NAME)
        _ostrel_copy_file(${file} ${resources}/${file_name} ${file})
    endforeach()
    add_custom_command(OUTPUT ${H_FOLDER}/modules/.folder
        COMMAND ${CMAKE_COMMAND} -E make_directory ${H_FOLDER}/modules
        COMMAND ${CMAKE_COMMAND} -E touch ${H_FOLDER}/modules/.folder
        VERBATIM)
    list(APPEND outputs ${H_FOLDER}/modules/.folder)
    add_custom_target(${target}_bundle ALL DEPENDS ${outputs})
    add_dependencies(${target} ${target}_bundle)
    set_property(TARGET ${target} PROPERTY OSTREL_MODULES_FOLDER ${H_FOLDER}/modules)
    set_property(GLOBAL APPEND PROPERTY OSTREL_HOSTS ${target})
endfunction()

# ostrel_add_plugin(<name> SOURCES source.cpp... [UNITS unit.q...]
#                   [EDIT module.q [EDIT_UNITS unit.q...] [EDIT_FOLDER dir]]
#                   [RUN module.q [RUN_UNITS unit.q...] [RUN_FOLDER dir]]
#                   [RESOURCES file] [LIBS lib...] [CARRIES lib...] [IMPORTS module...])
# Builds the authoring build Edit<Name>.bundle (from the EDIT module, with
# OSTREL_AUTHORING=1 selecting the authoring-only natives) into the authoring program's
# modules folder (or EDIT_FOLDER), and the playback build Run<Name>.bundle (from the RUN
# module) into the player's (or RUN_FOLDER), both from the same SOURCES and shared UNITS.
# A plug-in module may import its host module (EditVessa or RunVessa). Each library exports
# only <Module>Main and <Module>NativeCount and is opened RTLD_LOCAL by the kernel: it uses
# the host's libqel and toolbox. IMPORTS names authoring-build plug-in modules that both
# builds import (a module of their own that needs no host module, such as EditScribl): they
# compile against it, and the player's modules folder gets a copy of its bundle so that the
# playback build finds it there. CARRIES names unversioned shared libraries (targets) copied
# beside the plug-in in each bundle (Contents/Linux), which then becomes the plug-in's run path.
# Whatever a build puts in a modules folder is listed there for the host of that folder.
function(ostrel_add_plugin name)
    cmake_parse_arguments(P "" "EDIT;RUN;EDIT_FOLDER;RUN_FOLDER;RESOURCES"
                          "SOURCES;UNITS;EDIT_UNITS;RUN_UNITS;LIBS;CARRIES;IMPORTS" ${ARGN})
    set(import_folders)
    set(import_depends)
    foreach(import ${P_IMPORTS})
        set(import_bundle ${OSTREL_EDITOR_FOLDER}/modules/${import}.bundle)
        list(APPEND import_folders ${import_bundle}/Contents/Resources)
        list(APPEND import_depends qel_module_${import} ${import_bundle}/Contents/Resources/${import}.qel)
    endforeach()
    foreach(build EDIT RUN)
        if(NOT P_${build})
            continue()
        endif()
        get_filename_component(module ${P_${build}} NAME_WE)
        if(build STREQUAL "EDIT")
            set(folder ${OSTREL_EDITOR_FOLDER}/modules)
            set(definitions OSTREL_AUTHORING=1)
        else()
            set(folder ${OSTREL_PLAYER_FOLDER}/modules)
            set(definitions)
        endif()
        if(P_${build}_FOLDER)
            set(folder ${P_${build}_FOLDER})
        endif()
        set(bundle ${folder}/${module}.bundle)
        set(generated ${CMAKE_CURRENT_BINARY_DIR}/${module}_stub)
        # Host modules it may import are looked for where the hosts' bundles keep them.
        qel_add_module(${module} ${P_${build}} UNITS ${P_UNITS} ${P_${build}_UNITS}
                       STUB ${generated}/plugin_stub.h NATIVES ${generated}/natives.txt
                       OUTPUT_DIRECTORY ${bundle}/Contents/Resources
                       LIBRARY_DIRECTORIES ${OSTREL_PLAYER_FOLDER}/Player.app/Contents/Resources
                                           ${OSTREL_EDITOR_FOLDER}/Editor.app/Contents/Resources
                                           ${import_folders}
                       DEPENDS qel_module_player qel_module_editor
                               ${OSTREL_PLAYER_FOLDER}/Player.app/Contents/Resources/RunVessa.qel
                               ${OSTREL_EDITOR_FOLDER}/Editor.app/Contents/Resources/EditVessa.qel
                               ${import_depends})
        _ostrel_stub_definition(${generated}/plugin_stub.cpp ${generated}/plugin_stub.h)
        file(CONFIGURE OUTPUT ${generated}/exports.map
             CONTENT "{\n  global: ${module}Main; ${module}NativeCount;\n  local: *;\n};\n")

        add_library(${module} SHARED ${P_SOURCES} ${generated}/plugin_stub.cpp ${generated}/plugin_stub.h)
        target_include_directories(${module} PRIVATE ${generated} ${OSTREL_HOST_INCLUDE})
        target_compile_definitions(${module} PRIVATE QEL_STUB_CONSTANTS_ONLY=1 ${definitions})
        target_link_libraries(${module} PRIVATE qel ostrel-toolbox ${P_LIBS})
        target_link_options(${module} PRIVATE -Wl,--version-script=${generated}/exports.map)
        # Every symbol must resolve in what the plug-in links; sanitizer runtimes come from
        # the program instead.
        if(NOT OSTREL_SANITIZE AND NOT OSTREL_FUZZ)
            target_link_options(${module} PRIVATE -Wl,-z,defs)
        endif()
        set_target_properties(${module} PROPERTIES PREFIX "" OUTPUT_NAME ${module}
            LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/Linux LINK_DEPENDS ${generated}/exports.map
            BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "")
        _ostrel_check_natives(${module} ${module} ${generated}/natives.txt)
        _ostrel_folder_carries(${folder} ${module})
        if(P_CARRIES)
            set(outputs)
            foreach(library ${P_CARRIES})
                get_target_property(library_name ${library} OUTPUT_NAME)
                if(NOT library_name)
                    set(library_name ${library})
                endif()
                set(library_file ${CMAKE_SHARED_LIBRARY_PREFIX}${library_name}${CMAKE_SHARED_LIBRARY_SUFFIX})
                _ostrel_copy_file($<TARGET_FILE:${library}> ${bundle}/Contents/Linux/${library_file} ${library})
            endforeach()
            add_custom_target(${module}_carried ALL DEPENDS ${outputs})
            add_dependencies(${module} ${module}_carried)
            set_target_properties(${module} PROPERTIES INSTALL_RPATH "$ORIGIN")
        endif()
        if(P_RESOURCES)
            get_filename_component(resource_file ${P_RESOURCES} ABSOLUTE)
            set(outputs)
            _ostrel_copy_file(${resource_file} ${bundle}/Contents/Resources/${module}.resources ${resource_file})
            add_custom_target(${module}_resources ALL DEPENDS ${outputs})
            add_dependencies(${module} ${module}_resources)
        endif()
        foreach(import ${P_IMPORTS})
            add_dependencies(${module} ${import})
            if(build STREQUAL "RUN")
                set(import_bundle ${OSTREL_EDITOR_FOLDER}/modules/${import}.bundle)
                set(copy ${folder}/${import}.bundle)
                add_custom_target(${module}_${import}_copy
                    COMMAND ${CMAKE_COMMAND} -E copy_directory ${import_bundle} ${copy}
                    COMMENT "Copying ${import}.bundle beside ${module}.bundle" VERBATIM)
                add_dependencies(${module}_${import}_copy ${import})
                add_dependencies(${module} ${module}_${import}_copy)
                _ostrel_folder_carries(${folder} ${module}_${import}_copy)
            endif()
        endforeach()
    endforeach()
endfunction()
