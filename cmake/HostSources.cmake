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
