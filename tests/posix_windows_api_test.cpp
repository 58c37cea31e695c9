// The POSIX stand-in for the Windows operations, on real descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/windows_api.h"

namespace {

HANDLE handle_of(int fd) {
  // The cast widens to pointer size first, since an int may be narrower than a HANDLE. The tests
  // rely on a handle being the descriptor number itself.
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd));
}

// Puts `fd` (or nothing, for -1) in place of descriptor 1 for the lifetime of
// the object.
class StdoutSwap {
 public:
  // The duplicate is taken before descriptor 1 is touched, so the original output can be put back.
  explicit StdoutSwap(int fd) : saved_(dup(1)) {
    // Text still buffered in stdio must go to the old output; flushed later, it would land in the
    // pipe or terminal under test.
    std::fflush(stdout);
    if (fd < 0) {
      close(1);
    } else {
      // `fd` itself stays open and remains the caller's to close.
      dup2(fd, 1);
    }
  }
  ~StdoutSwap() {
    dup2(saved_, 1);
    close(saved_);
  }
  // A copy would restore descriptor 1 and close `saved_` a second time.
  StdoutSwap(const StdoutSwap&) = delete;
  StdoutSwap& operator=(const StdoutSwap&) = delete;

 private:
  int saved_;
};

// Owns both ends; -1 marks an end that the destructor must leave alone.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

// Makes a single read of at most 256 bytes; end of file and errors both give an empty string.
std::string read_some(int fd) {
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

TEST(PosixWindowsApi, ClosedStandardOutputIsInvalid) {
  const StdoutSwap closed{-1};
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), INVALID_HANDLE_VALUE);
}

TEST(PosixWindowsApi, UnknownStandardHandleIsInvalid) {
  EXPECT_EQ(GetStdHandle(static_cast<DWORD>(-10)), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetStdHandle(0), INVALID_HANDLE_VALUE);
}

TEST(PosixWindowsApi, PipeIsAFileNotAConsole) {
  Pipe p;
  const StdoutSwap swap{p.write};
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD mode = 0;
  EXPECT_EQ(GetConsoleMode(out, &mode), FALSE);
  EXPECT_EQ(WriteConsoleW(out, u"x", 1, &mode, nullptr), FALSE);

  DWORD written = 99;
  ASSERT_EQ(WriteFile(out, "int->65000\n", 11, &written, nullptr), TRUE);
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(read_some(p.read), "int->65000\n");
}

// As on Windows, a pipe whose reader has gone fails the write instead of
// ending the process.
TEST(PosixWindowsApi, PipeWithoutReaderFailsTheWrite) {
  Pipe p;
  close(p.read);
  // Keeps the destructor from closing a number that may since be reused, for one by the dup in
  // StdoutSwap.
  p.read = -1;
  const StdoutSwap swap{p.write};
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 99;
  EXPECT_EQ(WriteFile(out, "abc", 3, &written, nullptr), FALSE);
  EXPECT_EQ(written, 0u);
}

TEST(PosixWindowsApi, FullDeviceFailsTheWrite) {
  // This device opens normally but fails each write with "no space left".
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // Starting from 99 shows that the failed call itself sets the count to 0.
  DWORD written = 99;
  EXPECT_EQ(WriteFile(handle_of(full), "abc", 3, &written, nullptr), FALSE);
  EXPECT_EQ(written, 0u);
  close(full);
}

TEST(PosixWindowsApi, TerminalIsAConsoleAndGetsUtf8) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios settings{};
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // keep "\n" as it is
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
  {
    const StdoutSwap swap{slave};
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    EXPECT_EQ(GetConsoleMode(out, &mode), TRUE);

    const std::u16string text = u"строка1 \U0001f600 \xd800!\n";
    DWORD taken = 0;
    ASSERT_EQ(WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()),
                            &taken, nullptr),
              TRUE);
    // The count is in UTF-16 units: 14 here, the emoji taking two, though 24 bytes of UTF-8 come
    // out.
    EXPECT_EQ(taken, text.size());
  }
  // An unpaired surrogate shows as U+FFFD.
  EXPECT_EQ(read_some(master), "строка1 \U0001f600 \ufffd!\n");
  close(slave);
  close(master);
}

}  // namespace
