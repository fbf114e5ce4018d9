// The .qbook file: checked whole before anything is read out of it, written back in one form.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "book/BookModel.h"
#include "document/DocumentFile.h"
#include "document/StrictJson.h"
#include "host/FileReader.h"
#include "link/LinkModel.h"

namespace hostbook {

namespace {

using json = nlohmann::json;

constexpr std::string_view kFormat = qdoc::kBookFormatName;
constexpr const char* kBookExtension = ".qbook";
// ReadBook accepts this version alone and FormatBook writes it. The message for a refused version
// spells out the 1, so it has to change along with this constant.
constexpr int kVersion = 1;

// The table serves both directions: ReadBook looks up the mode by name, FormatBook the name by
// mode. The message for an unknown mode lists the names by hand and must be kept in step.
struct NamedPagination {
  IBookPaginationOptions::Pagination mode;
  const char* name;
};
constexpr NamedPagination kPaginations[] = {
    {IBookPaginationOptions::kContinueFromPrevious, "continue"},
    {IBookPaginationOptions::kContinueOnNextOdd, "next-odd"},
    {IBookPaginationOptions::kContinueOnNextEven, "next-even"},
};

// One fault, found at one place in the file.
struct Fault {
  std::string where;
  std::string what;
};

// Text of the file as a message quotes it: a short excerpt with control characters escaped.
std::string Quote(std::string_view text) { return "\"" + FileReader::Excerpt(text) + "\""; }

// An empty `where` gives just ".key", which BookPath relies on to append steps to its "$".
std::string Member(const std::string& where, std::string_view key) {
  return where + "." + FileReader::Excerpt(key);
}

// The path of the JSON reader in the book's own notation: $.documents[1].path.
std::string BookPath(const hostjson::Path& path) {
  std::string out = "$";
  for (const hostjson::Step& s : path) out += s.isIndex ? "[" + std::to_string(s.index) + "]" : Member("", s.key);
  return out;
}

// Returns the first key that is not allowed, so a misspelt optional key is reported instead of
// being ignored and its default used. The caller must have checked that `obj` is an object.
std::optional<Fault> CheckKeys(const json& obj, const std::string& where,
                               std::initializer_list<const char*> allowed) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (const char* k : allowed) known = known || it.key() == k;
    if (!known) return Fault{Member(where, it.key()), "unknown key"};
  }
  return std::nullopt;
}

// A whole number of the file that fits an int64; false for anything else (a negative one fits).
bool WholeNumber(const json& j, int64* out) {
  if (!j.is_number_integer()) return false;
  // The parser keeps large positive numbers as unsigned. Without this test 9223372036854775808,
  // one past the int64 maximum, would turn negative in the conversion.
  if (j.is_number_unsigned() && j.get<uint64>() > uint64(INT64_MAX)) return false;
  *out = j.get<int64>();
  return true;
}

// A whole number from `lo` to `hi`: one a double would have to hold, or past what an int64 holds,
// is out of range rather than wrapped round.
std::optional<Fault> ReadWholeNumber(const json& j, const std::string& where, int64 lo, int64 hi, int64* out) {
  if (!j.is_number_integer()) return Fault{where, "expected a whole number"};
  int64 v = 0;
  const bool fits = WholeNumber(j, &v);
  // Where the lower bound is 0, a value such as -5 gets this plainer message instead of the range
  // text. A negative value with another bound falls through to the range check.
  if (fits && v < 0 && lo == 0) return Fault{where, "must not be negative"};
  if (!fits || v < lo || v > hi)
    return Fault{where, FileReader::Excerpt(j.dump()) + " is out of range (" + std::to_string(lo) + " to " +
                            std::to_string(hi) + ")"};
  *out = v;
  return std::nullopt;
}

// The comparison is exact, so "part.qbook" counts as a book and "part.QBOOK" does not. OpenBook
// has a separate check for a book that lists itself.
bool IsBookPath(const std::string& path) {
  return std::filesystem::path(path).extension() == kBookExtension;
}

// Only the path is required; time and size stay unset when absent. `out` may be partly filled when
// a fault is returned, which does no harm because ParseBook then drops the whole spec.
std::optional<Fault> ReadEntry(const json& j, const std::string& where, BookEntrySpec* out) {
  if (!j.is_object()) return Fault{where, "expected an object"};
  if (auto f = CheckKeys(j, where, {"path", "modified", "size"})) return f;
  if (!j.contains("path")) return Fault{where + ".path", "missing"};
  const json& path = j["path"];
  if (!path.is_string()) return Fault{where + ".path", "expected a string"};
  out->path = path.get<std::string>();
  if (out->path.empty()) return Fault{where + ".path", "must not be empty"};
  // JSON can carry a NUL inside a string, but system calls end a path at it, so the file opened
  // would not be the one listed.
  if (out->path.find('\0') != std::string::npos) return Fault{where + ".path", "contains a NUL character"};
  if (out->path.find("://") != std::string::npos)
    return Fault{where + ".path", Quote(out->path) + " is a URL; a book lists document files"};
  if (IsBookPath(out->path))
    return Fault{where + ".path", Quote(out->path) + " is a book; a book lists document files, not books"};
  if (j.contains("modified")) {
    const json& m = j["modified"];
    if (!m.is_string()) return Fault{where + ".modified", "expected a string"};
    out->recordedTime = hostlink::ParseLinkTime(m.get<std::string>());
    if (!out->recordedTime)
      return Fault{where + ".modified", Quote(m.get<std::string>()) + " is not a time of the form 2026-12-27T13:05:00Z"};
  }
  // An absent size stays unset, which keeps "not recorded" distinct from a recorded size of 0.
  if (j.contains("size")) {
    int64 size = 0;
    if (auto f = ReadWholeNumber(j["size"], where + ".size", 0, INT64_MAX, &size)) return f;
    out->recordedSize = size;
  }
  return std::nullopt;
}

// Stops at the first fault. Members are read in a fixed order, and the documents must come before
// styleSource, whose valid range depends on how many there are.
std::optional<Fault> ReadBook(const json& root, BookSpec* out) {
  if (!root.is_object()) return Fault{"$", "expected an object"};
  // A document given where a book is wanted is told for what it is, before its keys are refused.
  if (auto format = root.find("format"); format != root.end() && *format == qdoc::kFormatName)
    return Fault{"$.format", "the file is a document (\"" + std::string(qdoc::kFormatName) + "\"), not a book"};
  if (auto f = CheckKeys(root, "$", {"format", "version", "documents", "pagination", "styleSource", "printSettings"}))
    return f;
  if (!root.contains("format")) return Fault{"$.format", "missing"};
  if (!root["format"].is_string() || root["format"].get<std::string>() != kFormat)
    return Fault{"$.format", "expected \"" + std::string(kFormat) + "\""};
  if (!root.contains("version")) return Fault{"$.version", "missing"};
  if (!root["version"].is_number_integer()) return Fault{"$.version", "expected a whole number"};
  // A version too large for an int64 fails here rather than wrapping round to some other number.
  // 1.0 is refused one step earlier, as it is not stored as an integer.
  if (int64 version = 0; !WholeNumber(root["version"], &version) || version != kVersion)
    return Fault{"$.version", "version " + FileReader::Excerpt(root["version"].dump()) + " is not known (1 is)"};
  if (!root.contains("documents")) return Fault{"$.documents", "missing"};
  const json& docs = root["documents"];
  if (!docs.is_array()) return Fault{"$.documents", "expected an array"};
  // Maps the normalised path to the index where it was first listed, for the message about a
  // duplicate.
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < docs.size(); ++i) {
    std::string where = "$.documents[" + std::to_string(i) + "]";
    BookEntrySpec entry;
    if (auto f = ReadEntry(docs[i], where, &entry)) return f;
    // "ch1.qdoc" and "a/../ch1.qdoc" both give the key "ch1.qdoc" and count as one document. The
    // comparison is purely textual: an absolute and a relative path to the same file have
    // different keys. The entry itself keeps the path as written.
    std::string key = std::filesystem::path(entry.path).lexically_normal().string();
    if (auto it = seen.find(key); it != seen.end())
      return Fault{where + ".path",
                   Quote(entry.path) + " is listed twice (first at $.documents[" + std::to_string(it->second) + "])"};
    seen[key] = i;
    out->documents.push_back(std::move(entry));
  }
  if (root.contains("pagination")) {
    const json& p = root["pagination"];
    if (!p.is_object()) return Fault{"$.pagination", "expected an object"};
    if (auto f = CheckKeys(p, "$.pagination", {"mode", "insertBlankPage", "autoRepaginate"})) return f;
    // A missing mode, like a missing flag below, leaves the default of BookSpec in place.
    if (p.contains("mode")) {
      if (!p["mode"].is_string()) return Fault{"$.pagination.mode", "expected a string"};
      std::string mode = p["mode"].get<std::string>();
      bool found = false;
      for (const NamedPagination& n : kPaginations) {
        if (mode == n.name) {
          out->pagination = n.mode;
          found = true;
        }
      }
      if (!found) return Fault{"$.pagination.mode", Quote(mode) + " is not continue, next-odd or next-even"};
    }
    // Both flags share one check, and the conditional picks the field to assign. Any name other
    // than insertBlankPage would land in autoRepaginate, so a third flag needs more than a new
    // string in this list.
    for (const char* flag : {"insertBlankPage", "autoRepaginate"}) {
      if (!p.contains(flag)) continue;
      if (!p[flag].is_boolean()) return Fault{std::string("$.pagination.") + flag, "expected true or false"};
      (std::string(flag) == "insertBlankPage" ? out->insertBlankPage : out->autoRepaginate) =
          p[flag].get<bool>();
    }
  }
  if (root.contains("styleSource")) {
    const json& s = root["styleSource"];
    if (!s.is_number_integer()) return Fault{"$.styleSource", "expected a whole number"};
    int64 v = -1;
    // With three documents 0 to 2 are valid. An empty list still accepts 0, because FormatBook
    // writes styleSource for every book, including one without documents.
    if (!WholeNumber(s, &v) || v < 0 || (v >= int64(out->documents.size()) && !(v == 0 && out->documents.empty())))
      return Fault{"$.styleSource", "document " + FileReader::Excerpt(s.dump()) + " is not in the list (it has " +
                                        std::to_string(out->documents.size()) + ")"};
    out->styleSource = int32(v);
  }
  if (root.contains("printSettings")) {
    qdoc::PrintSettings settings;
    constexpr std::string_view kPointer = "/printSettings";
    // The settings are turned back into text because the reader, which belongs to the document
    // format, takes text. It reports places as a JSON pointer starting with the prefix given here.
    if (auto f = qdoc::ReadPrintSettings(root["printSettings"].dump(), std::string(kPointer), &settings)) {
      // The fault's place in the book's own notation.
      std::string where = f->path.rfind(kPointer, 0) == 0 ? f->path.substr(kPointer.size()) : "";
      // With the prefix cut off, "/printSettings/a/b" has become "/a/b" and now turns into ".a.b",
      // so the message reads "$.printSettings.a.b". A path without the prefix is reported as
      // $.printSettings alone.
      for (char& c : where)
        if (c == '/') c = '.';
      return Fault{"$.printSettings" + where, f->what};
    }
    out->printSettings = settings;
  }
  return std::nullopt;
}

}  // namespace

// `source` only opens the messages, and nothing is read from it. `out` is assigned after every
// check has passed, so on failure the caller's spec is unchanged.
BookStatus ParseBook(std::string_view text, std::string_view source, BookSpec* out) {
  json root;
  if (std::optional<hostjson::ParseFault> f = hostjson::Parse(text, &root)) {
    // A syntax fault has no place in the document tree, so it is given as a byte position. The
    // other faults carry a path.
    if (f->kind == hostjson::ParseFault::Kind::kSyntax)
      return {kCorruptDataError, std::string(source) + ": $: not JSON (byte " + std::to_string(f->byte) + ")"};
    return {kCorruptDataError, std::string(source) + ": " + BookPath(f->path) + ": " + f->what};
  }
  BookSpec spec;
  if (std::optional<Fault> f = ReadBook(root, &spec))
    return {kCorruptDataError, std::string(source) + ": " + f->where + ": " + f->what};
  *out = std::move(spec);
  return {};
}

// The counterpart of ParseBook. Pagination and style source are written even at their defaults,
// while time, size and print settings appear only when the spec has them.
std::string FormatBook(const BookSpec& spec) {
  json root = json::object();
  root["format"] = kFormat;
  root["version"] = kVersion;
  json docs = json::array();
  for (const BookEntrySpec& e : spec.documents) {
    json d = json::object();
    d["path"] = e.path;
    if (e.recordedTime) d["modified"] = hostlink::FormatLinkTime(*e.recordedTime);
    if (e.recordedSize) d["size"] = *e.recordedSize;
    docs.push_back(std::move(d));
  }
  root["documents"] = std::move(docs);
  json p = json::object();
  // A mode that is missing from the table writes no "mode" key, and the next read then falls back
  // to the default.
  for (const NamedPagination& n : kPaginations)
    if (n.mode == spec.pagination) p["mode"] = n.name;
  p["insertBlankPage"] = spec.insertBlankPage;
  p["autoRepaginate"] = spec.autoRepaginate;
  root["pagination"] = std::move(p);
  root["styleSource"] = spec.styleSource;
  if (spec.printSettings) {
    // Parsed again so that the settings are nested as an object, not as a string holding JSON. If
    // they cannot be written, the key is left out.
    if (auto text = qdoc::WritePrintSettings(*spec.printSettings)) root["printSettings"] = json::parse(*text);
  }
  return root.dump(2) + "\n";
}

}  // namespace hostbook
