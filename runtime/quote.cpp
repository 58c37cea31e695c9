#include "runtime/quote.h"

#include <cstdint>
#include <cstring>

#include "runtime/printable.h"
#include "runtime/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends a backslash, `letter` and the low `digits` hex digits of `value`.
void append_hex(std::string& out, char letter, std::uint32_t value,
                int digits) {
  char escape[10] = {'\\', letter};
  for (int k = 0; k < digits; ++k) {
    escape[2 + k] = kHexDigits[(value >> (4 * (digits - 1 - k))) & 0xF];
  }
  out.append(escape, static_cast<std::size_t>(2 + digits));
}

// The escape of each ASCII character that is not copied unchanged; empty
// for those that are.
struct AsciiEscape {
  char text[6];
  std::uint8_t size;
};

constexpr AsciiEscape ascii_escape(unsigned c) {
  constexpr char kNamed[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'},
                                {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'},
                                {'\v', 'v'}, {'"', '"'},   {'\\', '\\'}};
  for (const auto& [character, letter] : kNamed) {
    if (c == static_cast<unsigned char>(character)) {
      return {{'\\', letter}, 2};
    }
  }
  if (c < 0x20) return {{'\\', 'x', kHexDigits[c >> 4], kHexDigits[c & 0xF]}, 4};
  if (c == 0x7F) return {{'\\', 'u', '0', '0', '7', 'f'}, 6};
  return {{}, 0};
}

constexpr auto kAsciiEscapes = [] {
  struct {
    AsciiEscape of[0x80];
  } table{};
  for (unsigned c = 0; c < 0x80; ++c) table.of[c] = ascii_escape(c);
  return table;
}();

// Appends the escape of a character from U+0080 up that is not printable.
void append_escape(std::string& out, char32_t c) {
  const auto value = static_cast<std::uint32_t>(c);
  if (value <= 0xFFFF) {
    append_hex(out, 'u', value, 4);
  } else {
    append_hex(out, 'U', value, 8);
  }
}

// True for the ASCII bytes that are copied unchanged: printable, and neither a
// double quote nor a backslash.
constexpr bool is_plain_ascii(unsigned char b) {
  return b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
}

// A point in [p, end], at a character boundary, before which every byte
// from p is copied unchanged; p must be at a character boundary. Printable
// ASCII is the common case, so it is scanned many bytes at a time.
const char* skip_unchanged(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i above = _mm_set1_epi8(0x7F);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Each byte of the result is 0xFF where the byte at p is plain ASCII.
  const auto plain = [&](const char* at) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Signed compares: bytes >= 0x80 are negative, so they fail `> 0x1F`.
    const __m128i inside = _mm_and_si128(_mm_cmpgt_epi8(bytes, below),
                                         _mm_cmplt_epi8(bytes, above));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                                         _mm_cmpeq_epi8(bytes, backslash));
    return _mm_andnot_si128(special, inside);
  };
  // Long runs go 64 bytes a step, with one test for all four blocks.
  while (end - p >= 64) {
    const __m128i all = _mm_and_si128(
        _mm_and_si128(plain(p), plain(p + 16)),
        _mm_and_si128(plain(p + 32), plain(p + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
    p += 64;
  }
  // Then 16 bytes a step, taking Cyrillic letters (U+0400..U+04FF: lead
  // bytes D0..D3, every one of them printable) along with plain ASCII, as in
  // the system's own texts. The block after p is read too, for the second
  // byte of a letter that begins at the block's end.
  const __m128i lead_above = _mm_set1_epi8(static_cast<char>(0xCF));
  const __m128i lead_below = _mm_set1_epi8(static_cast<char>(0xD4));
  const __m128i continuation_below = _mm_set1_epi8(static_cast<char>(0xC0));
  while (end - p >= 17) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(bytes, lead_above),
                                       _mm_cmplt_epi8(bytes, lead_below));
    // Continuation bytes 80..BF are the signed values below C0.
    const __m128i letter_start =
        _mm_and_si128(lead, _mm_cmplt_epi8(next, continuation_below));
    const __m128i letter_end =
        _mm_and_si128(_mm_cmplt_epi8(bytes, continuation_below),
                      _mm_slli_si128(letter_start, 1));
    const int mask = _mm_movemask_epi8(
        _mm_or_si128(plain(p), _mm_or_si128(letter_start, letter_end)));
    if (mask != 0xFFFF) {
      // Bytes before the first other one end with a whole character.
      return p + __builtin_ctz(static_cast<unsigned>(~mask));
    }
    // A letter begun in the last byte ends in the next block.
    p += (_mm_movemask_epi8(letter_start) & 0x8000) != 0 ? 17 : 16;
  }
#endif
  while (p < end && is_plain_ascii(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// True when a printable two-byte character begins at p.
bool is_printable_two_byte(const char* p, const char* end) {
  if (end - p < 2) return false;
  const auto lead = static_cast<unsigned char>(p[0]);
  const auto next = static_cast<unsigned char>(p[1]);
  if (lead < 0xC2 || lead >= 0xE0 || (next & 0xC0) != 0x80) return false;
  return printable_internal::is_printable_two_byte(((lead & 0x1Fu) << 6) |
                                                   (next & 0x3Fu));
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  const char* p = text.data();
  const char* const end = p + text.size();
  // Bytes copied unchanged are appended a run at a time.
  const char* run = p;
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      if (is_plain_ascii(byte)) {
        p = skip_unchanged(p + 1, end);
        continue;
      }
      const AsciiEscape& escape = kAsciiEscapes.of[byte];
      if (run != p) out.append(run, p);
      out.append(escape.text, escape.size);
      run = ++p;
      continue;
    }
    // Two-byte characters (Cyrillic among them) have a table of their own
    // and a loop of their own, since they come in words.
    if (is_printable_two_byte(p, end)) {
      do {
        p += 2;
      } while (is_printable_two_byte(p, end));
      p = skip_unchanged(p, end);
      continue;
    }
    const Utf8Char c = decode_utf8(p, end);
    if (c.size != 0 && printable_internal::is_printable_in_table(c.code_point)) {
      p += c.size;
      continue;
    }
    if (run != p) out.append(run, p);
    if (c.size == 0) {
      append_hex(out, 'x', byte, 2);
      ++p;
    } else {
      append_escape(out, c.code_point);
      p += c.size;
    }
    run = p;
  }
  out.append(run, p);
  out += '"';
}

}  // namespace rt
