// A POSIX stand-in for the Windows operations that standard output uses.
// A handle is the file descriptor's number.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/utf8.h"
#include "runtime/windows_api.h"

namespace {

int descriptor_of(HANDLE handle) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

bool is_terminal(HANDLE handle) {
  return handle != INVALID_HANDLE_VALUE && isatty(descriptor_of(handle)) == 1;
}

// On Windows a write to a pipe whose reader has gone just fails; here it
// would raise SIGPIPE and kill the process unless the signal is ignored.
void ignore_broken_pipes() {
  static const bool ignored = [] {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGPIPE, &action, nullptr) == 0;
  }();
  (void)ignored;
}

}  // namespace

HANDLE WINAPI GetStdHandle(DWORD std_handle) {
  int fd;
  if (std_handle == STD_OUTPUT_HANDLE) {
    fd = 1;
  } else if (std_handle == STD_ERROR_HANDLE) {
    fd = 2;
  } else {
    return INVALID_HANDLE_VALUE;
  }
  ignore_broken_pipes();
  return fcntl(fd, F_GETFD) == -1 ? INVALID_HANDLE_VALUE : handle_of(fd);
}

BOOL WINAPI GetConsoleMode(HANDLE console, DWORD* mode) {
  if (mode == nullptr || !is_terminal(console)) return FALSE;
  *mode = 0x3;  // processed output, wrap at end of line: what a console has
  return TRUE;
}

BOOL WINAPI WriteConsoleW(HANDLE console, const void* buffer, DWORD units,
                          DWORD* units_written, void* /*reserved*/) {
  if (units_written != nullptr) *units_written = 0;
  if (!is_terminal(console) || (buffer == nullptr && units != 0)) return FALSE;
  const auto* text = static_cast<const WCHAR*>(buffer);
  // ends[k] is the UTF-8 length of the first k + 1 units, so that a short
  // write can be reported in units.
  std::string bytes;
  std::vector<DWORD> ends(units, 0);
  for (DWORD k = 0; k < units; ++k) {
    const char32_t unit = text[k];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && k + 1 < units && text[k + 1] >= 0xDC00 &&
        text[k + 1] <= 0xDFFF) {
      rt::append_utf8(bytes, 0x10000 + ((unit - 0xD800) << 10) +
                                 (static_cast<char32_t>(text[k + 1]) - 0xDC00));
      ends[k] = static_cast<DWORD>(bytes.size());
      ++k;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      rt::append_utf8(bytes, 0xFFFD);  // an unpaired surrogate
    } else {
      rt::append_utf8(bytes, unit);
    }
    ends[k] = static_cast<DWORD>(bytes.size());
  }
  const ssize_t written =
      write(descriptor_of(console), bytes.data(), bytes.size());
  if (written < 0) return FALSE;
  DWORD taken = 0;
  while (taken < units && ends[taken] <= static_cast<std::size_t>(written)) {
    ++taken;
  }
  if (units_written != nullptr) *units_written = taken;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, const void* buffer, DWORD bytes,
                      DWORD* bytes_written, OVERLAPPED* overlapped) {
  if (bytes_written != nullptr) *bytes_written = 0;
  if (file == INVALID_HANDLE_VALUE || overlapped != nullptr) return FALSE;
  const ssize_t written = write(descriptor_of(file), buffer, bytes);
  if (written < 0) return FALSE;
  if (bytes_written != nullptr) *bytes_written = static_cast<DWORD>(written);
  return TRUE;
}
