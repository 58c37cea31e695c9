/*
 * Renders a format and its boxed arguments into a string, which vprintf completes before handing
 * it to standard output. format_to copies the plain text and passes each verb with its argument to
 * append_verb. That tests the box's type and falls back to append_bad_verb, so a mismatch appears
 * in the text instead of stopping the program.
 */
#include "runtime/print.h"

#include <charconv>

#include "runtime/quote.h"

namespace rt {
namespace {

void append_decimal(std::string& out, Int value) {
  // A 64-bit value takes at most 20 characters with its sign, so to_chars has room and its error
  // code is not checked.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void append_quoted_list(std::string& out, const StringList& list) {
  out += '[';
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (k != 0) out += ' ';
    append_quoted(out, list[k]);
  }
  out += ']';
}

void append_bad_verb(std::string& out, char verb, const Box* arg) {
  out += "%!";
  out += verb;
  out += '(';
  out += arg == nullptr ? std::string_view{"MISSING"} : type_name(*arg);
  out += ')';
}

// Appends what `verb` makes of `arg`, which is null when the arguments have
// run out.
void append_verb(std::string& out, char verb, const Box* arg) {
  if (arg != nullptr) {
    switch (verb) {
      case 'T':
        out += type_name(*arg);
        return;
      case 'd':
        if (const Int* value = arg->get_if<Int>()) {
          append_decimal(out, *value);
          return;
        }
        break;
      case 'q':
        if (const StringList* list = arg->get_if<StringList>()) {
          append_quoted_list(out, *list);
          return;
        }
        break;
      default:
        break;
    }
  }
  // Reached by a missing argument, a wrong type and an unknown verb alike: %d given a list renders
  // as %!d([]string).
  append_bad_verb(out, verb, arg);
}

}  // namespace

void format_to(std::string& out, std::string_view format,
               std::span<const Box> args) {
  std::size_t next_arg = 0;
  std::size_t pos = 0;
  while (pos < format.size()) {
    const std::size_t percent = format.find('%', pos);
    if (percent == std::string_view::npos) {
      out.append(format.substr(pos));
      return;
    }
    out.append(format.substr(pos, percent - pos));
    if (percent + 1 == format.size()) {
      out += "%!(NOVERB)";
      return;
    }
    const char verb = format[percent + 1];
    pos = percent + 2;
    if (verb == '%') {
      out += '%';
      continue;
    }
    // The argument is used up even when the verb cannot render it, so later verbs keep their own
    // arguments.
    const Box* arg = next_arg < args.size() ? &args[next_arg++] : nullptr;
    append_verb(out, verb, arg);
  }
}

WriteResult vprintf(std::string_view format, std::span<const Box> args) {
  std::string line;
  format_to(line, format, args);
  return standard_output().write(line);
}

void init_printer() { init_standard_output(); }

}  // namespace rt
