# The portable sources of the launcher, for the native library and the Windows sub-builds.
set(launcher_core_sources
    ${CMAKE_CURRENT_LIST_DIR}/config_elements.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/launcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_launcher_config.cpp)
