// The translation table: loading string files, lookups and the record of misses.
#include "host/StringTable.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "host/Locale.h"
#include "host/QRString.h"

namespace StringTable {
namespace {

// Keeps one process-wide map from UTF-16 keys to translated texts and fills it from folders of
// JSON files. A load picks its language folders with LanguageChain, reads each file through
// ReadStringFile, whose StringFileHandler takes the parser's events, and gathers the outcome in
// local maps before it touches the shared table. Translate notes the keys it cannot find, while
// Lookup leaves no trace. The functions that reach the table lock its mutex themselves; it is not
// recursive, so none of them may be called while it is held.
struct Table {
  std::mutex mutex;
  std::unordered_map<std::u16string, std::u16string> entries;
  std::vector<std::u16string> misses;
  std::unordered_set<std::u16string> missSet;
};

Table& TheTable() {
  static Table table;
  return table;
}

// One entry read from a file, with the file it came from (an index into the level's files) for
// messages about conflicts.
struct ReadEntry {
  std::u16string text;
  size_t file = 0;
};

std::string Place(const std::string& file, const std::string& text, size_t byte) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return file + ": line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Reads one JSON object of string members. A SAX handler, because the tree form would silently
// keep only the last of two equal keys, and a value of the wrong kind is best named by its key.
class StringFileHandler : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit StringFileHandler(std::map<std::string, std::string>* out) : fOut(out) {}

  bool null() override { return WrongValue("null"); }
  bool boolean(bool) override { return WrongValue("a boolean"); }
  bool number_integer(number_integer_t) override { return WrongValue("a number"); }
  bool number_unsigned(number_unsigned_t) override { return WrongValue("a number"); }
  bool number_float(number_float_t, const string_t&) override { return WrongValue("a number"); }
  bool binary(binary_t&) override { return WrongValue("binary data"); }
  bool string(string_t& val) override {
    if (fDepth != 1 || !fHaveKey) return Fail("the file must be one object of texts, found a lone text");
    fHaveKey = false;
    // emplace keeps the first text and reports the repeat, which ends the parse.
    if (!fOut->emplace(fKey, val).second) return Fail("key \"" + fKey + "\" appears twice");
    return true;
  }
  bool start_object(std::size_t) override {
    // An object inside the top one is refused here, so fDepth stays 0 or 1.
    if (fDepth != 0) return WrongValue("an object");
    ++fDepth;
    return true;
  }
  bool key(string_t& val) override {
    fKey = val;
    fHaveKey = true;
    return true;
  }
  bool end_object() override {
    --fDepth;
    return true;
  }
  bool start_array(std::size_t) override {
    if (fDepth == 0) return Fail("the file must be one object of texts, found an array");
    return WrongValue("an array");
  }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    // The parser counts bytes from 1 and Place indexes from 0: position 5 becomes byte 4. A set
    // fSyntaxByte also tells ReadStringFile that this was a syntax error, not a refused value.
    fSyntaxByte = position > 0 ? position - 1 : 0;
    std::string what = ex.what();
    // The library's message starts with its own tag and position; keep the reason after them.
    if (auto column = what.find("column "); column != std::string::npos) {
      if (auto colon = what.find(": ", column); colon != std::string::npos) what = what.substr(colon + 2);
    }
    // The message quotes the bytes read, which may be the ill-formed ones.
    fMessage = Utf16ToUtf8(Utf8ToUtf16(what));
    return false;
  }

  const std::string& Message() const { return fMessage; }
  std::optional<size_t> SyntaxByte() const { return fSyntaxByte; }

 private:
  bool WrongValue(const std::string& kind) {
    // At depth 0 no key has been read yet, so the message speaks of the file instead.
    if (fDepth == 0) return Fail("the file must be one object of texts, found " + kind);
    return Fail("key \"" + fKey + "\": the value is " + kind + ", expected a text");
  }
  // Returning false from a handler method makes sax_parse stop and return false, so the first
  // message is the one reported.
  bool Fail(std::string message) {
    fMessage = std::move(message);
    return false;
  }

  std::map<std::string, std::string>* fOut;
  int fDepth = 0;
  bool fHaveKey = false;
  std::string fKey;
  std::string fMessage;
  std::optional<size_t> fSyntaxByte;
};

ErrorCode ReadStringFile(const std::filesystem::path& path, std::map<std::string, std::string>* out,
                         std::string* error) {
  const std::string name = path.string();
  // Binary mode keeps line ends as stored, so the parser's byte positions match the text that
  // Place walks.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = name + ": cannot be opened";
    return kFileReadError;
  }
  // A regular file straight into one string of its size (a stream copy would go through a second
  // buffer); anything else as it comes.
  std::string text;
  std::error_code ec;
  const uintmax_t size =
      std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : uintmax_t(-1);
  if (!ec && size != uintmax_t(-1)) {
    text.resize(size_t(size));
    in.read(text.data(), std::streamsize(size));
    // Cut to what arrived, as the file may have shrunk since its size was asked. A short read sets
    // the fail and end bits but not the bad bit, so it passes the check below.
    text.resize(size_t(in.gcount()));
  } else {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (in.bad()) {
    *error = name + ": cannot be read";
    return kFileReadError;
  }
  StringFileHandler handler(out);
  const bool ok = nlohmann::json::sax_parse(text, &handler);
  if (ok) return kSuccess;
  if (handler.SyntaxByte()) {
    *error = Place(name, text, *handler.SyntaxByte()) + ": " + handler.Message();
  } else {
    *error = name + ": " + handler.Message();
  }
  return kCorruptDataError;
}

// The language folders to read, general first, so that later ones overlay earlier ones.
std::vector<std::string> LanguageChain(std::string_view language) {
  // pt_BR gives en, pt, pt_BR; en_GB gives en, en_GB; an empty word gives en alone.
  std::vector<std::string> chain{"en"};
  const std::string word(language);
  const std::string base = word.substr(0, word.find('_'));
  if (!base.empty() && base != "en") chain.push_back(base);
  if (word != base) chain.push_back(word);
  return chain;
}

}  // namespace

// Success adds entries and replaces those with equal keys but removes nothing, so several folders
// can be loaded in turn. A failure returns before the table is locked and leaves it as it was.
ErrorCode LoadFolder(const std::filesystem::path& folder, std::string* error, std::string_view language) {
  std::string scratch;
  std::string& message = error ? *error : scratch;
  message.clear();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    message = folder.string() + ": no such folder of string files";
    return kFileNotFoundError;
  }
  const std::string word = language.empty() ? WLocaleSetting::GetLanguageWord() : std::string(language);

  std::unordered_map<std::u16string, std::u16string> merged;
  for (const std::string& lang : LanguageChain(word)) {
    const std::filesystem::path langFolder = folder / lang;
    // A language without a folder is skipped; a load that finds none of them still succeeds and
    // adds nothing.
    if (!std::filesystem::is_directory(langFolder, ec)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(langFolder, ec)) {
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    if (ec) {
      message = langFolder.string() + ": cannot be listed: " + ec.message();
      return kFileReadError;
    }
    // A fixed order, so that a conflict is always reported the same way.
    std::sort(files.begin(), files.end());
    std::unordered_map<std::u16string, ReadEntry> level;
    for (size_t f = 0; f < files.size(); ++f) {
      std::map<std::string, std::string> read;
      if (ErrorCode code = ReadStringFile(files[f], &read, &message); code != kSuccess) return code;
      for (auto& [key, text] : read) {
        auto [it, added] = level.try_emplace(Utf8ToUtf16(key), ReadEntry{Utf8ToUtf16(text), f});
        // Equal texts for one key in two files of a language pass. Differing ones are an error,
        // since the file names would otherwise decide which wins.
        if (!added && it->second.text != Utf8ToUtf16(text)) {
          message = files[f].string() + ": key \"" + key + "\" has another text in " +
                    files[it->second.file].string();
          return kCorruptDataError;
        }
      }
    }
    // The later language wins: a key in both en and pt ends with the pt text, and a key missing
    // from pt keeps the en text.
    for (auto& [key, entry] : level) merged.insert_or_assign(key, std::move(entry.text));
  }

  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  for (auto& [key, text] : merged) table.entries.insert_or_assign(key, std::move(text));
  return kSuccess;
}

ErrorCode LoadFromEnvironment(std::string* error) {
  const char* resources = std::getenv("QUILL_RESOURCES");
  // An empty variable counts as unset; it would otherwise lead to a folder relative to the working
  // directory.
  if (!resources || !*resources) {
    if (error) *error = "QUILL_RESOURCES is not set: no folder of string files";
    return kFileNotFoundError;
  }
  return LoadFolder(std::filesystem::path(resources) / "strings", error);
}

void AddEntry(std::u16string_view key, std::u16string_view text) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.entries[std::u16string(key)] = std::u16string(text);
}

// Takes no lock of its own, as the UTF-16 overload does so. The converted strings live until that
// call returns.
void AddEntry(std::string_view utf8Key, std::string_view utf8Text) {
  AddEntry(Utf8ToUtf16(utf8Key), Utf8ToUtf16(utf8Text));
}

void Clear() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.entries.clear();
  table.misses.clear();
  table.missSet.clear();
}

int32 GetEntryCount() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  return int32(table.entries.size());
}

// Answers a copy, which stays valid when another thread changes the table afterwards.
std::optional<std::u16string> Lookup(std::u16string_view key) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.entries.find(std::u16string(key));
  if (it == table.entries.end()) return std::nullopt;
  return it->second;
}

std::optional<std::u16string> Translate(std::u16string_view key) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  std::u16string k(key);
  auto it = table.entries.find(k);
  if (it != table.entries.end()) return it->second;
  // The set copies k before the vector takes it over; the other order would insert a moved-from
  // key. A key stays listed even if an entry for it is added later.
  if (table.missSet.insert(k).second) table.misses.push_back(std::move(k));
  return std::nullopt;
}

std::vector<std::u16string> GetMissedKeys() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  return table.misses;
}

// Both containers are emptied together: with missSet left filled, a key missed again would not be
// listed.
void ClearMissedKeys() {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  table.misses.clear();
  table.missSet.clear();
}

}  // namespace StringTable
