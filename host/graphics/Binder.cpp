// The interface binder: procedure tables by name and version, the lookup entry that GRUser hands
// out, and the client glue that resolves the binder's core procedures through that entry.
#include "host/Binder.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/QGMClient.h"

namespace {

// ---- The binder ------------------------------------------------------------------------------------

struct BinderState {
  std::mutex mutex;
  std::map<std::pair<std::string, int32>, const void*> tables;
  // Read without the lock by every client look-up; changed under it.
  std::atomic<int32> unregisterCount{0};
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
int32 ZIBGetUnregisterCountImpl() { return Binder().unregisterCount.load(std::memory_order_acquire); }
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
  if (std::strcmp(name, kZIBGetBinderVersionProc) == 0)
    return reinterpret_cast<ZIBProc>(&ZIBGetBinderVersionImpl);
  return nullptr;
}
}

// ---- The client ------------------------------------------------------------------------------------

using GetInterfaceFn = const void* (*)(const char*, int32);
using GetCountFn = int32 (*)();

// Tables are asked for on every graphics call, from the idle thread and others, so a look-up takes no
// lock: the client publishes a table of the tables it found, whose entries never change once placed.
// A miss, and a look-up after the binder unregistered something, go to the locked path, which adds the
// entry or publishes a fresh table. Tables are never freed while the process runs (a reader may still
// be probing one that was replaced); they are few and small, one set per unregistration at most.
struct CacheEntry {
  uint64 hash;
  int32 version;
  std::string name;
  const void* table;
};

struct CacheTable {
  GetInterfaceFn getInterface;
  GetCountFn getUnregisterCount;
  const ZIBCoreTable* core;
  int32 unregisterCount;  // the binder's count the entries were found under
  size_t mask;
  size_t used = 0;  // written under the client's lock only
  std::unique_ptr<std::atomic<const CacheEntry*>[]> slots;

  static std::unique_ptr<std::atomic<const CacheEntry*>[]> EmptySlots(size_t capacity) {
    std::unique_ptr<std::atomic<const CacheEntry*>[]> s(new std::atomic<const CacheEntry*>[capacity]);
    for (size_t i = 0; i < capacity; ++i) s[i].store(nullptr, std::memory_order_relaxed);
    return s;
  }

  CacheTable(const CacheTable* from, int32 count, size_t capacity)
      : getInterface(from->getInterface),
        getUnregisterCount(from->getUnregisterCount),
        core(from->core),
        unregisterCount(count),
        mask(capacity - 1),
        slots(EmptySlots(capacity)) {}
  CacheTable(GetInterfaceFn get, GetCountFn count, const ZIBCoreTable* c, int32 seen, size_t capacity)
      : getInterface(get),
        getUnregisterCount(count),
        core(c),
        unregisterCount(seen),
        mask(capacity - 1),
        slots(EmptySlots(capacity)) {}

  const CacheEntry* Find(uint64 hash, const char* name, int32 version) const {
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
      const CacheEntry* e = slots[i].load(std::memory_order_acquire);
      if (!e) return nullptr;
      if (e->hash == hash && e->version == version && std::strcmp(e->name.c_str(), name) == 0) return e;
    }
  }
  // Under the client's lock; the table has a free slot.
  void Place(const CacheEntry* e) {
    size_t i = size_t(e->hash) & mask;
    while (slots[i].load(std::memory_order_relaxed)) i = (i + 1) & mask;
    slots[i].store(e, std::memory_order_release);
    ++used;
  }
};

constexpr size_t kFirstCacheCapacity = 64;

uint64 HashOf(const char* name, int32 version) {
  uint64 h = 14695981039346656037ull;
  for (const char* p = name; *p; ++p) h = (h ^ uint8(*p)) * 1099511628211ull;
  h ^= uint32(version);
  h *= 1099511628211ull;
  return h ^ (h >> 29);
}

struct ClientState {
  std::mutex mutex;
  // Nil while the client is stopped.
  std::atomic<const CacheTable*> table{nullptr};
  // Every table and entry made, kept for readers that may still hold them.
  std::vector<std::unique_ptr<const CacheTable>> tables;
  std::vector<std::unique_ptr<const CacheEntry>> entries;

  const CacheTable* Publish(std::unique_ptr<CacheTable> t) {
    const CacheTable* raw = t.get();
    tables.push_back(std::move(t));
    table.store(raw, std::memory_order_release);
    return raw;
  }
};

ClientState& Client() {
  static ClientState* s = new ClientState;
  return *s;
}

// The locked path of a look-up: a table found is added to the published cache.
const void* LookUpAndCache(const char* name, int32 version, uint64 hash) {
  ClientState& c = Client();
  std::lock_guard lock(c.mutex);
  const CacheTable* t = c.table.load(std::memory_order_acquire);
  if (!t) return nullptr;
  // Something was unregistered since these tables were found: they may point at tables now gone.
  const int32 count = t->getUnregisterCount();
  if (count != t->unregisterCount) t = c.Publish(std::make_unique<CacheTable>(t, count, kFirstCacheCapacity));
  if (const CacheEntry* e = t->Find(hash, name, version)) return e->table;
  const void* found = t->getInterface(name, version);
  // Tables not found are not remembered: one registered later is found then.
  if (!found) return nullptr;
  if ((t->used + 1) * 2 > t->mask + 1) {
    auto bigger = std::make_unique<CacheTable>(t, t->unregisterCount, (t->mask + 1) * 2);
    for (size_t i = 0; i <= t->mask; ++i)
      if (const CacheEntry* e = t->slots[i].load(std::memory_order_relaxed)) bigger->Place(e);
    t = c.Publish(std::move(bigger));
  }
  c.entries.push_back(std::make_unique<CacheEntry>(CacheEntry{hash, version, name, found}));
  const_cast<CacheTable*>(t)->Place(c.entries.back().get());
  return found;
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
  if (c.table.load(std::memory_order_relaxed)) return kTrue;
  if (!lookup) return kFalse;
  auto getInterface = reinterpret_cast<GetInterfaceFn>(lookup(kZIBGetInterfaceProc));
  auto getCount = reinterpret_cast<GetCountFn>(lookup(kZIBGetUnregisterCountProc));
  auto getVersion = reinterpret_cast<GetCountFn>(lookup(kZIBGetBinderVersionProc));
  if (!getInterface || !getCount || !getVersion) return kFalse;
  auto core = static_cast<const ZIBCoreTable*>(getInterface(kZIBCoreInterface, kZIBCoreVersion));
  if (!core || core->version != kZIBCoreVersion) return kFalse;
  c.Publish(std::make_unique<CacheTable>(getInterface, getCount, core, getCount(), kFirstCacheCapacity));
  return kTrue;
}

void ZIBClientTerminate() {
  ClientState& c = Client();
  std::lock_guard lock(c.mutex);
  c.table.store(nullptr, std::memory_order_release);
}

bool16 ZIBClientIsStarted() { return Client().table.load(std::memory_order_acquire) ? kTrue : kFalse; }

const void* ZIBClientGetInterface(const char* name, int32 version) {
  if (!name) return nullptr;
  const CacheTable* t = Client().table.load(std::memory_order_acquire);
  if (!t) return nullptr;
  const uint64 hash = HashOf(name, version);
  if (t->getUnregisterCount() == t->unregisterCount)
    if (const CacheEntry* e = t->Find(hash, name, version)) return e->table;
  return LookUpAndCache(name, version, hash);
}

bool16 ZIBRegisterInterface(const char* name, int32 version, const void* table) {
  if (!name || !*name || !table) return kFalse;
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  auto [it, fresh] = b.tables.insert_or_assign({name, version}, table);
  (void)it;
  // A replaced table counts as gone for the clients' caches.
  if (!fresh) b.unregisterCount.fetch_add(1, std::memory_order_release);
  return kTrue;
}

void ZIBUnregisterInterface(const char* name, int32 version) {
  if (!name) return;
  BinderState& b = Binder();
  std::lock_guard lock(b.mutex);
  if (b.tables.erase({name, version}) > 0) b.unregisterCount.fetch_add(1, std::memory_order_release);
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
  std::snprintf(text, sizeof text, "graphics procedure of %s failed with %d",
                Table()[0] ? Table() : "the binder", int(fCode));
  return text;
}

void ZIBHandleErrorPublic(ZIBErr code, const char* table) {
  tLastError = code;
  throw ZIBError(code, table);
}

ZIBErr ZIBGetLastError() { return tLastError; }
void ZIBClearLastError() { tLastError = kZIBNoError; }
