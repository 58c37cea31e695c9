/*
 * Checks how rt::StandardOutput picks between console and file output and what it reports for each
 * write, with no real handle involved. Each test sets up the shared `fake`, builds a
 * StandardOutput over kFakeOps, writes lines, then compares the results with the calls the fake
 * recorded. The handle and console answers must be set before construction, because they are asked
 * for there; the write faults may be changed between writes.
 */
#include "runtime/standard_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A stand-in for the four operations that records every call and answers as
// the test sets it up.
struct Fake {
  // Any value other than INVALID_HANDLE_VALUE will do: the fakes only compare it and never use it
  // as a real handle.
  HANDLE handle = reinterpret_cast<HANDLE>(std::intptr_t{42});
  bool console = false;
  bool fail_writes = false;
  // Must not exceed the size of the write: the subtraction is unsigned and would wrap to a huge
  // count.
  DWORD short_by = 0;  // a write takes this many fewer units or bytes

  int get_std_handle_calls = 0;
  DWORD asked_for = 0;
  int get_console_mode_calls = 0;
  std::vector<std::u16string> console_writes;
  std::vector<std::string> file_writes;
  // Stays set once any call gets a wrong argument, so a single check in TearDown covers a whole
  // test.
  bool bad_arguments = false;
};

// Global because the operations are plain function pointers, with no parameter through which a
// test could pass its own state.
Fake fake;

HANDLE WINAPI fake_get_std_handle(DWORD which) {
  ++fake.get_std_handle_calls;
  fake.asked_for = which;
  return fake.handle;
}

BOOL WINAPI fake_get_console_mode(HANDLE handle, DWORD* mode) {
  ++fake.get_console_mode_calls;
  if (handle != fake.handle || mode == nullptr) fake.bad_arguments = true;
  // GetConsoleMode fails for a handle that is not a console, so FALSE here stands for output
  // redirected to a file or pipe.
  if (!fake.console) return FALSE;
  *mode = 3;
  return TRUE;
}

BOOL WINAPI fake_write_console(HANDLE handle, const void* buffer, DWORD units,
                               DWORD* taken, void* reserved) {
  if (handle != fake.handle || taken == nullptr || reserved != nullptr) {
    fake.bad_arguments = true;
  }
  const auto* text = static_cast<const WCHAR*>(buffer);
  // Recorded before the failure check, so failed attempts count too and a retry would show up as
  // an extra entry.
  fake.console_writes.emplace_back(text, text + units);
  if (fake.fail_writes) return FALSE;
  *taken = units - fake.short_by;
  return TRUE;
}

BOOL WINAPI fake_write_file(HANDLE handle, const void* buffer, DWORD bytes,
                            DWORD* written, OVERLAPPED* overlapped) {
  if (handle != fake.handle || written == nullptr || overlapped != nullptr) {
    fake.bad_arguments = true;
  }
  // Built from pointer and length, so the recorded bytes do not depend on a terminating null.
  fake.file_writes.emplace_back(static_cast<const char*>(buffer), bytes);
  if (fake.fail_writes) return FALSE;
  *written = bytes - fake.short_by;
  return TRUE;
}

constexpr rt::WindowsOps kFakeOps{&fake_get_std_handle, &fake_get_console_mode,
                                  &fake_write_console, &fake_write_file};

constexpr std::string_view kLine1 = "int->65000\n";
constexpr std::string_view kLine3 = "[]string->[\"строка1\" \"строка2\"]\n";

class StandardOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = Fake{}; }
  void TearDown() override { EXPECT_FALSE(fake.bad_arguments); }
};

TEST_F(StandardOutputTest, DecidesOnceAtStart) {
  fake.console = true;
  const rt::StandardOutput out{kFakeOps};
  EXPECT_EQ(fake.asked_for, STD_OUTPUT_HANDLE);
  for (int k = 0; k < 3; ++k) (void)out.write(kLine1);
  EXPECT_EQ(fake.get_std_handle_calls, 1);
  EXPECT_EQ(fake.get_console_mode_calls, 1);
  EXPECT_TRUE(out.console());
}

TEST_F(StandardOutputTest, FileGetsTheBytesUnchangedInOneWrite) {
  const rt::StandardOutput out{kFakeOps};
  EXPECT_FALSE(out.console());
  // The repeated line must arrive twice: equal lines are neither merged nor dropped.
  for (const std::string_view line : {kLine1, kLine1, kLine3}) {
    const rt::WriteResult result = out.write(line);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.bytes, line.size());
  }
  ASSERT_EQ(fake.file_writes.size(), 3u);
  EXPECT_EQ(fake.file_writes[0], kLine1);
  EXPECT_EQ(fake.file_writes[1], kLine1);
  EXPECT_EQ(fake.file_writes[2], kLine3);
  // 32 characters, of which the 12 Cyrillic letters take two bytes each: 20 + 24 = 44.
  EXPECT_EQ(fake.file_writes[2].size(), 44u);
  EXPECT_TRUE(fake.console_writes.empty());
}

TEST_F(StandardOutputTest, ConsoleGetsUtf16InOneWrite) {
  fake.console = true;
  const rt::StandardOutput out{kFakeOps};
  for (const std::string_view line : {kLine1, kLine1, kLine3}) {
    const rt::WriteResult result = out.write(line);
    EXPECT_TRUE(result.ok);
    // Counted in UTF-8 bytes of the line even on a console: kLine3 reports 44, though only 32
    // units are written.
    EXPECT_EQ(result.bytes, line.size());
  }
  ASSERT_EQ(fake.console_writes.size(), 3u);
  EXPECT_EQ(fake.console_writes[0], u"int->65000\n");
  EXPECT_EQ(fake.console_writes[2], u"[]string->[\"строка1\" \"строка2\"]\n");
  EXPECT_EQ(fake.console_writes[2].size(), 32u);
  EXPECT_TRUE(fake.file_writes.empty());
}

TEST_F(StandardOutputTest, ConsoleConversion) {
  fake.console = true;
  const rt::StandardOutput out{kFakeOps};
  // An empty line still makes one console call, with zero units. The literals are split before "b"
  // because a hex escape would otherwise take it in as another digit. The cut-off sequence E2 82
  // gives one U+FFFD for each of its two bytes.
  const std::vector<std::pair<std::string_view, std::u16string>> cases = {
      {"", u""},
      {"\U0001f600!", u"\xd83d\xde00!"},  // a surrogate pair
      {"a\xff"
       "b",
       u"a\xfffd"
       "b"},  // invalid bytes show as U+FFFD
      {"\xe2\x82", u"\xfffd\xfffd"},
  };
  for (const auto& [line, units] : cases) {
    fake.console_writes.clear();
    (void)out.write(line);
    ASSERT_EQ(fake.console_writes.size(), 1u);
    EXPECT_EQ(fake.console_writes[0], units);
  }
}

TEST_F(StandardOutputTest, NoHandleMeansNoWriteAndFailure) {
  fake.handle = INVALID_HANDLE_VALUE;
  const rt::StandardOutput out{kFakeOps};
  EXPECT_FALSE(out.valid());
  // With no handle there is nothing to query, so the console mode is not asked for.
  EXPECT_EQ(fake.get_console_mode_calls, 0);
  const rt::WriteResult result = out.write(kLine1);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_TRUE(fake.file_writes.empty());
  EXPECT_TRUE(fake.console_writes.empty());
}

// A failed or short write is reported and not repeated, and the next line is
// written as if nothing had happened.
TEST_F(StandardOutputTest, FailedWriteIsNotRepeated) {
  for (const bool console : {false, true}) {
    fake = Fake{};
    fake.console = console;
    const rt::StandardOutput out{kFakeOps};
    fake.fail_writes = true;
    const rt::WriteResult failed = out.write(kLine1);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.bytes, 0u);
    fake.fail_writes = false;
    const rt::WriteResult next = out.write(kLine3);
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(next.bytes, kLine3.size());
    // One failed attempt plus one good write; a retry would make three. The sum serves both
    // passes, since each fills only one of the two lists.
    EXPECT_EQ(fake.file_writes.size() + fake.console_writes.size(), 2u);
  }
}

TEST_F(StandardOutputTest, ShortFileWrite) {
  const rt::StandardOutput out{kFakeOps};
  fake.short_by = 4;
  const rt::WriteResult result = out.write(kLine3);
  EXPECT_FALSE(result.ok);
  // 44 bytes asked for less 4 gives 40; the rest is not sent in a second call.
  EXPECT_EQ(result.bytes, 40u);
  EXPECT_EQ(fake.file_writes.size(), 1u);
}

// A short console write is told in whole characters of the line.
TEST_F(StandardOutputTest, ShortConsoleWrite) {
  fake.console = true;
  const rt::StandardOutput out{kFakeOps};
  fake.short_by = 1;
  rt::WriteResult result = out.write("ab\xd1\x81");  // a, b, U+0441
  EXPECT_FALSE(result.ok);
  // Three units asked for, two taken: "a" and "b", one byte each.
  EXPECT_EQ(result.bytes, 2u);
  // Half of a surrogate pair is no character at all.
  result = out.write("a\U0001f600");
  EXPECT_FALSE(result.ok);
  // Again two of three units are taken, but the second is only the high surrogate, so just the one
  // byte of "a" counts.
  EXPECT_EQ(result.bytes, 1u);
  EXPECT_EQ(fake.console_writes.size(), 2u);
}

}  // namespace
