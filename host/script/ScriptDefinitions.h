// The scripting definitions: which script types exist (with the type each inherits from), and which
// properties, methods, elements, preferences and singletons each type has, with the provider class
// that answers them and the names scripts use. The host's own definitions are data in this area; a
// plug-in's come from the JSON files of its resources/scripting folder (resources/scripting/README.md),
// read when it loads. The merged table is what the dispatcher and the script engine look codes and
// names up in.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/IDs.h"
#include "kernel/Kernel.h"

namespace hostscript {

// What kind of value a property, parameter or result holds. It steers how a script's value is
// converted (a string given where an enumeration or a file is declared becomes one); kAny converts
// nothing.
enum class ValueKind {
  kAny,
  kBoolean,
  kString,
  kInteger,
  kReal,
  kEnumeration,
  kFile,
  kObject,
  kList,
  kRecord
};

struct TypeDef {
  ScriptID code;
  std::string name;
  // The type whose properties, methods and elements this one has too; 0 for none.
  ScriptID base;
  std::string source;
};

struct ParameterDef {
  ScriptID code;
  std::string name;
  ValueKind kind = ValueKind::kAny;
  bool required = false;
};

struct PropertyDef {
  ScriptID code;
  std::string name;
  std::vector<ScriptID> of;
  ValueKind kind = ValueKind::kAny;
  bool readOnly = false;
  ClassID provider;
  std::string source;
};

struct MethodDef {
  ScriptID code;
  std::string name;
  std::vector<ScriptID> of;
  std::vector<ParameterDef> parameters;
  ValueKind result = ValueKind::kAny;
  ClassID provider;
  std::string source;
};

// Elements of one type under a parent; "crel" on the parent with this element type creates one
// when `canCreate`.
struct ElementDef {
  ScriptID type;
  std::string name;
  std::vector<ScriptID> of;
  bool canCreate = false;
  std::vector<ParameterDef> createParameters;
  ClassID provider;
  std::string source;
};

// An object reached through one property of its parent (a preference or a singleton).
struct ObjectPropertyDef {
  enum class Kind { kPreference, kSingleton };
  Kind kind = Kind::kPreference;
  ScriptID code;
  std::string name;
  ScriptID type;
  std::vector<ScriptID> of;
  ClassID provider;
  std::string source;
};

struct EnumerationDef {
  ScriptID code;
  std::string name;
};

// What one file (or the host) defines.
struct DefinitionFile {
  std::string source;
  std::vector<TypeDef> types;
  std::vector<PropertyDef> properties;
  std::vector<MethodDef> methods;
  std::vector<ElementDef> elements;
  std::vector<ObjectPropertyDef> objects;
  std::vector<EnumerationDef> enumerations;
};

// Reads one file's definitions from JSON, checking its form (codes of four characters, names that
// are identifiers, known keys, provider classes as numbers); `source` names it in messages.
hostkernel::Status ParseScriptDefinitions(std::string_view json, std::string source, DefinitionFile* out);
// Every *.json of `folder`, in file-name order.
hostkernel::Status ReadScriptDefinitionsFolder(const std::filesystem::path& folder,
                                               std::vector<DefinitionFile>* out);

// A property as the dispatcher routes it: a plain property or a preference or singleton.
struct PropertyRoute {
  const PropertyDef* property = nullptr;
  const ObjectPropertyDef* object = nullptr;
  ScriptID code() const { return property ? property->code : object ? object->code : ScriptID(); }
  ClassID provider() const { return property ? property->provider : object ? object->provider : ClassID(); }
  explicit operator bool() const { return property || object; }
};

// The merged table. Look-ups walk from a type to the types it inherits from, nearest first.
class ScriptDefinitions {
 public:
  // Merges the files: every type named anywhere must be defined by one of them; one (type, code)
  // or (type, name) pair is defined once; inheritance has no loop.
  static hostkernel::Status Build(const std::vector<const DefinitionFile*>& files, ScriptDefinitions* out);

  const TypeDef* FindType(ScriptID code) const;
  const TypeDef* FindTypeByName(std::string_view name) const;
  // The type and the types it inherits from, nearest first; empty for an unknown type.
  std::vector<ScriptID> Lineage(ScriptID type) const;
  bool IsKindOf(ScriptID type, ScriptID ancestor) const;

  PropertyRoute FindProperty(ScriptID type, ScriptID code) const;
  PropertyRoute FindPropertyByName(ScriptID type, std::string_view name) const;
  const MethodDef* FindMethod(ScriptID type, ScriptID code) const;
  const MethodDef* FindMethodByName(ScriptID type, std::string_view name) const;
  const ElementDef* FindElement(ScriptID parentType, ScriptID elementType) const;
  const ElementDef* FindElementByName(ScriptID parentType, std::string_view name) const;
  // Every property (plain, preference and singleton) of a type, inherited ones after its own.
  std::vector<PropertyRoute> PropertiesOf(ScriptID type) const;
  std::vector<const MethodDef*> MethodsOf(ScriptID type) const;
  std::vector<const ElementDef*> ElementsOf(ScriptID type) const;

  std::optional<ScriptID> FindEnumerationByName(std::string_view name) const;
  // The name of an enumeration code; empty when it has none.
  std::string EnumerationName(ScriptID code) const;

 private:
  std::vector<std::shared_ptr<const DefinitionFile>> fFiles;
  std::map<ScriptID, const TypeDef*> fTypes;
  std::map<std::string, const TypeDef*, std::less<>> fTypesByName;
  // Per type, what it defines itself.
  struct Own {
    std::map<ScriptID, PropertyRoute> properties;
    std::map<std::string, PropertyRoute, std::less<>> propertiesByName;
    std::map<ScriptID, const MethodDef*> methods;
    std::map<std::string, const MethodDef*, std::less<>> methodsByName;
    std::map<ScriptID, const ElementDef*> elements;
    std::map<std::string, const ElementDef*, std::less<>> elementsByName;
  };
  std::map<ScriptID, Own> fOwn;
  std::map<std::string, ScriptID, std::less<>> fEnumerationsByName;
  std::map<ScriptID, std::string> fEnumerationNames;
};

// The host's own definitions (application, documents, books and their contents).
const DefinitionFile& HostScriptDefinitions();

// The definitions of the running session: the host's and those of every loaded plug-in. Built again
// when the loaded plug-ins change.
std::shared_ptr<const ScriptDefinitions> CurrentScriptDefinitions();

// Where a plug-in's scripting definitions lie, relative to the folder of its library.
inline const std::filesystem::path kScriptDefinitionsFolder =
    std::filesystem::path("resources") / "scripting";

// Reads and checks a plug-in's scripting folder when the plug-in loads (the kernel calls it); they
// are used while the plug-in stays loaded. A refused folder refuses the load.
hostkernel::Status LoadPlugInScriptDefinitions(const std::filesystem::path& folder);

// Definitions added for its lifetime (tests, and host code that defines objects of its own), merged
// with the host's and the plug-ins'. The status says whether they merged; when not, nothing was added.
class ScopedScriptDefinitions {
 public:
  explicit ScopedScriptDefinitions(DefinitionFile file);
  ~ScopedScriptDefinitions();
  ScopedScriptDefinitions(const ScopedScriptDefinitions&) = delete;
  ScopedScriptDefinitions& operator=(const ScopedScriptDefinitions&) = delete;
  const hostkernel::Status& status() const { return fStatus; }

 private:
  hostkernel::Status fStatus;
  uint64 fKey = 0;
};

// The four characters of a code ("PrP1"), for messages and scripts.
std::string CodeText(ScriptID code);
// The code of four characters; nullopt for any other text.
std::optional<ScriptID> CodeFromText(std::string_view text);

}  // namespace hostscript
