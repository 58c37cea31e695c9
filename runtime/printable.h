// Printability of Unicode code points, by Unicode 8.0.0.
#pragma once

#include <cstdint>

namespace rt {

// True if `c` can be shown as itself inside quoted text: U+0020 SPACE, or a
// code point whose General_Category in Unicode 8.0.0 is a Letter (L*), Mark
// (M*), Number (N*), Punctuation (P*) or Symbol (S*).
//
// Everything else is false: controls, format characters (e.g. U+00AD,
// U+200B, U+FEFF), spaces other than U+0020 (e.g. U+00A0), line and paragraph
// separators, surrogates, private use, code points unassigned in Unicode
// 8.0.0 (even if a later version assigns them), and any value above U+10FFFF.
//
// Constant time and inline: the quoting loop asks once per character.
[[nodiscard]] inline bool is_printable(char32_t c) noexcept;

namespace printable_internal {

// The generated table (printable_table.inc): stage 1 maps each block of 256
// code points to a row of stage 2, which holds one bit per code point.
inline constexpr unsigned kBlockBits = 8;
extern const std::uint8_t kPrintableStage1[0x110000 >> kBlockBits];
extern const std::uint64_t kPrintableStage2[][4];

// The graphic ASCII characters and space.
[[nodiscard]] constexpr bool is_printable_ascii(char32_t c) noexcept {
  return c >= 0x20 && c < 0x7F;
}

// The table's bit for `c`, which must be at most U+10FFFF: no branch, for
// callers that have checked the range already.
[[nodiscard]] inline bool table_bit(char32_t c) noexcept {
  const unsigned row = kPrintableStage1[c >> kBlockBits];
  const unsigned offset = c & ((1u << kBlockBits) - 1);
  return ((kPrintableStage2[row][offset >> 6] >> (offset & 63)) & 1) != 0;
}

[[nodiscard]] inline bool is_printable_in_table(char32_t c) noexcept {
  return c <= 0x10FFFF && table_bit(c);
}

}  // namespace printable_internal

inline bool is_printable(char32_t c) noexcept {
  return c < 0x80 ? printable_internal::is_printable_ascii(c)
                  : printable_internal::is_printable_in_table(c);
}

}  // namespace rt
