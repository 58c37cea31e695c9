#include "runtime/box.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

// Out of line, so that the compiler does not follow the paths of other types
// into a box it can see.
const void* Box::value_if(const Type& type) const noexcept {
  return type_ == &type ? value_.get() : nullptr;
}

std::string_view type_name(const Box& box) noexcept {
  return box.empty() ? std::string_view{"<nil>"} : box.type()->name;
}

void fail_type_mismatch(const Box& box, const Type& expected) {
  std::string report = "fatal error: type mismatch: expected ";
  report += expected.name;
  if (box.empty()) {
    report += ", but the boxed value holds nothing\n";
  } else {
    report += ", but the boxed value holds ";
    report += box.type()->name;
    report += '\n';
  }
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace rt
