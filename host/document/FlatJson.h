// A JSON value tree read with simdjson into one flat array: the fast road of the document reader.
// Its values answer the questions the reader asks of nlohmann::json (is_object, find, items, get,
// dump ...) with the same answers, so that one reader serves both. It takes only text that is JSON
// without a repeated key; for anything else Parse says no, and the caller reads the text with the
// reference reader, which gives the fault its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hostjson {

class FlatJson {
 public:
  class Value;

  // An object member as items() hands it out: structured bindings give the key and the value.
  struct Member {
    std::string_view key;
    const Value& value;
  };

  class Value {
   public:
    enum class Type : uint8_t { kNull, kBool, kNegative, kUnsigned, kDouble, kString, kArray, kObject };

    bool is_null() const { return fType == Type::kNull; }
    bool is_boolean() const { return fType == Type::kBool; }
    bool is_string() const { return fType == Type::kString; }
    bool is_array() const { return fType == Type::kArray; }
    bool is_object() const { return fType == Type::kObject; }
    // Integers as nlohmann's reader types them: a literal without a minus sign is unsigned.
    bool is_number_integer() const { return fType == Type::kNegative || fType == Type::kUnsigned; }
    bool is_number_unsigned() const { return fType == Type::kUnsigned; }
    bool is_number() const { return is_number_integer() || fType == Type::kDouble; }

    // Members of an object or elements of an array; 0 for a scalar.
    size_t size() const { return IsContainer() ? fCount : 0; }
    bool empty() const { return size() == 0; }
    // The element at `index` of an array; the caller keeps to size().
    const Value& operator[](size_t index) const { return Children()[index]; }
    // The member `key` of an object; the caller makes sure it is there (contains).
    const Value& operator[](std::string_view key) const { return *find(key); }
    // The member `key` of an object, or end() (nil) when there is none or this is not an object.
    const Value* find(std::string_view key) const;
    const Value* end() const { return nullptr; }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    class MemberRange {
     public:
      class Iterator {
       public:
        explicit Iterator(const Value* at) : fAt(at) {}
        Member operator*() const { return Member{fAt->Key(), *fAt}; }
        Iterator& operator++() {
          ++fAt;
          return *this;
        }
        bool operator!=(const Iterator& other) const { return fAt != other.fAt; }

       private:
        const Value* fAt;
      };
      MemberRange(const Value* first, size_t count) : fFirst(first), fCount(count) {}
      Iterator begin() const { return Iterator(fFirst); }
      Iterator end() const { return Iterator(fFirst + fCount); }

     private:
      const Value* fFirst;
      size_t fCount;
    };
    // The members of an object in the order of the text; nothing for any other value.
    MemberRange items() const { return MemberRange(is_object() ? Children() : nullptr, is_object() ? fCount : 0); }

    // The value as T (bool, a number type, std::string, std::string_view), converted as nlohmann
    // converts: a number of any kind to any number type. The caller asks for a kind the value has.
    template <class T>
    T get() const;
    std::string_view Text() const { return is_string() ? std::string_view(fText, fCount) : std::string_view(); }

    // The value's text as nlohmann's dump writes it: scalars only (the reader never dumps more);
    // containers give "{...}" and "[...]".
    std::string dump() const;

    friend bool operator==(const Value& v, std::string_view text) { return v.is_string() && v.Text() == text; }

   private:
    friend class FlatJson;
    bool IsContainer() const { return fType == Type::kArray || fType == Type::kObject; }
    const Value* Children() const { return fChildren; }
    std::string_view Key() const { return std::string_view(fKey, fKeyLength); }

    // The member's key in an object (empty otherwise), and the value's type: 24 bytes a value.
    const char* fKey = nullptr;
    uint32_t fKeyLength : 28 = 0;
    Type fType : 4 = Type::kNull;
    // Elements or members of a container, length of a string.
    uint32_t fCount = 0;
    union {
      bool fBool;
      int64_t fInteger;
      uint64_t fUnsigned = 0;
      double fDouble;
      const char* fText;
      const Value* fChildren;
    };
  };
  static_assert(sizeof(Value) == 24);

  FlatJson();
  ~FlatJson();
  FlatJson(const FlatJson&) = delete;
  FlatJson& operator=(const FlatJson&) = delete;

  // Reads `text`; false when it is not JSON as simdjson reads it (a syntax fault, invalid UTF-8, a
  // number out of range or too large an integer, nesting too deep), when an object repeats a key,
  // or when a key is longer than the tree keeps (256 MiB). `readableAfter`: how many bytes after the
  // text may be read (their values do not matter).
  bool Parse(std::string_view text, size_t readableAfter = 0);
  // Bytes past the end of the text that the reader reads ahead: when the caller's buffer has them,
  // the text is read where it is instead of being copied first.
  static constexpr size_t kReadAhead = 64;
  // The top value; valid after Parse answered true, while this tree lives.
  const Value& Root() const { return fValues.front(); }

 private:
  struct Parser;
  std::unique_ptr<Parser> fParser;
  std::vector<Value> fValues;
};

template <>
inline bool FlatJson::Value::get<bool>() const {
  return fType == Type::kBool && fBool;
}
template <>
double FlatJson::Value::get<double>() const;
template <>
int64_t FlatJson::Value::get<int64_t>() const;
template <>
uint64_t FlatJson::Value::get<uint64_t>() const;
template <>
inline std::string FlatJson::Value::get<std::string>() const {
  return std::string(Text());
}
template <>
inline std::string_view FlatJson::Value::get<std::string_view>() const {
  return Text();
}

}  // namespace hostjson
