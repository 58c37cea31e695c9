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

// Appends the escape of a character that is not copied unchanged.
void append_escape(std::string& out, char32_t c) {
  char named = 0;
  switch (c) {
    case '\a': named = 'a'; break;
    case '\b': named = 'b'; break;
    case '\f': named = 'f'; break;
    case '\n': named = 'n'; break;
    case '\r': named = 'r'; break;
    case '\t': named = 't'; break;
    case '\v': named = 'v'; break;
    case '"': named = '"'; break;
    case '\\': named = '\\'; break;
    default: break;
  }
  if (named != 0) {
    const char escape[2] = {'\\', named};
    out.append(escape, 2);
    return;
  }
  const auto value = static_cast<std::uint32_t>(c);
  if (value < 0x20) {
    append_hex(out, 'x', value, 2);
  } else if (value <= 0xFFFF) {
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

// The first byte in [p, end) that is not plain ASCII, or `end`. Printable
// ASCII is the common case, so it is scanned many bytes at a time.
const char* skip_plain_ascii(const char* p, const char* end) {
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
  while (end - p >= 16) {
    const int mask = _mm_movemask_epi8(plain(p));
    if (mask != 0xFFFF) {
      return p + __builtin_ctz(static_cast<unsigned>(~mask));
    }
    p += 16;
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
        p = skip_plain_ascii(p + 1, end);
        continue;
      }
      out.append(run, p);
      append_escape(out, byte);
      run = ++p;
      continue;
    }
    // Two-byte characters (Cyrillic among them) have a table of their own
    // and a loop of their own, since they come in words.
    if (is_printable_two_byte(p, end)) {
      do {
        p += 2;
      } while (is_printable_two_byte(p, end));
      continue;
    }
    const Utf8Char c = decode_utf8(p, end);
    if (c.size != 0 && printable_internal::is_printable_in_table(c.code_point)) {
      p += c.size;
      continue;
    }
    out.append(run, p);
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
