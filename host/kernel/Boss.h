// The host's controlling object of one boss: its class, its one reference count, its database place
// and one implementation object per implementation ID of its class. The implementations are built
// eagerly when the boss is made, in the class's order, so that a boss is whole or not made at all;
// they live in one block of memory with the boss (a document has a boss per page item). Interfaces
// that add-ins put onto the class later (a plug-in's add-ins onto the session, made before the
// plug-in loads) are built when first asked for.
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

// A class ready to build: every interface with the factory record of its implementation, and where
// each implementation goes in the boss's one block of memory (worked out once, by Arrange).
struct BuildPlan {
  struct Slot {
    IID iid;
    ImplementationRecord record;
    LiveObjectCount live;
  };
  // One implementation object of the boss: the first slot naming it, and its offset in the block:
  // past the boss's header, or for a compact implementation before the boss.
  struct Place {
    uint32 slot;
    uint32 offset;
    bool compact;
  };
  // Open addressing over the slots' interfaces, at most half full (a power of two, never empty). An
  // entry also tells where its object lies from the boss in a boss without a table, so that a query
  // reads the table and the boss alone. First in the plan, with the class, for what every query reads.
  struct LookupEntry {
    uint32 iid;
    uint32 place;
    int32 at;
  };
  ClassID cls;
  uint32 lookupShift = 31;
  uint32 lookupMask = 1;
  std::vector<LookupEntry> lookup;
  std::vector<Slot> slots;
  // For each slot the index of its implementation in `places`: several interfaces may share one.
  std::vector<uint32> slotPlace;
  std::vector<Place> places;
  // The plug-ins' live-object counts this class's implementations add to, with how many objects of
  // each one boss holds: a boss adds them once when it is whole and takes them off once it is gone.
  std::vector<std::pair<std::atomic<int32>*, int32>> liveTotals;
  // Bytes of the implementations after the boss (and its table of objects, when it has one).
  uint32 implBytes = 0;
  // Bytes before the boss in its block: the compact implementations, ending where the boss starts.
  uint32 compactBytes = 0;
  // Whether every implementation object starts where its memory starts (single inheritance, the
  // usual case): bosses of the class then find their objects without a table. 0 until the first
  // boss tells, then 1 or -1.
  mutable std::atomic<int> objectsAtPlaces{0};
  // The session and the state of its definitions the plan was made from.
  uint64 session = 0;
  uint64 version = 0;

  // Works out slotPlace, places, implBytes and the look-up table once the slots stand.
  void Arrange();

  static constexpr uint32 kNoPlace = UINT32_MAX;
  // The entry of the first slot with `iid`, or an empty one (place kNoPlace): one probe of a small
  // hashed table for most interfaces (a query walks no slots; some classes have a hundred).
  LookupEntry EntryOf(IID iid) const {
    const uint32 id = iid.Get();
    const LookupEntry* table = lookup.data();
    for (uint32 h = (id * 0x9E3779B1u) >> lookupShift;; h = (h + 1) & lookupMask) {
      const LookupEntry e = table[h];
      if (e.place == kNoPlace || e.iid == id) return e;
    }
  }

  // A plan ready for bosses, keeping itself once a boss (or the session that hands it out) holds it.
  static std::shared_ptr<BuildPlan> New();
  // Bosses keep their plan alive without a shared pointer of their own each (a document has a boss
  // per page item): the first holder of a plan makes it keep itself, the last one lets it go. The
  // session holds the plans it hands out until it ends, so that its bosses come and go without
  // touching more than the count.
  static void Retain(const BuildPlan* plan);
  static void Release(const BuildPlan* plan);

  // Memory for a boss block of `bytes`: one a boss of the class gave back, or new. Blocks given back
  // are kept (a few) while the process has one thread: many bosses of a class live only for a call.
  void* TakeBlock(size_t bytes) const;
  void GiveBackBlock(void* block, size_t bytes) const;
  ~BuildPlan();

 private:
  static constexpr size_t kKeptBlocks = 32;
  mutable std::vector<void*> fBlocks;
  mutable size_t fBlockBytes = 0;
  mutable std::atomic<int64> fBosses{0};
  mutable std::mutex fKeepMutex;
  mutable std::shared_ptr<const BuildPlan> fKeep;
  std::weak_ptr<const BuildPlan> fSelf;
};

// The boss answers kBossInfoIID itself, so that the boss of any interface pointer can be found.
class Boss final : public IQRBoss, public IBossInfo {
 public:
  // Builds every implementation of `plan` in one block of memory with the boss; nil, with the reason
  // in `why`, when one cannot be made (the ones already made are destroyed again). The boss starts
  // with one reference for the caller and keeps the plan.
  // `plan` must be held (the session holds the plans it hands out) while this runs.
  static Boss* Make(const BuildPlan* plan, IDataBase* db, UID uid, std::string* why);

  IQRUnknown* QueryInterface(IID iid) const override;
  void AddRef() const override;
  void Release() const override;
  ClassID GetClass() const override { return fPlan->cls; }
  IDataBase* GetDataBase() const override { return fDataBase; }
  UID GetUID() const override { return fUID; }
  void PreDirty(const IQRUnknown* impl) override;
  ImplementationID GetImplementationID(const IQRUnknown* impl) const override;
  IQRBoss* GetBoss() const override { return const_cast<Boss*>(this); }

  // Builds the interfaces added onto the class since the boss was made first, so that a database
  // reads and writes every persistent implementation the class has now.
  std::vector<PersistentImpl> PersistentImpls();
  // Bosses alive in this process, for leak checks in tests.
  static int32 LiveBossCount();

 private:
  // What catch-ups added after the boss was made (interfaces that add-ins put onto the class
  // later): rare, so kept apart, each implementation in its own memory, under one lock for all.
  struct Later {
    struct Impl {
      const BuildPlan::Slot* slot;
      void* memory;
      IQRUnknown* object;
    };
    std::vector<std::shared_ptr<const BuildPlan>> plans;
    std::vector<Impl> impls;
    std::vector<std::pair<IID, size_t>> interfaces;  // IID -> index into impls
  };

  Boss(const BuildPlan* plan, IDataBase* db, UID uid, bool table);
  ~Boss();
  // The implementation object of the plan's place `i`; nil before it is built and once destroyed.
  IQRUnknown* Object(size_t i) const;
  // The table of implementation objects, right after the boss in its block (bosses with a table).
  IQRUnknown** Table() const;
  // The memory of the plan's place `i` in the block.
  char* Memory(size_t i) const;
  // Where the boss's block starts: its compact implementations come first.
  void* Block() const;
  size_t BlockBytes() const;
  // Builds the interfaces added onto the class since the boss was made; false when there are none.
  bool CatchUp();
  // The interface among those added after the boss was made, with a reference; nil without it.
  IQRUnknown* FindLater(IID iid) const;
  // A query the boss's plan does not answer with a built object: the interfaces added later, after
  // catching up with the session's definitions. `notInPlan`: the plan lacks the interface.
  IQRUnknown* QueryLater(IID iid, bool notInPlan) const;
  // Destroys the implementations built, last first; `counted`: they were added to the plug-ins'
  // live-object counts (the boss was whole).
  void DestroyImpls(bool counted);

  // Kept alive through BuildPlan::Retain.
  const BuildPlan* fPlan;
  IDataBase* fDataBase;
  UID fUID;
  // Implementations built and not yet destroyed, in the plan's order.
  uint32 fBuilt = 0;
  mutable std::atomic<int32> fCount{1};
  mutable std::atomic<bool> fDying{false};
  // Whether the block holds a table of the objects, and where the implementations start in it.
  bool fTable;
  uint16 fHeader;
  // The state of the session's definitions the boss has caught up with (its low bits: the state
  // changes a few times a session).
  std::atomic<uint32> fVersion;
  std::atomic<Later*> fLater{nullptr};
};

}  // namespace hostkernel
