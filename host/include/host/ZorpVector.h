// The host's small vector: room for N elements inside the object, moving to the heap when it grows
// past them. The interface and the guarantees are those of std::vector (value semantics, strong
// guarantee for push_back, iterators invalidated by growth), including for types whose move may
// throw.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

#include <boost/container/small_vector.hpp>

// Four elements inline unless a use says otherwise; most of the host's lists are short.
inline constexpr std::size_t kZorpVectorInline = 4;

template <class T, std::size_t N = kZorpVectorInline>
class ZorpVector : public boost::container::small_vector<T, N> {
  using Base = boost::container::small_vector<T, N>;

 public:
  using Base::Base;
  ZorpVector() = default;
  ZorpVector(std::initializer_list<T> items) : Base(items) {}

  // The number of elements the object holds without a heap allocation.
  static constexpr std::size_t InlineCapacity() { return N; }
  // Whether the elements currently live in the inline storage.
  bool IsInline() const {
    const auto* p = reinterpret_cast<const unsigned char*>(this->data());
    const auto* self = reinterpret_cast<const unsigned char*>(this);
    return std::less_equal<>{}(self, p) && std::less<>{}(p, self + sizeof(*this));
  }

  friend bool operator==(const ZorpVector& a, const ZorpVector& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
};
