// Standard output of the process, as Windows gives it.
//
// The handle is obtained once, and it is decided once whether it is a
// console. Each write hands a whole line to the system in one call: on a
// console as UTF-16, so that every character shows whatever the console's code
// page, and otherwise as the UTF-8 bytes unchanged. Nothing is buffered, and a
// short or failed write is not repeated.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/windows_ops.h"

namespace rt {

// The outcome of one write.
struct WriteResult {
  std::size_t bytes = 0;  // bytes of the line that were written
  bool ok = false;        // false when the line was not written whole
};

class StandardOutput {
 public:
  // Calls GetStdHandle(STD_OUTPUT_HANDLE) once and, unless that gives
  // INVALID_HANDLE_VALUE, GetConsoleMode once; its success marks a console.
  explicit StandardOutput(const WindowsOps& ops) noexcept;

  // False when the process has no standard output: every write then fails.
  [[nodiscard]] bool valid() const noexcept {
    return handle_ != INVALID_HANDLE_VALUE;
  }
  [[nodiscard]] bool console() const noexcept { return console_; }

  // Writes the UTF-8 text `line` with one call of WriteConsoleW or WriteFile.
  // On a console, bytes that are not valid UTF-8 show as U+FFFD.
  WriteResult write(std::string_view line) const;

 private:
  WriteResult write_console(std::string_view line) const;
  WriteResult write_file(std::string_view line) const;

  const WindowsOps* ops_;
  HANDLE handle_;
  bool console_ = false;
};

// The process's standard output, made on first use with
// process_windows_ops(). init_standard_output() makes it at start-up.
[[nodiscard]] const StandardOutput& standard_output();
void init_standard_output();

}  // namespace rt
