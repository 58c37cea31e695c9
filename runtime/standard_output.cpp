/*
 * Sends a line to the process's standard output and reports how much of it got through. The
 * constructor settles the handle and whether it is a console, and write() picks one of two paths
 * on that basis. The console path converts the line to UTF-16, then turns the number of units
 * taken back into UTF-8 bytes, so both paths answer in bytes of the caller's line.
 */
#include "runtime/standard_output.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "runtime/utf8.h"

namespace rt {
namespace {

// The system calls take a 32-bit count, so a longer line is cut to this many units or bytes and
// its result has ok false.
constexpr std::size_t kMaxCount = std::numeric_limits<DWORD>::max();

// The line as UTF-16, and for each unit the number of the line's bytes whose
// characters are complete once that unit is written, so that a short write
// can be told in bytes. The high half of a surrogate pair completes nothing.
struct Utf16Line {
  std::vector<WCHAR> units;
  std::vector<std::size_t> byte_ends;
};

// An invalid byte becomes one U+FFFD, and decoding resumes at the byte after it. For "a" followed
// by U+1F600 there are three units, and byte_ends is 1, 1, 5.
Utf16Line to_utf16(std::string_view line) {
  Utf16Line out;
  out.units.reserve(line.size());
  out.byte_ends.reserve(line.size());
  const char* p = line.data();
  const char* const end = p + line.size();
  while (p < end) {
    const auto before = static_cast<std::size_t>(p - line.data());
    const Utf8Char c = decode_utf8(p, end);
    const char32_t code_point = c.size == 0 ? U'\uFFFD' : c.code_point;
    p += c.size == 0 ? 1 : c.size;
    const auto at = static_cast<std::size_t>(p - line.data());
    if (code_point > 0xFFFF) {
      const char32_t v = code_point - 0x10000;
      out.units.push_back(static_cast<WCHAR>(0xD800 + (v >> 10)));
      out.units.push_back(static_cast<WCHAR>(0xDC00 + (v & 0x3FF)));
      out.byte_ends.push_back(before);
    } else {
      out.units.push_back(static_cast<WCHAR>(code_point));
    }
    out.byte_ends.push_back(at);
  }
  return out;
}

}  // namespace

StandardOutput::StandardOutput(const WindowsOps& ops) noexcept
    : ops_(&ops), handle_(ops.GetStdHandle(STD_OUTPUT_HANDLE)) {
  if (valid()) {
    DWORD mode = 0;
    console_ = ops.GetConsoleMode(handle_, &mode) != FALSE;
  }
}

WriteResult StandardOutput::write(std::string_view line) const {
  if (!valid()) return {};
  return console_ ? write_console(line) : write_file(line);
}

WriteResult StandardOutput::write_console(std::string_view line) const {
  const Utf16Line text = to_utf16(line);
  const auto count = static_cast<DWORD>(std::min(text.units.size(), kMaxCount));
  DWORD taken = 0;
  const bool done = ops_->WriteConsoleW(handle_, text.units.data(), count,
                                        &taken, nullptr) != FALSE;
  if (!done) return {};
  // The clamp keeps the index into byte_ends in range whatever count comes back; zero units have
  // no entry to look up.
  taken = std::min(taken, count);
  const std::size_t bytes = taken == 0 ? 0 : text.byte_ends[taken - 1];
  return {bytes, taken == text.units.size()};
}

WriteResult StandardOutput::write_file(std::string_view line) const {
  const auto count = static_cast<DWORD>(std::min(line.size(), kMaxCount));
  DWORD written = 0;
  const bool done =
      ops_->WriteFile(handle_, line.data(), count, &written, nullptr) != FALSE;
  // The count is kept even when the call fails, whereas a failed console write reports no bytes.
  const std::size_t bytes = std::min<std::size_t>(written, count);
  return {bytes, done && bytes == line.size()};
}

const StandardOutput& standard_output() {
  static const StandardOutput out{process_windows_ops()};
  return out;
}

void init_standard_output() { (void)standard_output(); }

}  // namespace rt
