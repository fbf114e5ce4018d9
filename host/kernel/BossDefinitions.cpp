// Reads boss-definition files (JSON, described in resources/bosses/README.md) into definition sets.
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "host/FileReader.h"
#include "kernel/Kernel.h"

namespace hostkernel {
namespace {

using nlohmann::json;

// A fault found while reading: where in the file, and what is wrong there.
struct Fault {
  std::string where;
  std::string what;
};

// Walks one parsed JSON document and fills the given DefinitionSet as it goes. A method returns a
// Fault at the first problem and its callers pass it straight up, so a file reports one fault at a
// time. Entries read before a fault stay in the set; the caller must therefore throw the set away
// on failure, as ParseBossDefinitions does.
class Reader {
 public:
  explicit Reader(DefinitionSet& out) : fOut(out) {}

  // Unknown keys are refused before any section is read, so a misspelled section name is a fault
  // and not a silently skipped section. The sections are read in this fixed order whatever their
  // order in the text, which decides the fault reported when there are several.
  std::optional<Fault> Read(const json& root) {
    if (!root.is_object()) return Fault{"the file", "must hold one JSON object"};
    if (auto f = CheckKeys(root, "the file", {"plugin", "implementations", "classes", "addins", "note"}))
      return f;
    if (root.contains("plugin")) {
      if (auto f = ReadPlugIn(root["plugin"])) return f;
    }
    if (auto f = ForEach(root, "implementations",
                         [this](const json& j, const std::string& w) { return ReadName(j, w); }))
      return f;
    if (auto f =
            ForEach(root, "classes", [this](const json& j, const std::string& w) { return ReadClass(j, w); }))
      return f;
    if (auto f =
            ForEach(root, "addins", [this](const json& j, const std::string& w) { return ReadAddIn(j, w); }))
      return f;
    return std::nullopt;
  }

 private:
  // Refuses an object with a key outside `allowed`. The caller must know that `obj` is an object,
  // which is why the readers test is_object first.
  static std::optional<Fault> CheckKeys(const json& obj, const std::string& where,
                                        std::initializer_list<const char*> allowed) {
    for (const auto& item : obj.items()) {
      const std::string& key = item.key();
      bool known = std::any_of(allowed.begin(), allowed.end(), [&key](const char* a) { return key == a; });
      if (!known) return Fault{where, "unknown key \"" + key + "\""};
    }
    return std::nullopt;
  }

  // Runs `fn` on each element of the array under `key` and stops at the first fault. An absent key
  // counts as an empty list. Elements are labelled from zero, so the second class of a file is
  // "classes[1]".
  template <class Fn>
  static std::optional<Fault> ForEach(const json& root, const char* key, Fn fn) {
    if (!root.contains(key)) return std::nullopt;
    const json& list = root[key];
    if (!list.is_array()) return Fault{key, "must be an array"};
    for (size_t i = 0; i < list.size(); ++i) {
      if (auto f = fn(list[i], std::string(key) + "[" + std::to_string(i) + "]")) return f;
    }
    return std::nullopt;
  }

  // Reads a required ID. `*out` is written only on success.
  static std::optional<Fault> Number(const json& obj, const char* key, const std::string& where,
                                     uint32* out) {
    if (!obj.contains(key)) return Fault{where, "\"" + std::string(key) + "\" is missing"};
    const json& v = obj[key];
    // The type test must come first, since get would throw on a string or an object and
    // ParseBossDefinitions catches parse errors only. Negative numbers and fractions fail that
    // test, even 5.0. Zero is refused because ID 0 means "no ID", and 4294967296 because the cast
    // below would wrap it to 0.
    if (!v.is_number_unsigned() || v.get<uint64>() == 0 ||
        v.get<uint64>() > std::numeric_limits<uint32>::max())
      return Fault{where, "\"" + std::string(key) + "\" must be a whole number from 1 to 4294967295"};
    *out = uint32(v.get<uint64>());
    return std::nullopt;
  }

  static std::optional<Fault> Text(const json& obj, const char* key, const std::string& where,
                                   std::string* out) {
    if (!obj.contains(key)) return Fault{where, "\"" + std::string(key) + "\" is missing"};
    const json& v = obj[key];
    if (!v.is_string() || v.get<std::string>().empty())
      return Fault{where, "\"" + std::string(key) + "\" must be a non-empty string"};
    *out = v.get<std::string>();
    return std::nullopt;
  }

  // A class named by its number or by its name.
  static std::optional<Fault> Class(const json& obj, const char* key, const std::string& where,
                                    ClassRef* out) {
    if (!obj.contains(key)) return Fault{where, "\"" + std::string(key) + "\" is missing"};
    // A string goes to `name` and a number to `id`, never both, so ClassRegistry::Apply can tell
    // from an empty name that the number counts. Text also refuses "", which would otherwise look
    // like a reference that is not set.
    if (obj[key].is_string()) return Text(obj, key, where, &out->name);
    uint32 id = 0;
    // Number's own fault is replaced, because its text would not say that a name is accepted too.
    // The missing key was dealt with above.
    if (auto f = Number(obj, key, where, &id))
      return Fault{where, "\"" + std::string(key) + "\" must be a class number or a class name"};
    out->id = ClassID{id};
    return std::nullopt;
  }

  static std::optional<Fault> Note(const json& obj, const std::string& where) {
    if (obj.contains("note") && !obj["note"].is_string()) return Fault{where, "\"note\" must be a string"};
    return std::nullopt;
  }

  std::optional<Fault> ReadPlugIn(const json& j) {
    if (!j.is_object()) return Fault{"plugin", "must be an object"};
    if (auto f = CheckKeys(j, "plugin", {"id", "name", "note"})) return f;
    uint32 id = 0;
    if (auto f = Number(j, "id", "plugin", &id)) return f;
    fOut.plugin = PluginID{id};
    // The name is optional and pluginName stays empty without it, but once given it must be a
    // non-empty string.
    if (j.contains("name")) {
      if (auto f = Text(j, "name", "plugin", &fOut.pluginName)) return f;
    }
    return Note(j, "plugin");
  }

  std::optional<Fault> ReadName(const json& j, const std::string& where) {
    if (!j.is_object()) return Fault{where, "must be an object"};
    if (auto f = CheckKeys(j, where, {"id", "name", "note"})) return f;
    uint32 id = 0;
    std::string name;
    if (auto f = Number(j, "id", where, &id)) return f;
    if (auto f = Text(j, "name", where, &name)) return f;
    fOut.implementationNames.emplace_back(ImplementationID{id}, std::move(name));
    return Note(j, where);
  }

  // Reads the required "interfaces" array of a class or an add-in. An empty array is accepted, so
  // a class that only inherits still has to write one. Zero IDs are refused here; duplicates and
  // unknown implementations are found when the set is applied.
  static std::optional<Fault> ReadInterfaces(const json& j, const std::string& where,
                                             std::vector<InterfaceEntry>* out) {
    if (!j.contains("interfaces")) return Fault{where, "\"interfaces\" is missing"};
    const json& list = j["interfaces"];
    if (!list.is_array()) return Fault{where, "\"interfaces\" must be an array"};
    for (size_t i = 0; i < list.size(); ++i) {
      // Extends the owner's label, giving for example classes[0] (class 7 "Doc").interfaces[2].
      const std::string w = where + ".interfaces[" + std::to_string(i) + "]";
      const json& e = list[i];
      if (!e.is_object()) return Fault{w, "must be an object with \"iid\" and \"impl\""};
      if (auto f = CheckKeys(e, w, {"iid", "impl", "note"})) return f;
      uint32 iid = 0;
      uint32 impl = 0;
      if (auto f = Number(e, "iid", w, &iid)) return f;
      if (auto f = Number(e, "impl", w, &impl)) return f;
      if (auto f = Note(e, w)) return f;
      out->push_back({IID{iid}, ImplementationID{impl}});
    }
    return std::nullopt;
  }

  std::optional<Fault> ReadClass(const json& j, const std::string& where) {
    if (!j.is_object()) return Fault{where, "must be an object"};
    ClassDefinition def;
    uint32 id = 0;
    // The number and name are read ahead of CheckKeys so that later faults can carry them. As a
    // result a misspelled "name" key is reported as a missing name and not as an unknown key.
    if (auto f = Number(j, "id", where, &id)) return f;
    def.id = ClassID{id};
    // From here on the class's own number and name say where the fault is.
    std::string w = where + " (class " + std::to_string(id) + ")";
    if (auto f = Text(j, "name", w, &def.name)) return f;
    w = where + " (class " + std::to_string(id) + " \"" + def.name + "\")";
    if (auto f = CheckKeys(j, w, {"id", "name", "parent", "interfaces", "note"})) return f;
    if (j.contains("parent")) {
      if (auto f = Class(j, "parent", w, &def.parent)) return f;
    }
    if (auto f = ReadInterfaces(j, w, &def.interfaces)) return f;
    if (auto f = Note(j, w)) return f;
    // Added only once the whole entry has been read, so the set never holds a half-read class.
    fOut.classes.push_back(std::move(def));
    return std::nullopt;
  }

  std::optional<Fault> ReadAddIn(const json& j, const std::string& where) {
    if (!j.is_object()) return Fault{where, "must be an object"};
    if (auto f = CheckKeys(j, where, {"class", "interfaces", "note"})) return f;
    AddInDefinition addIn;
    if (auto f = Class(j, "class", where, &addIn.target)) return f;
    if (auto f = ReadInterfaces(j, where, &addIn.interfaces)) return f;
    if (auto f = Note(j, where)) return f;
    fOut.addIns.push_back(std::move(addIn));
    return std::nullopt;
  }

  // Not owned; the set must outlive the reader.
  DefinitionSet& fOut;
};

}  // namespace

// Parses into a local set and moves it to `*out` only after a complete read, so a failure leaves
// the caller's set as it was. Success replaces the earlier contents of `*out` and does not merge
// with them.
Status ParseBossDefinitions(std::string_view text, std::string source, DefinitionSet* out) {
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    return Status::Failure(kCorruptDataError, source + ": malformed JSON: " + e.what());
  }
  DefinitionSet set;
  set.source = source;
  Reader reader(set);
  if (auto fault = reader.Read(root))
    return Status::Failure(kCorruptDataError, source + ": " + fault->where + ": " + fault->what);
  *out = std::move(set);
  return {};
}

Status ReadBossDefinitionsFile(const std::filesystem::path& file, DefinitionSet* out) {
  std::string text;
  // Failure tests true when the read went wrong, and files above the small-file limit are refused
  // as well.
  if (FileReader::Failure f = FileReader::ReadWholeText(file, text, FileReader::kMaxSmallFileBytes)) {
    return Status::Failure(kFileReadError, FileReader::EscapeForDisplay(file.string()) +
                                               ": cannot read the boss definitions: " + FileReader::Reason(f));
  }
  return ParseBossDefinitions(text, file.string(), out);
}

Status ReadBossDefinitionsFolder(const std::filesystem::path& folder, std::vector<DefinitionSet>* out) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // The extension must match exactly, so "A.JSON" is skipped. Subfolders are not searched.
    if (entry.path().extension() == ".json" && entry.is_regular_file()) files.push_back(entry.path());
  }
  if (ec)
    return Status::Failure(kFileReadError,
                           folder.string() + ": cannot list the boss definitions: " + ec.message());
  // A directory iterator gives its entries in no particular order. Sorting makes the result
  // repeatable, and with it the definition order of the classes, which ClassRegistry::Apply takes
  // from the order of the sets.
  std::sort(files.begin(), files.end());
  std::vector<DefinitionSet> sets;
  for (const auto& f : files) {
    DefinitionSet set;
    // One bad file fails the whole folder, and `*out` is written only after the last file has been
    // read.
    if (Status s = ReadBossDefinitionsFile(f, &set); !s.ok()) return s;
    sets.push_back(std::move(set));
  }
  *out = std::move(sets);
  return {};
}

}  // namespace hostkernel
