// The kernel's host-internal API: defining classes and implementations, starting and stopping a
// session, loading plug-ins, and listing what is registered. Not part of host/include: the plug-in
// never sees it; quill, the other host areas and the tests do.
#pragma once

#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/IPlugInRegistry.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

class IQRStream;

namespace hostkernel {

// The outcome of a kernel operation that can fail: an ErrorCode and, on failure, a message that names
// the place and the fault.
struct [[nodiscard]] Status {
  ErrorCode code = kSuccess;
  std::string message;

  bool ok() const { return code == kSuccess; }
  static Status Failure(ErrorCode code, std::string message) { return Status{code, std::move(message)}; }
};

// One implementation factory record, as a plug-in registers it through IPlugInRegistry or a host
// area in code.
struct ImplementationRecord {
  ImplementationID id;
  ImplementationCreateFn create = nullptr;
  ImplementationDestroyFn destroy = nullptr;
  ImplementationSizeFn size = nullptr;
  // Nil for implementations that persist nothing.
  ImplementationReadWriteFn readWrite = nullptr;
  // A host implementation without state of its own (derived from CompactUnknown): its object is
  // its interface's table pointer alone, placed by the boss where it finds its boss from.
  bool compact = false;
  // kInvalidPlugin for the host's own implementations.
  PluginID plugin;
  // For listings; empty when unknown.
  std::string name;
};

// The boss of a compact implementation object (see CompactUnknown), from where the object lies.
IQRBoss* BossOfCompact(const void* object);

struct CompactTag {};

// The base of a host implementation that keeps nothing of its own, a view over its boss's other
// implementations: instead of a pointer to its boss it has the place the boss gives it, a row of
// such objects right before the boss in its block. A document has a boss per page item and each has
// several such views, so they take a pointer's size instead of two.
template <class I>
class CompactUnknown : public I, public CompactTag {
 public:
  explicit CompactUnknown(IQRBoss*) {}
  CompactUnknown(const CompactUnknown&) = delete;
  CompactUnknown& operator=(const CompactUnknown&) = delete;

  IQRUnknown* QueryInterface(IID iid) const override { return GetBoss()->QueryInterface(iid); }
  void AddRef() const override { GetBoss()->AddRef(); }
  void Release() const override { GetBoss()->Release(); }
  IQRBoss* GetBoss() const { return BossOfCompact(this); }

 protected:
  ~CompactUnknown() = default;
};

// The factory record of a host implementation class T (derived from CQRUnknown<I> or CompactUnknown<I>,
// constructible from IQRBoss*). T gets a readWrite routine when it has
// `void ReadWrite(IQRStream*, ImplementationID)`.
template <class T>
ImplementationRecord MakeHostImplementation(ImplementationID id, std::string name) {
  ImplementationRecord r;
  r.id = id;
  r.name = std::move(name);
  if constexpr (std::is_base_of_v<CompactTag, T>) {
    static_assert(sizeof(T) == sizeof(void*), "a compact implementation keeps nothing of its own");
    r.compact = true;
  }
  r.create = [](void* memory, IQRBoss* boss) -> IQRUnknown* {
    if (!memory) return nullptr;
    return static_cast<IQRUnknown*>(new (memory) T(boss));
  };
  // The object was made as a T, so the qualified (non-virtual) call destroys all of it.
  r.destroy = [](IQRUnknown* object) { static_cast<T*>(object)->T::~T(); };
  r.size = []() -> uint32 { return uint32(sizeof(T)); };
  if constexpr (requires(T & t, IQRStream * s, ImplementationID i) { t.ReadWrite(s, i); }) {
    r.readWrite = [](IQRUnknown* object, IQRStream* s, ImplementationID i) {
      static_cast<T*>(object)->ReadWrite(s, i);
    };
  }
  return r;
}

// A class named by number or, in boss-definition files, by the name of a defined class.
struct ClassRef {
  ClassID id;
  std::string name;

  ClassRef() = default;
  ClassRef(ClassID cls) : id(cls) {}  // NOLINT: a class ID is the common way to name a class
  explicit ClassRef(std::string className) : name(std::move(className)) {}
  bool IsSet() const { return id.IsValid() || !name.empty(); }
};

// One (interface, implementation) pair of a class.
struct InterfaceEntry {
  IID iid;
  ImplementationID impl;
  friend bool operator==(const InterfaceEntry&, const InterfaceEntry&) = default;
};

// A class: its interfaces are its parent's (when it has one) with its own entries overriding the
// parent's under the same IID and adding the rest, in this order.
struct ClassDefinition {
  ClassID id;
  std::string name;
  ClassRef parent;
  std::vector<InterfaceEntry> interfaces;
};

// Interfaces added onto a class defined elsewhere (the session, workspaces, documents).
struct AddInDefinition {
  ClassRef target;
  std::vector<InterfaceEntry> interfaces;
};

// What one boss-definition file or one host area defines. Definitions are applied as a whole or not
// at all.
struct DefinitionSet {
  // The file or the host area, for messages.
  std::string source;
  // The plug-in the file belongs to (from its "plugin" entry); kInvalidPlugin when it does not say.
  PluginID plugin;
  std::string pluginName;
  // Implementation records given in code by a host area (plug-ins register theirs at run time).
  std::vector<ImplementationRecord> implementations;
  // Names of implementations, for listings.
  std::vector<std::pair<ImplementationID, std::string>> implementationNames;
  std::vector<ClassDefinition> classes;
  std::vector<AddInDefinition> addIns;
};

// Where a plug-in's boss definitions lie, relative to the folder of its library.
inline const std::filesystem::path kBossDefinitionsFolder = std::filesystem::path("resources") / "bosses";
// The plug-in's string tables, beside its boss definitions.
inline const std::filesystem::path kStringsFolder = std::filesystem::path("resources") / "strings";

// Parses boss definitions from JSON text (format in resources/bosses/README.md). Checks the form only;
// names of classes and implementations are checked when the set is applied.
Status ParseBossDefinitions(std::string_view json, std::string source, DefinitionSet* out);
Status ReadBossDefinitionsFile(const std::filesystem::path& file, DefinitionSet* out);
// Every *.json of `folder`, in file-name order.
Status ReadBossDefinitionsFolder(const std::filesystem::path& folder, std::vector<DefinitionSet>* out);

// Applies definitions to the current session, all sets or none: a refused set leaves every class and
// implementation as it was. Sets may refer to each other's classes in any order. Implementations
// named by classes must already be registered (or come with one of the sets).
Status ApplyDefinitions(std::vector<DefinitionSet> sets);
Status ApplyDefinitions(DefinitionSet set);

// Registers one implementation with the current session. A duplicate ID is refused (the first stays).
Status RegisterImplementation(ImplementationRecord record);

// A host area's definitions, applied at every session start: one static instance per area, e.g.
//   const hostkernel::HostDefinitions gDatabaseDefinitions{"database", &DefineDatabaseClasses};
// Areas are applied together (one area may add interfaces onto another's classes), in area-name order
// after the kernel's own, which fixes the order of their classes in the service registry.
class HostDefinitions {
 public:
  using DefineFn = void (*)(DefinitionSet& set);
  HostDefinitions(const char* area, DefineFn define);
  HostDefinitions(const HostDefinitions&) = delete;
  HostDefinitions& operator=(const HostDefinitions&) = delete;
};

// A host area's reader of one folder of a plug-in's resources (resources/<folder> beside the plug-in's
// resource file), run when the plug-in loads, after its string tables and before it registers, when
// the folder exists. A failure refuses the load. One static instance per area:
//   const hostkernel::PlugInResourceReader gScriptingReader{"scripting", &ReadScripting};
class PlugInResourceReader {
 public:
  using ReadFn = Status (*)(const std::filesystem::path& folder);
  PlugInResourceReader(const char* folder, ReadFn read);
  PlugInResourceReader(const PlugInResourceReader&) = delete;
  PlugInResourceReader& operator=(const PlugInResourceReader&) = delete;
};

// ---- Sessions -------------------------------------------------------------------------------------

// How the session workspace is made. Without hooks (or when `open` answers nil) the workspace is a
// kWorkspaceBoss in no database. The database area installs hooks that open the session database
// and answer its root.
struct WorkspaceHooks {
  // Answers the workspace with a reference the kernel then owns. Called by FinishStartup, after the
  // plug-ins are loaded, so that the session database can hold plug-in objects.
  std::function<IQRUnknown*()> open;
  // Called at shut-down, after the start-up services have shut down and before the kernel releases
  // the workspace (save the session database here). The kernel's reference goes right after, so the
  // workspace boss outlives the call.
  std::function<void(IQRUnknown* workspace)> close;
};
// Installs hooks for the sessions started from now on; empty hooks restore the default.
void SetWorkspaceHooks(WorkspaceHooks hooks);
WorkspaceHooks GetWorkspaceHooks();

// Starts a fresh session: host definitions, the session, application and utilities bosses.
// Fails when a session runs or a host definition is refused.
Status StartSession();
bool IsSessionRunning();

struct LoadResult {
  Status status;
  PluginID plugin;
  // Problems that did not stop the load (a refused duplicate registration, a library left mapped).
  std::vector<std::string> warnings;
};
// Loads the plug-in library at `library`: its entry, its registrations, its boss definitions (the
// *.json files of resources/bosses/ beside the library), then IPlugIn::Load. On failure the session is
// left as it was before the call. Plug-ins load between StartSession and FinishStartup; a load after
// start-up has ended is refused, since the plug-in's start-up services would never run.
LoadResult LoadPlugIn(const std::filesystem::path& library);

// Ends start-up once the plug-ins are loaded: tells each plug-in (IPlugIn::AllPlugInsLoaded, in load
// order), opens the workspace, indexes the service providers and calls Startup on every provider of
// kStartupShutdownService, in registry order. A second call does nothing.
Status FinishStartup();

// Shuts the session down, undoing start-up: the start-up services' Shutdown (in registry order), the
// workspace (close hook), the service providers, the application, utilities and session bosses, then
// each plug-in's Unload and its library, last loaded first. Nothing happens without a session.
// Answers what went wrong without stopping the shut-down (a plug-in whose objects are still alive
// keeps its library mapped).
std::vector<std::string> ShutdownSession();

// Problems of registrations made through IPlugInRegistry outside LoadPlugIn (a plug-in linked into a
// test program), taken out of the session; LoadPlugIn hands its own back in LoadResult::warnings.
std::vector<std::string> TakeRegistrationProblems();

// Starts a session for its lifetime (tests): StartSession, then FinishStartup unless told to wait
// for plug-ins; ShutdownSession at the end, when it did start one.
class ScopedSession {
 public:
  enum class Startup { kFinish, kLeaveOpen };
  explicit ScopedSession(Startup startup = Startup::kFinish);
  ~ScopedSession();
  ScopedSession(const ScopedSession&) = delete;
  ScopedSession& operator=(const ScopedSession&) = delete;
  const Status& status() const { return fStatus; }

 private:
  Status fStatus;
  bool fStarted;
};

// ---- Listings -------------------------------------------------------------------------------------

struct ImplementationInfo {
  ImplementationID id;
  std::string name;  // empty when no table names it
  PluginID plugin;
  bool persistent = false;
};
// Every registered implementation, by increasing ID.
std::vector<ImplementationInfo> ListImplementations();

struct PlugInInfo {
  std::filesystem::path library;
  PluginID id;
  std::string name;
};
// The loaded plug-ins, in load order.
std::vector<PlugInInfo> ListPlugIns();

struct ServiceInfo {
  ServiceID service;
  ClassID provider;
  QRString name;  // the provider's GetName
  // The plug-in whose implementation declares the service; kInvalidPlugin for the host's.
  PluginID plugin;
};
// Every (service, provider) pair of the service registry, in registry order.
std::vector<ServiceInfo> ListServices();

// The class's name, empty for an unknown class.
std::string GetClassName(ClassID cls);
// The class's interfaces with their implementations, inherited and added-in ones included, in the
// order the boss builds them; empty for an unknown class.
std::vector<InterfaceEntry> GetClassInterfaces(ClassID cls);

// Classes and implementations of the kernel's own bosses: the session, its workspace (when in no
// database), the application and the utilities boss.
void DefineKernelClasses(DefinitionSet& set);

}  // namespace hostkernel
