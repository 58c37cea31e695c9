#include "runtime/quote.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/printable.h"
#include "runtime/quote_scan.h"
#include "runtime/utf8.h"

namespace rt {
namespace {

using quote_internal::is_plain_ascii;
using quote_internal::skip_unchanged;
using quote_internal::unchanged_mask;

static_assert(std::endian::native == std::endian::little,
              "escapes and sequences are handled as little-endian words");

constexpr char kHexDigits[] = "0123456789abcdef";

// The two hex digits of each byte value, the first in the low byte.
constexpr auto kHexPairs = [] {
  struct {
    std::uint16_t of[0x100];
  } table{};
  for (unsigned b = 0; b < 0x100; ++b) {
    table.of[b] = static_cast<std::uint16_t>(
        static_cast<unsigned char>(kHexDigits[b >> 4]) |
        static_cast<unsigned char>(kHexDigits[b & 0xF]) << 8);
  }
  return table;
}();

// \x and the two hex digits of `b`, as a word.
constexpr std::uint64_t hex_escape(unsigned b) {
  return 0x785C | std::uint64_t{kHexPairs.of[b]} << 16;
}

// What a byte becomes when it stands alone: itself for plain ASCII, its
// escape for other ASCII, and \x and its digits for a byte at which no valid
// sequence can begin. `size` is 0 for C2..F4, which may begin one.
struct ByteText {
  char text[7];  // written whole, with `size`; `size` bytes of it kept
  std::uint8_t size;
};
static_assert(sizeof(ByteText) == 8);

constexpr ByteText byte_text(unsigned b) {
  constexpr char kNamed[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'},
                                {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'},
                                {'\v', 'v'}, {'"', '"'},  {'\\', '\\'}};
  for (const auto& [character, letter] : kNamed) {
    if (b == static_cast<unsigned char>(character)) return {{'\\', letter}, 2};
  }
  if (b == 0x7F) return {{'\\', 'u', '0', '0', '7', 'f'}, 6};
  if (is_plain_ascii(static_cast<unsigned char>(b))) {
    return {{static_cast<char>(b)}, 1};
  }
  if (b >= 0xC2 && b <= 0xF4) return {{}, 0};
  return {{'\\', 'x', kHexDigits[b >> 4], kHexDigits[b & 0xF]}, 4};
}

constexpr auto kByteTexts = [] {
  struct {
    ByteText of[0x100];
  } table{};
  for (unsigned b = 0; b < 0x100; ++b) table.of[b] = byte_text(b);
  return table;
}();

// What a byte that may begin a sequence, C2..F4, says of it.
struct Lead {
  // C0 in each of bytes 2 and 3 that must be a continuation.
  std::uint32_t continuation_mask;
  // The sequence's length, 2 to 4.
  std::uint8_t size;
  // The second byte lies in [second_low, second_low + second_span].
  std::uint8_t second_low;
  std::uint8_t second_span;
};

constexpr Lead lead_of(unsigned b) {
  const Utf8Lead rules = utf8_lead(b);
  Lead lead{};
  lead.size = static_cast<std::uint8_t>(rules.size);
  lead.continuation_mask = rules.size == 2   ? 0
                           : rules.size == 3 ? 0x00C00000u
                                             : 0xC0C00000u;
  lead.second_low = static_cast<std::uint8_t>(rules.second_low);
  lead.second_span =
      static_cast<std::uint8_t>(rules.second_high - rules.second_low);
  return lead;
}

constexpr auto kLeads = [] {
  struct {
    Lead of[0xF5 - 0xC2];
  } table{};
  for (unsigned b = 0xC2; b < 0xF5; ++b) table.of[b - 0xC2] = lead_of(b);
  return table;
}();

// Writes the character that begins at p, with one of C2..F4, or the escape
// of that byte where no valid sequence begins there; returns the bytes
// taken. Reads 4 bytes at p, writes 16 at out; the bytes past the text must
// continue no sequence.
//
// Every outcome is worked out and the right one picked by index: in mixed
// text the next outcome cannot be foreseen, so a branch on it would often go
// the wrong way.
[[gnu::always_inline]] inline unsigned put_sequence(const char* p, char*& out) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  const std::uint32_t b0 = word & 0xFF, b1 = (word >> 8) & 0xFF,
                      b2 = (word >> 16) & 0xFF, b3 = word >> 24;
  const Lead& lead = kLeads.of[b0 - 0xC2];
  const std::uint32_t size = lead.size;
  const bool valid =
      (static_cast<std::uint8_t>(b1 - lead.second_low) <= lead.second_span) &
      (((word ^ 0x80808080u) & lead.continuation_mask) == 0);
  const std::uint32_t valid_mask = 0u - static_cast<std::uint32_t>(valid);
  const std::uint32_t bits = ((b0 & (0x7Fu >> size)) << 18) |
                             ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) |
                             (b3 & 0x3F);
  // Zero where the sequence is not valid, which keeps the lookup in bounds.
  const std::uint32_t code_point = (bits >> (6 * (4 - size))) & valid_mask;
  const auto shown =
      static_cast<std::uint32_t>(printable_internal::table_bit(code_point));
  // \u and four digits, or \U and eight, the first two of which are 0 at or
  // below U+10FFFF.
  const std::uint64_t high = kHexPairs.of[(code_point >> 16) & 0xFF];
  const std::uint64_t middle = kHexPairs.of[(code_point >> 8) & 0xFF];
  const std::uint64_t low = kHexPairs.of[code_point & 0xFF];
  const std::uint64_t texts[] = {hex_escape(b0), word,
                                 0x755C | middle << 16 | low << 32,
                                 0x3030555C | high << 32 | middle << 48};
  const std::uint32_t sizes[] = {4, size, 6, 10};
  const auto wide = static_cast<std::uint32_t>(code_point > 0xFFFF);
  // 0: not valid; 1: shown as it is; 2 and 3: \u and \U.
  const std::uint32_t kind = valid_mask & (1 + ((shown ^ 1) << wide));
  std::memcpy(out, &texts[kind], sizeof texts[kind]);
  std::memcpy(out + 8, &low, sizeof low);  // the last two digits of \U
  out += sizes[kind];
  return (size & valid_mask) | (1 & ~valid_mask);
}

// Blocks of 32 bytes, each with a mask of the bytes copied unchanged: bit
// k for byte k, and bit 32 where a letter that begins in byte 31 takes byte
// 32 too.
constexpr unsigned kBlock = 32;

inline std::uint64_t block_mask(const char* p) {
  const quote_internal::Unchanged first = unchanged_mask(p);
  const quote_internal::Unchanged second = unchanged_mask(p + 16);
  return first.mask | std::uint64_t{first.straddle} << 16 |
         std::uint64_t{second.mask} << 16 |
         std::uint64_t{second.straddle} << 32;
}

constexpr std::uint64_t kWholeBlock = 0xFFFFFFFF;

// Writes the quoted form of the block at p, and of the rest of its last
// character; returns the bytes taken. Reads 72 bytes at p and writes at most
// 256 at out.
//
// The bytes not copied unchanged are visited through their bits in the
// mask rather than by stepping through the block, and the unchanged ones
// between are copied 32 bytes at a time whatever their number, to be written
// over: there is one branch on what a byte is, and one loop a block.
[[gnu::always_inline]] inline unsigned put_block(const char* p,
                                                 std::uint64_t unchanged,
                                                 char*& out) {
  const auto length = static_cast<unsigned>(kBlock + (unchanged >> kBlock));
  auto others = static_cast<std::uint32_t>(~unchanged);
  unsigned at = 0;  // the bytes before it are written
  const auto copy_from_at = [&] {
    std::memcpy(out, p + at, 16);
    std::memcpy(out + 16, p + at + 16, 16);
  };
  while (others != 0) {
    const auto k = static_cast<unsigned>(__builtin_ctz(others));
    copy_from_at();
    out += k - at;
    const ByteText& alone = kByteTexts.of[static_cast<unsigned char>(p[k])];
    if (alone.size != 0) {
      std::memcpy(out, &alone, sizeof alone);
      out += alone.size;
      at = k + 1;
    } else {
      at = k + put_sequence(p + k, out);
    }
    others &= static_cast<std::uint32_t>(~std::uint64_t{0} << at);
  }
  // The unchanged bytes after the last other one, where the last character
  // does not end past the block.
  copy_from_at();
  out[kBlock] = p[at + kBlock];
  const unsigned taken = at > length ? at : length;
  out += taken - at;
  return taken;
}

// The quoted text is built in a buffer of its own and goes to the string a
// buffer at a time, so that blocks can write whole words past what they
// keep.
class Staging {
 public:
  explicit Staging(std::string& out) : out_(out) {}
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  // The place for the next block.
  static constexpr std::size_t kBlockRoom = 256;
  char* room() {
    if (end_ > buffer_ + sizeof buffer_ - kBlockRoom) flush();
    return end_;
  }
  void took_to(char* to) { end_ = to; }

  // Appends [from, to), which lies in a text of which `readable` bytes from
  // `from` can be read. A short run is copied 16 bytes at a time, a long one
  // goes to the string straight from the text.
  void put_run(const char* from, const char* to, std::ptrdiff_t readable) {
    const std::ptrdiff_t n = to - from;
    if (n > 64 || readable < 64) {
      flush();
      out_.append(from, static_cast<std::size_t>(n));
      return;
    }
    char* at = room();
    for (std::ptrdiff_t k = 0; k < n; k += 16) {
      std::memcpy(at + k, from + k, 16);
    }
    end_ = at + n;
  }

  void flush() {
    out_.append(buffer_, static_cast<std::size_t>(end_ - buffer_));
    end_ = buffer_;
  }

 private:
  std::string& out_;
  char buffer_[4096];
  char* end_ = buffer_;
};

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  const char* p = text.data();
  const char* const end = p + text.size();
  Staging staging{out};
  constexpr std::ptrdiff_t kRead = 72;
  while (end - p >= kRead) {
    const std::uint64_t unchanged = block_mask(p);
    if ((unchanged & kWholeBlock) == kWholeBlock) {
      // Runs of whole blocks go together.
      const char* const run = p;
      p = skip_unchanged(p, end);
      staging.put_run(run, p, end - run);
      continue;
    }
    char* room = staging.room();
    p += put_block(p, unchanged, room);
    staging.took_to(room);
  }
  // The last bytes are taken in blocks from a copy followed by zeros, which
  // continue no sequence. The zeros count as unchanged, so that they are not
  // visited, and what is copied of them, the end of the output, is dropped.
  char tail[2 * kRead] = {};
  const auto left = static_cast<std::size_t>(end - p);
  std::memcpy(tail, p, left);
  const char* q = tail;
  const char* const tail_end = tail + left;
  while (q < tail_end) {
    char* room = staging.room();
    std::uint64_t unchanged = block_mask(q);
    const auto inside = static_cast<unsigned>(tail_end - q);
    if (inside < kBlock) {
      unchanged |= (kWholeBlock << 1 | 1) & ~std::uint64_t{0} << inside;
    }
    q += put_block(q, unchanged, room);
    if (q > tail_end) room -= q - tail_end;
    staging.took_to(room);
  }
  staging.flush();
  out += '"';
}

}  // namespace rt
