// ZorpVector: inline storage, growth onto the heap, value semantics and element lifetimes.
#include "host/ZorpVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "host/QRString.h"

namespace {

// Counts live objects and constructions, and can be told to throw on the n-th copy.
struct Counted {
  static inline int live = 0;
  static inline int copies = 0;
  static inline int throwOnCopy = -1;

  int value = 0;
  // Owns heap memory, so that a leaked or doubly destroyed element shows under the sanitizers.
  std::string payload;

  explicit Counted(int v) : value(v), payload(64, char('a' + v % 26)) { ++live; }
  Counted(const Counted& o) : value(o.value), payload(o.payload) {
    if (throwOnCopy == copies) throw std::runtime_error("copy refused");
    ++copies;
    ++live;
  }
  Counted(Counted&& o) noexcept : value(o.value), payload(std::move(o.payload)) { ++live; }
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --live; }
  friend bool operator==(const Counted& a, const Counted& b) { return a.value == b.value; }
};

class ZorpVectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Counted::live = 0;
    Counted::copies = 0;
    Counted::throwOnCopy = -1;
  }
  void TearDown() override { EXPECT_EQ(Counted::live, 0); }
};

std::vector<int> Values(const ZorpVector<Counted, 3>& v) {
  std::vector<int> out;
  for (const Counted& c : v) out.push_back(c.value);
  return out;
}

TEST_F(ZorpVectorTest, GrowsFromInlineStorageOntoTheHeap) {
  // Up to N elements stay inline; the next one moves everything to the heap, values kept.
  ZorpVector<Counted, 3> v;
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(v.IsInline());
  for (int i = 0; i < 3; ++i) v.emplace_back(i);
  EXPECT_TRUE(v.IsInline());
  EXPECT_EQ(v.capacity(), 3u);
  v.emplace_back(3);
  EXPECT_FALSE(v.IsInline());
  for (int i = 4; i < 40; ++i) v.push_back(Counted(i));
  EXPECT_EQ(v.size(), 40u);
  EXPECT_EQ(Counted::live, 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(v[size_t(i)].value, i);
  EXPECT_EQ(v.back().value, 39);
  v.clear();
  EXPECT_EQ(Counted::live, 0);
}

TEST_F(ZorpVectorTest, InsertEraseAndReserve) {
  // The usual editing operations keep order and destroy exactly what they remove.
  ZorpVector<Counted, 3> v;
  for (int i = 0; i < 5; ++i) v.emplace_back(i);
  v.erase(v.begin() + 1);
  EXPECT_EQ(Values(v), (std::vector<int>{0, 2, 3, 4}));
  v.insert(v.begin(), Counted(9));
  EXPECT_EQ(Values(v), (std::vector<int>{9, 0, 2, 3, 4}));
  v.erase(v.begin() + 1, v.begin() + 3);
  EXPECT_EQ(Values(v), (std::vector<int>{9, 3, 4}));
  EXPECT_EQ(Counted::live, 3);
  v.reserve(100);
  EXPECT_GE(v.capacity(), 100u);
  EXPECT_EQ(Values(v), (std::vector<int>{9, 3, 4}));
  v.pop_back();
  EXPECT_EQ(Counted::live, 2);
  auto it = std::find(v.begin(), v.end(), Counted(3));
  EXPECT_EQ(it - v.begin(), 1);
}

TEST_F(ZorpVectorTest, CopyAndMoveAreValues) {
  // A copy is independent; a move leaves the source empty; both inline and heap contents.
  for (int n : {2, 10}) {
    ZorpVector<Counted, 3> a;
    for (int i = 0; i < n; ++i) a.emplace_back(i);
    ZorpVector<Counted, 3> copy = a;
    copy[0].value = 100;
    EXPECT_EQ(a[0].value, 0);
    EXPECT_EQ(copy.size(), size_t(n));

    ZorpVector<Counted, 3> moved = std::move(a);
    EXPECT_EQ(moved.size(), size_t(n));
    EXPECT_EQ(moved[size_t(n - 1)].value, n - 1);

    ZorpVector<Counted, 3> assigned;
    assigned.emplace_back(77);
    assigned = copy;
    EXPECT_EQ(assigned.size(), size_t(n));
    EXPECT_EQ(assigned[0].value, 100);
    assigned = std::move(moved);
    EXPECT_EQ(assigned[0].value, 0);
    EXPECT_EQ(Counted::live, 2 * n + int(a.size()) + int(moved.size()));
  }
}

TEST_F(ZorpVectorTest, AThrowingCopyLeavesTheVectorIntact) {
  // push_back of a copy that throws changes nothing and leaks nothing (the strong guarantee).
  ZorpVector<Counted, 3> v;
  for (int i = 0; i < 3; ++i) v.emplace_back(i);
  const Counted extra(7);
  Counted::throwOnCopy = Counted::copies;
  EXPECT_THROW(v.push_back(extra), std::runtime_error);
  EXPECT_EQ(Values(v), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Counted::live, 4);
  Counted::throwOnCopy = -1;
  v.push_back(extra);
  EXPECT_EQ(Values(v), (std::vector<int>{0, 1, 2, 7}));
}

TEST(ZorpVectorPlainTest, HoldsHostValuesAndCompares) {
  // Host strings and 32-bit numbers, equality by elements, the default inline size.
  ZorpVector<QRString> names{QRString("b"), QRString("a")};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names[0].GetUTF8String(), "a");
  ZorpVector<uint32, 8> sizes{1, 2, 3};
  EXPECT_EQ(decltype(sizes)::InlineCapacity(), 8u);
  EXPECT_EQ(ZorpVector<uint32>::InlineCapacity(), kZorpVectorInline);
  ZorpVector<uint32, 8> same{1, 2, 3};
  EXPECT_TRUE(sizes == same);
  same.push_back(4);
  EXPECT_FALSE(sizes == same);
}

}  // namespace
