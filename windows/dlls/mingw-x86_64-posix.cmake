# 64-bit Windows: the same sources, for the programs the tests run under wine64.
set(OSTREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(OSTREL_MINGW_PROCESSOR AMD64)
set(OSTREL_MINGW_THREADS -posix)
include(${CMAKE_CURRENT_LIST_DIR}/../../launcher/windows/mingw-toolchain.cmake)
