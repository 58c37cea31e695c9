#include "runtime/printable.h"

#include <cstddef>
#include <cstdint>

namespace rt::printable_internal {

// Defines the arrays that printable.h declares.
#include "printable_table.inc"

namespace {

static_assert(kPrintableBlockBits == kBlockBits,
              "printable.h and printable_table.inc disagree on block size");
static_assert(sizeof kPrintableStage2[0] * 8 == std::size_t{1} << kBlockBits,
              "a stage 2 row must hold one bit per code point of a block");

// The header's table_bit(), at compile time: there stage 2 has
// no bound, which a constant expression cannot index.
constexpr bool table_lookup(char32_t c) noexcept {
  const unsigned row = kPrintableStage1[c >> kBlockBits];
  const unsigned offset = c & ((1u << kBlockBits) - 1);
  return ((kPrintableStage2[row][offset >> 6] >> (offset & 63)) & 1) != 0;
}

// The header answers ASCII without the table; keep the two in agreement.
constexpr bool ascii_fast_path_matches_table() {
  for (char32_t c = 0; c < 0x80; ++c) {
    if (table_lookup(c) != is_printable_ascii(c)) return false;
  }
  return true;
}
static_assert(ascii_fast_path_matches_table(),
              "ASCII fast path disagrees with printable_table.inc");

}  // namespace

}  // namespace rt::printable_internal
