# Shared by the two Windows toolchain files; they set PALKEEP_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 10)

# The -posix compilers: their threads give the standard library std::thread and std::mutex.
set(CMAKE_C_COMPILER ${PALKEEP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PALKEEP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PALKEEP_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PALKEEP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs nothing beside it: the compiler's runtime and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

