// The interface binder: procedure tables by name and version, the lookup entry that GRUser hands
// out, and the client glue that resolves the binder's core procedures through that entry.
#include "host/Binder.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "host/QGMClient.h"

namespace {

// ---- The binder ------------------------------------------------------------------------------------

struct BinderState {
  std::mutex mutex;
  std::map<std::pair<std::string, int32>, const void*> tables;
  int32 unregisterCount = 0;
  // Tests: a nil entry, or an entry that misses one procedure.
  bool nilEntry = false;
  std::string hidden;
};

BinderState& Binder() {
  static BinderState* s = new BinderState;  // used while other statics are torn down
  return *s;
}

int32 CoreInterfaceCount();
const ZIBCoreTable gCoreTable{kZIBCoreVersion, &CoreInterfaceCount};

const void* FindTable(const char* name, int32 version) {
  if (!name) return nullptr;
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  if (!b.hidden.empty() && b.hidden == name) return nullptr;
  if (std::strcmp(name, kZIBCoreInterface) == 0 && version == kZIBCoreVersion) return &gCoreTable;
  auto it = b.tables.find({name, version});
  return it == b.tables.end() ? nullptr : it->second;
}

int32 CoreInterfaceCount() {
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  return int32(b.tables.size()) + 1;
}

extern "C" {
const void* ZIBGetInterfaceImpl(const char* name, int32 version) { return FindTable(name, version); }
int32 ZIBGetUnregisterCountImpl() {
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  return b.unregisterCount;
}
int32 ZIBGetBinderVersionImpl() { return 1; }

ZIBProc LookupProcedure(const char* name) {
  if (!name) return nullptr;
  {
    BinderState& b = Binder();
    std::lock_guard lock(b.mutex);
    if (!b.hidden.empty() && b.hidden == name) return nullptr;
  }
  if (std::strcmp(name, kZIBGetInterfaceProc) == 0) return reinterpret_cast<ZIBProc>(&ZIBGetInterfaceImpl);
  if (std::strcmp(name, kZIBGetUnregisterCountProc) == 0)
    return reinterpret_cast<ZIBProc>(&ZIBGetUnregisterCountImpl);
  if (std::strcmp(name, kZIBGetBinderVersionProc) == 0) return reinterpret_cast<ZIBProc>(&ZIBGetBinderVersionImpl);
  return nullptr;
}
}

// ---- The client ------------------------------------------------------------------------------------

using GetInterfaceFn = const void* (*)(const char*, int32);
using GetCountFn = int32 (*)();

struct ClientState {
  std::mutex mutex;
  bool started = false;
  GetInterfaceFn getInterface = nullptr;
  GetCountFn getUnregisterCount = nullptr;
  int32 seenUnregisterCount = 0;
  const ZIBCoreTable* core = nullptr;
  std::map<std::pair<std::string, int32>, const void*> cache;
};

ClientState& Client() {
  static ClientState* s = new ClientState;
  return *s;
}

}  // namespace

GRUser* GRUser::Instance() {
  static GRUser user;
  return &user;
}

ZIBProcLookup GRUser::GetZIBProcLookup() const {
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  return b.nilEntry ? nullptr : &LookupProcedure;
}

bool16 ZIBClientStartup(ZIBProcLookup lookup) {
  ClientState& c = Client();
  std::lock_guard lock(c.mutex);
  if (c.started) return kTrue;
  if (!lookup) return kFalse;
  auto getInterface = reinterpret_cast<GetInterfaceFn>(lookup(kZIBGetInterfaceProc));
  auto getCount = reinterpret_cast<GetCountFn>(lookup(kZIBGetUnregisterCountProc));
  auto getVersion = reinterpret_cast<GetCountFn>(lookup(kZIBGetBinderVersionProc));
  if (!getInterface || !getCount || !getVersion) return kFalse;
  auto core = static_cast<const ZIBCoreTable*>(getInterface(kZIBCoreInterface, kZIBCoreVersion));
  if (!core || core->version != kZIBCoreVersion) return kFalse;
  c.getInterface = getInterface;
  c.getUnregisterCount = getCount;
  c.seenUnregisterCount = getCount();
  c.core = core;
  c.cache.clear();
  c.started = true;
  return kTrue;
}

void ZIBClientTerminate() {
  ClientState& c = Client();
  std::lock_guard lock(c.mutex);
  if (!c.started) return;
  c.started = false;
  c.getInterface = nullptr;
  c.getUnregisterCount = nullptr;
  c.core = nullptr;
  c.cache.clear();
}

bool16 ZIBClientIsStarted() {
  ClientState& c = Client();
  std::lock_guard lock(c.mutex);
  return c.started ? kTrue : kFalse;
}

const void* ZIBClientGetInterface(const char* name, int32 version) {
  if (!name) return nullptr;
  ClientState& c = Client();
  std::lock_guard lock(c.mutex);
  if (!c.started) return nullptr;
  // Something was unregistered since the tables were cached: they may point at tables now gone.
  const int32 count = c.getUnregisterCount();
  if (count != c.seenUnregisterCount) {
    c.cache.clear();
    c.seenUnregisterCount = count;
  }
  const auto key = std::make_pair(std::string(name), version);
  if (auto it = c.cache.find(key); it != c.cache.end()) return it->second;
  const void* table = c.getInterface(name, version);
  if (table) c.cache.emplace(key, table);
  return table;
}

bool16 ZIBRegisterInterface(const char* name, int32 version, const void* table) {
  if (!name || !*name || !table) return kFalse;
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  auto [it, fresh] = b.tables.insert_or_assign({name, version}, table);
  (void)it;
  // A replaced table counts as gone for the clients' caches.
  if (!fresh) ++b.unregisterCount;
  return kTrue;
}

void ZIBUnregisterInterface(const char* name, int32 version) {
  if (!name) return;
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  if (b.tables.erase({name, version}) > 0) ++b.unregisterCount;
}

namespace ZIBTesting {

void SetNilEntry(bool nil) {
  std::lock_guard lock(Binder().mutex);
  Binder().nilEntry = nil;
}

void HideProcedure(const char* name) {
  std::lock_guard lock(Binder().mutex);
  Binder().hidden = name ? name : "";
}

void Reset() {
  ZIBClientTerminate();
  ClearFailures();
  std::lock_guard lock(Binder().mutex);
  Binder().nilEntry = false;
  Binder().hidden.clear();
}

}  // namespace ZIBTesting

// ---- Errors --------------------------------------------------------------------------------------

namespace {
thread_local ZIBErr tLastError = kZIBNoError;
}  // namespace

ZIBError::~ZIBError() = default;

const char* ZIBError::what() const noexcept {
  thread_local char text[96];
  std::snprintf(text, sizeof text, "graphics procedure of %s failed with %d", Table()[0] ? Table() : "the binder",
                int(fCode));
  return text;
}

void ZIBHandleErrorPublic(ZIBErr code, const char* table) {
  tLastError = code;
  throw ZIBError(code, table);
}

ZIBErr ZIBGetLastError() { return tLastError; }
void ZIBClearLastError() { tLastError = kZIBNoError; }
