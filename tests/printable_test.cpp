#include "runtime/printable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

static_assert(noexcept(rt::is_printable(U'a')),
              "the quoting loop relies on it");

struct Case {
  char32_t c;
  bool printable;
  const char* what;
};

std::string describe(const Case& k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04lX ", static_cast<unsigned long>(k.c));
  return buf + std::string(k.what);
}

// Categories below are those of Unicode 8.0.0, checked against the
// unicode-8.0.0 npm data the table is generated from.
constexpr Case kCases[] = {
    // ASCII (the inline fast path).
    {0x0000, false, "NULL (Cc)"},
    {0x001F, false, "UNIT SEPARATOR (Cc)"},
    {0x0020, true, "SPACE, the only printable separator"},
    {0x0021, true, "EXCLAMATION MARK (Po)"},
    {0x0030, true, "DIGIT ZERO (Nd)"},
    {0x0039, true, "DIGIT NINE (Nd)"},
    {0x0041, true, "LATIN CAPITAL LETTER A (Lu)"},
    {0x005A, true, "LATIN CAPITAL LETTER Z (Lu)"},
    {0x0061, true, "LATIN SMALL LETTER A (Ll)"},
    {0x007A, true, "LATIN SMALL LETTER Z (Ll)"},
    {0x007E, true, "TILDE (Sm)"},
    {0x007F, false, "DELETE (Cc)"},

    // Latin-1 and other BMP non-graphics.
    {0x0080, false, "first C1 control (Cc)"},
    {0x0085, false, "NEXT LINE (Cc)"},
    {0x009F, false, "last C1 control (Cc)"},
    {0x00A0, false, "NO-BREAK SPACE (Zs)"},
    {0x00A1, true, "INVERTED EXCLAMATION MARK (Po)"},
    {0x00AD, false, "SOFT HYPHEN (Cf)"},
    {0x00FF, true, "LATIN SMALL LETTER Y WITH DIAERESIS, end of first block"},
    {0x0100, true, "LATIN CAPITAL LETTER A WITH MACRON, start of second block"},
    {0x0378, false, "unassigned in Greek"},
    {0x1680, false, "OGHAM SPACE MARK (Zs), visible but a separator"},
    {0x180E, false, "MONGOLIAN VOWEL SEPARATOR (Cf since 6.3)"},
    {0x200B, false, "ZERO WIDTH SPACE (Cf)"},
    {0x200D, false, "ZERO WIDTH JOINER (Cf)"},
    {0x2028, false, "LINE SEPARATOR (Zl)"},
    {0x2029, false, "PARAGRAPH SEPARATOR (Zp)"},
    {0x3000, false, "IDEOGRAPHIC SPACE (Zs)"},
    {0xFDD0, false, "noncharacter"},
    {0xFEFF, false, "ZERO WIDTH NO-BREAK SPACE (Cf)"},
    {0xFFFD, true, "REPLACEMENT CHARACTER (So)"},
    {0xFFFE, false, "noncharacter"},
    {0xFFFF, false, "noncharacter, last BMP code point"},

    // Surrogates and private use.
    {0xD800, false, "first high surrogate (Cs)"},
    {0xDB80, false, "first high private-use surrogate (Cs)"},
    {0xDFFF, false, "last low surrogate (Cs)"},
    {0xE000, false, "first private use (Co)"},
    {0xF8FF, false, "last BMP private use (Co)"},
    {0xF0000, false, "first plane 15 private use (Co)"},
    {0x10FFFD, false, "last private use (Co)"},

    // Assigned before 8.0.
    {0x0301, true, "COMBINING ACUTE ACCENT (Mn)"},
    {0x0430, true, "CYRILLIC SMALL LETTER A (Ll)"},
    {0x0441, true, "CYRILLIC SMALL LETTER ES (Ll)"},
    {0x0903, true, "DEVANAGARI SIGN VISARGA (Mc)"},
    {0x20DD, true, "COMBINING ENCLOSING CIRCLE (Me)"},
    {0x4E00, true, "CJK UNIFIED IDEOGRAPH-4E00 (Lo)"},
    {0x10000, true, "LINEAR B SYLLABLE B008 A, first non-BMP letter"},
    {0x1F600, true, "GRINNING FACE (So)"},
    {0x20000, true, "first CJK Extension B ideograph (Lo)"},
    {0x2FA1D, true, "last CJK compatibility supplement ideograph (Lo)"},
    {0x2FA1E, false, "unassigned after it"},
    {0xE0001, false, "LANGUAGE TAG (Cf)"},
    {0xE0020, false, "TAG SPACE (Cf)"},
    {0xE0100, true, "VARIATION SELECTOR-17 (Mn)"},
    {0xE01EF, true, "VARIATION SELECTOR-256 (Mn)"},
    {0xE01F0, false, "unassigned after the variation selectors"},

    // New in 8.0.
    {0x08B3, true, "ARABIC LETTER AIN WITH THREE DOTS BELOW (Lo)"},
    {0x13F8, true, "CHEROKEE SMALL LETTER YE (Ll)"},
    {0x20BE, true, "LARI SIGN (Sc)"},
    {0x9FD5, true, "last CJK unified ideograph added in 8.0 (Lo)"},
    {0xA69E, true, "COMBINING CYRILLIC LETTER EF (Mn)"},
    {0xAB70, true, "CHEROKEE SMALL LETTER A (Ll)"},
    {0x11700, true, "AHOM LETTER KA (Lo)"},
    {0x1F32D, true, "HOT DOG (So)"},
    {0x1F3FB, true, "EMOJI MODIFIER FITZPATRICK TYPE-1-2 (Sk)"},
    {0x1F9C0, true, "CHEESE WEDGE (So)"},
    {0x2B820, true, "first CJK Extension E ideograph (Lo)"},
    {0x2CEA1, true, "last CJK Extension E ideograph (Lo)"},

    // Unassigned in 8.0, assigned by 9.0 or later.
    {0x08B6, false, "ARABIC LETTER BEH WITH SMALL MEEM ABOVE (9.0)"},
    {0x0860, false, "SYRIAC LETTER MALAYALAM NGA (10.0)"},
    {0x20BF, false, "BITCOIN SIGN (10.0)"},
    {0x2E43, false, "DASH WITH LEFT UPTURN (9.0)"},
    {0x9FD6, false, "CJK UNIFIED IDEOGRAPH-9FD6 (10.0)"},
    {0x17000, false, "first Tangut ideograph (9.0)"},
    {0x1E900, false, "ADLAM CAPITAL LETTER ALIF (9.0)"},
    {0x1F6F4, false, "SCOOTER (9.0)"},
    {0x1F919, false, "CALL ME HAND (9.0)"},
    {0x1F923, false, "ROLLING ON THE FLOOR LAUGHING (9.0)"},

    // Beyond Unicode.
    {0x10FFFF, false, "noncharacter, last code point"},
    {0x110000, false, "first value past U+10FFFF"},
    {0x110020, false, "past U+10FFFF, low byte of a printable"},
    {0x7FFFFFFF, false, "large value"},
    {0x80000000, false, "high bit set"},
    {0xFFFFFFFF, false, "largest char32_t"},
};

TEST(IsPrintable, KnownCodePoints) {
  for (const Case& k : kCases) {
    EXPECT_EQ(rt::is_printable(k.c), k.printable) << describe(k);
  }
}

// Exactly the graphic ASCII characters and space; this is the inline path.
TEST(IsPrintable, AsciiIsSpaceThroughTilde) {
  for (char32_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(rt::is_printable(c), c >= 0x20 && c <= 0x7E)
        << static_cast<unsigned>(c);
  }
}

// Count and sum of the printable code points in each plane. Counts alone
// would miss a table whose bits are shuffled within a block; the sums catch
// that. Computed with node from the unicode-8.0.0@0.7.5 package, independent
// of the generator: the union of General_Category/{Letter,Mark,Number,
// Punctuation,Symbol}/code-points.js plus 0x20, grouped by cp >> 16. The
// total, 120504, is Unicode 8.0's 120737 characters less 65 Cc, 150 Cf and
// the 18 separators other than U+0020.
TEST(IsPrintable, MatchesUnicode8CountsPerPlane) {
  struct Plane {
    std::uint32_t count;
    std::uint64_t sum;
  };
  constexpr Plane kPlanes[17] = {
      {55058, 1610679803},  // 0: BMP
      {11820, 1112416930},  // 1: SMP
      {53386, 8428677446},  // 2: SIP
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {240, 220291080},  // 14: SSP (variation selectors)
      {},
      {},  // 15, 16: private use only
  };
  std::uint32_t total = 0;
  for (std::uint32_t plane = 0; plane < 17; ++plane) {
    Plane got{};
    for (std::uint32_t cp = plane << 16; cp < (plane + 1) << 16; ++cp) {
      if (rt::is_printable(char32_t{cp})) {
        ++got.count;
        got.sum += cp;
      }
    }
    EXPECT_EQ(got.count, kPlanes[plane].count) << "plane " << plane;
    EXPECT_EQ(got.sum, kPlanes[plane].sum) << "plane " << plane;
    total += got.count;
  }
  EXPECT_EQ(total, 120504u);
}

}  // namespace
