// The host's database: persistent bosses by UID, their stored bytes, PreDirty recording for undo,
// rollback transactions, and saving to and loading from a database file.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/MemoryStream.h"
#include "kernel/BossInternals.h"

namespace hostdb {

// The outcome of a database operation that can fail: an ErrorCode and a message naming the place
// and the fault.
struct [[nodiscard]] DBStatus {
  ErrorCode code = kSuccess;
  std::string message;

  bool ok() const { return code == kSuccess; }
  static DBStatus Failure(ErrorCode code, std::string message) { return DBStatus{code, std::move(message)}; }
};

struct StoredDataBase;

class DataBase final : public IDataBaseInternal {
 public:
  // A new database whose root object (UID 1) is of `rootClass`; nil with `status` set when the class
  // is not defined.
  static std::unique_ptr<DataBase> Create(ClassID rootClass, std::string name, DBStatus* status = nullptr);
  // The database saved in `file`. The whole file is checked before anything is built; a refused file
  // gives nil and a status naming the offset and the fault.
  static std::unique_ptr<DataBase> Load(const QLFile& file, DBStatus* status);
  // Builds a database from checked stored data (what Load does after its checks).
  static std::unique_ptr<DataBase> FromStored(StoredDataBase stored, std::string name);

  // Releases every boss the database holds. Interfaces of its objects that others still hold must
  // not be used for database work afterwards.
  ~DataBase() override;

  UID GetRootUID() const override { return fRoot; }
  ClassID GetRootClass() const override { return fRootClass; }
  bool IsValidUID(UID uid) const override { return fEntries.Find(uid) != nullptr; }
  ClassID GetClass(UID uid) const override;
  IQRUnknown* Instantiate(UID uid, IID iid) override;
  UID NewUID(ClassID cls) override;
  void DeleteUID(UID uid) override;
  std::vector<UID> GetAllUIDs() const override;
  std::vector<UID> GetUIDsOfClass(ClassID cls) const override;

  QLFile GetSysFile() const override { return fFile; }
  void SetSysFile(const QLFile& file) override { fFile = file; }
  std::string GetName() const override;
  bool IsModified() const override { return fModified; }
  // The database's objects now match a file just written or read in some other form than
  // SaveToFile (a document's own file): nothing is changed since. A later change marks it again.
  void MarkUnmodified() { fModified = false; }
  ErrorCode SaveToFile(const QLFile& file) override;
  std::string GetLastErrorMessage() const override { return fLastError; }

  void BeginTransaction() override;
  void EndTransaction() override;
  void AbortTransaction() override;
  bool IsInTransaction() const override { return !fTxLevels.empty(); }

  IDBChangeRecorder* GetChangeRecorder() const override { return fRecorder; }
  void SetChangeRecorder(IDBChangeRecorder* recorder) override;
  // Puts a recorder back without starting a new step (DBChangesMonitorDisabler).
  void RestoreChangeRecorder(IDBChangeRecorder* recorder) { fRecorder = recorder; }

  void RestoreImage(UID uid, ImplementationID impl, const std::vector<uint8>& image) override;
  std::vector<uint8> CaptureImage(UID uid, ImplementationID impl) override;
  Snapshot CaptureSnapshot(UID uid) override;
  void Resurrect(UID uid, const Snapshot& snapshot) override;

  void NotePreDirty(UID uid, ImplementationID impl) override;

  // Told of each object whose data is about to change (PreDirty) or was put back (undo, redo,
  // rollback), and of each object made, deleted or brought back; never while the database closes. It
  // must not change the database. The text model keeps the stories it may have to compose with one.
  class ChangeObserver {
   public:
    virtual ~ChangeObserver() = default;
    virtual void ObjectChanged(UID uid, ClassID cls) = 0;
  };
  // The database owns its observer (one at most) and drops it when it closes.
  void SetChangeObserver(std::unique_ptr<ChangeObserver> observer) { fObserver = std::move(observer); }
  ChangeObserver* GetChangeObserver() const { return fObserver.get(); }
  // A number that moves with every change of an object (made, changed, restored, removed) and is
  // never given to another database: what a cache of facts read from the database is valid for.
  uint64 GetChangeStamp() const { return fChangeStamp; }
  // The same for the objects of one class only (made, changed, restored, removed, while they are of
  // that class): what a cache of facts read from those objects alone is valid for, kept through
  // changes of any other object. Never given to another database or class either.
  uint64 GetClassChangeStamp(ClassID cls) const;

  // Reads `image` into the implementation `impl` of the (then instantiated) object at `uid`, with
  // references mapped through `remap` (nil: as stored). Marks the database modified.
  void ReadImageInto(UID uid, ImplementationID impl, const std::vector<uint8>& image, const UIDRemap* remap);
  // Everything the database would save: each object's current bytes (stored bytes for objects never
  // instantiated).
  StoredDataBase CaptureStored();
  // Stored bytes that did not read cleanly into their implementation when an object was instantiated
  // or restored (data written by a different version of the implementation), one message each.
  const std::vector<std::string>& GetReadProblems() const { return fReadProblems; }

  // Keeps an object of a class that nothing loaded defines (a document's data of a plug-in that is
  // not there): its bytes stay stored as they are and are saved back unchanged; it is never
  // instantiated. Nothing happens for a UID in use.
  void KeepUndefined(UID uid, const Snapshot& snapshot);

  // An image that did not read back whole and clean while reading was checked. `what` starts with
  // the offset in the image ("offset 4: negative count -5 of ...").
  struct ReadMisfit {
    UID uid;
    ImplementationID impl;
    std::string what;
  };
  // Between these two calls every image read into an implementation (restored, or read when its
  // object is instantiated) must read to its end without a stream failure, and every reference it
  // reads must name an object of this database. The misfits are collected; End answers them.
  void BeginCheckedReading();
  std::vector<ReadMisfit> EndCheckedReading();
  // Instantiates the object, reading all of its stored bytes; false when it cannot be built.
  bool ReadStoredObject(UID uid) { return EnsureBoss(uid) != nullptr; }
  void SetName(std::string name) { fName = std::move(name); }

 private:
  // The images an entry keeps. Most objects keep none (a document's are built, not read), so an
  // entry holds one pointer and the list lives apart.
  class StoredImages {
   public:
    using Image = std::pair<ImplementationID, std::vector<uint8>>;
    using List = std::vector<Image>;
    StoredImages& operator=(List list) {
      fList = list.empty() ? nullptr : std::make_unique<List>(std::move(list));
      return *this;
    }
    bool empty() const { return !fList || fList->empty(); }
    Image* begin() const { return fList ? fList->data() : nullptr; }
    Image* end() const { return fList ? fList->data() + fList->size() : nullptr; }
    void emplace_back(ImplementationID impl, const std::vector<uint8>& bytes) {
      if (!fList) fList = std::make_unique<List>();
      fList->emplace_back(impl, bytes);
    }
    template <class Pred>
    void EraseIf(Pred pred) {
      if (!fList) return;
      std::erase_if(*fList, pred);
      if (fList->empty()) fList.reset();
    }
    List Copy() const { return fList ? *fList : List{}; }

   private:
    std::unique_ptr<List> fList;
  };
  struct Entry {
    // kInvalidClass while the UID has no object.
    ClassID cls;
    // The boss is reading its stored bytes; its current bytes are still the stored ones.
    bool reading = false;
    // The boss, holding one reference of the database; nil until instantiated.
    IQRBoss* boss = nullptr;
    // Bytes not yet read into a boss: from a file or a snapshot. Once the boss has read them only
    // those of implementations it has not built stay.
    StoredImages stored;
  };
  // The entries by UID. UIDs are dense from 1 in practice (new ones count up, a file's come in
  // order), so entries stand in chunks indexed by UID: a few bytes an object and no allocation of
  // its own. A UID far beyond the others (a file may name any UID up to 2^31) goes into a map.
  // Entries never move while they are in the table.
  class EntryTable {
   public:
    Entry* Find(UID uid) { return const_cast<Entry*>(static_cast<const EntryTable*>(this)->Find(uid)); }
    // Inline: every instantiation asks it first.
    const Entry* Find(UID uid) const {
      const size_t chunk = uid.Get() / kChunkEntries;
      if (chunk < fChunks.size() && fChunks[chunk]) {
        const Entry& e = fChunks[chunk][uid.Get() % kChunkEntries];
        if (e.cls != kInvalidClass) return &e;
      }
      return fSparse.empty() ? nullptr : FindSparse(uid);
    }
    // The entry of `uid`, made (empty, of no class) when there is none.
    Entry& Ensure(UID uid);
    void Erase(UID uid);
    void Clear();
    size_t Size() const { return fCount; }
    // Every UID with an entry, in ascending order.
    std::vector<UID> UIDs() const;

   private:
    const Entry* FindSparse(UID uid) const;
    static constexpr uint32 kChunkEntries = 1024;
    // A UID below this many times the entries (and a chunk's worth) is kept in the chunks.
    static constexpr uint32 kDenseSpread = 2;
    std::vector<std::unique_ptr<Entry[]>> fChunks;
    std::unordered_map<UID, Entry> fSparse;
    size_t fCount = 0;
  };
  struct TxAction {
    enum class Kind { kImage, kCreate, kDelete };
    Kind kind;
    UID uid;
    ImplementationID impl;
    std::vector<uint8> image;
    Snapshot snapshot;
  };
  struct TxLevel {
    size_t logStart = 0;
    bool wasModified = false;
    // Implementations whose before-image this level already holds.
    std::set<std::pair<UID, ImplementationID>> imaged;
  };

  DataBase(ClassID rootClass, std::string name);

  Entry* Find(UID uid);
  // The boss at `uid`, instantiated and read; nil for an unknown UID or a class that cannot be built.
  IQRBoss* EnsureBoss(UID uid);
  // Reads each stored image into the boss's implementation of that ID; answers the IDs read.
  std::set<ImplementationID> ReadStoredInto(
      UID uid, IQRBoss* boss, const std::vector<std::pair<ImplementationID, std::vector<uint8>>>& stored);
  void ReadInto(UID uid, const hostkernel::PersistentImpl& p, const std::vector<uint8>& image,
                const UIDRemap* remap);
  // Instantiates every object, each reading all of its stored bytes; the first misfit as a status.
  DBStatus ReadEverything(const std::string& source);
  // The persistent implementation IDs of the object's class, in class order.
  std::vector<ImplementationID> PersistentIDs(UID uid);
  void NoteImageChange(UID uid, ImplementationID impl);
  void EraseEntry(UID uid);
  // Adds an entry of stored bytes (Resurrect, KeepUndefined).
  void AddStoredEntry(UID uid, const Snapshot& snapshot);
  void Fail(std::string message) { fLastError = std::move(message); }

  ClassID fRootClass;
  UID fRoot;
  uint32 fNextUID = 1;
  // Reaching an object costs the same in a document of any size.
  EntryTable fEntries;
  // The UIDs of each class, kept with fEntries, so that finding the few objects of one class (the
  // links of a document) does not walk every object. A UID is appended when its object is made; the
  // list is sorted and rid of UIDs no longer of the class when it is asked for, or when those make up
  // half of it, so that making many objects costs the same for each.
  struct ClassIndex {
    std::vector<UID> uids;
    bool sorted = true;
    size_t stale = 0;
  };
  void IndexUID(ClassID cls, UID uid);
  void TidyIndex(ClassID cls, ClassIndex& index) const;
  mutable std::unordered_map<ClassID, ClassIndex> fByClass;
  // The indexes objects were made into last, by the low bits of their class: a document's objects
  // are made many at a time of a few classes. The map's entries stay where they are until it is
  // cleared.
  struct RecentIndex {
    ClassID cls;
    ClassIndex* index = nullptr;
  };
  std::array<RecentIndex, 16> fRecentIndexes{};
  std::string fName;
  QLFile fFile;
  bool fModified = false;
  bool fClosing = false;
  bool fRollingBack = false;
  std::string fLastError;
  std::vector<std::string> fReadProblems;
  // While a file is checked at load: where each stored image starts in it, and whether an image that
  // is not read to its end is a problem.
  std::map<std::pair<UID, ImplementationID>, size_t> fImageOffsets;
  bool fStrictReading = false;
  bool fCheckedReading = false;
  std::vector<ReadMisfit> fMisfits;

  IDBChangeRecorder* fRecorder = nullptr;
  std::unique_ptr<ChangeObserver> fObserver;
  uint64 fChangeStamp = NewChangeStamp();
  static uint64 NewChangeStamp();
  // The stamps of the classes asked for; the others are not kept.
  mutable std::unordered_map<ClassID, uint64> fClassStamps;
  void Notify(UID uid, ClassID cls) {
    fChangeStamp = NewChangeStamp();
    if (!fClassStamps.empty())
      if (auto it = fClassStamps.find(cls); it != fClassStamps.end()) it->second = fChangeStamp;
    if (fObserver && !fClosing) fObserver->ObjectChanged(uid, cls);
  }
  // Implementations whose before-image the recorder got in the current step.
  std::set<std::pair<UID, ImplementationID>> fRecordedThisStep;

  std::vector<TxAction> fTxLog;
  std::vector<TxLevel> fTxLevels;
};

}  // namespace hostdb
