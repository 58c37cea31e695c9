// Throughput of the quoting beside {fmt}'s debug format of a string, which
// does the same kind of work (decode UTF-8, look up printability, escape), and
// beside a plain copy of the same bytes, the limit.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/quote.h"

namespace {

constexpr std::size_t kInputSize = std::size_t{1} << 20;

// Repeats pieces, chosen by a fixed pseudo-random sequence, up to the input
// size, never cutting a piece.
template <std::size_t N>
std::string make_input(const std::string_view (&pieces)[N]) {
  std::string out;
  std::uint32_t state = 12345;
  while (true) {
    state = state * 1103515245u + 12345u;
    const std::string_view piece = pieces[(state >> 16) % N];
    if (out.size() + piece.size() > kInputSize) break;
    out += piece;
  }
  out.append(kInputSize - out.size(), 'x');
  return out;
}

// Like the built-in pair: Cyrillic letters and digits.
const std::string& cyrillic() {
  static const std::string input = [] {
    const std::string_view pieces[] = {"строка", "1", "2",     "текст", "слово",
                                       "0",      "9", "буква", "цифра"};
    return make_input(pieces);
  }();
  return input;
}

// Printable ASCII prose: words, digits, spaces and punctuation.
const std::string& ascii() {
  static const std::string input = [] {
    const std::string_view pieces[] = {"the ",   "quick ", "brown ",   "fox, ",
                                       "jumps ", "over ",  "42 ",      "lazy ",
                                       "dogs. ", "Then: ", "(again)! "};
    return make_input(pieces);
  }();
  return input;
}

// A mixture: quotes, backslashes, controls, invalid bytes and characters
// above U+FFFF among ordinary text.
const std::string& mixture() {
  static const std::string input = [] {
    const std::string_view pieces[] = {
        "plain text ",  "\"quoted\"", "back\\slash", "tab\tnew\nline",
        "\x01\x1f\x7f", "\xff\xfe",   "\xc0\xaf",    "\xed\xa0\x80",
        "\U0001f600",   "\U0001d11e", "\U000e0001",  "строка ",
        "\u00a0\u00ad", "\xe2\x82"};
    return make_input(pieces);
  }();
  return input;
}

// Runs `make` on the input once per iteration, counting the input's bytes.
template <class Make>
void measure(benchmark::State& state, const std::string& text, Make make) {
  for (auto _ : state) {
    const std::string out = make(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void quote(benchmark::State& state, const std::string& (*input)()) {
  measure(state, input(), [](const std::string& text) {
    std::string out;
    rt::append_quoted(out, text);
    return out;
  });
}

void fmt_debug(benchmark::State& state, const std::string& (*input)()) {
  measure(state, input(), [](const std::string& text) {
    return fmt::format("{:?}", std::string_view{text});
  });
}

void copy(benchmark::State& state, const std::string& (*input)()) {
  measure(state, input(), [](const std::string& text) { return text; });
}

BENCHMARK_CAPTURE(quote, cyrillic, cyrillic);
BENCHMARK_CAPTURE(fmt_debug, cyrillic, cyrillic);
BENCHMARK_CAPTURE(copy, cyrillic, cyrillic);
BENCHMARK_CAPTURE(quote, ascii, ascii);
BENCHMARK_CAPTURE(fmt_debug, ascii, ascii);
BENCHMARK_CAPTURE(copy, ascii, ascii);
BENCHMARK_CAPTURE(quote, mixture, mixture);
BENCHMARK_CAPTURE(fmt_debug, mixture, mixture);
BENCHMARK_CAPTURE(copy, mixture, mixture);

}  // namespace

BENCHMARK_MAIN();
