// The program with every call of the four Windows operations recorded, for the
// end-to-end tests. When the environment variable TYPETEST_TRACE names a file,
// the record is written there on the way out, one line per event, fields
// separated by one space, each line ended by "\n":
//
//   GetStdHandle <std-handle as signed> valid|invalid
//   GetConsoleMode same|other <result>
//   main
//   WriteConsoleW <units asked> same|other noreserved|reserved <result> <done>
//   WriteFile <bytes asked> same|other nooverlapped|overlapped <result> <done>
//   return <exit status>
//   dropped <count>          (only if the record ran out of room)
//
// "same" means the handle is the one GetStdHandle last gave; <result> is the
// BOOL returned; <done> is the count written, or "-" when no place was given
// for it. "main" marks the start of the program's own main.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

int typetest_main();

// Defined with the recording operations (recording_windows_ops.cpp).
namespace typetest_trace {
void record_main();
void record_return(int rc);
// Writes line `index` of the trace, without its "\n", as snprintf does; -1
// past the last line.
int format_line(std::size_t index, char* out, std::size_t size);
}  // namespace typetest_trace

namespace {

void write_trace(const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return;
  char line[128];
  for (std::size_t k = 0;; ++k) {
    const int length = typetest_trace::format_line(k, line, sizeof line);
    if (length < 0) break;
    // A line that did not fit is cut rather than lost.
    std::size_t size = static_cast<std::size_t>(length);
    if (size > sizeof line - 1) size = sizeof line - 1;
    std::fwrite(line, 1, size, file);
    std::fputc('\n', file);
  }
  std::fclose(file);
}

}  // namespace

int main() {
  typetest_trace::record_main();
  const int rc = typetest_main();
  typetest_trace::record_return(rc);
  if (const char* path = std::getenv("TYPETEST_TRACE")) write_trace(path);
  return rc;
}
