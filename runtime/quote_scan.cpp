#include "runtime/quote_scan.h"

// AVX2 is used where the processor has it, chosen at run time; the rest of the
// program needs no more than SSE2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#include <cpuid.h>
#include <immintrin.h>
#define TYPETEST_HAVE_AVX2 1
#else
#define TYPETEST_HAVE_AVX2 0
#endif

namespace rt::quote_internal {
namespace {

#if TYPETEST_HAVE_AVX2
// Whether the processor has AVX2 and the system saves its registers. Asked
// on first need, not at start-up (as __builtin_cpu_supports would): cpuid is
// slow under a hypervisor, and a run of the program never needs it.
bool has_avx2() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  constexpr unsigned kOsXsave = 1u << 27, kAvx = 1u << 28;
  if ((c & (kOsXsave | kAvx)) != (kOsXsave | kAvx)) return false;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 0x6) != 0x6) return false;  // XMM and YMM state
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & (1u << 5)) != 0;
}

// 0xFF in each byte where the byte at `at` is plain ASCII: the tests of
// plain_sse2(), on 32 bytes.
__attribute__((target("avx2"))) inline __m256i plain_avx2(const char* at) {
  const __m256i bytes =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i inside = _mm256_cmpgt_epi8(
      _mm256_add_epi8(bytes, _mm256_set1_epi8(1)), _mm256_set1_epi8(0x20));
  const __m256i special =
      _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')),
                      _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\\')));
  return _mm256_andnot_si256(special, inside);
}

__attribute__((target("avx2"))) const char* skip_plain_ascii_avx2(
    const char* p, const char* end) {
  while (end - p >= 64) {
    const __m256i all = _mm256_and_si256(plain_avx2(p), plain_avx2(p + 32));
    if (_mm256_movemask_epi8(all) != -1) break;
    p += 64;
  }
  return p;
}
#endif

// Skips plain ASCII 64 bytes a step while at least 64 bytes are left.
const char* skip_plain_ascii_64(const char* p, const char* end) {
#if TYPETEST_HAVE_AVX2
  static const bool avx2 = has_avx2();
  if (avx2) return skip_plain_ascii_avx2(p, end);
#endif
  while (end - p >= 64) {
#if defined(__SSE2__)
    const __m128i all =
        _mm_and_si128(_mm_and_si128(plain_sse2(p), plain_sse2(p + 16)),
                      _mm_and_si128(plain_sse2(p + 32), plain_sse2(p + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
#else
    if ((plain_ascii_mask(p) & plain_ascii_mask(p + 16) &
         plain_ascii_mask(p + 32) & plain_ascii_mask(p + 48)) != 0xFFFF) {
      break;
    }
#endif
    p += 64;
  }
  return p;
}

}  // namespace

const char* skip_unchanged(const char* p, const char* end) noexcept {
  while (end - p >= 17) {
    if (plain_ascii_mask(p) == 0xFFFF) {
      p = skip_plain_ascii_64(p + 16, end);
      continue;
    }
    const Unchanged unchanged = unchanged_mask(p);
    if (unchanged.mask != 0xFFFF) {
      // Bytes before the first other one end with a whole character.
      return p + __builtin_ctz(~unchanged.mask);
    }
    p += 16 + unchanged.straddle;
  }
  while (p < end && is_plain_ascii(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace rt::quote_internal
