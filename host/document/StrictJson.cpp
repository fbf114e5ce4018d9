// The JSON value built from the library's SAX events, so that a repeated key and a number out of a
// double's range are seen where they occur, with the path that leads to them.
#include "document/StrictJson.h"

#include <utility>

#include "host/FileReader.h"

namespace hostjson {
namespace {

using Json = nlohmann::json;

// Longest excerpt of the input a message quotes.
constexpr size_t kExcerptBytes = 40;

class TreeBuilder {
 public:
  explicit TreeBuilder(Json& root) : fRoot(root) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(Json::number_integer_t v) { return Add(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return Add(v); }
  bool string(std::string& v) { return Add(std::move(v)); }
  bool binary(Json::binary_t& v) { return Add(std::move(v)); }

  bool start_object(size_t) {
    fFrames.push_back({Add(Json::value_t::object), false, {}, nullptr});
    return true;
  }
  bool key(std::string& k) {
    Frame& f = fFrames.back();
    f.key = k;
    if (f.node->contains(k)) {
      Fail(ParseFault::Kind::kDuplicateKey, "the key appears twice in one object");
      return false;
    }
    f.slot = &(*f.node)[std::move(k)];
    return true;
  }
  bool end_object() {
    fFrames.pop_back();
    return true;
  }
  bool start_array(size_t) {
    fFrames.push_back({Add(Json::value_t::array), true, {}, nullptr});
    return true;
  }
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
    Json* node;
    bool array;
    std::string key;  // objects: the member being read
    Json* slot;       // objects: where that member's value goes
  };

  // Places a value at the current position and answers where it now lives.
  template <class V>
  Json* Add(V&& v) {
    if (fFrames.empty()) {
      fRoot = Json(std::forward<V>(v));
      return &fRoot;
    }
    Frame& f = fFrames.back();
    if (f.array) {
      f.node->emplace_back(std::forward<V>(v));
      return &f.node->back();
    }
    *f.slot = Json(std::forward<V>(v));
    return f.slot;
  }

  // The path of the value being read now: each array's last element (the innermost array's next
  // one) and each object's current member.
  Path CurrentPath() const {
    Path path;
    for (size_t i = 0; i < fFrames.size(); ++i) {
      const Frame& f = fFrames[i];
      if (!f.array) {
        path.push_back({false, 0, f.key});
        continue;
      }
      const size_t size = f.node->size();
      const bool innermost = i + 1 == fFrames.size();
      path.push_back({true, innermost ? size : size - 1, {}});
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

  Json& fRoot;
  std::vector<Frame> fFrames;
  std::optional<ParseFault> fFault;
  size_t fByte = 0;
};

}  // namespace

std::optional<ParseFault> Parse(std::string_view text, nlohmann::json* out) {
  *out = nullptr;
  Json root;
  TreeBuilder builder(root);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
  if (std::optional<ParseFault> fault = builder.TakeFault()) return fault;
  if (!ok) return ParseFault{ParseFault::Kind::kSyntax, {}, "not JSON", 0};
  *out = std::move(root);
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
  for (const Step& s : path) out += "/" + (s.isIndex ? std::to_string(s.index) : PointerKey(s.key));
  return out;
}

}  // namespace hostjson
