// PDF tokens and objects.
#include "placed/PdfLexer.h"

#include <cmath>
#include <cstdlib>

namespace hostplaced {
namespace pdf {

// Cuts a byte buffer into PDF tokens and builds nested objects from them by recursive descent.
// Next starts Parse at depth 0; Parse skips white space, picks a reader by the first byte and
// calls itself for the contents of arrays and dictionaries. The readers share one cursor, fPos,
// and leave it past what they consumed, so successive calls walk the buffer. Malformed input comes
// back as a kError object, and containers pass an inner error up unchanged. Find scans a
// dictionary in written order, so the first of two equal keys wins.
const Object* Object::Find(const std::string& key) const {
  if (type != Type::kDict) return nullptr;
  for (const auto& [k, v] : dict) {
    if (k == key) return &v;
  }
  return nullptr;
}

namespace {

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Object Error(std::string what) {
  Object o;
  o.type = Object::Type::kError;
  o.text = std::move(what);
  return o;
}

}  // namespace

// Comments count as white space. The inner loop stops at the line end without taking it; the next
// turn skips it as white.
void Lexer::SkipWhite() {
  while (fPos < fSize) {
    const uint8_t c = fData[fPos];
    if (IsWhite(c)) {
      ++fPos;
    } else if (c == '%') {
      while (fPos < fSize && fData[fPos] != '\n' && fData[fPos] != '\r') ++fPos;
    } else {
      break;
    }
  }
}

Object Lexer::Next() { return Parse(0); }

// An error inside a container returns at once and leaves the cursor where reading failed: "[1 )
// 2]" gives one error, then 2, then a stray ']'.
Object Lexer::Parse(int depth) {
  SkipWhite();
  if (fPos >= fSize) {
    Object end;
    end.type = Object::Type::kEnd;
    return end;
  }
  const uint8_t c = fData[fPos];
  switch (c) {
    case '/':
      return Name();
    case '(':
      return Literal();
    case '<':
      if (fPos + 1 < fSize && fData[fPos + 1] == '<') {
        fPos += 2;
        Object d;
        d.type = Object::Type::kDict;
        // Depth starts at 0, so 32 levels fit. The opening bytes are already consumed here, so the
        // next call moves on instead of meeting them again.
        if (depth >= kMaxNesting) return Error("objects nested too deep");
        for (;;) {
          SkipWhite();
          if (fPos + 1 < fSize && fData[fPos] == '>' && fData[fPos + 1] == '>') {
            fPos += 2;
            return d;
          }
          Object key = Parse(depth + 1);
          if (key.type == Object::Type::kEnd) return Error("a dictionary is not closed");
          if (key.type == Object::Type::kError) return key;
          // With fReferences off, "/A 12 0 R" ends here: 12 becomes the value and 0 stands where a
          // name is due.
          if (key.type != Object::Type::kName) return Error("a dictionary key is not a name");
          Object value = Parse(depth + 1);
          if (value.type == Object::Type::kEnd) return Error("a dictionary is not closed");
          if (value.type == Object::Type::kError) return value;
          if (d.dict.size() >= kMaxItems) return Error("a dictionary has too many entries");
          d.dict.emplace_back(std::move(key.text), std::move(value));
        }
      }
      return Hex();
    case '>':
      ++fPos;
      // Taking the second '>' as well makes a lone ">>" one error, not two. A key without a value,
      // as in "<< /A >>", also ends up here.
      if (fPos < fSize && fData[fPos] == '>') ++fPos;
      return Error("a stray '>'");
    case '[': {
      ++fPos;
      Object a;
      a.type = Object::Type::kArray;
      if (depth >= kMaxNesting) return Error("objects nested too deep");
      for (;;) {
        SkipWhite();
        if (fPos < fSize && fData[fPos] == ']') {
          ++fPos;
          return a;
        }
        Object item = Parse(depth + 1);
        if (item.type == Object::Type::kEnd) return Error("an array is not closed");
        if (item.type == Object::Type::kError) return item;
        // Tested before the push, so exactly kMaxItems entries fit and one more turns the whole
        // array into an error.
        if (a.items.size() >= kMaxItems) return Error("an array has too many entries");
        a.items.push_back(std::move(item));
      }
    }
    case ']':
      ++fPos;
      return Error("a stray ']'");
    case ')':
      ++fPos;
      return Error("a stray ')'");
    case '{':
    case '}': {
      // Braces belong to PostScript calculator functions; in content they are single keywords.
      ++fPos;
      Object k;
      k.type = Object::Type::kKeyword;
      k.text = std::string(1, char(c));
      return k;
    }
    default:
      return Word();
  }
}

Object Lexer::Name() {
  ++fPos;  // the slash
  Object n;
  n.type = Object::Type::kName;
  while (fPos < fSize && !IsWhite(fData[fPos]) && !IsDelimiter(fData[fPos])) {
    uint8_t c = fData[fPos++];
    // "/A#20B" gives "A B". A '#' without two hex digits after it stays as written. The loop tests
    // raw bytes only, so a decoded space or delimiter doesn't end the name.
    if (c == '#' && fPos + 1 < fSize && HexValue(fData[fPos]) >= 0 && HexValue(fData[fPos + 1]) >= 0) {
      c = uint8_t(HexValue(fData[fPos]) * 16 + HexValue(fData[fPos + 1]));
      fPos += 2;
    }
    // Bytes past the limit are dropped but still consumed, so the cursor ends at the real end of
    // the name.
    if (n.text.size() < kMaxStringBytes) n.text.push_back(char(c));
  }
  return n;
}

Object Lexer::Literal() {
  ++fPos;  // the opening parenthesis
  Object s;
  s.type = Object::Type::kString;
  int open = 1;
  while (fPos < fSize) {
    uint8_t c = fData[fPos++];
    if (c == '\\') {
      if (fPos >= fSize) break;
      const uint8_t e = fData[fPos++];
      switch (e) {
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case '\r':
          // A backslash before a line end joins the lines: nothing is stored, and CR LF counts as
          // one line end.
          if (fPos < fSize && fData[fPos] == '\n') ++fPos;
          continue;
        case '\n':
          continue;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            // Takes up to two more octal digits: "\101" runs 1, 8, 65 and stores 'A'. The mask
            // below keeps the low byte, so "\400" stores 0.
            for (int k = 0; k < 2 && fPos < fSize && fData[fPos] >= '0' && fData[fPos] <= '7'; ++k)
              v = v * 8 + (fData[fPos++] - '0');
            c = uint8_t(v & 0xFF);
          } else {
            // The backslash is dropped and the byte kept. An escaped parenthesis comes through
            // here and so leaves the open count alone.
            c = e;
          }
      }
    } else if (c == '(') {
      ++open;
    } else if (c == ')') {
      // Only the outermost ')' ends the string; inner pairs are stored, so "(a(b)c)" yields
      // "a(b)c".
      if (--open == 0) return s;
    }
    if (s.text.size() < kMaxStringBytes) s.text.push_back(char(c));
  }
  return Error("a string is not closed");
}

Object Lexer::Hex() {
  ++fPos;  // '<'
  Object s;
  s.type = Object::Type::kString;
  int high = -1;
  while (fPos < fSize) {
    const uint8_t c = fData[fPos++];
    if (c == '>') {
      // An odd last digit counts as the high half of a byte: "<41 5>" gives 0x41 and 0x50.
      if (high >= 0 && s.text.size() < kMaxStringBytes) s.text.push_back(char(high * 16));
      return s;
    }
    if (IsWhite(c)) continue;
    const int v = HexValue(c);
    if (v < 0) return Error("a hexadecimal string holds a character that is not a hex digit");
    if (high < 0) {
      high = v;
    } else {
      if (s.text.size() < kMaxStringBytes) s.text.push_back(char(high * 16 + v));
      high = -1;
    }
  }
  return Error("a hexadecimal string is not closed");
}

Object Lexer::Word() {
  const size_t start = fPos;
  while (fPos < fSize && !IsWhite(fData[fPos]) && !IsDelimiter(fData[fPos])) ++fPos;
  if (fPos == start) {
    ++fPos;  // a character that starts no token
    return Error("an unexpected character");
  }
  const std::string word(reinterpret_cast<const char*>(fData + start), fPos - start);
  Object o;
  if (word == "true" || word == "false") {
    o.type = Object::Type::kBool;
    o.boolean = word == "true";
    return o;
  }
  // A fresh Object already has type kNull.
  if (word == "null") return o;
  // A number: optional sign, digits with at most one point.
  const char first = word[0];
  if ((first >= '0' && first <= '9') || first == '+' || first == '-' || first == '.') {
    bool digits = false, point = false, ok = true;
    for (size_t i = 0; i < word.size() && ok; ++i) {
      const char ch = word[i];
      if (ch >= '0' && ch <= '9') {
        digits = true;
      } else if (ch == '.' && !point) {
        point = true;
      } else if (!((ch == '+' || ch == '-') && i == 0)) {
        ok = false;
      }
    }
    // A lone sign or point has no digit, and "1-2" has a sign past the start; both fall through to
    // keywords.
    if (ok && digits) {
      o.type = Object::Type::kNumber;
      o.integer = !point;
      o.number = std::strtod(word.c_str(), nullptr);
      // A number too long for a double becomes infinite in strtod; storing 0 keeps every kNumber
      // finite.
      if (!std::isfinite(o.number)) o.number = 0;
      if (fReferences && o.integer && first != '+' && first != '-') {
        // "12 0 R": two unsigned integers and R make one reference.
        const size_t back = fPos;
        SkipWhite();
        const size_t genStart = fPos;
        while (fPos < fSize && fData[fPos] >= '0' && fData[fPos] <= '9') ++fPos;
        // The second integer must end at white space or a delimiter. Its value is checked for form
        // but not kept in the object.
        const bool gen =
            fPos > genStart && (fPos >= fSize || IsWhite(fData[fPos]) || IsDelimiter(fData[fPos]));
        if (gen) {
          SkipWhite();
          if (fPos < fSize && fData[fPos] == 'R' &&
              (fPos + 1 >= fSize || IsWhite(fData[fPos + 1]) || IsDelimiter(fData[fPos + 1]))) {
            ++fPos;
            o.type = Object::Type::kRef;
            return o;
          }
        }
        // No reference after all: in "12 0 obj" the cursor returns to just after 12, so 0 and obj
        // are read as tokens of their own.
        fPos = back;
      }
      return o;
    }
  }
  o.type = Object::Type::kKeyword;
  // Only the stored text is cut; the cursor is already past the whole word.
  o.text = word.size() > 64 ? word.substr(0, 64) : word;
  return o;
}

}  // namespace pdf
}  // namespace hostplaced
