#ifndef TYPETEST_RUNTIME_PRINTABLE_H_
#define TYPETEST_RUNTIME_PRINTABLE_H_

namespace rt {

// Returns true if `c` can be shown as itself inside quoted text: U+0020 SPACE,
// or a code point whose General_Category in Unicode 8.0.0 is a Letter (L*),
// Mark (M*), Number (N*), Punctuation (P*) or Symbol (S*).
//
// Everything else is false: controls, format characters (e.g. U+00AD,
// U+200B, U+FEFF), spaces other than U+0020 (e.g. U+00A0), line and paragraph
// separators, surrogates, private use, code points unassigned in Unicode
// 8.0.0 (even if a later version assigns them), and any value above U+10FFFF.
//
// Constant time; ASCII is answered inline without touching the table.
[[nodiscard]] inline bool is_printable(char32_t c) noexcept;

namespace printable_internal {

// is_printable() for c < 0x80: the graphic ASCII characters and space.
[[nodiscard]] constexpr bool is_printable_ascii(char32_t c) noexcept {
  return c >= 0x20 && c < 0x7F;
}

// is_printable() for c >= 0x80, by table lookup. Accepts any value, including
// those above U+10FFFF (false).
[[nodiscard]] bool is_printable_non_ascii(char32_t c) noexcept;

}  // namespace printable_internal

inline bool is_printable(char32_t c) noexcept {
  return c < 0x80 ? printable_internal::is_printable_ascii(c)
                  : printable_internal::is_printable_non_ascii(c);
}

}  // namespace rt

#endif  // TYPETEST_RUNTIME_PRINTABLE_H_
