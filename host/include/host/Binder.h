// The interface binder of the graphics manager and font engine: procedure tables registered by name
// and version, and the client glue that a plug-in starts with the binder's procedure-lookup entry.
#pragma once

#include "host/QGMTypes.h"
#include "host/Types.h"

extern "C" {
// Any procedure of the binder, cast to its real type by the caller.
using ZIBProc = void (*)();
// The procedure-lookup entry: the binder procedure of that name, nil when there is none.
using ZIBProcLookup = ZIBProc (*)(const char* name);
}

// Core procedures the client resolves through the lookup entry.
constexpr const char* kZIBGetInterfaceProc = "ZIBGetInterface";
constexpr const char* kZIBGetUnregisterCountProc = "ZIBGetUnregisterCount";
constexpr const char* kZIBGetBinderVersionProc = "ZIBGetBinderVersion";
// The binder's own interface, loaded by the client at start.
constexpr const char* kZIBCoreInterface = "ZIBCore";
constexpr int32 kZIBCoreVersion = 1;

// The binder's core interface table.
struct ZIBCoreTable {
  int32 version;
  // How many interface tables are registered.
  int32 (*GetInterfaceCount)();
};

// The host's graphics user: hands out the binder's lookup entry.
class QUILL_HOST_API GRUser {
 public:
  static GRUser* Instance();
  // Nil when the binder is not available.
  ZIBProcLookup GetZIBProcLookup() const;

 private:
  GRUser() = default;
};

// ---- Client side (the plug-in) -------------------------------------------------------------------

// Starts the client with `lookup`: resolves the core procedures by name, keeps the binder's
// unregister counter and loads the core interface. Answers true when the client is usable; false for
// a nil entry, a missing core procedure or an unloadable core interface (the client stays stopped).
// A start while started answers true and changes nothing.
QUILL_HOST_API bool16 ZIBClientStartup(ZIBProcLookup lookup);
// Drops every procedure table and the client's state; nothing happens when it was not started.
QUILL_HOST_API void ZIBClientTerminate();
QUILL_HOST_API bool16 ZIBClientIsStarted();
// The table of interface `name` at `version`, nil when the client is stopped or none is registered.
// Tables are cached and looked up again when the binder unregistered something since.
QUILL_HOST_API const void* ZIBClientGetInterface(const char* name, int32 version);

// ---- Binder side (the host's graphics manager and font engine) -----------------------------------

// Registers `table` (not owned, it must outlive its registration) under (name, version); replaces an
// earlier one. Nil name or table is refused.
QUILL_HOST_API bool16 ZIBRegisterInterface(const char* name, int32 version, const void* table);
QUILL_HOST_API void ZIBUnregisterInterface(const char* name, int32 version);

// ---- Tests ---------------------------------------------------------------------------------------
namespace ZIBTesting {
// GRUser answers a nil entry.
QUILL_HOST_API void SetNilEntry(bool nil);
// The lookup entry misses the procedure `name`, or the binder the interface `name` (nil: misses
// nothing).
QUILL_HOST_API void HideProcedure(const char* name);
// Back to the normal binder; the client is stopped; every failure set up is cleared.
QUILL_HOST_API void Reset();
// Procedure `procedure` (table and procedure, "QGMPath.GetPathType"; the host's own recording steps
// are "QGMCapture.AppendLeaf", "QGMCapture.BeginGroup", "QGMCapture.EndGroup" and
// "QGMCapture.AddMetadata") answers `code` on its n-th call from now
// (1: the next call); the calls before and after succeed. Calls are counted only while some failure
// is set up. An unknown name is refused (false).
QUILL_HOST_API bool FailProcedure(const char* procedure, int64 nthCall, ZIBErr code = kZIBErrInjected);
// Forgets every failure set up and the counts.
QUILL_HOST_API void ClearFailures();
// Calls of `procedure` counted since its failure was set up; -1 for an unknown name.
QUILL_HOST_API int64 CallCount(const char* procedure);
}  // namespace ZIBTesting
