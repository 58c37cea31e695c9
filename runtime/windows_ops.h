// The seam between standard output and the Windows operations it calls.
//
// Standard output reaches the four operations only through a WindowsOps
// table, so that a test can give it a table of its own and see every call.
#pragma once

#include "runtime/windows_api.h"

namespace rt {

struct WindowsOps {
  HANDLE(WINAPI* GetStdHandle)(DWORD std_handle);
  BOOL(WINAPI* GetConsoleMode)(HANDLE console, DWORD* mode);
  BOOL(WINAPI* WriteConsoleW)
  (HANDLE console, const void* buffer, DWORD units, DWORD* units_written,
   void* reserved);
  BOOL(WINAPI* WriteFile)
  (HANDLE file, const void* buffer, DWORD bytes, DWORD* bytes_written,
   OVERLAPPED* overlapped);
};

// The platform's own operations.
[[nodiscard]] const WindowsOps& platform_windows_ops() noexcept;

// The operations that the process's standard output uses. The library gives
// the platform's own (library typetest_process_ops); a program that defines
// this function itself, as the call-recording test program does, replaces
// them from the start of the run.
[[nodiscard]] const WindowsOps& process_windows_ops() noexcept;

}  // namespace rt
