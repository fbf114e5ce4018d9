// Bosses: building implementations in one block of host memory, one shared count, queries, PreDirty
// routing.
#include "kernel/Boss.h"

#include <sanitizer/asan_interface.h>
#include <sys/single_threaded.h>

#include <algorithm>
#include <new>
#include <utility>

#include "kernel/SessionState.h"

namespace hostkernel {
namespace {

std::atomic<int32> gLiveBosses{0};

// The counts below change with every reference and every boss. While the process has one thread
// (the C library's flag, cleared for good before a second thread starts, which then sees what was
// done before) a count is read and written as plain memory; once there are threads, with atomic
// operations. The previous value is answered.
template <class T>
T AddToCount(std::atomic<T>& count, T n) {
  if (__libc_single_threaded) [[likely]] {
    const T was = count.load(std::memory_order_relaxed);
    count.store(was + n, std::memory_order_relaxed);
    return was;
  }
  return count.fetch_add(n, std::memory_order_acq_rel);
}

// Implementations are placed as operator new would place them on their own.
constexpr uint32 kImplAlignment = alignof(std::max_align_t);
uint64 AlignUp(uint64 n) { return (n + kImplAlignment - 1) & ~uint64(kImplAlignment - 1); }

// Bytes from the start of a boss's block to its first implementation: the boss and, when it has one,
// its table of implementation objects.
uint64 HeaderBytes(size_t tableEntries) { return AlignUp(sizeof(Boss) + tableEntries * sizeof(IQRUnknown*)); }

// Guards what catch-ups add to bosses after they were made, for every boss: such additions happen
// while plug-ins load, and the interfaces a boss was made with never change. Recursive, since an
// implementation's constructor may query its own boss.
std::recursive_mutex& LaterMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

void BuildPlan::Arrange() {
  slotPlace.clear();
  places.clear();
  uint64 offset = 0, end = 0;
  uint32 compacts = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    // Several interfaces may share one implementation; the boss then holds one object for them.
    size_t found = places.size();
    for (size_t p = 0; p < places.size(); ++p)
      if (slots[places[p].slot].record.id == slots[i].record.id) found = p;
    if (found == places.size()) {
      if (slots[i].record.compact) {
        places.push_back({uint32(i), compacts++, true});
      } else {
        const uint32 size = slots[i].record.size();
        places.push_back({uint32(i), uint32(offset), false});
        end = offset + (size == 0 ? 1 : size);
        offset = AlignUp(end);
      }
    }
    slotPlace.push_back(uint32(found));
  }
  // The block ends with the last implementation, without the padding a next one would need.
  implBytes = uint32(end);
  // The compact objects stand in a row that ends at the boss, the first one farthest from it; the
  // block starts early enough for the boss to keep the alignment of the implementations after it.
  compactBytes = uint32(AlignUp(uint64(compacts) * sizeof(void*)));
  for (Place& place : places)
    if (place.compact) place.offset = (compacts - place.offset) * uint32(sizeof(void*));

  uint32 bits = 1;
  while ((size_t(1) << bits) < 2 * slots.size()) ++bits;
  lookup.assign(size_t(1) << bits, LookupEntry{0, kNoPlace, 0});
  lookupShift = 32 - bits;
  lookupMask = uint32(lookup.size()) - 1;
  const int64 header = int64(HeaderBytes(0));
  for (size_t i = 0; i < slots.size(); ++i) {
    const uint32 id = slots[i].iid.Get();
    // The first slot with an interface answers it, as a walk of the slots in order would.
    uint32 h = (id * 0x9E3779B1u) >> lookupShift;
    while (lookup[h].place != kNoPlace && lookup[h].iid != id) h = (h + 1) & lookupMask;
    if (lookup[h].place != kNoPlace) continue;
    const Place& place = places[slotPlace[i]];
    const int64 at = place.compact ? -int64(place.offset) : header + int64(place.offset);
    lookup[h] = {id, slotPlace[i], int32(at)};
  }

  liveTotals.clear();
  for (const Place& place : places) {
    std::atomic<int32>* live = slots[place.slot].live.get();
    if (!live) continue;
    auto it =
        std::find_if(liveTotals.begin(), liveTotals.end(), [&](const auto& t) { return t.first == live; });
    if (it == liveTotals.end())
      liveTotals.emplace_back(live, 1);
    else
      ++it->second;
  }
}

BuildPlan::~BuildPlan() {
  for (void* block : fBlocks) {
    ASAN_UNPOISON_MEMORY_REGION(block, fBlockBytes);
    ::operator delete(block);
  }
}

void* BuildPlan::TakeBlock(size_t bytes) const {
  if (__libc_single_threaded && bytes == fBlockBytes && !fBlocks.empty()) {
    void* block = fBlocks.back();
    fBlocks.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
  }
  return ::operator new(bytes);
}

void BuildPlan::GiveBackBlock(void* block, size_t bytes) const {
  // With threads the list is left alone (only the plan's end frees what it holds).
  if (__libc_single_threaded && (fBlocks.empty() || bytes == fBlockBytes) && fBlocks.size() < kKeptBlocks) {
    fBlockBytes = bytes;
    fBlocks.push_back(block);
    // A boss used after its end still meets poisoned memory in the sanitised build.
    ASAN_POISON_MEMORY_REGION(block, bytes);
    return;
  }
  ::operator delete(block);
}

std::shared_ptr<BuildPlan> BuildPlan::New() {
  auto plan = std::make_shared<BuildPlan>();
  plan->fSelf = plan;
  return plan;
}

namespace {
// The table pointer every boss starts with (the class is final): what ends a row of compact objects.
std::atomic<const void*> gBossTable{nullptr};
}  // namespace

IQRBoss* BossOfCompact(const void* object) {
  // The words from a compact object to its boss are the table pointers of the compact objects after
  // it, none of which is a boss's.
  const void* const boss = gBossTable.load(std::memory_order_relaxed);
  auto* word = static_cast<const void* const*>(object);
  while (*word != boss) ++word;
  return reinterpret_cast<Boss*>(const_cast<void**>(word));
}

void BuildPlan::Retain(const BuildPlan* plan) {
  if (AddToCount<int64>(plan->fBosses, 1) != 0) return;
  std::lock_guard lock(plan->fKeepMutex);
  plan->fKeep = plan->fSelf.lock();
}

void BuildPlan::Release(const BuildPlan* plan) {
  if (AddToCount<int64>(plan->fBosses, -1) != 1) return;
  std::shared_ptr<const BuildPlan> last;
  {
    std::lock_guard lock(plan->fKeepMutex);
    // A boss made meanwhile keeps the plan on.
    if (plan->fBosses.load(std::memory_order_acquire) == 0) last = std::move(plan->fKeep);
  }
  // The plan may go with `last`, after its lock is left.
}

Boss::Boss(const BuildPlan* plan, IDataBase* db, UID uid, bool table)
    : fPlan(plan),
      fDataBase(db),
      fUID(uid),
      fTable(table),
      fHeader(uint16(HeaderBytes(table ? plan->places.size() : 0))),
      fVersion(uint32(plan->version)) {
  if (!gBossTable.load(std::memory_order_relaxed))
    gBossTable.store(*reinterpret_cast<const void* const*>(this), std::memory_order_relaxed);
  BuildPlan::Retain(plan);
  AddToCount(gLiveBosses, 1);
}

// The plan is let go by whoever frees the block, after the block went back to it.
Boss::~Boss() {
  delete fLater.load();
  AddToCount(gLiveBosses, -1);
}

int32 Boss::LiveBossCount() { return gLiveBosses.load(); }

IQRUnknown** Boss::Table() const {
  return reinterpret_cast<IQRUnknown**>(reinterpret_cast<char*>(const_cast<Boss*>(this)) + sizeof(Boss));
}

char* Boss::Memory(size_t i) const {
  const BuildPlan::Place& place = fPlan->places[i];
  char* self = reinterpret_cast<char*>(const_cast<Boss*>(this));
  return place.compact ? self - place.offset : self + fHeader + place.offset;
}

void* Boss::Block() const { return reinterpret_cast<char*>(const_cast<Boss*>(this)) - fPlan->compactBytes; }

size_t Boss::BlockBytes() const { return size_t(fPlan->compactBytes) + fHeader + fPlan->implBytes; }

IQRUnknown* Boss::Object(size_t i) const {
  if (i >= fBuilt) return nullptr;
  if (fTable) return Table()[i];
  return std::launder(reinterpret_cast<IQRUnknown*>(Memory(i)));
}

Boss* Boss::Make(const BuildPlan* plan, IDataBase* db, UID uid, std::string* why) {
  const BuildPlan& p = *plan;
  const bool table = p.objectsAtPlaces.load(std::memory_order_relaxed) != 1;
  const uint64 header = HeaderBytes(table ? p.places.size() : 0);
  void* block = p.TakeBlock(size_t(p.compactBytes + header + p.implBytes));
  auto* boss = new (static_cast<char*>(block) + p.compactBytes) Boss(plan, db, uid, table);
  bool atPlaces = true;
  char* const self = reinterpret_cast<char*>(boss);
  // Read once: the constructors called below could, for all the compiler knows, change the plan.
  const BuildPlan::Place* const places = p.places.data();
  const BuildPlan::Slot* const slots = p.slots.data();
  const size_t count = p.places.size();
  for (size_t i = 0; i < count; ++i) {
    const BuildPlan::Place& place = places[i];
    const BuildPlan::Slot& slot = slots[place.slot];
    char* memory = place.compact ? self - place.offset : self + header + place.offset;
    // A constructor may query the boss: it finds the implementations built before it.
    IQRUnknown* object = slot.record.create(memory, boss);
    if (!object) {
      if (why)
        *why = "class " + std::to_string(p.cls.Get()) + ": implementation " + std::to_string(slot.record.id.Get()) +
               " could not be created";
      boss->fDying = true;
      boss->DestroyImpls(false);
      const size_t bytes = boss->BlockBytes();
      boss->~Boss();
      p.GiveBackBlock(block, bytes);
      BuildPlan::Release(plan);
      return nullptr;
    }
    atPlaces = atPlaces && static_cast<void*>(object) == static_cast<void*>(memory);
    if (table) boss->Table()[i] = object;
    ++boss->fBuilt;
  }
  for (const auto& [live, count] : p.liveTotals) AddToCount(*live, count);
  // The first boss of the class tells whether its successors need the table.
  if (table) p.objectsAtPlaces.store(atPlaces ? 1 : -1, std::memory_order_relaxed);
  return boss;
}

bool Boss::CatchUp() {
  SessionState* st = CurrentState();
  if (!st || st->serial != fPlan->session || fDying) return false;
  const uint64 now = st->version.load();
  if (uint32(now) == fVersion.load()) return false;
  std::shared_ptr<const BuildPlan> plan = st->PlanFor(fPlan->cls);
  if (!plan) return false;
  std::lock_guard lock(LaterMutex());
  Later* later = fLater.load();
  auto has = [&](IID iid) {
    for (const BuildPlan::Slot& own : fPlan->slots)
      if (own.iid == iid) return true;
    if (later)
      for (const auto& [have, index] : later->interfaces)
        if (have == iid) return true;
    return false;
  };
  bool added = false;
  for (const BuildPlan::Slot& slot : plan->slots) {
    if (has(slot.iid)) continue;
    if (!later) {
      later = new Later;
      fLater.store(later);
    }
    // An implementation the boss already has takes the new interface too.
    IQRUnknown* shared = nullptr;
    for (size_t i = 0; i < fPlan->places.size() && !shared; ++i)
      if (fPlan->slots[fPlan->places[i].slot].record.id == slot.record.id) shared = Object(i);
    size_t index = later->impls.size();
    for (size_t i = 0; i < later->impls.size(); ++i)
      if (later->impls[i].slot->record.id == slot.record.id) index = i;
    if (index == later->impls.size()) {
      void* memory = nullptr;
      IQRUnknown* object = shared;
      if (!object) {
        // A compact implementation finds its boss from its place in the boss's block, which an
        // implementation added later does not have: the interface stays unanswered.
        if (slot.record.compact) continue;
        const uint32 size = slot.record.size();
        memory = ::operator new(size == 0 ? 1 : size);
        object = slot.record.create(memory, this);
        if (!object) {
          ::operator delete(memory);
          continue;
        }
        if (slot.live) ++*slot.live;
      }
      later->impls.push_back({&slot, memory, object});
    }
    later->interfaces.emplace_back(slot.iid, index);
    added = true;
  }
  // Slots of the plan that the boss now uses point into it: the plan stays with the boss.
  if (added) later->plans.push_back(plan);
  fVersion = uint32(plan->version);
  return added;
}

void Boss::DestroyImpls(bool counted) {
  // Last built, first destroyed: a later implementation may lean on an earlier one.
  if (Later* later = fLater.load()) {
    std::lock_guard lock(LaterMutex());
    for (auto it = later->impls.rbegin(); it != later->impls.rend(); ++it) {
      if (!it->memory) continue;  // an implementation of the block under a second IID
      IQRUnknown* object = std::exchange(it->object, nullptr);
      it->slot->record.destroy(object);
    }
    for (Later::Impl& impl : later->impls) {
      if (!impl.memory) continue;
      ::operator delete(impl.memory);
      impl.memory = nullptr;
      if (impl.slot->live) --*impl.slot->live;
    }
    later->impls.clear();
    later->interfaces.clear();
  }
  for (uint32 i = fBuilt; i-- > 0;) {
    IQRUnknown* object = Object(i);
    fBuilt = i;  // gone for queries while the boss dies
    fPlan->slots[fPlan->places[i].slot].record.destroy(object);
  }
  if (counted)
    for (const auto& [live, count] : fPlan->liveTotals) AddToCount(*live, -count);
}

void Boss::AddRef() const { AddToCount(fCount, 1); }

IQRUnknown* Boss::FindLater(IID iid) const {
  Later* later = fLater.load();
  if (!later) return nullptr;
  std::lock_guard lock(LaterMutex());
  for (const auto& [have, index] : later->interfaces) {
    if (have != iid) continue;
    IQRUnknown* object = later->impls[index].object;
    if (object) AddRef();
    return object;
  }
  return nullptr;
}

IQRUnknown* Boss::QueryInterface(IID iid) const {
  if (iid == kBossInfoIID) {
    AddRef();
    return static_cast<IBossInfo*>(const_cast<Boss*>(this));
  }
  // The interfaces the boss was made with never change: they are read without a lock. One that is
  // not built yet (or no longer) is nil, as for a boss without it.
  const BuildPlan::LookupEntry e = fPlan->EntryOf(iid);
  if (e.place != BuildPlan::kNoPlace && e.place < fBuilt) {
    IQRUnknown* object = fTable ? Table()[e.place]
                                : std::launder(reinterpret_cast<IQRUnknown*>(
                                      reinterpret_cast<char*>(const_cast<Boss*>(this)) + e.at));
    AddRef();
    return object;
  }
  return QueryLater(iid, e.place == BuildPlan::kNoPlace);
}

IQRUnknown* Boss::QueryLater(IID iid, bool notInPlan) const {
  if (notInPlan && fLater.load())
    if (IQRUnknown* found = FindLater(iid)) return found;
  // Most bosses asked for what they lack have nothing to catch up with.
  const SessionState* st = CurrentState();
  if (!st || uint32(st->version.load()) == fVersion.load()) return nullptr;
  if (!const_cast<Boss*>(this)->CatchUp()) return nullptr;
  // An interface of the plan is never added later.
  return notInPlan ? FindLater(iid) : nullptr;
}

void Boss::Release() const {
  if (AddToCount(fCount, -1) != 1) return;
  // Destructors of the implementations may query their siblings and release them again; the dying
  // mark keeps that from destroying the boss twice.
  if (fDying.exchange(true)) return;
  Boss* self = const_cast<Boss*>(this);
  self->DestroyImpls(true);
  void* block = self->Block();
  const size_t bytes = self->BlockBytes();
  const BuildPlan* plan = fPlan;
  self->~Boss();
  plan->GiveBackBlock(block, bytes);
  BuildPlan::Release(plan);
}

ImplementationID Boss::GetImplementationID(const IQRUnknown* impl) const {
  if (!impl) return kInvalidImpl;
  for (uint32 i = 0; i < fBuilt; ++i)
    if (Object(i) == impl) return fPlan->slots[fPlan->places[i].slot].record.id;
  Later* later = fLater.load();
  if (!later) return kInvalidImpl;
  std::lock_guard lock(LaterMutex());
  for (const Later::Impl& i : later->impls)
    if (i.object == impl) return i.slot->record.id;
  return kInvalidImpl;
}

void Boss::PreDirty(const IQRUnknown* impl) {
  if (!fDataBase) return;
  ImplementationID id;
  for (uint32 i = 0; i < fBuilt && !id.IsValid(); ++i) {
    const ImplementationRecord& r = fPlan->slots[fPlan->places[i].slot].record;
    // Only persistent implementations have bytes to keep for undo and to save.
    if (Object(i) == impl && r.readWrite) id = r.id;
  }
  if (!id.IsValid()) {
    if (Later* later = fLater.load()) {
      std::lock_guard lock(LaterMutex());
      for (const Later::Impl& i : later->impls)
        if (i.object == impl && i.slot->record.readWrite) id = i.slot->record.id;
    }
  }
  if (!id.IsValid()) return;
  if (auto* internal = dynamic_cast<IDataBaseInternal*>(fDataBase)) internal->NotePreDirty(fUID, id);
}

std::vector<PersistentImpl> Boss::PersistentImpls() {
  CatchUp();
  std::vector<PersistentImpl> out;
  for (uint32 i = 0; i < fBuilt; ++i) {
    const ImplementationRecord& r = fPlan->slots[fPlan->places[i].slot].record;
    if (r.readWrite && Object(i)) out.push_back({r.id, Object(i), r.readWrite});
  }
  if (Later* later = fLater.load()) {
    std::lock_guard lock(LaterMutex());
    for (const Later::Impl& i : later->impls)
      if (i.memory && i.slot->record.readWrite && i.object) out.push_back({i.slot->record.id, i.object, i.slot->record.readWrite});
  }
  return out;
}

}  // namespace hostkernel
