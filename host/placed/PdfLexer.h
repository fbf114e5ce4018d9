// A tokenizer of PDF syntax over bytes in memory (content streams, and the raw file for the
// object-stream guard): numbers, names (# escapes decoded), literal and hexadecimal strings, arrays,
// dictionaries, booleans, null and keywords. Objects nest at most kMaxNesting deep and hold at most
// kMaxItems entries; what lies beyond is an error token, never a deep recursion or an unbounded
// allocation. Builds as C++17 (the fuzz targets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hostplaced {
namespace pdf {

inline constexpr int kMaxNesting = 32;
inline constexpr size_t kMaxItems = 1u << 16;
inline constexpr size_t kMaxStringBytes = size_t(1) << 20;

struct Object {
  enum class Type : uint8_t {
    kNull,
    kBool,
    kNumber,
    kName,
    kString,
    kArray,
    kDict,
    kKeyword,
    kRef,
    kError,
    kEnd
  };
  Type type = Type::kNull;
  bool boolean = false;
  bool integer = false;       // a number written without a fraction
  double number = 0;          // a reference's object number too
  std::string text;           // name (without the slash), string bytes, keyword, or the error
  std::vector<Object> items;  // array
  std::vector<std::pair<std::string, Object>> dict;  // dictionary, in the written order

  bool IsNumber() const { return type == Type::kNumber; }
  bool IsName() const { return type == Type::kName; }
  bool IsName(const char* n) const { return type == Type::kName && text == n; }
  bool IsKeyword(const char* k) const { return type == Type::kKeyword && text == k; }
  // The value of `key` in a dictionary; nil when absent (or not a dictionary).
  const Object* Find(const std::string& key) const;
};

class Lexer {
 public:
  // `references`: read "12 0 R" as one reference object (file syntax); content streams have none.
  Lexer(const uint8_t* data, size_t size, bool references = false)
      : fData(data), fSize(size), fReferences(references) {}

  // The next object: a keyword is an operator (or "obj", "stream", "R" ...); kEnd at the end; kError
  // for a malformed token (an unclosed string, a stray ">", nesting too deep), after which lexing
  // goes on past it.
  Object Next();
  size_t Position() const { return fPos; }
  void Seek(size_t pos) { fPos = pos < fSize ? pos : fSize; }
  const uint8_t* Data() const { return fData; }
  size_t Size() const { return fSize; }

  static bool IsWhite(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
  static bool IsDelimiter(uint8_t c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
  }
  void SkipWhite();

 private:
  Object Parse(int depth);
  Object Name();
  Object Literal();
  Object Hex();
  Object Word();

  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
  bool fReferences;
};

}  // namespace pdf
}  // namespace hostplaced
