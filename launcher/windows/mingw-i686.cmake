# 32-bit Windows: the launcher that ships.
set(OSTREL_MINGW_TRIPLE i686-w64-mingw32)
set(OSTREL_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
