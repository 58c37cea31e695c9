// Quotes every input the fuzzer makes up and checks the result against the
// quoting rules; any departure aborts, which libFuzzer reports as a crash and
// keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/quote.h"
#include "tests/fuzz/quote_checker.h"

namespace {

void print_hex(const char* label, std::string_view bytes) {
  std::fprintf(stderr, "%s (%zu bytes):", label, bytes.size());
  for (const char c : bytes) {
    std::fprintf(stderr, " %02x",
                 static_cast<unsigned>(static_cast<unsigned char>(c)));
  }
  std::fputc('\n', stderr);
}

[[noreturn]] void fail(const std::string& why, std::string_view input,
                       std::string_view output) {
  std::fprintf(stderr, "quote check failed: %s\n", why.c_str());
  print_hex("input", input);
  print_hex("output", output);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Quoting appends: whatever is in the string already must stay.
  constexpr std::string_view kBefore = "x=";
  std::string out(kBefore);
  rt::append_quoted(out, input);
  if (std::string_view(out).substr(0, kBefore.size()) != kBefore) {
    fail("the text before the quoted text changed", input, out);
  }
  const std::string_view quoted = std::string_view(out).substr(kBefore.size());
  const std::string why = quote_check::check_quoted(input, quoted);
  if (!why.empty()) fail(why, input, quoted);
  return 0;
}
