// Decoding and encoding of UTF-8, one character at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rt {

struct Utf8Char {
  char32_t code_point;
  // Bytes taken, 1 to 4; 0 when no valid UTF-8 sequence begins at the front.
  std::uint32_t size;
};

// What a lead byte, C2..F4, says of the sequence it begins: its length, and
// the range of its second byte, which rules out overlong forms (after E0 and
// F0), surrogates (after ED) and values above U+10FFFF (after F4). The
// sequence's other bytes are continuations, 80..BF.
struct Utf8Lead {
  std::uint32_t size;  // 2 to 4
  std::uint32_t second_low;
  std::uint32_t second_high;
};

[[nodiscard]] constexpr Utf8Lead utf8_lead(std::uint32_t b0) noexcept {
  return {b0 < 0xE0   ? 2u
          : b0 < 0xF0 ? 3u
                      : 4u,
          b0 == 0xE0   ? 0xA0u
          : b0 == 0xF0 ? 0x90u
                       : 0x80u,
          b0 == 0xED   ? 0x9Fu
          : b0 == 0xF4 ? 0x8Fu
                       : 0xBFu};
}

// Decodes the character at the front of [p, end), which must not be empty.
// Stray continuation bytes, bytes that begin no sequence, truncated and
// overlong sequences, surrogates and values above U+10FFFF are all invalid.
[[nodiscard]] inline Utf8Char decode_utf8(const char* p,
                                          const char* end) noexcept {
  const auto byte = [&](std::uint32_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i]));
  };
  const std::uint32_t b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  // A continuation byte, overlong C0 and C1, or past U+10FFFF.
  if (b0 < 0xC2 || b0 > 0xF4) return {0, 0};
  const Utf8Lead lead = utf8_lead(b0);
  if (end - p < static_cast<std::ptrdiff_t>(lead.size)) return {0, 0};
  if (byte(1) < lead.second_low || byte(1) > lead.second_high) return {0, 0};
  std::uint32_t c = ((b0 & (0x7Fu >> lead.size)) << 6) | (byte(1) & 0x3F);
  for (std::uint32_t i = 2; i < lead.size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return {c, lead.size};
}

// Appends the UTF-8 form of `c`, which must be at most U+10FFFF.
inline void append_utf8(std::string& out, char32_t c) {
  const auto put = [&](std::uint32_t b) { out += static_cast<char>(b); };
  const auto v = static_cast<std::uint32_t>(c);
  if (v < 0x80) {
    put(v);
  } else if (v < 0x800) {
    put(0xC0 | (v >> 6));
    put(0x80 | (v & 0x3F));
  } else if (v < 0x10000) {
    put(0xE0 | (v >> 12));
    put(0x80 | ((v >> 6) & 0x3F));
    put(0x80 | (v & 0x3F));
  } else {
    put(0xF0 | (v >> 18));
    put(0x80 | ((v >> 12) & 0x3F));
    put(0x80 | ((v >> 6) & 0x3F));
    put(0x80 | (v & 0x3F));
  }
}

}  // namespace rt
