# Cross build for 64-bit Windows with Debian's g++-mingw-w64-x86-64.
#   cmake --preset windows   (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake)
# The POSIX-threads flavour of the compiler: GoogleTest's std::mutex and
# std::condition_variable are not in the win32 flavour's C++ library of
# GCC 12. The program itself starts no thread. The C and C++ runtimes (and
# winpthreads) are linked in, so an .exe needs only Windows' own DLLs.
# Programs run under wine (Debian's wine64): ctest starts them through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)  # GoogleTest's project asks for C too
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(TARNOVAL_WINE64 NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TARNOVAL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNOVAL_WINE64})
endif()
