#include "runtime/quote.h"

#include <cstdint>
#include <cstring>

#include "runtime/printable.h"
#include "runtime/utf8.h"

namespace rt {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends `prefix` and the low `digits` hex digits of `value`.
void append_hex(std::string& out, const char* prefix, std::uint32_t value,
                int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += kHexDigits[(value >> shift) & 0xF];
  }
}

// Appends the escape of a character that is not copied unchanged.
void append_escape(std::string& out, char32_t c) {
  switch (c) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    default: break;
  }
  const auto value = static_cast<std::uint32_t>(c);
  if (value < 0x20) {
    append_hex(out, "\\x", value, 2);
  } else if (value <= 0xFFFF) {
    append_hex(out, "\\u", value, 4);
  } else {
    append_hex(out, "\\U", value, 8);
  }
}

// True for the ASCII bytes that are copied unchanged: printable, and neither a
// double quote nor a backslash.
constexpr bool is_plain_ascii(unsigned char b) {
  return b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

constexpr std::uint64_t repeated(unsigned char b) { return kOnes * b; }

// Nonzero exactly when some byte of `x` is zero.
constexpr std::uint64_t zero_bytes(std::uint64_t x) {
  return (x - kOnes) & ~x & kHighs;
}

// The length of the run of plain ASCII bytes at the front of [p, end). Eight
// bytes are checked at a time: printable ASCII is the common case and should
// cost little more than a copy.
std::size_t plain_ascii_run(const char* p, const char* end) {
  const char* const start = p;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    // Bytes >= 0x80 show in `word` itself; below that, subtracting 0x20 from
    // every byte sets a high bit exactly when some byte is below 0x20.
    const std::uint64_t outside =
        (word | (word - repeated(0x20))) & kHighs;
    const std::uint64_t special = zero_bytes(word ^ repeated(0x7F)) |
                                  zero_bytes(word ^ repeated('"')) |
                                  zero_bytes(word ^ repeated('\\'));
    if ((outside | special) != 0) break;
    p += 8;
  }
  while (p < end && is_plain_ascii(static_cast<unsigned char>(*p))) ++p;
  return static_cast<std::size_t>(p - start);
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
    p += plain_ascii_run(p, end);
    if (p == end) break;
    const Utf8Char c = decode_utf8(p, end);
    if (c.size != 0 && c.code_point != '"' && c.code_point != '\\' &&
        is_printable(c.code_point)) {
      p += c.size;
      continue;
    }
    out.append(run, p);
    if (c.size == 0) {
      append_hex(out, "\\x", static_cast<unsigned char>(*p), 2);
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
