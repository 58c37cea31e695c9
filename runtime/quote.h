// Quoted text: a text between double quotes, escaped so that the result is
// printable UTF-8 from which the original bytes can be read back exactly.
//
// Taking the text one UTF-8 character at a time:
//   - a byte at which no valid sequence begins: \x and two hex digits;
//   - " and \: a backslash before the character;
//   - a printable character (see printable.h): its bytes unchanged;
//   - U+0007 to U+000D: \a \b \t \n \v \f \r;
//   - any other character below U+0020: \x and two hex digits;
//   - any other character up to U+FFFF: \u and four hex digits;
//   - any other character: \U and eight hex digits.
// Hex digits are lowercase.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Appends the quoted form of `text` to `out`.
void append_quoted(std::string& out, std::string_view text);

}  // namespace rt
