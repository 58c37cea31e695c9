// Boxed values: a value together with its run-time type.
//
//   const rt::Box i{rt::Int{65000}};
//   rt::Int n = rt::extract<rt::Int>(i);  // a mismatch stops the program
//   if (auto [m, ok] = rt::try_extract<rt::Int>(i); ok) { ... }
//
// A box holds its own copy of the value, so later changes to the source do not
// reach it, and the box never changes after it is made. A type test compares
// the identity of run-time types and converts nothing. The empty box holds no
// value and no type and passes no test.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "runtime/string_list.h"

namespace rt {

// The platform's signed word-sized integer: 32 bits on 32-bit Windows.
using Int = std::intptr_t;

// The run-time identity of a boxable type. There is one Type object per type,
// so two types are the same exactly when their Type objects are.
struct Type {
  std::string_view name;
};

// The printable names of the boxable types.
template <class T>
struct TypeName;
template <>
struct TypeName<Int> {
  static constexpr std::string_view value = "int";
};
template <>
struct TypeName<StringList> {
  static constexpr std::string_view value = "[]string";
};

template <class T>
concept Boxable = requires {
  { TypeName<T>::value } -> std::convertible_to<std::string_view>;
};

template <Boxable T>
inline constexpr Type type_of{TypeName<T>::value};

class Box {
 public:
  // The empty box.
  Box() noexcept = default;

  template <Boxable T>
  explicit Box(T value)
      : type_(&type_of<T>),
        value_(std::make_shared<const T>(std::move(value))) {}

  // The run-time type, or null for the empty box.
  [[nodiscard]] const Type* type() const noexcept { return type_; }
  [[nodiscard]] bool empty() const noexcept { return type_ == nullptr; }

  // The held value when its run-time type is exactly T, otherwise null.
  template <Boxable T>
  [[nodiscard]] const T* get_if() const noexcept {
    return static_cast<const T*>(value_if(type_of<T>));
  }

  // The held value when the run-time type is `type`, otherwise null.
  [[nodiscard]] const void* value_if(const Type& type) const noexcept;

 private:
  const Type* type_ = nullptr;
  std::shared_ptr<const void> value_;
};

// The name of a box's run-time type; "<nil>" for the empty box.
[[nodiscard]] std::string_view type_name(const Box& box) noexcept;

// Writes a type-mismatch report naming `expected` and what `box` holds to
// standard error and ends the process with exit status 2.
[[noreturn]] void fail_type_mismatch(const Box& box, const Type& expected);

// Strict extraction: the value when the box holds exactly a T; otherwise the
// program stops (fail_type_mismatch).
template <Boxable T>
[[nodiscard]] T extract(const Box& box) {
  if (const T* value = box.get_if<T>()) return *value;
  fail_type_mismatch(box, type_of<T>);
}

// The result of a tested extraction.
template <class T>
struct Tested {
  T value;
  bool ok;
};

// Tested extraction: the value and true when the box holds exactly a T,
// otherwise T's zero value and false.
template <Boxable T>
[[nodiscard]] Tested<T> try_extract(const Box& box) {
  if (const T* value = box.get_if<T>()) return {*value, true};
  return {T{}, false};
}

}  // namespace rt
