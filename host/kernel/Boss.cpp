// Bosses: building implementations in host memory, one shared count, queries, PreDirty routing.
#include "kernel/Boss.h"

#include <new>
#include <utility>

#include "kernel/SessionState.h"

namespace hostkernel {
namespace {
std::atomic<int32> gLiveBosses{0};
}

Boss::Boss(const BuildPlan& plan, IDataBase* db, UID uid)
    : fClass(plan.cls),
      fDataBase(db),
      fUID(uid),
      fInfo(this),
      fSession(plan.session),
      fVersion(plan.version) {
  ++gLiveBosses;
}

Boss::~Boss() { --gLiveBosses; }

int32 Boss::LiveBossCount() { return gLiveBosses.load(); }

Boss* Boss::Make(const BuildPlan& plan, IDataBase* db, UID uid, std::string* why) {
  auto* boss = new Boss(plan, db, uid);
  boss->fImpls.reserve(plan.slots.size());
  for (const BuildPlan::Slot& slot : plan.slots) {
    if (boss->AddSlot(slot, why)) continue;
    boss->fDying = true;
    boss->DestroyImpls();
    delete boss;
    return nullptr;
  }
  return boss;
}

bool Boss::AddSlot(const BuildPlan::Slot& slot, std::string* why) {
  std::lock_guard lock(fMutex);
  // Several interfaces may share one implementation; the boss then holds one object for them.
  for (size_t i = 0; i < fImpls.size(); ++i) {
    if (fImpls[i].id != slot.record.id) continue;
    fInterfaces.emplace_back(slot.iid, i);
    return true;
  }
  const ImplementationRecord& r = slot.record;
  const uint32 size = r.size();
  void* memory = ::operator new(size == 0 ? 1 : size);
  IQRUnknown* object = r.create(memory, this);
  if (!object) {
    ::operator delete(memory);
    if (why)
      *why = "class " + std::to_string(fClass.Get()) + ": implementation " + std::to_string(r.id.Get()) +
             " could not be created";
    return false;
  }
  if (slot.live) ++*slot.live;
  fImpls.push_back(Impl{r.id, r.destroy, r.readWrite, slot.live, memory, object});
  fInterfaces.emplace_back(slot.iid, fImpls.size() - 1);
  return true;
}

bool Boss::CatchUp() {
  SessionState* st = CurrentState();
  if (!st || st->serial != fSession || fDying) return false;
  const uint64 now = st->version.load();
  if (now == fVersion.load()) return false;
  std::shared_ptr<const BuildPlan> plan = st->PlanFor(fClass);
  if (!plan) return false;
  std::lock_guard lock(fMutex);
  bool added = false;
  for (const BuildPlan::Slot& slot : plan->slots) {
    bool have = false;
    for (const auto& [iid, index] : fInterfaces) have = have || iid == slot.iid;
    if (!have) added = AddSlot(slot, nullptr) || added;
  }
  fVersion = plan->version;
  return added;
}

void Boss::DestroyImpls() {
  std::lock_guard lock(fMutex);
  // Last built, first destroyed: a later implementation may lean on an earlier one.
  for (auto it = fImpls.rbegin(); it != fImpls.rend(); ++it) {
    IQRUnknown* object = std::exchange(it->object, nullptr);
    it->destroy(object);
  }
  for (Impl& impl : fImpls) {
    ::operator delete(impl.memory);
    impl.memory = nullptr;
    if (impl.live) --*impl.live;
  }
}

IQRUnknown* Boss::Find(IID iid) const {
  std::lock_guard lock(fMutex);
  for (const auto& [have, index] : fInterfaces) {
    if (have != iid) continue;
    IQRUnknown* object = fImpls[index].object;  // nil once destroyed while the boss dies
    if (object) AddRef();
    return object;
  }
  return nullptr;
}

IQRUnknown* Boss::QueryInterface(IID iid) const {
  if (iid == kBossInfoIID) {
    AddRef();
    return const_cast<BossInfo*>(&fInfo);
  }
  if (IQRUnknown* found = Find(iid)) return found;
  if (!const_cast<Boss*>(this)->CatchUp()) return nullptr;
  return Find(iid);
}

void Boss::AddRef() const { fCount.fetch_add(1, std::memory_order_relaxed); }

void Boss::Release() const {
  if (fCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // Destructors of the implementations may query their siblings and release them again; the dying
  // mark keeps that from destroying the boss twice.
  if (fDying.exchange(true)) return;
  Boss* self = const_cast<Boss*>(this);
  self->DestroyImpls();
  delete self;
}

ImplementationID Boss::GetImplementationID(const IQRUnknown* impl) const {
  if (!impl) return kInvalidImpl;
  std::lock_guard lock(fMutex);
  for (const Impl& i : fImpls) {
    if (i.object == impl) return i.id;
  }
  return kInvalidImpl;
}

void Boss::PreDirty(const IQRUnknown* impl) {
  if (!fDataBase) return;
  ImplementationID id;
  {
    std::lock_guard lock(fMutex);
    for (const Impl& i : fImpls) {
      // Only persistent implementations have bytes to keep for undo and to save.
      if (i.object == impl && i.readWrite) id = i.id;
    }
  }
  if (!id.IsValid()) return;
  if (auto* internal = dynamic_cast<IDataBaseInternal*>(fDataBase)) internal->NotePreDirty(fUID, id);
}

std::vector<PersistentImpl> Boss::PersistentImpls() {
  CatchUp();
  std::lock_guard lock(fMutex);
  std::vector<PersistentImpl> out;
  for (const Impl& i : fImpls) {
    if (i.readWrite && i.object) out.push_back({i.id, i.object, i.readWrite});
  }
  return out;
}

}  // namespace hostkernel
