// The Windows operations that standard output uses, and their types.
//
// On Windows these are the system's own. Elsewhere a small POSIX layer stands
// in for them (posix_windows_api.cpp) with the same names and contracts:
//   GetStdHandle   STD_OUTPUT_HANDLE or STD_ERROR_HANDLE gives a handle for
//                  descriptor 1 or 2 when it is open, else
//                  INVALID_HANDLE_VALUE. It also makes a write to a pipe
//                  without a reader fail instead of killing the process, as on
//                  Windows.
//   GetConsoleMode succeeds when the handle is a terminal.
//   WriteConsoleW  writes UTF-16 units to a terminal as UTF-8, in one write.
//   WriteFile      writes the bytes in one write and reports the count.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#else

#include <cstdint>

#define WINAPI

using HANDLE = void*;
using DWORD = std::uint32_t;
using BOOL = int;
using WCHAR = char16_t;
struct OVERLAPPED;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
inline const HANDLE INVALID_HANDLE_VALUE =
    reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

HANDLE WINAPI GetStdHandle(DWORD std_handle);
BOOL WINAPI GetConsoleMode(HANDLE console, DWORD* mode);
BOOL WINAPI WriteConsoleW(HANDLE console, const void* buffer, DWORD units,
                          DWORD* units_written, void* reserved);
BOOL WINAPI WriteFile(HANDLE file, const void* buffer, DWORD bytes,
                      DWORD* bytes_written, OVERLAPPED* overlapped);

#endif
