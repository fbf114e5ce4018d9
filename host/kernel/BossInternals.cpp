// Making bosses and reading them for the other host areas, object creation, boss facts of any
// interface pointer, and the definition and listing operations of the current session.
#include "kernel/BossInternals.h"

#include "host/IDataBase.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "kernel/SessionState.h"

namespace hostkernel {

bool IsClassDefined(ClassID cls) {
  SessionState* st = CurrentState();
  if (!st) return false;
  // A class with a current plan is defined: asked for each object a document makes, it is answered
  // without the lock once the class's plan is made (made here, for the bosses to come).
  if (st->PlanToBuild(cls)) return true;
  std::lock_guard lock(st->mutex);
  return st->classes.Contains(cls);
}

IQRBoss* NewBoss(ClassID cls, IDataBase* db, UID uid) {
  SessionState* st = CurrentState();
  if (!st) return nullptr;
  const BuildPlan* plan = st->PlanToBuild(cls);
  if (!plan) return nullptr;
  return Boss::Make(plan, db, uid, nullptr);
}

std::vector<PersistentImpl> GetPersistentImpls(IQRBoss* boss) {
  auto* b = dynamic_cast<Boss*>(boss);
  return b ? b->PersistentImpls() : std::vector<PersistentImpl>{};
}

Status ApplyDefinitions(std::vector<DefinitionSet> sets) {
  SessionState* st = CurrentState();
  if (!st) return Status::Failure(kFailure, "no session is running");
  std::lock_guard lock(st->mutex);
  if (Status s = ClassRegistry::Apply(std::move(sets), st->classes, st->impls); !s.ok()) return s;
  st->ChangedLocked();
  return {};
}

Status ApplyDefinitions(DefinitionSet set) {
  std::vector<DefinitionSet> sets;
  sets.push_back(std::move(set));
  return ApplyDefinitions(std::move(sets));
}

Status RegisterImplementation(ImplementationRecord record) {
  SessionState* st = CurrentState();
  if (!st) return Status::Failure(kFailure, "no session is running");
  std::lock_guard lock(st->mutex);
  LiveObjectCount live = record.plugin.IsValid() ? st->LiveCountFor(record.plugin) : nullptr;
  if (Status s = st->impls.Add(std::move(record), std::move(live)); !s.ok()) return s;
  st->ChangedLocked();
  return {};
}

std::vector<ImplementationInfo> ListImplementations() {
  SessionState* st = CurrentState();
  if (!st) return {};
  std::lock_guard lock(st->mutex);
  return st->impls.List();
}

std::vector<PlugInInfo> ListPlugIns() {
  SessionState* st = CurrentState();
  if (!st) return {};
  std::vector<PlugInInfo> out;
  for (const LoadedPlugIn& p : st->plugIns) out.push_back({p.library, p.id, p.name});
  return out;
}

std::vector<ServiceInfo> ListServices() {
  SessionState* st = CurrentState();
  return st ? st->services.List(*st) : std::vector<ServiceInfo>{};
}

std::string GetClassName(ClassID cls) {
  SessionState* st = CurrentState();
  if (!st) return {};
  std::lock_guard lock(st->mutex);
  const ClassRegistry::ClassEntry* c = st->classes.Find(cls);
  return c ? c->name : std::string{};
}

std::vector<InterfaceEntry> GetClassInterfaces(ClassID cls) {
  SessionState* st = CurrentState();
  if (!st) return {};
  std::lock_guard lock(st->mutex);
  return st->classes.Resolve(cls);
}

}  // namespace hostkernel

IQRBoss* GetBossOf(const IQRUnknown* obj) {
  if (!obj) return nullptr;
  auto* info = static_cast<IBossInfo*>(obj->QueryInterface(kBossInfoIID));
  if (!info) return nullptr;
  IQRBoss* boss = info->GetBoss();
  // The boss lives as long as `obj` does; the caller holds `obj`.
  info->Release();
  return boss;
}

ClassID GetClass(const IQRUnknown* obj) {
  IQRBoss* boss = GetBossOf(obj);
  return boss ? boss->GetClass() : kInvalidClass;
}

IDataBase* GetDataBase(const IQRUnknown* obj) {
  IQRBoss* boss = GetBossOf(obj);
  return boss ? boss->GetDataBase() : nullptr;
}

UID GetUID(const IQRUnknown* obj) {
  IQRBoss* boss = GetBossOf(obj);
  return boss ? boss->GetUID() : kInvalidUID;
}

UIDRef GetUIDRef(const IQRUnknown* obj) {
  IQRBoss* boss = GetBossOf(obj);
  return boss ? UIDRef(boss->GetDataBase(), boss->GetUID()) : UIDRef{};
}

IQRUnknown* CreateObject(ClassID cls, IID iid) {
  IQRBoss* boss = hostkernel::NewBoss(cls, nullptr, kInvalidUID);
  if (!boss) return nullptr;
  IQRUnknown* out = boss->QueryInterface(iid);
  // Without the interface the boss goes again here.
  boss->Release();
  return out;
}

IQRUnknown* CreateObject(IDataBase* db, ClassID cls, IID iid) {
  if (!db) return nullptr;
  const UID uid = db->NewUID(cls);
  if (!uid.IsValid()) return nullptr;
  return db->Instantiate(uid, iid);
}

bool ClassHasInterface(ClassID cls, IID iid) {
  for (const hostkernel::InterfaceEntry& e : hostkernel::GetClassInterfaces(cls)) {
    if (e.iid == iid) return true;
  }
  return false;
}
