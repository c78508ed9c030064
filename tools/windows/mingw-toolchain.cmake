# Cross-building for 64-bit Windows with MinGW-w64 from Debian.
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-toolchain.cmake -DMURK_WINDOWS_PREFIX=DIR ...
# DIR holds the libraries built for Windows (tools/windows/build-deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the win32 one has no std::mutex or std::thread.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

if(NOT MURK_WINDOWS_PREFIX AND DEFINED ENV{MURK_WINDOWS_PREFIX})
  set(MURK_WINDOWS_PREFIX $ENV{MURK_WINDOWS_PREFIX})
endif()
set(MURK_WINDOWS_PREFIX ${MURK_WINDOWS_PREFIX} CACHE PATH "Libraries built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MURK_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${MURK_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${MURK_WINDOWS_PREFIX})
# Programs (the compilers, pkg-config) come from the build machine; headers,
# libraries and packages only from Windows folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and generators built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# pkg-config sees the Windows libraries only, with what their static
# archives need in turn.
set(ENV{PKG_CONFIG_LIBDIR} ${MURK_WINDOWS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)
