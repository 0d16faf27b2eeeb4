# What the host programs are built from. The host foundation (vessa/) is shared: its qel
# units (vessa/qel/) join both host modules, and its natives are compiled for each host
# against that host's stub. Each host adds its own units (<host>/qel/) and natives (the
# .cpp files in <host>/'s subfolders; <host>/main.cpp is the program's entry).
set(VESSA_FOLDER ${PROJECT_SOURCE_DIR}/vessa)
file(GLOB VESSA_UNITS CONFIGURE_DEPENDS ${VESSA_FOLDER}/qel/*.q)
file(GLOB VESSA_NATIVES CONFIGURE_DEPENDS ${VESSA_FOLDER}/*.cpp ${VESSA_FOLDER}/*/*.cpp)
# Resources both hosts carry (the error texts), joined to each host's own resource file.
file(GLOB VESSA_RESOURCES CONFIGURE_DEPENDS ${VESSA_FOLDER}/*/*.resources)
foreach(host PLAYER EDITOR)
    string(TOLOWER ${host} folder)
    file(GLOB ${host}_UNITS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/qel/*.q)
    file(GLOB ${host}_NATIVES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*/*.cpp)
endforeach()

# Libraries the host foundation's natives use: LZO (media archives) and expat (the XML form
# of projects). Every program built from VESSA_NATIVES links them.
find_package(EXPAT REQUIRED)
find_path(LZO2_INCLUDE_DIR lzo/lzo1x.h REQUIRED)
find_library(LZO2_LIBRARY lzo2 REQUIRED)
add_library(vessa_lzo2 INTERFACE)
target_include_directories(vessa_lzo2 INTERFACE ${LZO2_INCLUDE_DIR})
target_link_libraries(vessa_lzo2 INTERFACE ${LZO2_LIBRARY})
set(VESSA_LIBS vessa_lzo2 EXPAT::EXPAT)

# The host foundation's sources that include no module stub, compiled once per
# configuration: the hosts, their harnesses and benchmarks link vessa_common, and so do the
# plug-ins, which get the natives' helpers (native_helpers/) through it. It links neither
# the kernel nor a toolbox: each user brings its own, shared or static; it does link LZO
# and expat, which the archive reader and the XML transform call.
set(VESSA_COMMON_SOURCES errors/error_texts.cpp
    math/random_generator.cpp plugins/plugin_walk.cpp printing/element_fit.cpp
    services/finder_events.cpp services/key_map.cpp splash/splash_picture_file.cpp text/text_escapes.cpp
    text/xml_transform.cpp transitions/step_shapes.cpp urls/file_copy.cpp urls/url_parts.cpp urls/url_text.cpp)
# The transition passes' wait (no stub, no host's definition) is shared the same way.
list(APPEND VESSA_COMMON_SOURCES transitions/pass_wait.cpp)
list(TRANSFORM VESSA_COMMON_SOURCES PREPEND ${VESSA_FOLDER}/)
list(REMOVE_ITEM VESSA_NATIVES ${VESSA_COMMON_SOURCES})
add_library(vessa_common STATIC ${VESSA_COMMON_SOURCES})
target_include_directories(vessa_common PUBLIC ${VESSA_FOLDER} ${OSTREL_HOST_INCLUDE})
ostrel_use_headers(vessa_common qel ostrel-toolbox)
# LZO and expat come after it on every link line (linkers keep only what is needed so far).
target_link_libraries(vessa_common PUBLIC native_helpers vessa_lzo2 EXPAT::EXPAT)

# ostrel_add_host_natives(<library> HOST <host target> SOURCES source.cpp... [DEFINITIONS def...])
# The natives of one host module (the foundation's and the host's own), compiled once
# against the stub of HOST into an object library that the host, its harness and its
# benchmark link. Those programs' modules share the name but not every slot, so every
# program linking it reads its Q_ constants from its own stub at link time
# (QEL_STUB_SLOTS_AT_LINK, passed on to the program's own sources).
function(ostrel_add_host_natives library)
    cmake_parse_arguments(N "" "HOST" "SOURCES;DEFINITIONS" ${ARGN})
    get_target_property(stub ${N_HOST} OSTREL_STUB_FOLDER)
    add_library(${library} OBJECT ${N_SOURCES} ${stub}/host_stub.h)
    target_include_directories(${library} PRIVATE ${stub})
    target_compile_definitions(${library} PRIVATE QEL_STUB_CONSTANTS_ONLY=1 ${N_DEFINITIONS}
                               PUBLIC QEL_STUB_SLOTS_AT_LINK=1)
    target_link_libraries(${library} PUBLIC qel ostrel-toolbox vessa_common ${VESSA_LIBS})
endfunction()
