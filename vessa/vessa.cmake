# The host foundation: the qel units both host modules share and the natives both hosts
# compile against their own module's stub.
set(VESSA_FOLDER ${CMAKE_CURRENT_LIST_DIR})
file(GLOB VESSA_UNITS CONFIGURE_DEPENDS ${VESSA_FOLDER}/qel/*.q)
file(GLOB VESSA_NATIVES CONFIGURE_DEPENDS ${VESSA_FOLDER}/*.cpp ${VESSA_FOLDER}/*/*.cpp)
