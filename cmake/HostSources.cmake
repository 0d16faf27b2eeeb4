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
