/*
 * Checks how a box holds an integer, a list of texts or nothing, and what extraction gives back.
 * The tests cover try_extract, which reports a mismatch through its ok flag, and extract, which
 * ends the process on one. The latter needs death tests, which run the statement in a child
 * process and match its exit status and standard error. Two further tests cover the list storage
 * on its own.
 */
#include "runtime/box.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The returned list shares ownership of the array, so the storage outlives the local handle, and
// the texts point at string literals. Each call makes new storage, so data() pointers can be
// compared only between copies of one result.
rt::StringList two_texts() {
  const rt::TextArray array = rt::make_text_array(2);
  array[0] = "one";
  array[1] = "two";
  return rt::StringList{array, 2, 2};
}

TEST(Box, IntegerIsWordSized) {
  EXPECT_EQ(sizeof(rt::Int), sizeof(void*));
  EXPECT_TRUE(std::numeric_limits<rt::Int>::is_signed);
}

// One box and the extractions that must succeed on it; both flags are false for a box that holds
// nothing.
struct TypeTestCase {
  std::string name;
  rt::Box box;
  bool is_int;
  bool is_list;
};

class TypeTest : public ::testing::TestWithParam<TypeTestCase> {};

// Each kind of box passes exactly the test for its own type, and an empty box
// passes none; a failed test yields the zero value.
TEST_P(TypeTest, PassesOnlyItsOwnType) {
  const TypeTestCase& c = GetParam();
  const auto as_int = rt::try_extract<rt::Int>(c.box);
  EXPECT_EQ(as_int.ok, c.is_int);
  if (!c.is_int) {
    EXPECT_EQ(as_int.value, 0);
  }

  const auto as_list = rt::try_extract<rt::StringList>(c.box);
  EXPECT_EQ(as_list.ok, c.is_list);
  // The boxed empty list has these same zero values, yet must give ok true, so only the flag tells
  // it from a mismatch.
  if (!c.is_list) {
    EXPECT_EQ(as_list.value.data(), nullptr);
    EXPECT_EQ(as_list.value.size(), 0u);
    EXPECT_EQ(as_list.value.capacity(), 0u);
  }
}

// The last argument turns each case's name into part of its test's name, so names must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Boxes, TypeTest,
    ::testing::Values(
        TypeTestCase{"integer", rt::Box{rt::Int{65000}}, true, false},
        TypeTestCase{"zero_integer", rt::Box{rt::Int{0}}, true, false},
        TypeTestCase{"list", rt::Box{two_texts()}, false, true},
        TypeTestCase{"empty_list", rt::Box{rt::StringList{}}, false, true},
        TypeTestCase{"empty_box", rt::Box{}, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(Box, TypeNames) {
  EXPECT_EQ(rt::type_name(rt::Box{rt::Int{-1}}), "int");
  EXPECT_EQ(rt::type_name(rt::Box{two_texts()}), "[]string");
  EXPECT_EQ(rt::type_name(rt::Box{}), "<nil>");
}

TEST(Box, HoldsItsOwnCopy) {
  rt::Int source = 65000;
  const rt::Box box{source};
  // Had the box kept a reference to source, the extraction below would give 1.
  source = 1;
  EXPECT_EQ(rt::extract<rt::Int>(box), 65000);
}

TEST(Box, ExtractionLeavesTheBoxAsItWas) {
  const rt::Box box{rt::Int{65000}};
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(rt::extract<rt::Int>(box), 65000);
    const auto [value, ok] = rt::try_extract<rt::Int>(box);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, 65000);
  }
}

// Boxing and extracting a list copy the view alone: every copy shares the
// one element storage, and the texts' bytes are never copied.
TEST(Box, ListCopiesShareElementStorage) {
  const rt::StringList list = two_texts();
  const rt::Box box{list};
  const auto [inner, ok] = rt::try_extract<rt::StringList>(box);
  // Stops the test here on a mismatch, since inner would then have no storage and inner[0] would
  // read through a null pointer.
  ASSERT_TRUE(ok);
  EXPECT_EQ(inner.data(), list.data());
  EXPECT_EQ(inner.size(), 2u);
  EXPECT_EQ(inner.capacity(), 2u);
  EXPECT_EQ(inner[0].data(), list[0].data());
  EXPECT_EQ(rt::extract<rt::StringList>(box).data(), list.data());
}

TEST(StringList, FreshArrayIsZeroed) {
  const rt::TextArray array = rt::make_text_array(2);
  for (std::size_t k = 0; k < 2; ++k) {
    // A null pointer is a stricter check than an empty text, as a text made from "" has size 0 but
    // a non-null pointer. The index is cast because the array form of shared_ptr takes a signed
    // one.
    EXPECT_EQ(array[static_cast<std::ptrdiff_t>(k)].data(), nullptr);
    EXPECT_EQ(array[static_cast<std::ptrdiff_t>(k)].size(), 0u);
  }
}

TEST(StringList, LengthMayBeBelowCapacity) {
  const rt::TextArray array = rt::make_text_array(3);
  array[0] = "a";
  const rt::StringList list{array, 1, 3};
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.capacity(), 3u);
  // The end follows the length, not the capacity: one text is visited although there are three
  // slots.
  EXPECT_EQ(list.end() - list.begin(), 1);
}

// Strict extraction stops the program: exit status 2, a report on standard
// error naming the expected type and what the box holds.
TEST(BoxDeathTest, StrictExtractionOfEmptyBox) {
  EXPECT_EXIT((void)rt::extract<rt::Int>(rt::Box{}),
              ::testing::ExitedWithCode(2),
              "type mismatch: expected int, but the boxed value holds "
              "nothing");
}

TEST(BoxDeathTest, StrictExtractionOfOtherType) {
  // The expected message is a regular expression, so the brackets of []string are escaped to match
  // literally.
  EXPECT_EXIT((void)rt::extract<rt::Int>(rt::Box{two_texts()}),
              ::testing::ExitedWithCode(2),
              "type mismatch: expected int, but the boxed value holds "
              "\\[\\]string");
  EXPECT_EXIT((void)rt::extract<rt::StringList>(rt::Box{rt::Int{1}}),
              ::testing::ExitedWithCode(2),
              "expected \\[\\]string, but the boxed value holds int");
}

#if !defined(_WIN32)
// The report goes to standard error alone; standard output stays empty.
TEST(BoxDeathTest, StrictExtractionLeavesStandardOutputEmpty) {
  const std::string path = ::testing::TempDir() + "strict_extraction_stdout";
  // Clears any file left by an earlier run, so that the one opened after the child exits can only
  // be the child's.
  std::remove(path.c_str());
  // Descriptor 1 is redirected inside the child, which leaves the test program's own output alone.
  // Status 99 marks a failed redirection, so it cannot pass for the expected 2.
  EXPECT_EXIT(
      {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr || dup2(fileno(file), 1) != 1) std::_Exit(99);
        (void)rt::extract<rt::Int>(rt::Box{});
      },
      ::testing::ExitedWithCode(2), "expected int");
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  // End of file on the first read means that nothing was written.
  EXPECT_EQ(std::fgetc(file), EOF);
  std::fclose(file);
  std::remove(path.c_str());
}
#endif

}  // namespace
