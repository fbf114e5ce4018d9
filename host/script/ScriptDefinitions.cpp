// Reading the scripting definitions (JSON, resources/scripting/README.md) and merging them into the
// table the dispatcher and the script engine look codes and names up in.
#include "script/ScriptDefinitions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "host/FileReader.h"

namespace hostscript {
namespace {

using hostkernel::Status;
using nlohmann::json;

// A fault found while reading: where in the file, and what is wrong there.
struct Fault {
  // While reading, this is a path into the JSON such as "properties[3]" or "elements[0].create";
  // while merging, it is the definition in words, such as the type and its code.
  std::string where;
  // Worded to follow `where`: ParseScriptDefinitions joins the two with a colon, Build with only a
  // space, so a merge fault reads as one sentence ending in "is defined twice".
  std::string what;
};

// The largest definitions file read (a table of names, far below this).
constexpr uint64 kMaxDefinitionsBytes = uint64(4) << 20;

// Compares against ASCII ranges rather than the locale's letters, so "été" is refused on any
// machine. The empty test comes first because the lines below read name[0] and step past it.
bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  auto rest = [&](char c) { return start(c) || (c >= '0' && c <= '9'); };
  if (!start(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), rest);
}

// Turns parsed JSON into the vectors of one DefinitionFile and throws a Fault at the first thing
// that is wrong. It checks form only: whether a type code is defined anywhere, or a property is
// given twice, is left to ScriptDefinitions::Build, which sees the files together.
class Reader {
 public:
  explicit Reader(DefinitionFile& out) : fOut(out) {}

  // The sections are read in this fixed order, whatever their order in the file, so a file with
  // several faults reports the one in the earliest section listed here.
  void Read(const json& root) {
    if (!root.is_object()) throw Fault{"the file", "must hold one JSON object"};
    CheckKeys(
        root, "the file",
        {"note", "types", "properties", "methods", "elements", "preferences", "singletons", "enumerations"});
    ForEach(root, "types", [this](const json& j, const std::string& w) { ReadType(j, w); });
    ForEach(root, "properties", [this](const json& j, const std::string& w) { ReadProperty(j, w); });
    ForEach(root, "methods", [this](const json& j, const std::string& w) { ReadMethod(j, w); });
    ForEach(root, "elements", [this](const json& j, const std::string& w) { ReadElement(j, w); });
    ForEach(root, "preferences", [this](const json& j, const std::string& w) {
      ReadObject(j, w, ObjectPropertyDef::Kind::kPreference);
    });
    ForEach(root, "singletons", [this](const json& j, const std::string& w) {
      ReadObject(j, w, ObjectPropertyDef::Kind::kSingleton);
    });
    ForEach(root, "enumerations", [this](const json& j, const std::string& w) { ReadEnumeration(j, w); });
  }

 private:
  // Unknown keys are refused because optional keys have defaults: a misspelt "access" would
  // otherwise be passed over and leave a read-only property writable. The readers call this first,
  // so what follows can rely on `obj` being an object.
  static void CheckKeys(const json& obj, const std::string& where,
                        std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) throw Fault{where, "must be an object"};
    for (const auto& item : obj.items()) {
      // A named copy, not a structured binding: clang 14 cannot capture a binding in a lambda.
      const std::string& key = item.key();
      if (std::none_of(allowed.begin(), allowed.end(), [&key](const char* a) { return key == a; }))
        throw Fault{where, "unknown key \"" + key + "\""};
    }
    if (obj.contains("note") && !obj["note"].is_string()) throw Fault{where, "\"note\" must be a string"};
  }

  // A missing section counts as empty, but one that is present must be an array. Each entry is
  // passed with its zero-based place, so the third type is reported as "types[2]".
  template <class Fn>
  static void ForEach(const json& root, const char* key, Fn fn) {
    if (!root.contains(key)) return;
    const json& list = root[key];
    if (!list.is_array()) throw Fault{key, "must be an array"};
    for (size_t i = 0; i < list.size(); ++i) fn(list[i], std::string(key) + "[" + std::to_string(i) + "]");
  }

  // The key is looked for before it is indexed, since indexing a const json object with a missing
  // key is undefined. The type is tested before get<std::string>(), which would otherwise throw a
  // json exception that ParseScriptDefinitions does not catch.
  static ScriptID Code(const json& obj, const char* key, const std::string& where) {
    if (!obj.contains(key)) throw Fault{where, "\"" + std::string(key) + "\" is missing"};
    const json& v = obj[key];
    std::optional<ScriptID> code = v.is_string() ? CodeFromText(v.get<std::string>()) : std::nullopt;
    if (!code) throw Fault{where, "\"" + std::string(key) + "\" must be a code of four printable characters"};
    return *code;
  }

  // An empty array is refused, as a definition that belongs to no type could not be reached by a
  // look-up. A code listed twice passes here and is refused by Build, when the second one meets
  // the first in the same type's map.
  static std::vector<ScriptID> Codes(const json& obj, const char* key, const std::string& where) {
    if (!obj.contains(key)) throw Fault{where, "\"" + std::string(key) + "\" is missing"};
    const json& list = obj[key];
    if (!list.is_array() || list.empty())
      throw Fault{where, "\"" + std::string(key) + "\" must be a non-empty array of type codes"};
    std::vector<ScriptID> out;
    for (size_t i = 0; i < list.size(); ++i) {
      std::optional<ScriptID> code =
          list[i].is_string() ? CodeFromText(list[i].get<std::string>()) : std::nullopt;
      if (!code)
        throw Fault{where, "\"" + std::string(key) + "\"[" + std::to_string(i) +
                               "] must be a code of four printable characters"};
      out.push_back(*code);
    }
    return out;
  }

  static std::string Name(const json& obj, const std::string& where) {
    if (!obj.contains("name")) throw Fault{where, "\"name\" is missing"};
    const json& v = obj["name"];
    if (!v.is_string() || !IsIdentifier(v.get<std::string>()))
      throw Fault{where, "\"name\" must be an identifier (letters, digits and _, not starting with a digit)"};
    return v.get<std::string>();
  }

  // The range is checked on the 64-bit value before it is narrowed: 4294967296 would otherwise
  // become 0. Negative numbers and numbers with a fraction, 30700.0 included, are not unsigned
  // integers to the JSON library and are refused too.
  static ClassID Provider(const json& obj, const std::string& where) {
    if (!obj.contains("provider")) throw Fault{where, "\"provider\" is missing"};
    const json& v = obj["provider"];
    if (!v.is_number_unsigned() || v.get<uint64>() == 0 ||
        v.get<uint64>() > std::numeric_limits<uint32>::max())
      throw Fault{where, "\"provider\" must be a class number from 1 to 4294967295"};
    return ClassID(uint32(v.get<uint64>()));
  }

  static bool Flag(const json& obj, const char* key, const std::string& where, bool fallback) {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].is_boolean()) throw Fault{where, "\"" + std::string(key) + "\" must be true or false"};
    return obj[key].get<bool>();
  }

  // A missing key means kAny, so a method without "result", such as the host's "close", declares
  // nothing about its answer. A value that is not a string, or is not in the table, falls through
  // to the throw; a new ValueKind needs an entry here and a word in the message.
  static ValueKind Kind(const json& obj, const char* key, const std::string& where) {
    if (!obj.contains(key)) return ValueKind::kAny;
    static const std::pair<const char*, ValueKind> kKinds[] = {
        {"any", ValueKind::kAny},       {"boolean", ValueKind::kBoolean},
        {"string", ValueKind::kString}, {"integer", ValueKind::kInteger},
        {"real", ValueKind::kReal},     {"enumeration", ValueKind::kEnumeration},
        {"file", ValueKind::kFile},     {"object", ValueKind::kObject},
        {"list", ValueKind::kList},     {"record", ValueKind::kRecord}};
    const json& v = obj[key];
    if (v.is_string()) {
      for (const auto& [name, kind] : kKinds)
        if (v.get<std::string>() == name) return kind;
    }
    throw Fault{where,
                "\"" + std::string(key) +
                    "\" must be one of any, boolean, string, integer, real, enumeration, file, object, "
                    "list, record"};
  }

  // Serves both methods and the "create" part of elements; `where` keeps the paths apart, as in
  // "methods[0].parameters[1]" and "elements[2].create.parameters[0]". A missing key gives an
  // empty list.
  static std::vector<ParameterDef> Parameters(const json& obj, const std::string& where) {
    std::vector<ParameterDef> out;
    if (!obj.contains("parameters")) return out;
    const json& list = obj["parameters"];
    if (!list.is_array()) throw Fault{where, "\"parameters\" must be an array"};
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string w = where + ".parameters[" + std::to_string(i) + "]";
      CheckKeys(list[i], w, {"code", "name", "value", "required", "note"});
      // The braces fill ParameterDef by position, so its fields must stay in the order code, name,
      // kind, required. They also evaluate from left to right, which fixes which fault is reported
      // first.
      ParameterDef p{Code(list[i], "code", w), Name(list[i], w), Kind(list[i], "value", w),
                     Flag(list[i], "required", w, false)};
      // Repeats are caught here because Build does not look inside parameter lists. Code and name
      // must each be unique within the list, while other methods may use the same ones.
      for (const ParameterDef& q : out) {
        if (q.code == p.code || q.name == p.name)
          throw Fault{w, "parameter \"" + p.name + "\" is given twice"};
      }
      out.push_back(std::move(p));
    }
    return out;
  }

  void ReadType(const json& j, const std::string& w) {
    CheckKeys(j, w, {"code", "name", "base", "note"});
    // Filled by position as well: code, name, base, source. A type without "base" gets the invalid
    // ScriptID, which Build and Lineage take as the end of the chain.
    TypeDef t{Code(j, "code", w), Name(j, w), j.contains("base") ? Code(j, "base", w) : ScriptID(),
              fOut.source};
    fOut.types.push_back(std::move(t));
  }

  void ReadProperty(const json& j, const std::string& w) {
    CheckKeys(j, w, {"code", "name", "of", "value", "access", "provider", "note"});
    PropertyDef p;
    p.code = Code(j, "code", w);
    p.name = Name(j, w);
    p.of = Codes(j, "of", w);
    p.kind = Kind(j, "value", w);
    // Without "access" the property keeps the default of PropertyDef and can be both read and set.
    if (j.contains("access")) {
      const json& a = j["access"];
      if (!a.is_string() || (a != "read" && a != "readwrite"))
        throw Fault{w, "\"access\" must be \"read\" or \"readwrite\""};
      p.readOnly = a == "read";
    }
    p.provider = Provider(j, w);
    p.source = fOut.source;
    fOut.properties.push_back(std::move(p));
  }

  void ReadMethod(const json& j, const std::string& w) {
    CheckKeys(j, w, {"code", "name", "of", "parameters", "result", "provider", "note"});
    MethodDef m;
    m.code = Code(j, "code", w);
    m.name = Name(j, w);
    m.of = Codes(j, "of", w);
    m.parameters = Parameters(j, w);
    m.result = Kind(j, "result", w);
    m.provider = Provider(j, w);
    m.source = fOut.source;
    fOut.methods.push_back(std::move(m));
  }

  void ReadElement(const json& j, const std::string& w) {
    CheckKeys(j, w, {"type", "name", "of", "create", "provider", "note"});
    ElementDef e;
    e.type = Code(j, "type", w);
    e.name = Name(j, w);
    e.of = Codes(j, "of", w);
    // The presence of "create" is what counts: an empty object makes the element creatable without
    // parameters. A value such as true or false is refused by CheckKeys, as it is not an object.
    if (j.contains("create")) {
      const std::string cw = w + ".create";
      CheckKeys(j["create"], cw, {"parameters", "note"});
      e.canCreate = true;
      e.createParameters = Parameters(j["create"], cw);
    }
    e.provider = Provider(j, w);
    e.source = fOut.source;
    fOut.elements.push_back(std::move(e));
  }

  // Preferences and singletons have the same form and end up in one vector; only `kind` tells them
  // apart afterwards.
  void ReadObject(const json& j, const std::string& w, ObjectPropertyDef::Kind kind) {
    CheckKeys(j, w, {"code", "name", "type", "of", "provider", "note"});
    ObjectPropertyDef o;
    o.kind = kind;
    o.code = Code(j, "code", w);
    o.name = Name(j, w);
    o.type = Code(j, "type", w);
    o.of = Codes(j, "of", w);
    o.provider = Provider(j, w);
    o.source = fOut.source;
    fOut.objects.push_back(std::move(o));
  }

  void ReadEnumeration(const json& j, const std::string& w) {
    CheckKeys(j, w, {"code", "name", "note"});
    // An enumeration carries no source of its own, so a clash found in Build is reported under the
    // source of the file being merged.
    fOut.enumerations.push_back({Code(j, "code", w), Name(j, w)});
  }

  // May be left half filled when a Fault is thrown, so it has to be an object the caller can throw
  // away. ParseScriptDefinitions passes a local one.
  DefinitionFile& fOut;
};

// The host's own objects. Provider classes: kApplicationScriptProviderBoss 30700,
// kDocumentScriptProviderBoss 30701, kBookScriptProviderBoss 30702.
constexpr std::string_view kHostDefinitionsJSON = R"({
  "note": "The host's script objects: the application, its documents and books, and the contents of a book.",
  "types": [
    {"code": "capp", "name": "application"},
    {"code": "docu", "name": "document"},
    {"code": "Book", "name": "book"},
    {"code": "bkCt", "name": "bookContent"}
  ],
  "properties": [
    {"code": "pnam", "name": "name", "of": ["capp"], "value": "string", "access": "read", "provider": 30700},
    {"code": "vers", "name": "version", "of": ["capp"], "value": "string", "access": "read", "provider": 30700},
    {"code": "pnam", "name": "name", "of": ["docu"], "value": "string", "access": "read", "provider": 30701},
    {"code": "fpth", "name": "filePath", "of": ["docu"], "value": "file", "access": "read", "provider": 30701},
    {"code": "pidx", "name": "index", "of": ["docu"], "value": "integer", "access": "read", "provider": 30700},
    {"code": "pnam", "name": "name", "of": ["Book", "bkCt"], "value": "string", "access": "read", "provider": 30702},
    {"code": "fpth", "name": "filePath", "of": ["Book", "bkCt"], "value": "file", "access": "read", "provider": 30702},
    {"code": "pidx", "name": "index", "of": ["bkCt"], "value": "integer", "access": "read", "provider": 30702}
  ],
  "methods": [
    {"code": "open", "name": "open", "of": ["capp"], "result": "object", "provider": 30700,
     "parameters": [{"code": "kfil", "name": "file", "value": "file", "required": true}]},
    {"code": "clos", "name": "close", "of": ["docu"], "provider": 30701},
    {"code": "clos", "name": "close", "of": ["Book"], "provider": 30702}
  ],
  "elements": [
    {"type": "docu", "name": "documents", "of": ["capp"], "provider": 30700},
    {"type": "Book", "name": "books", "of": ["capp"], "provider": 30700},
    {"type": "bkCt", "name": "bookContents", "of": ["Book"], "provider": 30702}
  ]
})";

// The plug-ins' definitions, by the folder they were read from.
struct Loaded {
  // Guards the other members. It is held from checking new definitions until they are stored, so
  // that two additions which each merge alone but clash with each other cannot both get in.
  std::mutex mutex;
  // Keyed by the path Normal gives. An entry takes part in the table only while PlugInFolders
  // lists its folder, so files kept from a plug-in that is no longer loaded have no effect.
  std::map<std::filesystem::path, std::vector<std::shared_ptr<const DefinitionFile>>> byFolder;
  // Added for a while (ScopedScriptDefinitions), by key.
  std::map<uint64, std::shared_ptr<const DefinitionFile>> scoped;
  // Starts at 1 because ScopedScriptDefinitions uses key 0 to mean that nothing was added.
  uint64 nextScopedKey = 1;
  // Raised at each change to byFolder or scoped. The list of folders alone would not show that a
  // folder was read again or that scoped definitions came or went.
  uint64 generation = 0;
  // The table last built, the plug-in folders it was built from and the generation it saw.
  std::shared_ptr<const ScriptDefinitions> current;
  // Compared together with the generation, since a plug-in can leave the kernel's list without
  // anything here being called.
  std::vector<std::filesystem::path> currentFolders;
  uint64 currentGeneration = 0;
};

// A static inside the function is made on first use, and safely so between threads, so code that
// runs during start-up can use it without depending on the order in which globals are initialized.
Loaded& LoadedDefinitions() {
  static Loaded loaded;
  return loaded;
}

// Gives one folder one spelling, so that the path given at loading and the one built in
// PlugInFolders meet as the same map key: "plugins/a/../b" and "plugins/b" come out alike.
// Symbolic links are not resolved. If no absolute path can be formed, the path is tidied as given.
std::filesystem::path Normal(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  return (ec ? p : abs).lexically_normal();
}

// emplace leaves an existing entry alone and reports it, so a second definition becomes a Fault
// instead of silently replacing the first. What was already put in the table does not matter,
// because Build drops its local table on a Fault.
template <class Map, class Key, class Value>
void AddOnce(Map& map, const Key& key, Value value, const std::string& what) {
  if (!map.emplace(key, value).second) throw Fault{what, "is defined twice"};
}

}  // namespace

// The reverse of CodeFromText, highest byte first: 0x63617070 gives "capp". It does not check for
// printable characters, so a code that did not come from CodeFromText can yield control bytes.
std::string CodeText(ScriptID code) {
  const uint32 v = code.Get();
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
  return s;
}

// The first character ends up in the highest byte: "capp" is 0x63, 0x61, 0x70, 0x70 and becomes
// 0x63617070. Spaces count as printable, so a code may contain them; as every byte is at least
// 0x20, the result is never 0.
std::optional<ScriptID> CodeFromText(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  uint32 v = 0;
  for (char c : text) {
    // As uint8 a byte outside ASCII is 128 or more and fails the range check, whether or not char
    // is signed on the platform.
    const auto u = uint8(c);
    if (u < 0x20 || u > 0x7E) return std::nullopt;
    v = (v << 8) | u;
  }
  return ScriptID(v);
}

// `out` is written only on success; on failure it keeps what it had. Both ways to fail, malformed
// JSON and a Fault from Reader, return kCorruptDataError with `source` in front of the message.
Status ParseScriptDefinitions(std::string_view text, std::string source, DefinitionFile* out) {
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    return Status::Failure(kCorruptDataError, source + ": malformed JSON: " + e.what());
  }
  DefinitionFile file;
  file.source = source;
  try {
    Reader(file).Read(root);
  } catch (const Fault& fault) {
    return Status::Failure(kCorruptDataError, source + ": " + fault.where + ": " + fault.what);
  }
  *out = std::move(file);
  return {};
}

// All or nothing: the first file that cannot be read or parsed refuses the folder and leaves `out`
// untouched. A folder without .json files succeeds with an empty list, but one that cannot be
// opened is an error. Subfolders are not searched, and the extension must be in lower case.
Status ReadScriptDefinitionsFolder(const std::filesystem::path& folder, std::vector<DefinitionFile>* out) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  if (ec) return Status::Failure(kFileReadError, folder.string() + ": cannot be listed: " + ec.message());
  // A directory is listed in no defined order. Sorting makes the merge order repeatable, and with
  // it which of two clashing files is named in the message.
  std::sort(files.begin(), files.end());
  std::vector<DefinitionFile> read;
  for (const std::filesystem::path& f : files) {
    std::string text;
    if (FileReader::Failure failure = FileReader::ReadWholeText(f, text, kMaxDefinitionsBytes))
      return Status::Failure(kFileReadError, failure.message);
    DefinitionFile file;
    if (Status s = ParseScriptDefinitions(text, f.string(), &file); !s.ok()) return s;
    read.push_back(std::move(file));
  }
  *out = std::move(read);
  return {};
}

// Works in two passes: the first registers types and enumerations of every file, the second
// attaches members to types. A file can therefore extend or inherit from a type that a later file
// defines. The work is done in a local table, so `out` changes only on success.
Status ScriptDefinitions::Build(const std::vector<const DefinitionFile*>& files, ScriptDefinitions* out) {
  ScriptDefinitions table;
  // The table takes its own copies because its maps hold pointers into them. The caller's files
  // may go away afterwards, and moving the table at the end moves only the shared pointers, so the
  // definitions stay where they are.
  for (const DefinitionFile* f : files) table.fFiles.push_back(std::make_shared<const DefinitionFile>(*f));
  // Follows the file being merged, so that a Fault can name it. For a clash this is the later of
  // the two files.
  const std::string* source = nullptr;
  try {
    // Type codes and type names are each unique across the files. They must be complete before the
    // second pass, which checks references against them.
    for (const auto& f : table.fFiles) {
      source = &f->source;
      for (const TypeDef& t : f->types) {
        AddOnce(table.fTypes, t.code, &t, "type \"" + CodeText(t.code) + "\"");
        AddOnce(table.fTypesByName, t.name, &t, "type name \"" + t.name + "\"");
      }
      for (const EnumerationDef& e : f->enumerations) {
        AddOnce(table.fEnumerationsByName, e.name, e.code, "enumeration name \"" + e.name + "\"");
        AddOnce(table.fEnumerationNames, e.code, e.name, "enumeration \"" + CodeText(e.code) + "\"");
      }
    }
    // Checks a reference before it is used. The check on base types also matters later: the
    // inheritance walk uses at(), which would throw an exception not caught here if a base were
    // missing.
    auto known = [&table](ScriptID type, const std::string& what) {
      if (!table.fTypes.contains(type))
        throw Fault{what, "names the unknown type \"" + CodeText(type) + "\""};
    };
    for (const auto& f : table.fFiles) {
      source = &f->source;
      for (const TypeDef& t : f->types) {
        if (t.base.IsValid()) known(t.base, "type \"" + CodeText(t.code) + "\"");
      }
      // Plain properties and object properties go through here into the same two maps, so a
      // preference cannot take the code or the name of a property of the same type. Other types
      // are free to reuse them: "pnam" is defined on "capp", on "docu" and on "Book".
      auto addProperty = [&](ScriptID type, ScriptID code, const std::string& name, PropertyRoute route) {
        const std::string what =
            "property \"" + CodeText(code) + "\" (" + name + ") of \"" + CodeText(type) + "\"";
        known(type, what);
        // Makes the entry on first use. Types that define nothing of their own get none, which is
        // why the look-ups skip a missing entry and go on to the base.
        Own& own = table.fOwn[type];
        AddOnce(own.properties, code, route, what);
        AddOnce(own.propertiesByName, name, route, what + ": its name");
      };
      for (const PropertyDef& p : f->properties) {
        for (ScriptID type : p.of) addProperty(type, p.code, p.name, PropertyRoute{&p, nullptr});
      }
      for (const ObjectPropertyDef& o : f->objects) {
        known(o.type, "object property \"" + CodeText(o.code) + "\"");
        for (ScriptID type : o.of) addProperty(type, o.code, o.name, PropertyRoute{nullptr, &o});
      }
      for (const MethodDef& m : f->methods) {
        for (ScriptID type : m.of) {
          const std::string what =
              "method \"" + CodeText(m.code) + "\" (" + m.name + ") of \"" + CodeText(type) + "\"";
          known(type, what);
          Own& own = table.fOwn[type];
          // Methods have maps of their own, so a method may share a code or name with a property
          // of the same type, but not with another method of it.
          AddOnce(own.methods, m.code, &m, what);
          AddOnce(own.methodsByName, m.name, &m, what + ": its name");
        }
      }
      for (const ElementDef& e : f->elements) {
        known(e.type, "elements \"" + e.name + "\"");
        for (ScriptID type : e.of) {
          const std::string what =
              "elements \"" + CodeText(e.type) + "\" (" + e.name + ") of \"" + CodeText(type) + "\"";
          known(type, what);
          Own& own = table.fOwn[type];
          // Keyed by the type of the element, so one parent type can have only one collection of a
          // given element type, even under different names.
          AddOnce(own.elements, e.type, &e, what);
          AddOnce(own.elementsByName, e.name, &e, what + ": its name");
        }
      }
    }
    // Inheritance ends: every chain reaches a type without a base.
    for (const auto& [code, type] : table.fTypes) {
      std::set<ScriptID> seen{code};
      for (const TypeDef* t = type; t->base.IsValid(); t = table.fTypes.at(t->base)) {
        source = &t->source;
        if (!seen.insert(t->base).second)
          throw Fault{"type \"" + CodeText(code) + "\"", "inherits from itself"};
      }
    }
  } catch (const Fault& fault) {
    return Status::Failure(kCorruptDataError, (source ? *source : std::string("scripting definitions")) +
                                                  ": " + fault.where + " " + fault.what);
  }
  *out = std::move(table);
  return {};
}

const TypeDef* ScriptDefinitions::FindType(ScriptID code) const {
  auto it = fTypes.find(code);
  return it == fTypes.end() ? nullptr : it->second;
}

const TypeDef* ScriptDefinitions::FindTypeByName(std::string_view name) const {
  auto it = fTypesByName.find(name);
  return it == fTypesByName.end() ? nullptr : it->second;
}

// Every look-up by type below goes through this. An unknown type gives an empty list, so those
// look-ups find nothing rather than fail.
std::vector<ScriptID> ScriptDefinitions::Lineage(ScriptID type) const {
  std::vector<ScriptID> out;
  for (const TypeDef* t = FindType(type); t; t = t->base.IsValid() ? FindType(t->base) : nullptr) {
    out.push_back(t->code);
  }
  return out;
}

// A known type is a kind of itself, as its lineage starts with it. An unknown type is a kind of
// nothing, itself included.
bool ScriptDefinitions::IsKindOf(ScriptID type, ScriptID ancestor) const {
  const std::vector<ScriptID> lineage = Lineage(type);
  return std::find(lineage.begin(), lineage.end(), ancestor) != lineage.end();
}

// The first match wins, so a type's own property hides an inherited one with the same code; Build
// allows this, since codes are unique only within one type. For "docu" and "pnam" the route leads
// to provider 30701. The route points into this table, so the caller must keep the table alive
// while using it.
PropertyRoute ScriptDefinitions::FindProperty(ScriptID type, ScriptID code) const {
  for (ScriptID t : Lineage(type)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    if (auto it = own->second.properties.find(code); it != own->second.properties.end()) return it->second;
  }
  return {};
}

// The name maps compare with std::less<>, which lets a string_view be looked up without making a
// std::string first. Names match exactly, case included.
PropertyRoute ScriptDefinitions::FindPropertyByName(ScriptID type, std::string_view name) const {
  for (ScriptID t : Lineage(type)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    if (auto it = own->second.propertiesByName.find(name); it != own->second.propertiesByName.end())
      return it->second;
  }
  return {};
}

// Returns null both when the type is unknown and when neither it nor its bases have the method.
// The result belongs to the table.
const MethodDef* ScriptDefinitions::FindMethod(ScriptID type, ScriptID code) const {
  for (ScriptID t : Lineage(type)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    if (auto it = own->second.methods.find(code); it != own->second.methods.end()) return it->second;
  }
  return nullptr;
}

const MethodDef* ScriptDefinitions::FindMethodByName(ScriptID type, std::string_view name) const {
  for (ScriptID t : Lineage(type)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    if (auto it = own->second.methodsByName.find(name); it != own->second.methodsByName.end())
      return it->second;
  }
  return nullptr;
}

// Only the parent's inheritance is followed. The element type must match exactly; a type that
// inherits from it is not found.
const ElementDef* ScriptDefinitions::FindElement(ScriptID parentType, ScriptID elementType) const {
  for (ScriptID t : Lineage(parentType)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    if (auto it = own->second.elements.find(elementType); it != own->second.elements.end()) return it->second;
  }
  return nullptr;
}

const ElementDef* ScriptDefinitions::FindElementByName(ScriptID parentType, std::string_view name) const {
  for (ScriptID t : Lineage(parentType)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    if (auto it = own->second.elementsByName.find(name); it != own->second.elementsByName.end())
      return it->second;
  }
  return nullptr;
}

// Gathers what FindProperty would find, code by code: a code seen on a nearer type is skipped on
// its bases, so an overridden property appears once, with the nearer route. Within one type the
// order is that of the codes, not of the file.
std::vector<PropertyRoute> ScriptDefinitions::PropertiesOf(ScriptID type) const {
  std::vector<PropertyRoute> out;
  std::set<ScriptID> seen;
  for (ScriptID t : Lineage(type)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    for (const auto& [code, route] : own->second.properties)
      if (seen.insert(code).second) out.push_back(route);
  }
  return out;
}

std::vector<const MethodDef*> ScriptDefinitions::MethodsOf(ScriptID type) const {
  std::vector<const MethodDef*> out;
  std::set<ScriptID> seen;
  for (ScriptID t : Lineage(type)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    for (const auto& [code, method] : own->second.methods)
      if (seen.insert(code).second) out.push_back(method);
  }
  return out;
}

// Uses the element type as the key for hiding, so a derived parent that defines its own collection
// of "docu" replaces the inherited one in the list.
std::vector<const ElementDef*> ScriptDefinitions::ElementsOf(ScriptID type) const {
  std::vector<const ElementDef*> out;
  std::set<ScriptID> seen;
  for (ScriptID t : Lineage(type)) {
    auto own = fOwn.find(t);
    if (own == fOwn.end()) continue;
    for (const auto& [code, element] : own->second.elements)
      if (seen.insert(code).second) out.push_back(element);
  }
  return out;
}

// Enumeration names are shared by the whole table and not tied to a type or property, so a name
// stands for one code wherever it is used.
std::optional<ScriptID> ScriptDefinitions::FindEnumerationByName(std::string_view name) const {
  auto it = fEnumerationsByName.find(name);
  if (it == fEnumerationsByName.end()) return std::nullopt;
  return it->second;
}

std::string ScriptDefinitions::EnumerationName(ScriptID code) const {
  auto it = fEnumerationNames.find(code);
  return it == fEnumerationNames.end() ? std::string() : it->second;
}

// Parsed once, on first use, and kept until the program ends, so its address can be put in the
// lists given to Build without any ownership.
const DefinitionFile& HostScriptDefinitions() {
  static const DefinitionFile host = [] {
    DefinitionFile f;
    // The host's own table is part of the program: a fault in it is a fault of the build.
    const Status s = ParseScriptDefinitions(kHostDefinitionsJSON, "the host's scripting definitions", &f);
    // The text is a constant, so a failure would recur on each run; the program stops with the
    // message rather than go on without its own types.
    if (!s.ok()) {
      std::fprintf(stderr, "%s\n", s.message.c_str());
      std::abort();
    }
    return f;
  }();
  return host;
}

namespace {

// Every file the table is built from: the host's, the loaded plug-ins' (but `skipFolder`'s) and the
// scoped ones. The caller holds the lock.
std::vector<const DefinitionFile*> CollectLocked(Loaded& loaded,
                                                 const std::vector<std::filesystem::path>& folders,
                                                 const std::filesystem::path& skipFolder) {
  // The result holds plain pointers to files owned by `loaded`, so it must be used up before the
  // lock is released; Build copies the files. The host's come first, so a plug-in that clashes
  // with them is the one named in the message.
  std::vector<const DefinitionFile*> all{&HostScriptDefinitions()};
  for (const std::filesystem::path& folder : folders) {
    auto it = loaded.byFolder.find(folder);
    // Plug-ins without scripting definitions have no entry and are passed over. `skipFolder`
    // leaves out the old files of a folder that is being read again, which would clash with their
    // own replacements; an empty path skips nothing.
    if (it == loaded.byFolder.end() || it->first == skipFolder) continue;
    for (const auto& f : it->second) all.push_back(f.get());
  }
  for (const auto& [key, f] : loaded.scoped) all.push_back(f.get());
  return all;
}

// Lists a folder for each loaded plug-in without checking that it exists. The callers run this
// before they lock, so the kernel is not called with the mutex held.
std::vector<std::filesystem::path> PlugInFolders() {
  std::vector<std::filesystem::path> folders;
  for (const hostkernel::PlugInInfo& p : hostkernel::ListPlugIns())
    folders.push_back(Normal(p.library.parent_path() / kScriptDefinitionsFolder));
  return folders;
}

}  // namespace

// Tries the merge first and keeps the definitions only if it succeeds. The trial table is thrown
// away; raising the generation makes the next CurrentScriptDefinitions build one that includes
// them.
ScopedScriptDefinitions::ScopedScriptDefinitions(DefinitionFile file) {
  Loaded& loaded = LoadedDefinitions();
  auto kept = std::make_shared<const DefinitionFile>(std::move(file));
  const std::vector<std::filesystem::path> folders = PlugInFolders();
  std::lock_guard lock(loaded.mutex);
  std::vector<const DefinitionFile*> all = CollectLocked(loaded, folders, {});
  all.push_back(kept.get());
  ScriptDefinitions check;
  fStatus = ScriptDefinitions::Build(all, &check);
  // fKey stays 0 here, which tells the destructor that there is nothing to remove.
  if (!fStatus.ok()) return;
  fKey = loaded.nextScopedKey++;
  loaded.scoped.emplace(fKey, std::move(kept));
  ++loaded.generation;
}

// Tables handed out earlier stay usable, as they hold their own copies of the files. Only tables
// asked for from now on lack these definitions.
ScopedScriptDefinitions::~ScopedScriptDefinitions() {
  if (fKey == 0) return;
  Loaded& loaded = LoadedDefinitions();
  std::lock_guard lock(loaded.mutex);
  loaded.scoped.erase(fKey);
  ++loaded.generation;
}

// The folder is read before the lock is taken, so slow file access does not hold up other callers.
// Until the trial merge succeeds nothing shared is changed, so after a failure the folder's
// earlier files, if it had any, stay in force.
Status LoadPlugInScriptDefinitions(const std::filesystem::path& folder) {
  std::vector<DefinitionFile> files;
  if (Status s = ReadScriptDefinitionsFolder(folder, &files); !s.ok()) return s;
  // The plug-in's files must merge with the host's and with every other plug-in's.
  Loaded& loaded = LoadedDefinitions();
  std::vector<std::shared_ptr<const DefinitionFile>> kept;
  for (DefinitionFile& f : files) kept.push_back(std::make_shared<const DefinitionFile>(std::move(f)));
  const std::filesystem::path key = Normal(folder);
  const std::vector<std::filesystem::path> folders = PlugInFolders();
  std::lock_guard lock(loaded.mutex);
  // The folder's own earlier files are left out and the new ones added in their place, so the
  // check works alike for a first load and for a repeated one.
  std::vector<const DefinitionFile*> all = CollectLocked(loaded, folders, key);
  for (const auto& f : kept) all.push_back(f.get());
  ScriptDefinitions check;
  if (Status s = ScriptDefinitions::Build(all, &check); !s.ok()) return s;
  // Replaces what the folder had before. The generation must be raised with it: on a repeated load
  // the list of folders can be the same, and the cached table would otherwise be kept.
  loaded.byFolder[key] = std::move(kept);
  ++loaded.generation;
  return {};
}

// Returns the cached table while neither the folders nor the generation has changed. The result is
// shared and const: a caller that keeps it goes on seeing the same definitions after a rebuild,
// and the pointers it got from the table stay valid for as long as it holds it.
std::shared_ptr<const ScriptDefinitions> CurrentScriptDefinitions() {
  Loaded& loaded = LoadedDefinitions();
  std::vector<std::filesystem::path> folders = PlugInFolders();
  std::lock_guard lock(loaded.mutex);
  // The null test is needed for the very first call, when both generations are 0 and the folder
  // lists may both be empty.
  if (loaded.current && loaded.currentFolders == folders && loaded.currentGeneration == loaded.generation)
    return loaded.current;
  std::vector<const DefinitionFile*> all = CollectLocked(loaded, folders, {});
  // A new object is filled instead of the cached one, because others may still be reading that.
  auto table = std::make_shared<ScriptDefinitions>();
  // Each plug-in's files were checked against those loaded before it; together they still merge.
  if (Status s = ScriptDefinitions::Build(all, table.get()); !s.ok()) {
    std::fprintf(stderr, "scripting definitions: %s\n", s.message.c_str());
    // The merge can fail after a plug-in leaves: files that name a type only that plug-in defined
    // now refer to an unknown one. The session then falls back to the host's definitions alone,
    // without those of any plug-in or scoped ones.
    table = std::make_shared<ScriptDefinitions>();
    const DefinitionFile* host = &HostScriptDefinitions();
    (void)ScriptDefinitions::Build({host}, table.get());
  }
  // The fallback is cached as well, so the failure is printed once for each change and not on
  // every call. The merge is tried again when the folders or the generation change.
  loaded.current = table;
  loaded.currentFolders = std::move(folders);
  loaded.currentGeneration = loaded.generation;
  return loaded.current;
}

}  // namespace hostscript
