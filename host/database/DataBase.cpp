// The host's database: bosses by UID with lazy reading of stored bytes, before-images for undo and
// rollback, and saving to and loading from the database file.
#include "DataBase.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "DataBaseFile.h"
#include "command/CommandInternals.h"

namespace hostdb {

namespace {

std::string UIDText(UID uid) { return "UID " + std::to_string(uid.Get()); }

}  // namespace

DataBase::DataBase(ClassID rootClass, std::string name) : fRootClass(rootClass), fName(std::move(name)) {}

// The root takes the first UID straight from fNextUID instead of through NewUID, so a fresh
// database has nothing logged, recorded or marked as modified. `status` may be null; a null result
// means the root class is not defined.
std::unique_ptr<DataBase> DataBase::Create(ClassID rootClass, std::string name, DBStatus* status) {
  if (!hostkernel::IsClassDefined(rootClass)) {
    if (status)
      *status = DBStatus::Failure(kInvalidParameterError, "cannot create database \"" + name + "\": root class " +
                                                              std::to_string(rootClass.Get()) + " is not defined");
    return nullptr;
  }
  std::unique_ptr<DataBase> db(new DataBase(rootClass, std::move(name)));
  db->fRoot = UID(db->fNextUID++);
  db->fEntries.Ensure(db->fRoot).cls = rootClass;
  db->IndexUID(rootClass, db->fRoot);
  if (status) *status = {};
  return db;
}

// No boss is built here. Each entry keeps its images as raw bytes until EnsureBoss is first asked
// for the object.
std::unique_ptr<DataBase> DataBase::FromStored(StoredDataBase stored, std::string name) {
  std::unique_ptr<DataBase> db(new DataBase(stored.rootClass, std::move(name)));
  db->fRoot = stored.root;
  db->fNextUID = stored.nextUID;
  for (StoredObject& o : stored.objects) {
    Entry& e = db->fEntries.Ensure(o.uid);
    e.cls = o.cls;
    db->IndexUID(o.cls, o.uid);
    e.stored = std::move(o.images);
  }
  return db;
}

// Every object is built before the database is handed out, so a damaged image fails the load
// instead of turning up at some later access. On failure the half-read database is destroyed and
// the result is null.
std::unique_ptr<DataBase> DataBase::Load(const QLFile& file, DBStatus* status) {
  StoredDataBase stored;
  DBStatus result = ReadDataBaseFile(file.GetPath(), &stored);
  if (status) *status = result;
  if (!result.ok()) return nullptr;
  // Collected before FromStored moves the objects out of `stored`. ReadInto uses the offsets to
  // name places in the file, and they are cleared after the load because later reads come from
  // memory.
  std::map<std::pair<UID, ImplementationID>, size_t> offsets;
  for (const StoredObject& o : stored.objects)
    for (size_t i = 0; i < o.images.size() && i < o.imageOffsets.size(); ++i)
      offsets[{o.uid, o.images[i].first}] = o.imageOffsets[i];
  auto db = FromStored(std::move(stored), file.GetPath().stem().string());
  db->fFile = file;
  db->fImageOffsets = std::move(offsets);
  result = db->ReadEverything(file.GetPath().string());
  db->fImageOffsets.clear();
  if (!result.ok()) {
    if (status) *status = result;
    return nullptr;
  }
  // Reading may have marked objects changed (data brought up to date); that is a change to save.
  return db;
}

// With fClosing set, EnsureBoss, NewUID, DeleteUID and NotePreDirty do nothing, so destructors run
// by the releases below can neither build nor change objects here.
DataBase::~DataBase() {
  fClosing = true;
  // Its undo steps and invalidation handlers go first: a database made later at the same address
  // must not inherit them, and undo must never write into a closed database.
  hostcommand::ForgetDataBase(this);
  // Released outside the map, by increasing UID: a destructor that releases other objects must find
  // a consistent map.
  std::vector<IQRBoss*> bosses;
  for (UID uid : fEntries.UIDs())
    if (Entry* e = fEntries.Find(uid); e->boss) bosses.push_back(std::exchange(e->boss, nullptr));
  for (IQRBoss* b : bosses) b->Release();
  fEntries.Clear();
  fRecentIndexes = {};
  fByClass.clear();
}

DataBase::Entry* DataBase::Find(UID uid) { return fEntries.Find(uid); }

const DataBase::Entry* DataBase::EntryTable::FindSparse(UID uid) const {
  auto it = fSparse.find(uid);
  return it == fSparse.end() ? nullptr : &it->second;
}

// The caller must set `cls` on a new entry at once: a dense slot whose class is kInvalidClass
// counts as empty in UIDs and Erase.
DataBase::Entry& DataBase::EntryTable::Ensure(UID uid) {
  if (Entry* e = Find(uid)) return *e;
  // Counted before the density test, so the first object is already dense with any UID below
  // kDenseSpread + kChunkEntries.
  ++fCount;
  const size_t chunk = uid.Get() / kChunkEntries;
  // Dense while the UIDs stay close to the count of objects; a far one would cost chunks of nothing.
  const bool dense = uint64(uid.Get()) < uint64(kDenseSpread) * fCount + kChunkEntries || chunk < fChunks.size();
  if (!dense) return fSparse[uid];
  // Growing moves only the chunk pointers, so references to entries in existing chunks stay valid.
  // Chunks skipped over stay null, which is why readers test the pointer first.
  if (chunk >= fChunks.size()) fChunks.resize(chunk + 1);
  if (!fChunks[chunk]) fChunks[chunk] = std::make_unique<Entry[]>(kChunkEntries);
  // UID 2 * kChunkEntries + 5, for example, lives in chunk 2 at slot 5.
  return fChunks[chunk][uid.Get() % kChunkEntries];
}

// An empty dense slot does not end the search: an entry may have gone into fSparse before the
// chunks grew far enough to cover its UID.
void DataBase::EntryTable::Erase(UID uid) {
  const size_t chunk = uid.Get() / kChunkEntries;
  if (chunk < fChunks.size() && fChunks[chunk]) {
    Entry& e = fChunks[chunk][uid.Get() % kChunkEntries];
    if (e.cls != kInvalidClass) {
      // This drops the boss pointer without releasing it, so the caller must have taken the
      // pointer out beforehand, as EraseEntry does.
      e = Entry{};
      --fCount;
      return;
    }
  }
  if (fSparse.erase(uid) != 0) --fCount;
}

void DataBase::EntryTable::Clear() {
  fChunks.clear();
  fSparse.clear();
  fCount = 0;
}

// Returns a copy in increasing order, so callers may create or delete objects while they walk it.
std::vector<UID> DataBase::EntryTable::UIDs() const {
  std::vector<UID> out;
  out.reserve(fCount);
  for (size_t c = 0; c < fChunks.size(); ++c) {
    if (!fChunks[c]) continue;
    for (uint32 i = 0; i < kChunkEntries; ++i)
      if (fChunks[c][i].cls != kInvalidClass) out.push_back(UID(uint32(c * kChunkEntries + i)));
  }
  // Dense UIDs come out in order already. Only the sparse tail after this mark needs sorting
  // before the two runs are merged.
  const size_t dense = out.size();
  for (const auto& [uid, e] : fSparse) out.push_back(uid);
  std::sort(out.begin() + std::ptrdiff_t(dense), out.end());
  std::inplace_merge(out.begin(), out.begin() + std::ptrdiff_t(dense), out.end());
  return out;
}

ClassID DataBase::GetClass(UID uid) const {
  const Entry* e = fEntries.Find(uid);
  return e ? e->cls : kInvalidClass;
}

std::string DataBase::GetName() const {
  if (!fName.empty()) return fName;
  return fFile.IsEmpty() ? std::string() : fFile.GetFileName();
}

// One counter serves all databases in the process, so two changes never share a stamp, even across
// databases. The first stamp is 1, so the 0 placed by try_emplace is never a real one.
uint64 DataBase::NewChangeStamp() {
  static std::atomic<uint64> last{0};
  return ++last;
}

uint64 DataBase::GetClassChangeStamp(ClassID cls) const {
  // A class asked for the first time starts at a stamp of its own: no change before it matters.
  auto [it, added] = fClassStamps.try_emplace(cls, 0);
  if (added) it->second = NewChangeStamp();
  return it->second;
}

// The index is put in order here rather than at each insertion or deletion. The result is a sorted
// copy without duplicates.
std::vector<UID> DataBase::GetUIDsOfClass(ClassID cls) const {
  auto it = fByClass.find(cls);
  if (it == fByClass.end()) return {};
  TidyIndex(cls, it->second);
  return it->second.uids;
}

std::vector<UID> DataBase::GetAllUIDs() const { return fEntries.UIDs(); }

// Builds the object on first demand. The entry owns the boss's reference, which EraseEntry or the
// destructor releases; callers here only borrow the pointer.
IQRBoss* DataBase::EnsureBoss(UID uid) {
  if (fClosing) return nullptr;
  Entry* e = Find(uid);
  if (!e) return nullptr;
  if (e->boss) return e->boss;
  IQRBoss* boss = hostkernel::NewBoss(e->cls, this, uid);
  if (!boss) {
    Fail(UIDText(uid) + ": cannot make a boss of class " + std::to_string(e->cls.Get()));
    return nullptr;
  }
  e->boss = boss;
  if (e->stored.empty()) return boss;
  // The boss is published before it reads, so that a reference back to it while reading finds it.
  e->reading = true;
  // A copy, because reading can run code that reaches back into this database and alters the
  // entry. Until `reading` is cleared, CaptureImage answers from the stored bytes, not from the
  // half-filled boss.
  const auto stored = e->stored.Copy();
  const std::set<ImplementationID> read = ReadStoredInto(uid, boss, stored);
  // Looked up again because the object may have been deleted while it was being read.
  if (Entry* after = Find(uid); after && after->boss == boss) {
    after->reading = false;
    // Bytes no implementation of the boss took stay stored, so that a save keeps them.
    after->stored.EraseIf([&](const auto& image) { return read.contains(image.first); });
  }
  return boss;
}

// Goes by the boss's implementations and returns the ids that had stored bytes. An id counts even
// if ReadInto noted a problem with it.
std::set<ImplementationID> DataBase::ReadStoredInto(
    UID uid, IQRBoss* boss, const std::vector<std::pair<ImplementationID, std::vector<uint8>>>& stored) {
  std::set<ImplementationID> read;
  for (const hostkernel::PersistentImpl& p : hostkernel::GetPersistentImpls(boss)) {
    auto it = std::find_if(stored.begin(), stored.end(), [&](const auto& s) { return s.first == p.id; });
    if (it == stored.end()) continue;
    ReadInto(uid, p, it->second, nullptr);
    read.insert(p.id);
  }
  return read;
}

// The same readWrite function also writes the data in CaptureImage; the kind of stream decides the
// direction. Problems are not returned but gathered in fReadProblems, and in fMisfits too while
// checked reading is on.
void DataBase::ReadInto(UID uid, const hostkernel::PersistentImpl& p, const std::vector<uint8>& image,
                        const UIDRemap* remap) {
  if (!p.readWrite) return;
  MemoryReadStream s(image.data(), image.size());
  s.SetUIDRemap(remap);
  if (fCheckedReading) s.SetReferenceCheck(this);
  const auto offset = fImageOffsets.find({uid, p.id});
  const bool inFile = offset != fImageOffsets.end();
  if (inFile) s.SetMessageOffsetBase(offset->second);
  p.readWrite(p.object, &s, p.id);
  const std::string what = UIDText(uid) + ", implementation " + std::to_string(p.id.Get());
  // Messages of a file being loaded name file offsets and need no database name in front.
  const std::string prefix = inFile ? std::string() : GetName() + ": ";
  if (!s.IsOk()) {
    fReadProblems.push_back(prefix + s.GetFailureMessage() + " (" + what + ")");
    if (fCheckedReading) fMisfits.push_back({uid, p.id, s.GetFailureMessage()});
    return;
  }
  // Too few bytes fail the stream at any time; bytes left over count only in strict or checked
  // reading. If an image at file offset 1000 has 24 bytes and 20 are read, the problem names
  // offset 1020 and 4 more bytes, while the misfit names offset 20, counted from the start of the
  // data.
  if ((fStrictReading || fCheckedReading) && s.GetRemaining() != 0) {
    const std::string left = std::to_string(s.GetRemaining()) + " more bytes";
    const size_t at = (inFile ? offset->second : 0) + s.GetPosition();
    fReadProblems.push_back(prefix + "offset " + std::to_string(at) + ": expected the end of the image, found " +
                            left + " (" + what + ")");
    if (fCheckedReading)
      fMisfits.push_back(
          {uid, p.id, "offset " + std::to_string(s.GetPosition()) + ": expected the end of the data, found " + left});
  }
}

void DataBase::BeginCheckedReading() {
  fCheckedReading = true;
  fMisfits.clear();
}

// Hands the list over and leaves it empty for the next round.
std::vector<DataBase::ReadMisfit> DataBase::EndCheckedReading() {
  fCheckedReading = false;
  return std::exchange(fMisfits, {});
}

// Stops after the first object with a problem and reports only the first message. Both ways out
// must switch strict reading off again, since ordinary reads tolerate leftover bytes.
DBStatus DataBase::ReadEverything(const std::string& source) {
  fStrictReading = true;
  fReadProblems.clear();
  for (UID uid : GetAllUIDs()) {
    if (!EnsureBoss(uid)) {
      fStrictReading = false;
      return DBStatus::Failure(kCorruptDataError, source + ": " + fLastError);
    }
    if (!fReadProblems.empty()) break;
  }
  fStrictReading = false;
  if (!fReadProblems.empty()) return DBStatus::Failure(kCorruptDataError, source + ": " + fReadProblems.front());
  return {};
}

IQRUnknown* DataBase::Instantiate(UID uid, IID iid) {
  // Most objects asked for are built already.
  if (const Entry* e = fEntries.Find(uid); e && e->boss && !fClosing) return e->boss->QueryInterface(iid);
  IQRBoss* boss = EnsureBoss(uid);
  return boss ? boss->QueryInterface(iid) : nullptr;
}

// Only the entry is made; the boss follows at the first Instantiate. A rollback does not wind
// fNextUID back, so the UID of an object that was rolled back is not handed out a second time.
UID DataBase::NewUID(ClassID cls) {
  if (fClosing) return kInvalidUID;
  if (!hostkernel::IsClassDefined(cls)) {
    Fail(GetName() + ": cannot create an object of class " + std::to_string(cls.Get()) + ": it is not defined");
    return kInvalidUID;
  }
  // The largest value marks exhaustion and is never given out here. AddStoredEntry stops at the
  // same value instead of wrapping to 0.
  if (fNextUID == std::numeric_limits<uint32>::max()) {
    Fail(GetName() + ": no UIDs left");
    return kInvalidUID;
  }
  const UID uid(fNextUID++);
  fEntries.Ensure(uid).cls = cls;
  IndexUID(cls, uid);
  Notify(uid, cls);
  fModified = true;
  // A creation needs no image in the log, because undoing it just erases the entry.
  if (!fRollingBack && !fTxLevels.empty()) fTxLog.push_back({TxAction::Kind::kCreate, uid, kInvalidImpl, {}, {}});
  if (fRecorder && !fRollingBack) fRecorder->RecordCreate(this, uid);
  return uid;
}

void DataBase::IndexUID(ClassID cls, UID uid) {
  // A small cache, slotted by class number, that spares the fByClass lookup when objects of the
  // same class are made in a row. Two classes sharing a slot merely replace each other.
  RecentIndex& recent = fRecentIndexes[cls.Get() % fRecentIndexes.size()];
  if (!recent.index || recent.cls != cls) recent = {cls, &fByClass[cls]};
  ClassIndex& index = *recent.index;
  // Appending 3 and then 7 keeps the list sorted; a 5 after that clears the flag, which stays
  // clear until TidyIndex sorts.
  index.sorted = index.sorted && (index.uids.empty() || index.uids.back() < uid);
  index.uids.push_back(uid);
}

void DataBase::TidyIndex(ClassID cls, ClassIndex& index) const {
  // `stale` counts erasures since the last tidying. With none, and the order intact, there is
  // nothing to do.
  if (index.sorted && index.stale == 0) return;
  if (!index.sorted) {
    std::sort(index.uids.begin(), index.uids.end());
    index.sorted = true;
  }
  // A UID erased and made again (undo) may be listed twice; one erased is no longer of the class.
  index.uids.erase(std::unique(index.uids.begin(), index.uids.end()), index.uids.end());
  std::erase_if(index.uids, [&](UID uid) {
    const Entry* e = fEntries.Find(uid);
    return !e || e->cls != cls;
  });
  index.stale = 0;
}

// Shared by DeleteUID and rollback. It neither logs nor records, so a caller that wants the
// deletion undoable must take its snapshot first.
void DataBase::EraseEntry(UID uid) {
  Entry* e = fEntries.Find(uid);
  if (!e) return;
  Notify(uid, e->cls);
  // Boss and class are copied out because Erase below resets the slot that `e` points to.
  IQRBoss* boss = e->boss;
  const ClassID cls = e->cls;
  fEntries.Erase(uid);
  // Tidies once more than half the list is stale: with 10 UIDs listed, five erasures leave it
  // alone (10 > 10 fails) and the sixth cleans up (12 > 10). It comes after Erase because
  // TidyIndex recognises dead UIDs by their missing entry.
  if (auto c = fByClass.find(cls); c != fByClass.end() && ++c->second.stale * 2 > c->second.uids.size())
    TidyIndex(cls, c->second);
  // Forgetting the marks lets an object made again under this UID have its before-image recorded
  // anew.
  for (auto i = fRecordedThisStep.begin(); i != fRecordedThisStep.end();)
    i = i->first == uid ? fRecordedThisStep.erase(i) : std::next(i);
  // Last, so that whatever the boss's release runs sees the UID gone.
  if (boss) boss->Release();
}

// The root cannot be deleted; asking for it, or for an unknown UID, does nothing.
void DataBase::DeleteUID(UID uid) {
  if (fClosing || uid == fRoot || !Find(uid)) return;
  const bool logTx = !fRollingBack && !fTxLevels.empty();
  const bool record = fRecorder && !fRollingBack;
  if (logTx || record) {
    // Has to happen before EraseEntry, while the data still exists. One snapshot serves both the
    // transaction log and the recorder.
    Snapshot snap = CaptureSnapshot(uid);
    if (logTx) fTxLog.push_back({TxAction::Kind::kDelete, uid, kInvalidImpl, {}, snap});
    if (record) fRecorder->RecordDelete(this, uid, std::move(snap));
  }
  EraseEntry(uid);
  fModified = true;
}

// Implementations of the built boss come first, then stored ids not among them, so each id appears
// once.
std::vector<ImplementationID> DataBase::PersistentIDs(UID uid) {
  std::vector<ImplementationID> ids;
  Entry* e = Find(uid);
  if (!e) return ids;
  if (e->boss)
    for (const auto& p : hostkernel::GetPersistentImpls(e->boss)) ids.push_back(p.id);
  // Stored bytes that no implementation has taken yet belong to the object too.
  for (const auto& [id, bytes] : e->stored)
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return ids;
}

// Gives the current state as bytes without building the boss. An empty result can mean an unknown
// UID, an unknown implementation or an image that is truly empty.
std::vector<uint8> DataBase::CaptureImage(UID uid, ImplementationID impl) {
  Entry* e = Find(uid);
  if (!e) return {};
  // Before the boss has read its stored bytes, those bytes are its current state.
  if (!e->boss || e->reading) {
    for (const auto& [id, bytes] : e->stored)
      if (id == impl) return bytes;
    return {};
  }
  for (const auto& p : hostkernel::GetPersistentImpls(e->boss)) {
    if (p.id != impl || !p.readWrite) continue;
    MemoryWriteStream w;
    p.readWrite(p.object, &w, p.id);
    return w.TakeBytes();
  }
  // The boss has no such implementation that can write itself, so any bytes left over from reading
  // are the answer.
  for (const auto& [id, bytes] : e->stored)
    if (id == impl) return bytes;
  return {};
}

IDataBase::Snapshot DataBase::CaptureSnapshot(UID uid) {
  Snapshot snap;
  Entry* e = Find(uid);
  if (!e) return snap;
  snap.cls = e->cls;
  for (ImplementationID id : PersistentIDs(uid)) snap.images.emplace_back(id, CaptureImage(uid, id));
  return snap;
}

// Builds the boss if necessary, which first reads its stored bytes; `image` then goes over that
// state. With a remap, the stream can translate UIDs found in the data.
void DataBase::ReadImageInto(UID uid, ImplementationID impl, const std::vector<uint8>& image,
                             const UIDRemap* remap) {
  IQRBoss* boss = EnsureBoss(uid);
  if (!boss) return;
  fModified = true;
  if (const Entry* e = Find(uid)) Notify(uid, e->cls);
  for (const auto& p : hostkernel::GetPersistentImpls(boss))
    if (p.id == impl) ReadInto(uid, p, image, remap);
}

// Puts a before-image back without building the object if it is not built yet.
void DataBase::RestoreImage(UID uid, ImplementationID impl, const std::vector<uint8>& image) {
  Entry* e = Find(uid);
  if (!e) return;
  fModified = true;
  bool built = false;
  if (e->boss)
    for (const auto& p : hostkernel::GetPersistentImpls(e->boss)) built = built || p.id == impl;
  // An object not yet instantiated, or an implementation the boss has not built, keeps the bytes
  // (an image read into the boss tells the observer as it is read).
  if (!built) {
    Notify(uid, e->cls);
    // Replaces the bytes in place, so that an implementation keeps a single stored image.
    for (auto& [id, bytes] : e->stored) {
      if (id != impl) continue;
      bytes = image;
      return;
    }
    e->stored.emplace_back(impl, image);
    return;
  }
  ReadImageInto(uid, impl, image, nullptr);
}

// The callers have checked that the UID is free. The object waits as stored bytes, like one loaded
// from a file.
void DataBase::AddStoredEntry(UID uid, const Snapshot& snapshot) {
  Entry& e = fEntries.Ensure(uid);
  e.cls = snapshot.cls;
  e.stored = snapshot.images;
  IndexUID(snapshot.cls, uid);
  Notify(uid, snapshot.cls);
  // Keeps NewUID clear of this UID: bringing back 40 while fNextUID is 12 moves it to 41. A lower
  // UID leaves it alone.
  if (uid.Get() >= fNextUID) fNextUID = uid.Get() == std::numeric_limits<uint32>::max() ? uid.Get() : uid.Get() + 1;
  fModified = true;
}

// Brings a deleted object back under its old UID, so references by UID hold again. Outside a
// rollback an open transaction logs it as a creation, and aborting that transaction erases it
// again.
void DataBase::Resurrect(UID uid, const Snapshot& snapshot) {
  if (fClosing || !uid.IsValid() || Find(uid) || !hostkernel::IsClassDefined(snapshot.cls)) return;
  AddStoredEntry(uid, snapshot);
  if (!fRollingBack && !fTxLevels.empty()) fTxLog.push_back({TxAction::Kind::kCreate, uid, kInvalidImpl, {}, {}});
}

// Like Resurrect, but accepts a class that is not defined. The object's bytes stay in the entry,
// and CaptureStored writes them out again.
void DataBase::KeepUndefined(UID uid, const Snapshot& snapshot) {
  if (fClosing || !uid.IsValid() || Find(uid)) return;
  AddStoredEntry(uid, snapshot);
}

// A new recorder starts with no marks and so gets a before-image of each implementation's next
// change. Setting null keeps the marks, which DBChangesMonitorDisabler relies on.
void DataBase::SetChangeRecorder(IDBChangeRecorder* recorder) {
  fRecorder = recorder;
  if (recorder) fRecordedThisStep.clear();
}

void DataBase::NoteImageChange(UID uid, ImplementationID impl) {
  const auto key = std::make_pair(uid, impl);
  // Each level keeps its own marks. If the outer level has imaged an implementation, the first
  // change inside an inner level images it again, so aborting only the inner one returns to the
  // state at its start.
  const bool logTx = !fTxLevels.empty() && !fTxLevels.back().imaged.contains(key);
  const bool record = fRecorder && !fRecordedThisStep.contains(key);
  if (!logTx && !record) return;
  // Captured once for both takers: the log gets a copy and the recorder the original.
  std::vector<uint8> image = CaptureImage(uid, impl);
  if (logTx) {
    fTxLevels.back().imaged.insert(key);
    fTxLog.push_back({TxAction::Kind::kImage, uid, impl, image, {}});
  }
  if (record) {
    fRecordedThisStep.insert(key);
    fRecorder->RecordBeforeImage(this, uid, impl, std::move(image));
  }
}

// Must be called before the data changes, since the before-image is taken from the object as it is
// now.
void DataBase::NotePreDirty(UID uid, ImplementationID impl) {
  if (fClosing) return;
  const Entry* e = Find(uid);
  if (!e) return;
  Notify(uid, e->cls);
  // A rollback still notifies, but must not add to the log it is unwinding or to the recorder.
  if (fRollingBack) return;
  fModified = true;
  // A change that names no implementation may touch any of them.
  if (!impl.IsValid()) {
    for (ImplementationID id : PersistentIDs(uid)) NoteImageChange(uid, id);
    return;
  }
  NoteImageChange(uid, impl);
}

// The level remembers where its part of the shared log begins, so levels can nest.
void DataBase::BeginTransaction() {
  TxLevel level;
  level.logStart = fTxLog.size();
  level.wasModified = fModified;
  fTxLevels.push_back(std::move(level));
}

void DataBase::EndTransaction() {
  if (fTxLevels.empty()) return;
  // The entries of an inner level stay in the log, because an enclosing level may still abort and
  // must undo them too.
  fTxLevels.pop_back();
  // Outside every transaction nothing can be rolled back any more.
  if (fTxLevels.empty()) fTxLog.clear();
}

// Undoes only the innermost level. If the log held 5 actions when it began and holds 8 now, the
// eighth, seventh and sixth are reversed and the first 5 stay for the outer level.
void DataBase::AbortTransaction() {
  if (fTxLevels.empty()) return;
  TxLevel level = std::move(fTxLevels.back());
  fTxLevels.pop_back();
  // Keeps the repairs below out of the log, which would otherwise grow while it is being emptied,
  // and away from the recorder.
  fRollingBack = true;
  // Last change first, so that each before-image goes back onto the state it was taken from.
  while (fTxLog.size() > level.logStart) {
    // Taken off the log before it is applied, so the loop advances whatever the action does.
    TxAction a = std::move(fTxLog.back());
    fTxLog.pop_back();
    switch (a.kind) {
      case TxAction::Kind::kImage:
        RestoreImage(a.uid, a.impl, a.image);
        break;
      case TxAction::Kind::kCreate:
        EraseEntry(a.uid);
        break;
      case TxAction::Kind::kDelete:
        Resurrect(a.uid, a.snapshot);
        break;
    }
  }
  fRollingBack = false;
  // Comes after the loop, because restoring images and objects sets fModified itself.
  fModified = level.wasModified;
  if (fTxLevels.empty()) fTxLog.clear();
}

// Builds no bosses: objects not yet read contribute their stored bytes unchanged, and built ones
// write out their current state. Image offsets are left empty.
StoredDataBase DataBase::CaptureStored() {
  StoredDataBase out;
  out.root = fRoot;
  out.rootClass = fRootClass;
  out.nextUID = fNextUID;
  out.objects.reserve(fEntries.Size());
  for (UID uid : GetAllUIDs()) {
    Snapshot snap = CaptureSnapshot(uid);
    out.objects.push_back({uid, snap.cls, std::move(snap.images), {}});
  }
  return out;
}

// The file, the modified flag and the last error change only after the write succeeds, so a failed
// save leaves the database bound to its former file and still marked as changed.
ErrorCode DataBase::SaveToFile(const QLFile& file) {
  if (file.IsEmpty()) {
    Fail(GetName() + ": cannot save: no file given");
    return kInvalidParameterError;
  }
  DBStatus status = WriteDataBaseFile(file.GetPath(), CaptureStored());
  if (!status.ok()) {
    Fail(status.message);
    return status.code;
  }
  fFile = file;
  fModified = false;
  fLastError.clear();
  return kSuccess;
}

}  // namespace hostdb

// Recording stops for the lifetime of this object. When these nest, the inner one saves null and
// puts null back, and only the outermost brings the recorder back.
DBChangesMonitorDisabler::DBChangesMonitorDisabler(IDataBase* db)
    : fDataBase(db), fSaved(db ? db->GetChangeRecorder() : nullptr) {
  if (fDataBase) fDataBase->SetChangeRecorder(nullptr);
}

DBChangesMonitorDisabler::~DBChangesMonitorDisabler() {
  if (!fDataBase) return;
  // Not through SetChangeRecorder, which would clear the marks of what was already recorded. The
  // recorder would then get a second before-image, taken after the unrecorded changes.
  if (auto* ours = dynamic_cast<hostdb::DataBase*>(fDataBase)) {
    ours->RestoreChangeRecorder(fSaved);
    return;
  }
  fDataBase->SetChangeRecorder(fSaved);
}
