// Finding the bytes that quoting copies unchanged, 16 at a time where the
// machine has SSE2: plain ASCII (graphic characters and space, but for " and
// \), and Cyrillic letters (U+0400..U+04FF: lead bytes D0..D3 and one
// continuation, every one of them printable), as in the system's own texts.
//
// Internal to the quoting.
#pragma once

#include <cstdint>

#include "runtime/printable.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt::quote_internal {

// Printable ASCII but for the two that get a backslash.
[[nodiscard]] constexpr bool is_plain_ascii(unsigned char b) noexcept {
  return printable_internal::is_printable_ascii(b) && b != '"' && b != '\\';
}

#if defined(__SSE2__)
// 0xFF in each byte where the byte at `at` is plain ASCII, for 16 bytes.
[[nodiscard]] inline __m128i plain_sse2(const char* at) noexcept {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // One more than a byte in 20..7E is above 20 as a signed byte; one more
  // than 7F, or than anything from 80 up, is not.
  const __m128i inside = _mm_cmpgt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(1)),
                                        _mm_set1_epi8(0x20));
  const __m128i special =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  return _mm_andnot_si128(special, inside);
}
#endif

// Bit k set where byte k of the 16 at p is plain ASCII.
[[nodiscard]] inline unsigned plain_ascii_mask(const char* p) noexcept {
#if defined(__SSE2__)
  return static_cast<unsigned>(_mm_movemask_epi8(plain_sse2(p)));
#else
  unsigned mask = 0;
  for (unsigned k = 0; k < 16; ++k) {
    if (is_plain_ascii(static_cast<unsigned char>(p[k]))) mask |= 1u << k;
  }
  return mask;
#endif
}

// Which of the 16 bytes at p are copied unchanged. Reads 17 bytes.
struct Unchanged {
  unsigned mask;      // bit k for byte k
  unsigned straddle;  // 1 where a letter begins at byte 15, and takes byte 16
};

[[nodiscard]] inline Unchanged unchanged_mask(const char* p) noexcept {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i lead = _mm_and_si128(
      _mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xCF))),
      _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xD4))));
  // Continuation bytes 80..BF are the signed values below C0.
  const __m128i continuation_below = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i letter_start =
      _mm_and_si128(lead, _mm_cmplt_epi8(next, continuation_below));
  const __m128i letter_end =
      _mm_and_si128(_mm_cmplt_epi8(bytes, continuation_below),
                    _mm_slli_si128(letter_start, 1));
  const auto starts = static_cast<unsigned>(_mm_movemask_epi8(letter_start));
  return {plain_ascii_mask(p) | starts |
              static_cast<unsigned>(_mm_movemask_epi8(letter_end)),
          starts >> 15};
#else
  const auto byte = [p](unsigned k) {
    return static_cast<unsigned char>(p[k]);
  };
  unsigned mask = 0;
  for (unsigned k = 0; k < 16; ++k) {
    if (is_plain_ascii(byte(k))) {
      mask |= 1u << k;
    } else if (byte(k) >= 0xD0 && byte(k) <= 0xD3 &&
               (byte(k + 1) & 0xC0) == 0x80) {
      mask |= 3u << k;
      ++k;
    }
  }
  return {mask & 0xFFFF, mask >> 16};
#endif
}

// A point in [p, end], at a character boundary, before which every byte
// from p is copied unchanged; p must be at a character boundary. Long runs of
// plain ASCII are skipped 64 bytes a step, with AVX2 where the processor has
// it.
[[nodiscard]] const char* skip_unchanged(const char* p,
                                         const char* end) noexcept;

}  // namespace rt::quote_internal
