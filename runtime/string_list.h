// Texts and lists of texts.
//
// A text is a run of UTF-8 bytes with an explicit length and no terminator.
// A list of texts is a view: element storage, a length and a capacity. Copying
// a list copies the view alone, so every copy shares one element storage and
// no text is ever copied.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace rt {

// Refers to bytes that outlive it; the system's texts are string literals.
using Text = std::string_view;

// Element storage for texts, owned jointly by every list that views it.
using TextArray = std::shared_ptr<Text[]>;

// Fresh storage for `count` texts, every slot zeroed (an empty text with no
// bytes behind it).
[[nodiscard]] TextArray make_text_array(std::size_t count);

class StringList {
 public:
  // The empty list: no element storage, length 0, capacity 0.
  StringList() noexcept = default;

  // Views the first `length` slots of `storage`, which holds `capacity`
  // slots. Requires length <= capacity.
  StringList(TextArray storage, std::size_t length,
             std::size_t capacity) noexcept;

  [[nodiscard]] std::size_t size() const noexcept { return length_; }
  [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
  [[nodiscard]] bool empty() const noexcept { return length_ == 0; }

  // The element storage; null for a list that has none.
  [[nodiscard]] const Text* data() const noexcept { return storage_.get(); }
  [[nodiscard]] const Text* begin() const noexcept { return data(); }
  [[nodiscard]] const Text* end() const noexcept { return data() + length_; }
  [[nodiscard]] const Text& operator[](std::size_t index) const noexcept {
    return data()[index];
  }

 private:
  TextArray storage_;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace rt
