#include "runtime/string_list.h"

#include <cassert>
#include <utility>

namespace rt {

TextArray make_text_array(std::size_t count) {
  // make_shared<T[]> value-initialises every element: each slot is an empty
  // text with a null data pointer.
  return std::make_shared<Text[]>(count);
}

StringList::StringList(TextArray storage, std::size_t length,
                       std::size_t capacity) noexcept
    : storage_(std::move(storage)), length_(length), capacity_(capacity) {
  assert(length <= capacity);
}

}  // namespace rt
