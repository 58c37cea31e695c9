#include "runtime/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string quote_of(std::string_view text) {
  std::string out;
  rt::append_quoted(out, text);
  return out;
}

struct QuoteCase {
  std::string_view text;
  std::string_view expected;
};

TEST(Quote, Table) {
  using namespace std::string_view_literals;
  const std::vector<QuoteCase> cases = {
      {"", R"("")"},
      {"строка1", "\"строка1\""},
      {"plain ASCII, with spaces.", "\"plain ASCII, with spaces.\""},
      // Quote and backslash get a backslash.
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\b)", R"("a\\b")"},
      // Named escapes, then \x for the other controls below U+0020.
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {"\0"sv, R"("\x00")"},
      {"\x1b[0m", R"("\x1b[0m")"},
      {"\x1f", R"("\x1f")"},
      // Not printable, up to U+FFFF: \u and four digits.
      {"\x7f", R"("\u007f")"},
      {"\u00a0", R"("\u00a0")"},  // no-break space
      {"\u00ad", R"("\u00ad")"},  // soft hyphen, a format character
      {"\u2028", R"("\u2028")"},  // line separator
      {"\ufeff", R"("\ufeff")"},  // byte-order mark
      {"\ue000", R"("\ue000")"},  // private use
      {"\u0378", R"("\u0378")"},  // unassigned
      // Above U+FFFF: printable as is, otherwise \U and eight digits.
      {"\U0001f600", "\"\U0001f600\""},
      {"\U000e0001", R"("\U000e0001")"},  // language tag, a format character
      {"\U0010ffff", R"("\U0010ffff")"},
      {"\U0001f923", R"("\U0001f923")"},  // assigned only after Unicode 8.0.0
      // Bytes at which no valid UTF-8 begins: one \x per byte, and decoding
      // resumes at the next byte.
      {"\xff", R"("\xff")"},
      {"\x80", R"("\x80")"},          // stray continuation
      {"\xc0\xaf", R"("\xc0\xaf")"},  // overlong
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},
      {"\xf0\x80\x80\xaf", R"("\xf0\x80\x80\xaf")"},
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // surrogate U+D800
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
      {"\xf5\x80", R"("\xf5\x80")"},
      {"\xe2\x82", R"("\xe2\x82")"},          // truncated at the end
      {"\xe2\x82z", R"("\xe2\x82z")"},        // truncated before ASCII
      {"\xd1\xd1\x81", "\"\\xd1\xd1\x81\""},  // lead byte, then a whole letter
      // Longest valid forms at each length stay whole.
      {"\u07ff\ufffd", "\"\\u07ff\ufffd\""},
      // Runs longer than a machine word, with a special byte at every offset
      // of the word.
      {"0123456789abcdef\"", R"("0123456789abcdef\"")"},
      {"01234567\x7f", R"("01234567\u007f")"},
      {"0123456\\89", R"("0123456\\89")"},
      {"012345\x01"
       "789",
       R"("012345\x01789")"},
      {"01234\xd1\x81"
       "789",
       "\"01234\xd1\x81"
       "789\""},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(quote_of(c.text), c.expected);
  }
}

// The scan of many bytes at a time must stop at a special byte wherever it
// falls: texts long enough for every width of step, with one special byte at
// each position.
TEST(Quote, SpecialByteAtEveryPosition) {
  const std::vector<std::pair<char, std::string_view>> specials = {
      {'"', R"(\")"},      {'\\', R"(\\)"}, {'\x7f', R"(\u007f)"},
      {'\x1f', R"(\x1f)"}, {'\n', R"(\n)"}, {'\xff', R"(\xff)"},
      {'\x80', R"(\x80)"}, {' ', " "},      {'~', "~"},
      {'!', "!"}};
  constexpr std::size_t kLength = 150;
  for (const auto& [byte, escape] : specials) {
    for (std::size_t at = 0; at < kLength; ++at) {
      std::string text(kLength, 'x');
      text[at] = byte;
      std::string expected = "\"";
      expected.append(at, 'x');
      expected += escape;
      expected.append(kLength - 1 - at, 'x');
      expected += '"';
      EXPECT_EQ(quote_of(text), expected)
          << "byte " << int(byte) << " at " << at;
    }
  }
}

// The same among Cyrillic letters, which are also scanned many at a time, with
// the letters before the special one starting at either parity.
TEST(Quote, SpecialAmongCyrillicAtEveryPosition) {
  const std::vector<std::pair<std::string_view, std::string_view>> specials = {
      {"\"", R"(\")"},
      {"\xff", R"(\xff)"},
      {"\x80", R"(\x80)"},        // stray continuation
      {"\xd0", R"(\xd0)"},        // lead byte before another lead
      {"\xd4\xb0", R"(\u0530)"},  // unassigned, next to Cyrillic
      {"\xc3\xa9", "\xc3\xa9"},   // printable, not Cyrillic
      {"\xe2\x80\xa8", R"(\u2028)"},
      {"\n", R"(\n)"},
      {"7", "7"}};
  const auto letters = [](std::size_t n) {
    std::string out;
    for (std::size_t k = 0; k < n; ++k) out += "д";
    return out;
  };
  for (const auto& [special, escape] : specials) {
    for (const std::string_view shift : {"", "x"}) {
      for (std::size_t before = 0; before < 20; ++before) {
        std::string text{shift};
        text += letters(before);
        text += special;
        text += letters(20 - before);
        std::string expected = "\"";
        expected += shift;
        expected += letters(before);
        expected += escape;
        expected += letters(20 - before);
        expected += '"';
        EXPECT_EQ(quote_of(text), expected)
            << "after " << shift.size() + 2 * before << " bytes";
      }
    }
  }
  // A lone lead byte at the very end, after a long run of letters.
  std::string text = letters(16);
  text += '\xd1';
  std::string expected = "\"";
  expected += letters(16);
  expected += R"(\xd1")";
  EXPECT_EQ(quote_of(text), expected);
}

// Long texts are taken in blocks: characters of every length and kind, and
// bytes that begin none, must come out the same at every offset, across the
// edges of blocks and into the last bytes, among ASCII and among Cyrillic
// letters at either parity.
TEST(Quote, CharacterAtEveryOffsetOfALongText) {
  const std::vector<std::pair<std::string_view, std::string_view>> units = {
      {"\xd0\xb4", "\xd0\xb4"},                  // Cyrillic letter
      {"\xc3\xa9", "\xc3\xa9"},                  // other two-byte letter
      {"\xe2\x82\xac", "\xe2\x82\xac"},          // euro sign
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // emoji
      {"\xc2\xa0", R"(\u00a0)"},
      {"\xe2\x80\xa8", R"(\u2028)"},
      {"\xf3\xa0\x80\x81", R"(\U000e0001)"},
      {"\xe2\x82", R"(\xe2\x82)"},  // truncated
      {"\xf0\x9f\x98", R"(\xf0\x9f\x98)"},
      {"\xed\xa0\x80", R"(\xed\xa0\x80)"},  // surrogate
      {"\xc0\xaf", R"(\xc0\xaf)"},          // overlong
      {"\xbf", R"(\xbf)"},                  // stray continuation
      {"\xd1", R"(\xd1)"},                  // lead byte before ASCII
      {"\"", R"(\")"},
  };
  for (const std::string_view filler : {"x", "\xd0\xb4"}) {
    for (const std::string_view shift : {"", "y"}) {
      constexpr std::size_t kFillers = 120;
      const auto fill = [&](std::size_t n) {
        std::string out;
        for (std::size_t k = 0; k < n; ++k) out += filler;
        return out;
      };
      for (const auto& [unit, quoted] : units) {
        for (std::size_t before = 0; before <= kFillers; ++before) {
          std::string text{shift};
          text += fill(before);
          text += unit;
          text += fill(kFillers - before);
          std::string expected = "\"";
          expected += shift;
          expected += fill(before);
          expected += quoted;
          expected += fill(kFillers - before);
          expected += '"';
          ASSERT_EQ(quote_of(text), expected)
              << "unit of " << unit.size() << " bytes at "
              << shift.size() + before * filler.size();
        }
      }
    }
  }
}

// Escapes one after another make the longest output for a block.
TEST(Quote, TextOfOnlyEscapes) {
  for (const std::size_t length : {1u, 31u, 32u, 33u, 71u, 72u, 73u, 200u}) {
    std::string expected = "\"";
    for (std::size_t k = 0; k < length; ++k) expected += R"(\u007f)";
    expected += '"';
    EXPECT_EQ(quote_of(std::string(length, '\x7f')), expected) << length;
  }
}

TEST(Quote, AppendsToWhatIsThere) {
  std::string out = "x=";
  rt::append_quoted(out, "y");
  EXPECT_EQ(out, R"(x="y")");
}

}  // namespace
