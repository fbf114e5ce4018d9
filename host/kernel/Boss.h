// The host's controlling object of one boss: its class, its one reference count, its database place
// and one implementation object per implementation ID of its class. The implementations are built
// eagerly when the boss is made, in the class's order, so that a boss is whole or not made at all.
// Interfaces that add-ins put onto the class later (a plug-in's add-ins onto the session, made before
// the plug-in loads) are built when first asked for.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/IQRUnknown.h"
#include "kernel/BossInternals.h"
#include "kernel/ImplementationRegistry.h"

namespace hostkernel {

// A class ready to build: every interface with the factory record of its implementation.
struct BuildPlan {
  struct Slot {
    IID iid;
    ImplementationRecord record;
    LiveObjectCount live;
  };
  ClassID cls;
  std::vector<Slot> slots;
  // The session and the state of its definitions the plan was made from.
  uint64 session = 0;
  uint64 version = 0;
};

class Boss final : public IQRBoss {
 public:
  // Builds every implementation of `plan`; nil, with the reason in `why`, when one cannot be made
  // (the ones already made are destroyed again). The boss starts with one reference for the caller.
  static Boss* Make(const BuildPlan& plan, IDataBase* db, UID uid, std::string* why);

  IQRUnknown* QueryInterface(IID iid) const override;
  void AddRef() const override;
  void Release() const override;
  ClassID GetClass() const override { return fClass; }
  IDataBase* GetDataBase() const override { return fDataBase; }
  UID GetUID() const override { return fUID; }
  void PreDirty(const IQRUnknown* impl) override;
  ImplementationID GetImplementationID(const IQRUnknown* impl) const override;

  // Builds the interfaces added onto the class since the boss was made first, so that a database
  // reads and writes every persistent implementation the class has now.
  std::vector<PersistentImpl> PersistentImpls();
  // Bosses alive in this process, for leak checks in tests.
  static int32 LiveBossCount();

 private:
  // Every boss answers kBossInfoIID with this, so the boss of any interface pointer can be found.
  class BossInfo final : public IBossInfo {
   public:
    explicit BossInfo(Boss* boss) : fBoss(boss) {}
    IQRUnknown* QueryInterface(IID iid) const override { return fBoss->QueryInterface(iid); }
    void AddRef() const override { fBoss->AddRef(); }
    void Release() const override { fBoss->Release(); }
    IQRBoss* GetBoss() const override { return fBoss; }

   private:
    Boss* fBoss;
  };

  struct Impl {
    ImplementationID id;
    ImplementationDestroyFn destroy;
    ImplementationReadWriteFn readWrite;
    LiveObjectCount live;
    void* memory = nullptr;
    IQRUnknown* object = nullptr;
  };

  Boss(const BuildPlan& plan, IDataBase* db, UID uid);
  ~Boss();
  // Builds the slot's implementation (or finds it, when another IID shares it) and adds the IID.
  bool AddSlot(const BuildPlan::Slot& slot, std::string* why);
  // Builds the interfaces added onto the class since the boss was made; false when there are none.
  bool CatchUp();
  IQRUnknown* Find(IID iid) const;
  void DestroyImpls();

  ClassID fClass;
  IDataBase* fDataBase;
  UID fUID;
  BossInfo fInfo;
  mutable std::atomic<int32> fCount{1};
  mutable std::atomic<bool> fDying{false};
  uint64 fSession;
  std::atomic<uint64> fVersion;
  // Guards the lists below while a catch-up may add to them; recursive since an implementation's
  // constructor may query its own boss.
  mutable std::recursive_mutex fMutex;
  std::vector<Impl> fImpls;                         // in construction order
  std::vector<std::pair<IID, size_t>> fInterfaces;  // IID -> index into fImpls
};

}  // namespace hostkernel
