# Cross-compiling for Windows with Debian's mingw-w64. The includer sets OSTREL_MINGW_TRIPLE
# and may set OSTREL_MINGW_THREADS to "-posix" for the compilers whose C++ library has
# std::thread and std::mutex (Debian's default, win32 threads, has neither in GCC 12).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${OSTREL_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${OSTREL_MINGW_TRIPLE}-gcc${OSTREL_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${OSTREL_MINGW_TRIPLE}-g++${OSTREL_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${OSTREL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
