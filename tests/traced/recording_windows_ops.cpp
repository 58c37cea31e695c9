// The operations the traced program's standard output uses: the platform's
// own, each call recorded. Calls begin during static initialisation, so the
// record is a fixed array that is constant-initialised and never allocates.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/windows_ops.h"

namespace typetest_trace {
namespace {

enum class Op : unsigned char {
  kMain,
  kReturn,
  kGetStdHandle,
  kGetConsoleMode,
  kWriteConsoleW,
  kWriteFile,
};

struct Entry {
  Op op = Op::kMain;
  // GetStdHandle: the std-handle number, signed. Writes: units or bytes
  // asked for. Return: the exit status.
  long number = 0;
  bool same = false;        // the handle is the one GetStdHandle gave
  bool null_extra = false;  // reserved / overlapped was null
  bool valid = false;       // GetStdHandle did not give INVALID_HANDLE_VALUE
  BOOL result = FALSE;
  bool has_done = false;  // the units / bytes written pointer was not null
  DWORD done = 0;
};

constexpr std::size_t kCapacity = 64;
constinit Entry entries[kCapacity]{};
constinit std::size_t count = 0;
// Entries that did not fit: reported, so that a runaway shows in the trace.
constinit std::size_t dropped = 0;
// What GetStdHandle last gave; no call has yet while `have_std_handle` is
// false.
constinit HANDLE std_handle = nullptr;
constinit bool have_std_handle = false;

void add(const Entry& entry) {
  if (count < kCapacity) {
    entries[count++] = entry;
  } else {
    ++dropped;
  }
}

bool is_std_handle(HANDLE handle) {
  return have_std_handle && handle == std_handle;
}

HANDLE WINAPI recording_get_std_handle(DWORD which) {
  const HANDLE handle = rt::platform_windows_ops().GetStdHandle(which);
  std_handle = handle;
  have_std_handle = true;
  Entry entry;
  entry.op = Op::kGetStdHandle;
  entry.number = static_cast<long>(static_cast<std::int32_t>(which));
  entry.valid = handle != INVALID_HANDLE_VALUE;
  add(entry);
  return handle;
}

BOOL WINAPI recording_get_console_mode(HANDLE console, DWORD* mode) {
  Entry entry;
  entry.op = Op::kGetConsoleMode;
  entry.same = is_std_handle(console);
  entry.result = rt::platform_windows_ops().GetConsoleMode(console, mode);
  add(entry);
  return entry.result;
}

// Records a write: what was asked, then what the platform's call gave.
template <class Call>
BOOL record_write(Op op, HANDLE handle, DWORD count, bool null_extra,
                  const DWORD* done, Call call) {
  Entry entry;
  entry.op = op;
  entry.number = static_cast<long>(count);
  entry.same = is_std_handle(handle);
  entry.null_extra = null_extra;
  entry.result = call();
  entry.has_done = done != nullptr;
  if (entry.has_done) entry.done = *done;
  add(entry);
  return entry.result;
}

BOOL WINAPI recording_write_console(HANDLE console, const void* buffer,
                                    DWORD units, DWORD* units_written,
                                    void* reserved) {
  return record_write(Op::kWriteConsoleW, console, units, reserved == nullptr,
                      units_written, [&] {
                        return rt::platform_windows_ops().WriteConsoleW(
                            console, buffer, units, units_written, reserved);
                      });
}

BOOL WINAPI recording_write_file(HANDLE file, const void* buffer, DWORD bytes,
                                 DWORD* bytes_written, OVERLAPPED* overlapped) {
  return record_write(Op::kWriteFile, file, bytes, overlapped == nullptr,
                      bytes_written, [&] {
                        return rt::platform_windows_ops().WriteFile(
                            file, buffer, bytes, bytes_written, overlapped);
                      });
}

constexpr rt::WindowsOps kRecordingOps{
    &recording_get_std_handle, &recording_get_console_mode,
    &recording_write_console, &recording_write_file};

const char* same_word(const Entry& entry) {
  return entry.same ? "same" : "other";
}

// Writes the line for a write call: the name, then the count asked for, the
// handle, the extra argument, the result and the count written ("-" when no
// place was given for it).
int format_write(char* out, std::size_t size, const Entry& entry,
                 const char* name, const char* null_word,
                 const char* non_null_word) {
  char done[24] = "-";
  if (entry.has_done) {
    std::snprintf(done, sizeof done, "%lu",
                  static_cast<unsigned long>(entry.done));
  }
  return std::snprintf(out, size, "%s %ld %s %s %d %s", name, entry.number,
                       same_word(entry),
                       entry.null_extra ? null_word : non_null_word,
                       static_cast<int>(entry.result), done);
}

int format_entry(char* out, std::size_t size, const Entry& entry) {
  switch (entry.op) {
    case Op::kMain:
      return std::snprintf(out, size, "main");
    case Op::kReturn:
      return std::snprintf(out, size, "return %ld", entry.number);
    case Op::kGetStdHandle:
      return std::snprintf(out, size, "GetStdHandle %ld %s", entry.number,
                           entry.valid ? "valid" : "invalid");
    case Op::kGetConsoleMode:
      return std::snprintf(out, size, "GetConsoleMode %s %d", same_word(entry),
                           static_cast<int>(entry.result));
    case Op::kWriteConsoleW:
      return format_write(out, size, entry, "WriteConsoleW", "noreserved",
                          "reserved");
    case Op::kWriteFile:
      return format_write(out, size, entry, "WriteFile", "nooverlapped",
                          "overlapped");
  }
  return std::snprintf(out, size, "unknown");
}

}  // namespace

void record_main() {
  Entry entry;
  entry.op = Op::kMain;
  add(entry);
}

void record_return(int rc) {
  Entry entry;
  entry.op = Op::kReturn;
  entry.number = rc;
  add(entry);
}

int format_line(std::size_t index, char* out, std::size_t size) {
  if (index < count) return format_entry(out, size, entries[index]);
  if (index == count && dropped != 0) {
    return std::snprintf(out, size, "dropped %lu",
                         static_cast<unsigned long>(dropped));
  }
  return -1;
}

}  // namespace typetest_trace

namespace rt {

const WindowsOps& process_windows_ops() noexcept {
  return typetest_trace::kRecordingOps;
}

}  // namespace rt
