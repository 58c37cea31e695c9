/*
 * Checks the text that format_to makes from a format string and boxed arguments. Most expectations
 * sit in one table of format, arguments and exact output, run through render(), which starts from
 * an empty string. The other tests cover appending to existing text and the size of a line with
 * Cyrillic letters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "runtime/print.h"

namespace {

// Copies the views into shared storage, not the bytes behind them, so the texts must outlive the
// list; the callers pass string literals.
rt::StringList list_of(std::vector<rt::Text> texts) {
  const rt::TextArray array = rt::make_text_array(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    array[static_cast<std::ptrdiff_t>(k)] = texts[k];
  }
  return rt::StringList{array, texts.size(), texts.size()};
}

std::string render(std::string_view format, std::vector<rt::Box> args) {
  std::string out;
  rt::format_to(out, format, args);
  return out;
}

struct FormatCase {
  std::string_view format;
  std::vector<rt::Box> args;
  std::string_view expected;
};

TEST(Format, Table) {
  constexpr rt::Int kMax = std::numeric_limits<rt::Int>::max();
  // The least value has no positive counterpart in the type, so it catches a conversion that
  // simply negates before taking digits.
  constexpr rt::Int kMin = std::numeric_limits<rt::Int>::min();
  const rt::StringList pair = list_of({"строка1", "строка2"});
  // These strings are named because FormatCase keeps only a view of the expected text; a temporary
  // would be gone before the loop reads it.
  const std::string max_digits = std::to_string(kMax);
  const std::string min_digits = std::to_string(kMin);
  const std::vector<FormatCase> cases = {
      // The lines of a run.
      {"%T->%d\n",
       {rt::Box{rt::Int{65000}}, rt::Box{rt::Int{65000}}},
       "int->65000\n"},
      {"%T->%q\n",
       {rt::Box{pair}, rt::Box{pair}},
       "[]string->[\"строка1\" \"строка2\"]\n"},
      // Decimal: a sign only before negatives, no padding or grouping.
      {"%d", {rt::Box{rt::Int{0}}}, "0"},
      {"%d", {rt::Box{rt::Int{-1}}}, "-1"},
      {"%d", {rt::Box{rt::Int{1000000}}}, "1000000"},
      {"%d", {rt::Box{kMax}}, max_digits},
      {"%d", {rt::Box{kMin}}, min_digits},
      // Lists.
      {"%q", {rt::Box{rt::StringList{}}}, "[]"},
      {"%q", {rt::Box{list_of({"a"})}}, "[\"a\"]"},
      {"%q", {rt::Box{list_of({"", ""})}}, "[\"\" \"\"]"},
      {"%q", {rt::Box{list_of({"a\"b", "\t"})}}, "[\"a\\\"b\" \"\\t\"]"},
      // Literal bytes pass unchanged, including invalid UTF-8.
      {"", {}, ""},
      {"plain \xff text", {}, "plain \xff text"},
      {"100%%", {}, "100%"},
      // Misuse renders visibly instead of failing.
      {"%d", {}, "%!d(MISSING)"},
      {"%d", {rt::Box{pair}}, "%!d([]string)"},
      {"%q", {rt::Box{rt::Int{7}}}, "%!q(int)"},
      {"%x", {rt::Box{rt::Int{7}}}, "%!x(int)"},
      {"%T", {rt::Box{}}, "<nil>"},
      {"%d", {rt::Box{}}, "%!d(<nil>)"},
      {"end%", {}, "end%!(NOVERB)"},
      {"%d", {rt::Box{rt::Int{1}}, rt::Box{rt::Int{2}}}, "1"},
  };
  for (const FormatCase& c : cases) {
    // All rows share one test, so a failure prints the format to show which row it was.
    EXPECT_EQ(render(c.format, c.args), c.expected) << "format: " << c.format;
  }
}

TEST(Format, AppendsToWhatIsThere) {
  std::string out = "> ";
  const std::vector<rt::Box> args = {rt::Box{rt::Int{5}}};
  rt::format_to(out, "%d", args);
  EXPECT_EQ(out, "> 5");
}

// Each text is 13 bytes but 7 characters, as its six Cyrillic letters take two bytes each. With 18
// single-byte characters around the two texts, that gives 26 + 18 = 44 bytes and 14 + 18 = 32
// characters.
TEST(Format, LineOfTheListIs44BytesAnd32Characters) {
  const rt::StringList pair = list_of({"строка1", "строка2"});
  const std::string line = render("%T->%q\n", {rt::Box{pair}, rt::Box{pair}});
  EXPECT_EQ(line.size(), 44u);
  std::size_t characters = 0;
  for (const char byte : line) {
    // Each character has exactly one byte that is not a continuation byte, so counting those
    // counts characters.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++characters;
  }
  EXPECT_EQ(characters, 32u);
}

}  // namespace
