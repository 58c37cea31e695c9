#include "tests/fuzz/quote_checker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/quote.h"

namespace {

using namespace std::string_view_literals;

std::string quote_of(std::string_view text) {
  std::string out;
  rt::append_quoted(out, text);
  return out;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string utf8(char32_t c) {
  std::string s;
  quote_check::append_utf8(s, static_cast<std::uint32_t>(c));
  return s;
}

// `c` between double quotes, unescaped.
std::string bare(char32_t c) {
  std::string s = "\"";
  s += utf8(c);
  s += '"';
  return s;
}

// The seeds must each pass, and between them reach every way of writing a
// character, so that the fuzzer starts from all of them.
TEST(QuoteChecker, AcceptsQuotingOfEverySeed) {
  std::set<std::string> forms;
  bool any = false;
  for (const auto& entry :
       std::filesystem::directory_iterator(QUOTE_CORPUS_DIR)) {
    any = true;
    const std::string input = read_file(entry.path());
    EXPECT_EQ(quote_check::check_quoted(input, quote_of(input), &forms), "")
        << entry.path().filename();
  }
  ASSERT_TRUE(any) << "no seeds in " << QUOTE_CORPUS_DIR;
  for (const char* form : {"raw1", "raw2", "raw3", "raw4", "\\\"", "\\\\",
                           "\\a", "\\b", "\\f", "\\n", "\\r", "\\t", "\\v",
                           "\\x control", "\\x invalid", "\\u", "\\U"}) {
    EXPECT_TRUE(forms.count(form)) << "no seed is quoted with " << form;
  }
}

TEST(QuoteChecker, AcceptsQuotingOfHandPickedInputs) {
  const std::vector<std::string_view> inputs = {
      "",
      "\0"sv,
      "\"\\\"\\",
      "\\x41\\u0041",  // text that looks like escapes
      "0123456\"89abcdef\\0123\x7f",
      "\xc3",                  // truncated at the very end
      "\xe2\x82\xe2\x82\xac",  // truncated, then the whole sequence
      "\xf0\x9f\x98\xf0\x9f\x98\x80",
      "\xed\x9f\xbf\xed\xa0\x80",  // last before the surrogates, then one
      "\xf4\x8f\xbf\xbf\xf4\x90\x80\x80",
      "\xe0\xa0\x80\xe0\x9f\xbf",  // shortest three-byte form, then overlong
      "\xf0\x90\x80\x80\xf0\x8f\xbf\xbf",
      "\xc2\x80\xc2\x9f\xc2\xa0\xc2\xa1",  // C1 controls, NBSP, then printable
      "\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd",
      "\x80\x80\x80\x80\x80\x80\x80\x80\x80",
  };
  for (const std::string_view input : inputs) {
    EXPECT_EQ(quote_check::check_quoted(input, quote_of(input)), "")
        << quote_of(input);
  }
}

// Every code point, surrogates and values just past U+10FFFF included, alone
// and after a letter (the quoting scans ASCII runs separately).
TEST(QuoteChecker, AcceptsQuotingOfEveryCodePoint) {
  std::string input;
  for (std::uint32_t c = 0; c <= 0x110001; ++c) {
    input.clear();
    if (c < 0x80) {
      input += static_cast<char>(c);
    } else if (c < 0x800) {
      input += static_cast<char>(0xC0 | (c >> 6));
      input += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      input += static_cast<char>(0xE0 | (c >> 12));
      input += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      input += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      input += static_cast<char>(0xF0 | (c >> 18));
      input += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      input += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      input += static_cast<char>(0x80 | (c & 0x3F));
    }
    const std::string why = quote_check::check_quoted(input, quote_of(input));
    ASSERT_EQ(why, "") << "U+" << std::hex << c;
    std::string after_letter = "a";
    after_letter += input;
    ASSERT_EQ(quote_check::check_quoted(after_letter, quote_of(after_letter)),
              "")
        << "a, U+" << std::hex << c;
  }
}

// The same in one long text, which is taken in blocks: each code point is
// put after a few letters, so that it falls at every offset of a block;
// surrogates among them.
TEST(QuoteChecker, AcceptsQuotingOfEveryCodePointInALongText) {
  std::string input;
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
    for (std::uint32_t k = 0; k < c % 3; ++k) input += "a";
    if (c % 7 == 0) input += utf8(0x0434);  // a Cyrillic letter: odd offsets
    quote_check::append_utf8(input, c);
  }
  ASSERT_EQ(quote_check::check_quoted(input, quote_of(input)), "");
}

TEST(QuoteChecker, AcceptsQuotingOfEveryTwoBytes) {
  std::string input(2, '\0');
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      input[0] = static_cast<char>(first);
      input[1] = static_cast<char>(second);
      ASSERT_EQ(quote_check::check_quoted(input, quote_of(input)), "")
          << std::hex << first << " " << second;
    }
  }
}

struct WrongQuoting {
  std::string input;
  std::string quoted;
  std::string_view reason;  // part of the explanation expected
};

// Outputs that differ from the right one in a single way each; the checker
// must turn every one down, and for the right reason.
TEST(QuoteChecker, RejectsWrongQuoting) {
  const std::vector<WrongQuoting> cases = {
      {"a", "", "double quotes"},
      {"a", "\"a", "double quotes"},
      {"a", "a\"", "double quotes"},
      {"a", "\"", "double quotes"},
      {"\x01", "\"\x01\"", "not printable"},
      {"\x7f", "\"\x7f\"", "not printable"},
      {utf8(0xA0), bare(0xA0), "not printable"},
      {utf8(0x1F923), bare(0x1F923), "not printable"},
      {"\"", "\"\"\"", "unescaped double quote"},
      {"\\", "\"\\\"", "backslash before the closing quote"},
      {"\xff", "\"\xff\"", "not valid UTF-8"},
      {"\xed\xa0\x80", "\"\xed\xa0\x80\"", "not valid UTF-8"},
      {"\x1b", "\"\\e\"", "unknown escape"},
      {"\x7f", "\"\\u007F\"", "uppercase"},
      {"\xff", "\"\\xFF\"", "uppercase"},
      {"\x01", "\"\\x1\"", "short"},
      {"\x01", "\"\\x1g\"", "not a hex digit"},
      {"A", "\"\\u0041\"", "printable"},
      {"\"", "\"\\u0022\"", "printable"},
      {utf8(0x436), "\"\\u0436\"", "printable"},
      {utf8(0x1F600), "\"\\U0001f600\"", "printable"},
      {"\n", "\"\\x0a\"", "named escape"},
      {"\x01", "\"\\u0001\"", "control"},
      {"\x7f", "\"\\x7f\"", "not a control below U+0020"},
      {"A", "\"\\x41\"", "not a control below U+0020"},
      {"\x7f", "\"\\U0000007f\"", "\\U for"},
      {utf8(0xE000), "\"\\U0000e000\"", "\\U for"},
      // Each of these decodes back to the input bytes, yet only \x per byte
      // is right for them.
      {"\xed\xa0\x80", "\"\\ud800\"", "surrogate"},
      {"\xf4\x90\x80\x80", "\"\\U00110000\"", "above U+10FFFF"},
      {utf8(0x80), "\"\\xc2\\x80\"", "valid sequence"},
      {utf8(0x20AC), "\"\\xe2\\x82\\xac\"", "valid sequence"},
      {"\xe2\x82\xe2\x82\xac", "\"\\xe2\\x82\\xe2\\x82\\xac\"",
       "valid sequence"},
      // Right forms, wrong bytes.
      {"ab", "\"ba\"", "other bytes"},
      {"\t", "\"\\n\"", "other bytes"},
      {"\x80", "\"\\x81\"", "other bytes"},
      {"a", "\"a\\\\\"", "other bytes"},
  };
  for (const WrongQuoting& c : cases) {
    const std::string why = quote_check::check_quoted(c.input, c.quoted);
    EXPECT_NE(why.find(c.reason), std::string::npos)
        << c.quoted << " gave: " << (why.empty() ? "accepted" : why);
  }
}

// The checker's own decoder, on the boundaries of each kind of invalid UTF-8.
TEST(QuoteChecker, FindsValidSequences) {
  struct Case {
    std::string_view bytes;
    std::size_t length;  // 0: no valid sequence begins at the front
    std::uint32_t value;
  };
  const std::vector<Case> cases = {
      {"\0"sv, 1, 0},
      {"\x7f", 1, 0x7F},
      {"\x80", 0, 0},
      {"\xbf", 0, 0},
      {"\xc0\x80", 0, 0},
      {"\xc1\xbf", 0, 0},
      {"\xc2\x80", 2, 0x80},
      {"\xdf\xbf", 2, 0x7FF},
      {"\xc2", 0, 0},
      {"\xc2\x7f", 0, 0},
      {"\xc2\xc0", 0, 0},
      {"\xe0\x9f\xbf", 0, 0},
      {"\xe0\xa0\x80", 3, 0x800},
      {"\xed\x9f\xbf", 3, 0xD7FF},
      {"\xed\xa0\x80", 0, 0},
      {"\xed\xbf\xbf", 0, 0},
      {"\xee\x80\x80", 3, 0xE000},
      {"\xef\xbf\xbf", 3, 0xFFFF},
      {"\xe2\x82", 0, 0},
      {"\xf0\x8f\xbf\xbf", 0, 0},
      {"\xf0\x90\x80\x80", 4, 0x10000},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"\xf4\x90\x80\x80", 0, 0},
      {"\xf0\x9f\x98", 0, 0},
      {"\xf0\x9f\x98\x41", 0, 0},
      {"\xf5\x80\x80\x80", 0, 0},
      {"\xf8\x88\x80\x80\x80", 0, 0},
      {"\xff", 0, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t value = 0;
    EXPECT_EQ(quote_check::sequence_at(c.bytes, 0, value), c.length)
        << quote_of(c.bytes);
    if (c.length != 0) {
      EXPECT_EQ(value, c.value) << quote_of(c.bytes);
    }
  }
}

}  // namespace
