// The JSON value built from the library's SAX events, so that a repeated key and a number out of a
// double's range are seen where they occur, with the path that leads to them.
#include "document/StrictJson.h"

#include <set>
#include <utility>

#include "host/FileReader.h"

namespace hostjson {
namespace {

using Json = nlohmann::json;

// Longest excerpt of the input a message quotes.
constexpr size_t kExcerptBytes = 40;
// The deepest nesting of arrays and objects a text may have (what simdjson takes by default).
constexpr size_t kMaxDepth = 1024;
// The most steps of a path a message spells out (a value nested a thousand levels deep has a long one).
constexpr size_t kMaxShownSteps = 32;

class TreeBuilder {
 public:
  // With a nil root the text is only checked: nothing is built, memory stays with the open values.
  explicit TreeBuilder(Json* root) : fRoot(root) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool v) { return Value(v); }
  bool number_integer(Json::number_integer_t v) { return Value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
  bool number_float(Json::number_float_t v, const std::string& text) {
    // A whole number too large for 64 bits is read as a double; a file means it as a whole number.
    if (text.find_first_of(".eE") == std::string::npos) {
      Fail(ParseFault::Kind::kNumberRange,
           "the whole number " + FileReader::Excerpt(text, kExcerptBytes) + " is out of range (it needs more than 64 bits)");
      return false;
    }
    return Value(v);
  }
  bool string(std::string& v) { return Value(std::move(v)); }
  bool binary(Json::binary_t& v) { return Value(std::move(v)); }

  bool start_object(size_t) { return Open(Json::value_t::object, false); }
  bool key(std::string& k) {
    Frame& f = fFrames.back();
    f.key = k;
    const bool repeated = f.node ? f.node->contains(k) : !f.keys.insert(k).second;
    if (repeated) {
      Fail(ParseFault::Kind::kDuplicateKey, "the key appears twice in one object");
      return false;
    }
    if (f.node) f.slot = &(*f.node)[std::move(k)];
    return true;
  }
  bool end_object() {
    fFrames.pop_back();
    return true;
  }
  bool start_array(size_t) { return Open(Json::value_t::array, true); }
  bool end_array() {
    fFrames.pop_back();
    return true;
  }

  template <class Exception>
  bool parse_error(size_t position, const std::string& token, const Exception& ex) {
    fByte = position;
    // 406: a number the lexer read but a double cannot hold (1e400).
    if (ex.id == 406) {
      Fail(ParseFault::Kind::kNumberRange,
           "the number " + FileReader::Excerpt(token, kExcerptBytes) + " is out of range (a double cannot hold it)");
      return false;
    }
    fFault = ParseFault{ParseFault::Kind::kSyntax, {}, SyntaxText(ex.what(), token), position};
    return false;
  }

  std::optional<ParseFault> TakeFault() { return std::move(fFault); }

 private:
  struct Frame {
    Json* node = nullptr;  // nil when only checking
    bool array = false;
    size_t count = 0;          // arrays: the elements begun so far
    std::string key;           // objects: the member being read
    Json* slot = nullptr;      // objects, when building: where that member's value goes
    std::set<std::string> keys;  // objects, when only checking: the keys seen
  };

  bool Open(Json::value_t type, bool array) {
    if (fFrames.size() >= kMaxDepth) {
      Fail(ParseFault::Kind::kNesting, "values nest deeper than " + std::to_string(kMaxDepth) + " levels");
      return false;
    }
    Frame f;
    f.node = Add(type);
    f.array = array;
    fFrames.push_back(std::move(f));
    return true;
  }

  template <class V>
  bool Value(V&& v) {
    (void)Add(std::forward<V>(v));
    return true;
  }

  // Places a value at the current position and answers where it now lives (nil when only checking).
  template <class V>
  Json* Add(V&& v) {
    if (fFrames.empty()) {
      if (!fRoot) return nullptr;
      *fRoot = Json(std::forward<V>(v));
      return fRoot;
    }
    Frame& f = fFrames.back();
    if (f.array) ++f.count;
    if (!f.node) return nullptr;
    if (f.array) {
      f.node->emplace_back(std::forward<V>(v));
      return &f.node->back();
    }
    *f.slot = Json(std::forward<V>(v));
    return f.slot;
  }

  // The path of the value being read now: each array's last element begun (the innermost array's
  // next one) and each object's current member.
  Path CurrentPath() const {
    Path path;
    for (size_t i = 0; i < fFrames.size(); ++i) {
      const Frame& f = fFrames[i];
      if (!f.array) {
        path.push_back({false, 0, f.key});
        continue;
      }
      const bool innermost = i + 1 == fFrames.size();
      path.push_back({true, innermost ? f.count : f.count - 1, {}});
    }
    return path;
  }

  void Fail(ParseFault::Kind kind, std::string what) {
    fFault = ParseFault{kind, CurrentPath(), std::move(what), fByte};
  }

  // The reader's message without its "[json.exception...] " tag, the token it stopped at cut to an
  // excerpt.
  static std::string SyntaxText(std::string what, const std::string& token) {
    if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
    const std::string lastRead = "; last read: '";
    const std::string quoted = lastRead + token + "'";
    if (auto at = what.find(quoted); at != std::string::npos)
      what.replace(at, quoted.size(), lastRead + FileReader::Excerpt(token, kExcerptBytes) + "'");
    return FileReader::EscapeForDisplay(what);
  }

  Json* fRoot;
  std::vector<Frame> fFrames;
  std::optional<ParseFault> fFault;
  size_t fByte = 0;
};

}  // namespace

std::optional<ParseFault> Parse(std::string_view text, nlohmann::json* out) {
  if (out) *out = nullptr;
  Json root;
  TreeBuilder builder(out ? &root : nullptr);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
  if (std::optional<ParseFault> fault = builder.TakeFault()) return fault;
  if (!ok) return ParseFault{ParseFault::Kind::kSyntax, {}, "not JSON", 0};
  if (out) *out = std::move(root);
  return std::nullopt;
}

std::string PointerKey(std::string_view key) {
  std::string escaped;
  escaped.reserve(key.size());
  for (char ch : key) {
    if (ch == '~')
      escaped += "~0";
    else if (ch == '/')
      escaped += "~1";
    else
      escaped += ch;
  }
  return FileReader::Excerpt(escaped, kExcerptBytes);
}

std::string PointerText(const Path& path) {
  if (path.empty()) return "/";
  std::string out;
  for (size_t i = 0; i < path.size() && i < kMaxShownSteps; ++i)
    out += "/" + (path[i].isIndex ? std::to_string(path[i].index) : PointerKey(path[i].key));
  if (path.size() > kMaxShownSteps) out += "/...";
  return out;
}

}  // namespace hostjson
