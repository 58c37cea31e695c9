#include "runtime/printable.h"

#include <cstddef>
#include <cstdint>

namespace rt {
namespace {

#include "printable_table.inc"

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kBlockMask = (char32_t{1} << kPrintableBlockBits) - 1;

static_assert(sizeof kPrintableStage1 / sizeof kPrintableStage1[0] ==
                  (std::size_t{kMaxCodePoint} + 1) >> kPrintableBlockBits,
              "stage 1 must cover U+0000..U+10FFFF exactly");
static_assert(sizeof kPrintableStage2[0] * 8 == std::size_t{1} << kPrintableBlockBits,
              "a stage 2 row must hold one bit per code point of a block");

constexpr bool table_lookup(char32_t c) noexcept {
  const auto row = kPrintableStage1[c >> kPrintableBlockBits];
  const char32_t offset = c & kBlockMask;
  return ((kPrintableStage2[row][offset >> 6] >> (offset & 63)) & 1) != 0;
}

// The header answers ASCII without the table; keep the two in agreement.
constexpr bool ascii_fast_path_matches_table() {
  for (char32_t c = 0; c < 0x80; ++c) {
    if (table_lookup(c) != printable_internal::is_printable_ascii(c)) return false;
  }
  return true;
}
static_assert(ascii_fast_path_matches_table(),
              "ASCII fast path disagrees with printable_table.inc");

}  // namespace

namespace printable_internal {

bool is_printable_non_ascii(char32_t c) noexcept {
  return c <= kMaxCodePoint && table_lookup(c);
}

}  // namespace printable_internal
}  // namespace rt
