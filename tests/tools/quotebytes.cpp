// Writes the quoted form of all of standard input to standard output, with no
// line feed after it: the bytes go in untouched, so tests can check quoting
// through a real process and its pipes.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "runtime/quote.h"

int main() {
#ifdef _WIN32
  // Text mode would turn CR LF into LF on the way in and LF into CR LF out.
  if (_setmode(_fileno(stdin), _O_BINARY) == -1 ||
      _setmode(_fileno(stdout), _O_BINARY) == -1) {
    std::fputs("quotebytes: cannot switch to binary mode\n", stderr);
    return 1;
  }
#endif
  std::string input;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    input.append(buffer, got);
  }
  if (std::ferror(stdin)) {
    std::fputs("quotebytes: cannot read standard input\n", stderr);
    return 1;
  }
  std::string quoted;
  rt::append_quoted(quoted, input);
  if (std::fwrite(quoted.data(), 1, quoted.size(), stdout) != quoted.size() ||
      std::fflush(stdout) != 0) {
    std::fputs("quotebytes: cannot write standard output\n", stderr);
    return 1;
  }
  return 0;
}
