// Checks that a quoted text is the one rt::append_quoted must give for its
// input: each character written the one way the quoting rules allow, and the
// escapes decoding back to the input bytes exactly.
//
// The UTF-8 decoding and encoding here are written afresh rather than taken
// from runtime/utf8.h, so that a fault there cannot hide itself by making the
// quoting and its check agree. Printability is rt::is_printable's, which has
// its own tests against the Unicode data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/printable.h"

namespace quote_check {

// The length of the well-formed UTF-8 sequence at s[at], 1 to 4, storing its
// value in `value`; 0 when none begins there. `at` must be inside `s`.
//
// The value is assembled first and its range checked after (shortest form,
// no surrogates, at most U+10FFFF), unlike the run-time's decoder, which
// narrows the allowed second byte for each lead byte.
inline std::size_t sequence_at(std::string_view s, std::size_t at,
                               std::uint32_t& value) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i]));
  };
  const std::uint32_t lead = byte(at);
  std::size_t length = 0;
  std::uint32_t v = 0;
  if (lead < 0x80) {
    length = 1;
    v = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    v = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    v = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    v = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint32_t b = byte(at + i);
    if ((b & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3F);
  }
  constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kShortest[length] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    return 0;
  }
  value = v;
  return length;
}

// Appends the UTF-8 form of `v`, which must be at most U+10FFFF.
inline void append_utf8(std::string& out, std::uint32_t v) {
  const auto put = [&](std::uint32_t b) { out += static_cast<char>(b); };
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

inline std::string hex(std::uint32_t v, int digits) {
  std::string s;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    s += "0123456789abcdef"[(v >> shift) & 0xF];
  }
  return s;
}

// The control characters written with a letter, and their letters.
struct NamedEscape {
  std::uint32_t control;
  char letter;
};
inline constexpr NamedEscape kNamedEscapes[] = {
    {0x07, 'a'}, {0x08, 'b'}, {0x0C, 'f'}, {0x0A, 'n'},
    {0x0D, 'r'}, {0x09, 't'}, {0x0B, 'v'}};

inline bool has_named_escape(std::uint32_t c) {
  for (const NamedEscape& e : kNamedEscapes) {
    if (e.control == c) return true;
  }
  return false;
}

// Returns an empty string if `quoted` is exactly the quoted form of `input`,
// otherwise what is wrong with it. Each form met (such as "raw2" for a
// two-byte character copied unchanged, "\n", "\x control", "\x invalid",
// "\u", "\U") is added to `forms` when given, to tell which forms a set of
// inputs reaches.
inline std::string check_quoted(std::string_view input, std::string_view quoted,
                                std::set<std::string>* forms = nullptr) {
  const auto met = [&](std::string form) {
    if (forms != nullptr) forms->insert(std::move(form));
  };
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
    return "not between double quotes";
  }
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < quoted.size();) {
    const std::size_t n = sequence_at(quoted, i, value);
    if (n == 0) return "not valid UTF-8 at output byte " + std::to_string(i);
    i += n;
  }

  // Undo the escapes, and note where \x stood for a byte of the input so
  // that, once the input is known to come back, each of those bytes can be
  // checked to begin no valid sequence there.
  const std::string_view body = quoted.substr(1, quoted.size() - 2);
  std::string decoded;
  std::vector<std::size_t> invalid_at;
  for (std::size_t i = 0; i < body.size();) {
    const auto where = [start = i] {
      return " at output byte " + std::to_string(start + 1);
    };
    const std::size_t n = sequence_at(body, i, value);
    if (value != '\\') {
      if (value == '"') return "unescaped double quote" + where();
      if (!rt::is_printable(value)) {
        return "U+" + hex(value, 4) + " is not printable but unescaped" +
               where();
      }
      met("raw" + std::to_string(n));
      decoded.append(body.substr(i, n));
      i += n;
      continue;
    }
    if (i + 1 == body.size()) return "backslash before the closing quote";
    const char kind = body[i + 1];
    i += 2;
    std::size_t digits = 0;
    switch (kind) {
      case 'x':
        digits = 2;
        break;
      case 'u':
        digits = 4;
        break;
      case 'U':
        digits = 8;
        break;
      case '"':
      case '\\':
        met(std::string{'\\', kind});
        decoded += kind;
        continue;
      default: {
        const NamedEscape* named = nullptr;
        for (const NamedEscape& e : kNamedEscapes) {
          if (e.letter == kind) named = &e;
        }
        if (named == nullptr)
          return std::string("unknown escape \\") + kind + where();
        met(std::string{'\\', kind});
        decoded += static_cast<char>(named->control);
        continue;
      }
    }
    if (body.size() - i < digits)
      return std::string("short \\") + kind + where();
    std::uint32_t v = 0;
    for (std::size_t d = 0; d < digits; ++d) {
      const char h = body[i + d];
      if (h >= '0' && h <= '9') {
        v = v << 4 | static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        v = v << 4 | static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        return std::string("uppercase hex digit in \\") + kind + where();
      } else {
        return std::string("not a hex digit in \\") + kind + where();
      }
    }
    i += digits;
    const std::string code = "U+" + hex(v, 4);
    if (kind == 'x') {
      if (v >= 0x80) {
        met("\\x invalid");
        invalid_at.push_back(decoded.size());
      } else if (v >= 0x20) {
        return "\\x for " + code + ", which is not a control below U+0020" +
               where();
      } else if (has_named_escape(v)) {
        return "\\x for " + code + ", which has a named escape" + where();
      } else {
        met("\\x control");
      }
      decoded += static_cast<char>(v);
      continue;
    }
    if (kind == 'u' && v < 0x20) {
      return "\\u for the control " + code + where();
    }
    if (kind == 'U' && v <= 0xFFFF) return "\\U for " + code + where();
    if (v > 0x10FFFF) return "\\U for a value above U+10FFFF" + where();
    if (v >= 0xD800 && v <= 0xDFFF)
      return "escape of the surrogate " + code + where();
    if (rt::is_printable(v)) {
      return std::string("\\") + kind + " for the printable " + code + where();
    }
    met(std::string{'\\', kind});
    append_utf8(decoded, v);
  }

  if (decoded != input) {
    std::size_t at = 0;
    while (at < decoded.size() && at < input.size() && decoded[at] == input[at])
      ++at;
    return "decodes to other bytes than the input, from input byte " +
           std::to_string(at);
  }
  for (const std::size_t at : invalid_at) {
    if (sequence_at(input, at, value) != 0) {
      return "\\x for input byte " + std::to_string(at) +
             ", where the valid sequence of U+" + hex(value, 4) + " begins";
    }
  }
  return {};
}

}  // namespace quote_check
