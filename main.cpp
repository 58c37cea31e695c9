// typetest: boxes an integer and a list of texts, takes them apart again by
// run-time type tests, and prints one line for each test that succeeds.
#include <algorithm>
#include <array>

#include "runtime/box.h"
#include "runtime/print.h"
#include "runtime/string_list.h"

namespace {

// Has the printer, and the standard output it writes to, ready before main.
void init() { rt::init_printer(); }

[[maybe_unused]] const bool initialised = (init(), true);

}  // namespace

int main() {
  const rt::Box i{rt::Int{65000}};

  static constexpr std::array<rt::Text, 2> pair{"строка1", "строка2"};
  const rt::TextArray array = rt::make_text_array(pair.size());
  std::copy(pair.begin(), pair.end(), array.get());
  const rt::Box s{rt::StringList{array, 2, 2}};

  const rt::Int n = rt::extract<rt::Int>(i);
  rt::printf("%T->%d\n", n, n);

  if (const auto [m, ok] = rt::try_extract<rt::Int>(i); ok) {
    rt::printf("%T->%d\n", m, m);
  }

  if (const auto tested = rt::try_extract<rt::StringList>(s); tested.ok) {
    // Hides the boxed s, so that the line shows the extracted list itself.
    const rt::StringList& s = tested.value;
    rt::printf("%T->%q\n", s, s);
  }
  return 0;
}
