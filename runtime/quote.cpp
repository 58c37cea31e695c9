#include "runtime/quote.h"

#include <cstdint>
#include <cstring>

#include "runtime/printable.h"
#include "runtime/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// AVX2 is used where the processor has it, chosen at run time; the rest of the
// program needs no more than SSE2.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#include <cpuid.h>
#include <immintrin.h>
#define TYPETEST_HAVE_AVX2 1
#else
#define TYPETEST_HAVE_AVX2 0
#endif

namespace rt {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Where escapes and the short runs between them are gathered before they go
// to the string together. Between escapes, writes of a fixed width (the
// unused part is dropped) cost no branches on the length, and the string is
// called once per buffer rather than once per piece.
class Staging {
 public:
  explicit Staging(std::string& out) : out_(out) {}
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  // A place for up to kWidest bytes.
  static constexpr std::size_t kWidest = 64;
  char* room() {
    if (size_ > sizeof buffer_ - kWidest) flush();
    return buffer_ + size_;
  }
  void took(std::size_t n) { size_ += n; }

  // The bytes of [from, to), which lies inside [from, end).
  void put_run(const char* from, const char* to, const char* end) {
    const auto n = static_cast<std::size_t>(to - from);
    if (n <= kWidest && end - from >= static_cast<std::ptrdiff_t>(kWidest)) {
      char* to_room = room();
      // Whole 16-byte pieces as far as needed: their count is predictable
      // where the lengths of runs are not.
      for (std::size_t k = 0; k < n; k += 16)
        std::memcpy(to_room + k, from + k, 16);
      took(n);
    } else {
      flush();
      out_.append(from, n);
    }
  }

  void flush() {
    out_.append(buffer_, size_);
    size_ = 0;
  }

 private:
  std::string& out_;
  char buffer_[1024];
  std::size_t size_ = 0;
};

// Writes a backslash, `letter` and the low `digits` hex digits of `value`.
void put_hex(Staging& staging, char letter, std::uint32_t value, int digits) {
  char* out = staging.room();
  out[0] = '\\';
  out[1] = letter;
  for (int k = 0; k < digits; ++k) {
    out[2 + k] = kHexDigits[(value >> (4 * (digits - 1 - k))) & 0xF];
  }
  staging.took(static_cast<std::size_t>(2 + digits));
}

// The escape of a byte taken alone: for ASCII its escape, empty for those
// copied unchanged; from 80 up \x and its digits, for a byte at which no
// valid sequence begins.
struct ByteEscape {
  char text[8];  // written whole; `size` of it kept
  std::uint8_t size;
};

constexpr ByteEscape byte_escape(unsigned c) {
  constexpr char kNamed[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'},
                                {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'},
                                {'\v', 'v'}, {'"', '"'},  {'\\', '\\'}};
  for (const auto& [character, letter] : kNamed) {
    if (c == static_cast<unsigned char>(character)) {
      return {{'\\', letter}, 2};
    }
  }
  if (c == 0x7F) return {{'\\', 'u', '0', '0', '7', 'f'}, 6};
  if (c < 0x20 || c >= 0x80) {
    return {{'\\', 'x', kHexDigits[c >> 4], kHexDigits[c & 0xF]}, 4};
  }
  return {{}, 0};
}

constexpr auto kByteEscapes = [] {
  struct {
    ByteEscape of[0x100];
  } table{};
  for (unsigned c = 0; c < 0x100; ++c) table.of[c] = byte_escape(c);
  return table;
}();

// Writes the escape of the byte at p, taken alone.
void put_byte_escape(Staging& staging, unsigned char byte) {
  const ByteEscape& escape = kByteEscapes.of[byte];
  std::memcpy(staging.room(), escape.text, sizeof escape.text);
  staging.took(escape.size);
}

// What a byte says of the character it begins, looked up once per step
// instead of a chain of tests.
enum class ByteKind : std::uint8_t {
  kPlain,        // ASCII, copied unchanged
  kEscaped,      // escaped alone: other ASCII, and the bytes that begin no
                 // valid sequence (continuations, C0, C1, F5..FF)
  kTwoByteLead,  // C2..DF
  kLongerLead,   // E0..F4
};

constexpr auto kByteKinds = [] {
  struct {
    ByteKind of[0x100];
  } table{};
  for (unsigned b = 0; b < 0x100; ++b) {
    if (b < 0x80) {
      table.of[b] =
          kByteEscapes.of[b].size == 0 ? ByteKind::kPlain : ByteKind::kEscaped;
    } else if (b < 0xC2 || b > 0xF4) {
      table.of[b] = ByteKind::kEscaped;
    } else if (b < 0xE0) {
      table.of[b] = ByteKind::kTwoByteLead;
    } else {
      table.of[b] = ByteKind::kLongerLead;
    }
  }
  return table;
}();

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

// 0xFF in each byte where the byte at `at` is plain ASCII: the same tests as
// the SSE2 code below, on 32 bytes.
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

// Skips plain ASCII 64 bytes a step while at least 64 bytes are left.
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

#if defined(__SSE2__)
// 0xFF in each byte where the byte at `at` is plain ASCII, for 16 bytes.
inline __m128i plain_sse2(const char* at) {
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

// Skips plain ASCII 64 bytes a step while at least 64 bytes are left; with
// AVX2, where the processor has it, 32 bytes a vector.
const char* skip_plain_ascii_64(const char* p, const char* end) {
#if TYPETEST_HAVE_AVX2
  static const bool avx2 = has_avx2();
  if (avx2) return skip_plain_ascii_avx2(p, end);
#endif
  while (end - p >= 64) {
    const __m128i all =
        _mm_and_si128(_mm_and_si128(plain_sse2(p), plain_sse2(p + 16)),
                      _mm_and_si128(plain_sse2(p + 32), plain_sse2(p + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
    p += 64;
  }
  return p;
}
#endif

// A point in [p, end], at a character boundary, before which every byte
// from p is copied unchanged; p must be at a character boundary. Plain ASCII
// and Cyrillic letters (U+0400..U+04FF: lead bytes D0..D3, every one of them
// printable, as in the system's own texts) are scanned 16 bytes a step, and
// long runs of plain ASCII 64 bytes a step.
const char* skip_unchanged(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lead_above = _mm_set1_epi8(static_cast<char>(0xCF));
  const __m128i lead_below = _mm_set1_epi8(static_cast<char>(0xD4));
  const __m128i continuation_below = _mm_set1_epi8(static_cast<char>(0xC0));
  // The block after p is read too, for the second byte of a letter that
  // begins in the block's last byte.
  while (end - p >= 17) {
    const int plain = _mm_movemask_epi8(plain_sse2(p));
    if (plain == 0xFFFF) {
      p = skip_plain_ascii_64(p + 16, end);
      continue;
    }
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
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
    const int mask =
        plain | _mm_movemask_epi8(_mm_or_si128(letter_start, letter_end));
    if (mask != 0xFFFF) {
      // Bytes before the first other one end with a whole character.
      return p + __builtin_ctz(static_cast<unsigned>(~mask));
    }
    // A letter begun in the last byte ends in the next block.
    p += (_mm_movemask_epi8(letter_start) & 0x8000) != 0 ? 17 : 16;
  }
#endif
  while (p < end &&
         kByteKinds.of[static_cast<unsigned char>(*p)] == ByteKind::kPlain) {
    ++p;
  }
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
  Staging staging{out};
  // Bytes copied unchanged are appended a run at a time.
  const char* run = p;
  while (p < end) {
    const auto byte = static_cast<unsigned char>(*p);
    switch (kByteKinds.of[byte]) {
      case ByteKind::kPlain:
        p = skip_unchanged(p + 1, end);
        continue;
      case ByteKind::kEscaped:
        staging.put_run(run, p, end);
        put_byte_escape(staging, byte);
        run = ++p;
        continue;
      case ByteKind::kTwoByteLead:
        // Two-byte characters (Cyrillic among them) have a table of their
        // own and a loop of their own, since they come in words.
        if (is_printable_two_byte(p, end)) {
          do {
            p += 2;
          } while (is_printable_two_byte(p, end));
          p = skip_unchanged(p, end);
          continue;
        }
        break;
      case ByteKind::kLongerLead:
        break;
    }
    const Utf8Char c = decode_utf8(p, end);
    if (c.size != 0 &&
        printable_internal::is_printable_in_table(c.code_point)) {
      p += c.size;
      continue;
    }
    staging.put_run(run, p, end);
    if (c.size == 0) {
      put_byte_escape(staging, byte);
      ++p;
    } else {
      const auto value = static_cast<std::uint32_t>(c.code_point);
      if (value <= 0xFFFF) {
        put_hex(staging, 'u', value, 4);
      } else {
        put_hex(staging, 'U', value, 8);
      }
      p += c.size;
    }
    run = p;
  }
  staging.flush();
  out.append(run, p);
  out += '"';
}

}  // namespace rt
