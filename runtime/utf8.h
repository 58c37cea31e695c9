// Decoding and encoding of UTF-8, one character at a time.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

struct Utf8Char {
  char32_t code_point;
  // Bytes taken, 1 to 4; 0 when no valid UTF-8 sequence begins at the front.
  std::uint32_t size;
};

// Decodes the character at the front of [p, end), which must not be empty.
// Stray continuation bytes, bytes that begin no sequence, truncated and
// overlong sequences, surrogates and values above U+10FFFF are all invalid.
[[nodiscard]] inline Utf8Char decode_utf8(const char* p,
                                          const char* end) noexcept {
  const auto byte = [&](std::ptrdiff_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i]));
  };
  const auto continuation = [&](std::ptrdiff_t i, std::uint32_t lo,
                                std::uint32_t hi) {
    return end - p > i && byte(i) >= lo && byte(i) <= hi;
  };
  const std::uint32_t b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  if (b0 < 0xC2) return {0, 0};  // continuation byte, or overlong C0/C1
  if (b0 < 0xE0) {
    if (!continuation(1, 0x80, 0xBF)) return {0, 0};
    return {((b0 & 0x1F) << 6) | (byte(1) & 0x3F), 2};
  }
  if (b0 < 0xF0) {
    // E0 must not be overlong; ED must not encode a surrogate.
    const std::uint32_t lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const std::uint32_t hi = b0 == 0xED ? 0x9F : 0xBF;
    if (!continuation(1, lo, hi) || !continuation(2, 0x80, 0xBF)) return {0, 0};
    return {((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F),
            3};
  }
  if (b0 < 0xF5) {
    // F0 must not be overlong; F4 must stay at or below U+10FFFF.
    const std::uint32_t lo = b0 == 0xF0 ? 0x90 : 0x80;
    const std::uint32_t hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (!continuation(1, lo, hi) || !continuation(2, 0x80, 0xBF) ||
        !continuation(3, 0x80, 0xBF)) {
      return {0, 0};
    }
    return {((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F),
            4};
  }
  return {0, 0};
}

}  // namespace rt
