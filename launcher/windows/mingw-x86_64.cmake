# 64-bit Windows: the same sources for the tests under wine64 (this kernel runs no 32-bit code).
set(OSTREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(OSTREL_MINGW_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
