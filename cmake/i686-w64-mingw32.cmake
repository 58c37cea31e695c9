# Cross-build for 32-bit x86 Windows with MinGW-w64; tests run under Wine.
#
#   cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
#
# TYPETEST_WINEPREFIX picks the Wine prefix the tests run in (default: a
# folder inside the build tree, made on first use by cmake/wine-run).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TYPETEST_MINGW_TRIPLE i686-w64-mingw32)
# The -posix builds, whatever the unsuffixed names point to: the win32 thread
# model has no std::mutex, which GoogleTest needs on Windows.
set(CMAKE_C_COMPILER ${TYPETEST_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TYPETEST_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TYPETEST_MINGW_TRIPLE}-windres)

# Only the MinGW sysroot is searched for headers, libraries and packages, so
# the host's GTest (or anything else built for Linux) is never picked up.
# Programs are still found on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TYPETEST_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Fully static: libgcc, libstdc++ and winpthread go into the exe, which then
# imports only KERNEL32.dll and msvcrt.dll and runs without any MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(TYPETEST_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix"
    CACHE PATH "Wine prefix used to run the cross-built tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/wine-run;${TYPETEST_WINEPREFIX}")
