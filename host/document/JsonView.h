// Read-only views of a JSON text parsed by simdjson, as the document reader walks them: a value's
// kind and contents, an object's members and an array's elements by index. simdjson keeps a parsed
// text as one tape, so reading a large document neither allocates per value nor frees per value.
// Views are valid while the parser that made them lives.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <vector>

namespace qdoc {

class JsonView {
 public:
  JsonView() = default;
  explicit JsonView(simdjson::dom::element e) : fElement(e), fValid(true) {}

  bool is_object() const { return Is(simdjson::dom::element_type::OBJECT); }
  bool is_array() const { return Is(simdjson::dom::element_type::ARRAY); }
  bool is_string() const { return Is(simdjson::dom::element_type::STRING); }
  bool is_boolean() const { return Is(simdjson::dom::element_type::BOOL); }
  bool is_null() const { return Is(simdjson::dom::element_type::NULL_VALUE); }
  // Whole numbers are those written without a fraction or exponent.
  bool is_number_integer() const {
    return Is(simdjson::dom::element_type::INT64) || Is(simdjson::dom::element_type::UINT64);
  }
  // A whole number beyond what int64 holds.
  bool is_number_unsigned() const { return Is(simdjson::dom::element_type::UINT64); }
  bool is_number() const { return is_number_integer() || Is(simdjson::dom::element_type::DOUBLE); }

  // The contents; each answers a neutral value for a value of another kind.
  std::string_view str() const { return is_string() ? std::string_view(fElement.get_string().value_unsafe()) : ""; }
  bool boolean() const { return is_boolean() && fElement.get_bool().value_unsafe(); }
  int64_t int64() const { return Is(simdjson::dom::element_type::INT64) ? fElement.get_int64().value_unsafe() : 0; }
  uint64_t uint64() const {
    if (is_number_unsigned()) return fElement.get_uint64().value_unsafe();
    return Is(simdjson::dom::element_type::INT64) ? uint64_t(fElement.get_int64().value_unsafe()) : 0;
  }
  // A number's value into `out`; false for a value of another kind. The kind is read once.
  bool NumberValue(double* out) const {
    if (!fValid) return false;
    switch (fElement.type()) {
      case simdjson::dom::element_type::DOUBLE:
        *out = fElement.get_double().value_unsafe();
        return true;
      case simdjson::dom::element_type::INT64:
        *out = double(fElement.get_int64().value_unsafe());
        return true;
      case simdjson::dom::element_type::UINT64:
        *out = double(fElement.get_uint64().value_unsafe());
        return true;
      default:
        return false;
    }
  }
  double number() const {
    if (Is(simdjson::dom::element_type::DOUBLE)) return fElement.get_double().value_unsafe();
    if (is_number_unsigned()) return double(fElement.get_uint64().value_unsafe());
    return double(int64());
  }
  bool operator==(std::string_view s) const { return is_string() && str() == s; }
  // The number of elements of an array (0 for another value). The parsed text keeps the count of a
  // short array; a longer one is counted.
  size_t ElementCount() const {
    if (!is_array()) return 0;
    const simdjson::dom::array array = fElement.get_array().value_unsafe();
    constexpr size_t kSaturated = 0xFFFFFF;
    if (const size_t n = array.size(); n < kSaturated) return n;
    size_t n = 0;
    for ([[maybe_unused]] simdjson::dom::element e : array) ++n;
    return n;
  }
  // The value as compact JSON text (for readers of one member that parse it on their own).
  std::string Minified() const { return fValid ? simdjson::minify(fElement) : std::string("null"); }

  // A number as a message shows it.
  std::string NumberText() const {
    if (Is(simdjson::dom::element_type::INT64)) return std::to_string(int64());
    if (is_number_unsigned()) return std::to_string(uint64());
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, number());
    return std::string(text, r.ptr);
  }

  // Calls f(key, value) for each member of an object, in the order of the text.
  template <class F>
  void ForEachMember(F&& f) const {
    if (!is_object()) return;
    const simdjson::dom::object object = fElement.get_object().value_unsafe();
    for (auto member : object) f(std::string_view(member.key), JsonView(member.value));
  }
  // Calls f(value) for each element of an array, in order.
  template <class F>
  void ForEachElement(F&& f) const {
    if (!is_array()) return;
    const simdjson::dom::array array = fElement.get_array().value_unsafe();
    for (simdjson::dom::element e : array) f(JsonView(e));
  }

 private:
  bool Is(simdjson::dom::element_type t) const { return fValid && fElement.type() == t; }

  simdjson::dom::element fElement;
  bool fValid = false;
};

// The elements of an array of exactly N elements (bounds, matrices) into `out`; false for another
// value or another count.
template <size_t N>
bool FixedElements(const JsonView& array, std::array<JsonView, N>* out) {
  if (!array.is_array()) return false;
  size_t count = 0;
  array.ForEachElement([&](const JsonView& e) {
    if (count < N) (*out)[count] = e;
    ++count;
  });
  return count == N;
}

// The elements of an array, reachable by index: simdjson's arrays are walked, not indexed, so the
// elements are gathered once. Short arrays (bounds, matrices) stay off the heap.
class JsonArray {
 public:
  explicit JsonArray(const JsonView& array) : fArray(array) {
    array.ForEachElement([this](const JsonView& e) {
      if (fSize < kInline)
        fInline[fSize] = e;
      else
        fMore.push_back(e);
      ++fSize;
    });
  }
  size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }
  const JsonView& operator[](size_t i) const { return i < kInline ? fInline[i] : fMore[i - kInline]; }
  const JsonView& View() const { return fArray; }

 private:
  static constexpr size_t kInline = 8;
  JsonView fArray;
  size_t fSize = 0;
  std::array<JsonView, kInline> fInline;
  std::vector<JsonView> fMore;
};

}  // namespace qdoc
