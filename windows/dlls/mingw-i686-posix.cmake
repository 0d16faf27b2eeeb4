# 32-bit Windows: the DLLs that ship.
set(OSTREL_MINGW_TRIPLE i686-w64-mingw32)
set(OSTREL_MINGW_PROCESSOR x86)
set(OSTREL_MINGW_THREADS -posix)
include(${CMAKE_CURRENT_LIST_DIR}/../../launcher/windows/mingw-toolchain.cmake)
