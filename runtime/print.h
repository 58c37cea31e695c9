// The formatted printer.
//
//   rt::printf("%T->%d\n", n, n);   // "int->65000\n" for n == 65000
//
// A format text is bytes; "%" and the letter after it form a verb, and every
// other byte is copied unchanged. Each verb takes the next argument:
//   %T  any argument: the name of its run-time type ("int", "[]string")
//   %d  an Int: signed decimal, "-" before a negative value, nothing else
//   %q  a StringList: "[", each text quoted (quote.h), separated by one
//       space, "]"
//   %%  a "%", taking no argument
// A verb whose argument is missing renders as "%!d(MISSING)", one whose
// argument has another type as "%!d(type)", and an unknown verb as
// "%!v(type)"; a "%" at the very end renders as "%!(NOVERB)". Arguments left
// over are not rendered.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/box.h"
#include "runtime/standard_output.h"

namespace rt {

// Appends `format` rendered with `args` to `out`.
void format_to(std::string& out, std::string_view format,
               std::span<const Box> args);

// Renders the whole line, then writes it to standard output in one write.
WriteResult vprintf(std::string_view format, std::span<const Box> args);

// As vprintf, boxing each argument anew; a Box argument is passed as it is.
template <class... Args>
requires((Boxable<Args> || std::same_as<Args, Box>)&&...) WriteResult
    printf(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return vprintf(format, {});
  } else {
    const Box boxed[] = {Box{args}...};
    return vprintf(format, boxed);
  }
}

// Makes the printer ready, standard output first. Idempotent; the program's
// initialiser calls it before main.
void init_printer();

}  // namespace rt
