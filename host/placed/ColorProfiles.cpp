// The document's working profiles as objects of their own, and profile files read with lcms2.
#include "placed/ColorProfiles.h"

#include <atomic>
#include <map>
#include <mutex>

#include "database/StreamVersion.h"
#include "host/IColorProfile.h"
#include "host/IColorSettingsState.h"
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "link/LinkModel.h"
#include "link/LinkStream.h"
#include "placed/ColorSettingsChanges.h"
#include "placed/PlacedIDs.h"
#include "placed/WorkingProfiles.h"

namespace hostplaced {
namespace {

// Stores a document's RGB and CMYK working profiles as database objects of one class, told apart
// by their stored space, and reads the facts of profile files. WorkingProfileUID scans for the
// object of a space and QueryWorking opens it. ReadWorkingProfile then resolves its path and asks
// ReadProfileFile, or answers with the built-in facts when no path is set. Shared by the whole
// process are a mutex-guarded cache of parsed files and an atomic colour-management switch.
constexpr uint8 kStreamVersion = 1;
// Profiles are small; a file beyond this is not one.
constexpr uint64 kMaxProfileBytes = uint64(64) << 20;

// The first call parses both built-in profiles, whichever space it asks for, and later calls
// return references to the same objects. Both must parse, as the results are dereferenced
// directly.
const IccFacts& BuiltInFacts(WorkingSpace space) {
  static const IccFacts rgb = *ReadIccProfile(SrgbProfileBytes(), nullptr);
  static const IccFacts cmyk = *ReadIccProfile(DefaultCmykProfileBytes(), nullptr);
  return space == WorkingSpace::kRGB ? rgb : cmyk;
}

// An empty fPath means the built-in profile of fSpace. The path is kept as written and resolved
// anew on each request, so the answer follows the document's folder.
class WorkingProfile final : public CQRUnknown<IColorProfile> {
 public:
  explicit WorkingProfile(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetProfileType() const override {
    if (!fPath.empty()) return placednum::kProfileTypeFile;
    return Space() == WorkingSpace::kRGB ? placednum::kProfileTypeBuiltInRGB
                                         : placednum::kProfileTypeBuiltInCMYK;
  }
  QRString GetPath() const override {
    std::optional<std::filesystem::path> file = Resolved();
    return file ? QRString(std::string_view(file->string())) : QRString();
  }
  void GetName(QRString* name) const override {
    if (!name) return;
    if (fPath.empty()) {
      *name = QRString(std::string_view(BuiltInFacts(Space()).description));
      return;
    }
    std::optional<std::filesystem::path> file = Resolved();
    // Without a readable file or a description the name is the last part of the path:
    // "profiles/press.icc" gives "press.icc".
    std::optional<IccFacts> icc = file ? ReadProfileFile(*file, nullptr) : std::nullopt;
    *name = QRString(std::string_view(icc && !icc->description.empty()
                                          ? icc->description
                                          : std::filesystem::path(fPath).filename().string()));
  }

  WorkingSpace Space() const { return WorkingSpace(fSpace); }
  const std::string& PathAsWritten() const { return fPath; }
  std::optional<std::filesystem::path> Resolved() const {
    if (fPath.empty()) return std::nullopt;
    return hostlink::ResolveLinkPath(GetBoss() ? GetBoss()->GetDataBase() : nullptr, fPath);
  }
  void Set(WorkingSpace space, std::string path) {
    // Called while the fields still hold their old values; keep it ahead of the assignments.
    PreDirty();
    fSpace = int32(space);
    fPath = std::move(path);
  }

  void ReadWrite(IQRStream* s, ImplementationID) {
    if (!hostdb::XferStreamVersion(s, kStreamVersion, "working profile")) return;
    // Locals carry the values both ways, so a failed or corrupt read leaves the object as it was.
    int32 space = fSpace;
    std::string path = fPath;
    s->XferInt32(space);
    hostlink::XferString(s, path);
    if (!s->IsReading() || !s->IsOk()) return;
    // Space() casts the number unchecked, so no other value may get into fSpace.
    if (space != int32(WorkingSpace::kRGB) && space != int32(WorkingSpace::kCMYK)) {
      s->SetFailure(StreamState::kCorrupt, "a working-profile space 0 or 1");
      return;
    }
    fSpace = space;
    fPath = std::move(path);
  }

 private:
  int32 fSpace = int32(WorkingSpace::kRGB);
  std::string fPath;
};

// The class check is what makes the downcast valid, because kColorProfileBoss is registered with
// WorkingProfile. The returned pointer is borrowed from `holder`, which has to stay alive while it
// is used.
WorkingProfile* QueryWorking(IDataBase* db, UID uid, InterfacePtr<IColorProfile>* holder) {
  if (!db || !uid.IsValid() || db->GetClass(uid) != kColorProfileBoss) return nullptr;
  *holder = InterfacePtr<IColorProfile>(
      static_cast<IColorProfile*>(db->Instantiate(uid, IColorProfile::kDefaultIID)));
  return static_cast<WorkingProfile*>(holder->get());
}

// Failures are cached too: an entry without `icc` keeps the reason, and the file is not read again
// until its stamp changes.
struct CachedProfile {
  FileReader::Facts stamp;
  std::optional<IccFacts> icc;
  std::string reason;
};
std::atomic<bool> gColorManagementOff{false};
std::mutex gProfileMutex;
std::map<std::filesystem::path, CachedProfile> gProfiles;

}  // namespace

void CreateWorkingProfiles(IDataBase* db, const WorkingProfileFiles& files) {
  if (!db) return;
  for (WorkingSpace space : {WorkingSpace::kRGB, WorkingSpace::kCMYK}) {
    // An existing object keeps its path, and the one in `files` is ignored for it. A document with
    // only one of the two gets the other.
    if (WorkingProfileUID(db, space).IsValid()) continue;
    const UID uid = db->NewUID(kColorProfileBoss);
    InterfacePtr<IColorProfile> holder;
    if (WorkingProfile* p = QueryWorking(db, uid, &holder))
      p->Set(space, space == WorkingSpace::kRGB ? files.rgb : files.cmyk);
  }
}

UID WorkingProfileUID(IDataBase* db, WorkingSpace space) {
  if (!db) return kInvalidUID;
  for (UID uid : db->GetUIDsOfClass(kColorProfileBoss)) {
    InterfacePtr<IColorProfile> holder;
    if (WorkingProfile* p = QueryWorking(db, uid, &holder); p && p->Space() == space) return uid;
  }
  return kInvalidUID;
}

bool SetWorkingProfileFile(IDataBase* db, WorkingSpace space, const std::string& path) {
  if (!db) return false;
  // A document has both working profiles or none: the colour settings (IColorSettings) then name
  // the built-in one of the other space, as ReadWorkingProfile answers, rather than no profile.
  CreateWorkingProfiles(db, {});
  const UID uid = WorkingProfileUID(db, space);
  InterfacePtr<IColorProfile> holder;
  WorkingProfile* p = QueryWorking(db, uid, &holder);
  if (!p) return false;
  // Setting the same path again succeeds without calling Set, so the object is not dirtied.
  if (p->Space() != space || p->PathAsWritten() != path) p->Set(space, path);
  return true;
}

WorkingProfileFiles DescribeWorkingProfiles(IDataBase* db) {
  WorkingProfileFiles out;
  for (WorkingSpace space : {WorkingSpace::kRGB, WorkingSpace::kCMYK}) {
    InterfacePtr<IColorProfile> holder;
    // A missing object leaves its string empty, just like a built-in profile.
    if (WorkingProfile* p = QueryWorking(db, WorkingProfileUID(db, space), &holder))
      (space == WorkingSpace::kRGB ? out.rgb : out.cmyk) = p->PathAsWritten();
  }
  return out;
}

WorkingProfileFacts ReadWorkingProfile(IDataBase* db, WorkingSpace space) {
  WorkingProfileFacts out;
  InterfacePtr<IColorProfile> holder;
  WorkingProfile* p = QueryWorking(db, WorkingProfileUID(db, space), &holder);
  if (!p || p->PathAsWritten().empty()) {
    out.icc = BuiltInFacts(space);
    return out;
  }
  out.pathAsWritten = p->PathAsWritten();
  out.file = p->Resolved();
  // A named profile that cannot be found does not fall back to the built-in one: `icc` stays empty
  // and the reason says why.
  if (!out.file) {
    out.reason = "the document has no folder to find the profile in";
    return out;
  }
  out.icc = ReadProfileFile(*out.file, &out.reason);
  return out;
}

void SetColorManagementOff(bool off) {
  // The exchange returns the previous value, so a call that changes nothing sends no notification,
  // and of two threads setting the same new value only one sends it.
  if (gColorManagementOff.exchange(off) == off) return;
  NotifyColorSettingsChange(IColorSettingsState::kColorManagementChanged, nullptr);
}
bool IsColorManagementOff() { return gColorManagementOff; }

std::optional<IccFacts> ReadProfileFile(const std::filesystem::path& file, std::string* reason) {
  FileReader::Facts stamp;
  if (FileReader::Failure f = FileReader::Stat(file, stamp)) {
    if (reason) *reason = FileReader::Reason(f);
    return std::nullopt;
  }
  std::lock_guard<std::mutex> lock(gProfileMutex);
  auto it = gProfiles.find(file);
  // Nanoseconds count too, so a file rewritten at the same size within one second is still noticed
  // where the file system records them.
  if (it == gProfiles.end() || it->second.stamp.size != stamp.size ||
      it->second.stamp.modifiedSeconds != stamp.modifiedSeconds ||
      it->second.stamp.modifiedNanoseconds != stamp.modifiedNanoseconds) {
    CachedProfile c;
    // This stamp was taken before the read. If the file changes in between, the next call sees a
    // different stamp and reads it again.
    c.stamp = stamp;
    std::vector<uint8> bytes;
    if (FileReader::Failure f = FileReader::ReadWhole(file, bytes, kMaxProfileBytes))
      c.reason = FileReader::Reason(f);
    else
      c.icc = ReadIccProfile(bytes, &c.reason);
    it = gProfiles.insert_or_assign(file, std::move(c)).first;
  }
  if (!it->second.icc && reason) *reason = it->second.reason;
  // Copied out while the lock is held, so a later replacement of the cache entry does not affect
  // the caller.
  return it->second.icc;
}

void AddColorProfileDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<WorkingProfile>(kWorkingProfileImpl, "kWorkingProfileImpl"));
  set.classes.push_back(
      {kColorProfileBoss, "kColorProfileBoss", {}, {{IColorProfile::kDefaultIID, kWorkingProfileImpl}}});
}

}  // namespace hostplaced
