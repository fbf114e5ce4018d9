// The ordered profile list of one workspace, streamed as its UID list.
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/ReferenceStream.h"
#include "rules/RulesAccess.h"

namespace {

// Keeps profiles as an ordered list of UIDs in one database and instantiates a profile when its
// name or interface is needed. Adding, copying and removing work on that list, and a removal can
// also delete the profile itself through the profile utilities. Name lookup goes through the whole
// list, and the search for a free name is built on it, with the small text helpers cutting an old
// number off first. A list without a database hands out no profiles and takes none in.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// "Profile 12" becomes "Profile"; a name that is a number as a whole, or whose digits do not follow
// a blank ("Profile12"), stays as it is.
QRString StripTrailingNumber(const QRString& name) {
  if (name.GetAsDouble().has_value()) return name;
  const std::u16string& units = name.Units();
  size_t end = units.size();
  while (end > 0 && IsDigit(units[end - 1])) --end;
  if (end == units.size() || end == 0 || !IsBlank(units[end - 1])) return name;
  while (end > 0 && IsBlank(units[end - 1])) --end;
  // For "Profile 12" end goes from 10 to 8 over the digits and to 7 over the blank, which leaves
  // "Profile". For "Profile12" it stops at 7 behind a letter, and the check above has already
  // returned the name whole.
  return name.Substring(0, int32(end));
}

class PreflightProfileManager final : public CQRUnknown<IPreflightProfileManager> {
 public:
  explicit PreflightProfileManager(IQRBoss* boss)
      : CQRUnknown(boss), fDataBase(boss ? boss->GetDataBase() : nullptr), fProfiles(fDataBase) {}

  int32 GetProfileCount() const override { return fProfiles.Length(); }

  IPreflightProfile* QueryNthProfile(int32 index) const override {
    // A bad index gives null rather than an error, so callers test the result. A profile that is
    // returned carries a reference for the caller to release, usually through an InterfacePtr.
    if (!fDataBase || index < 0 || index >= fProfiles.Length()) return nullptr;
    return static_cast<IPreflightProfile*>(fDataBase->Instantiate(fProfiles.At(index), kPreflightProfileIID));
  }

  UID GetNthProfileUID(int32 index) const override { return fProfiles.At(index); }

  void GetProfileUIDList(UIDList* out) const override {
    if (out) *out = fProfiles;
  }

  int32 FindProfileByName(const QRString& name) const override {
    for (int32 i = 0; i < fProfiles.Length(); ++i) {
      InterfacePtr<IPreflightProfile> profile(QueryNthProfile(i));
      // The first match in list order wins, and an entry that cannot be instantiated is passed
      // over.
      if (profile && profile->GetName() == name) return i;
    }
    return -1;
  }

  int32 GetProfileIndex(const IQRUnknown* profile) const override {
    // A UID means something only within its database; without this test a profile from elsewhere
    // with the same number would be taken for one of this list.
    if (!profile || ::GetDataBase(profile) != fDataBase) return -1;
    return GetProfileIndexByUID(::GetUID(profile));
  }

  int32 GetProfileIndexByUID(UID uid) const override { return uid.IsValid() ? fProfiles.Location(uid) : -1; }

  void AddProfile(const IQRUnknown* profile, int32 index) override {
    // The list names profiles by UID, so only profiles of its own database can join it.
    if (!profile || !fDataBase || ::GetDataBase(profile) != fDataBase || !::GetUID(profile).IsValid()) return;
    PreDirty();
    // An index outside the list means the end: with three profiles, 1 inserts before the second,
    // while 3 or -1 appends.
    if (index >= 0 && index < fProfiles.Length())
      fProfiles.Insert(::GetUID(profile), index);
    else
      fProfiles.Append(::GetUID(profile));
  }

  void AddCopyOfProfile(const IPreflightProfile* source, int32 index) override {
    InterfacePtr<IPreflightProfileUtils> utils(preflight::rules::QueryProfileUtils());
    if (!utils || !source || !fDataBase) return;
    InterfacePtr<IPreflightProfile> copy(utils->CreateProfileCopy(source, fDataBase));
    if (copy) AddProfile(copy, index);
  }

  void RemoveProfile(uint32 index, bool deleteProfile) override {
    // The index is unsigned, so a caller's -1 arrives as 4294967295 and is refused here too.
    if (index >= uint32(fProfiles.Length())) return;
    PreDirty();
    if (deleteProfile) {
      InterfacePtr<IPreflightProfileUtils> utils(preflight::rules::QueryProfileUtils());
      if (utils) utils->DeleteProfile(fProfiles.GetRef(int32(index)));
    }
    // The entry goes last because DeleteProfile needs the reference read from it. It goes even
    // when the utilities are unavailable, and RemoveAllProfiles relies on that to reach an empty
    // list.
    fProfiles.Remove(int32(index));
  }

  void RemoveAllProfiles(bool deleteProfiles) override {
    while (!fProfiles.IsEmpty()) RemoveProfile(0, deleteProfiles);
  }

  void GetUniqueProfileName(QRString* out, const QRString& baseName) const override {
    if (!out) return;
    QRString base;
    if (!baseName.IsEmpty()) {
      if (FindProfileByName(baseName) < 0) {
        *out = baseName;
        return;
      }
      // Numbering starts again from the bare name, so a taken "Profile 2" leads to "Profile 1" or
      // "Profile 3" and not to "Profile 2 1".
      base = StripTrailingNumber(baseName);
    } else {
      base = preflight::rules::TranslatedText(preflight::NewProfileNameKey());
    }
    const int32 n = GetProfileCount();
    // Trying as many numbers as there are profiles is enough. If all n candidates are taken, they
    // are the names of all n profiles, so the base itself is free: with just "Profile 1" and
    // "Profile 2" in the list, a request for "Profile 2" yields "Profile".
    for (int32 k = 1; k <= n; ++k) {
      QRString candidate = base;
      candidate.Append(" ");
      candidate.AppendNumber(int64(k));
      if (FindProfileByName(candidate) < 0) {
        *out = candidate;
        return;
      }
    }
    *out = base;
  }

  void EnsureDefaultProfile() override {
    if (GetProfileCount() != 0) return;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    if (!hub) return;
    // The default profile goes into this manager's own list (the session's, when it is the session's).
    (void)hub->CreateNewProfile(fDataBase, preflight::DefaultProfileNameKey(),
                                preflight::DefaultProfileDescriptionKey(), kFalse, nullptr);
  }

  void ReadWrite(IQRStream* s, ImplementationID) override {
    preflight::rules::ReadWriteReferences(s, fDataBase, fProfiles, kPreflightProfileIID, "profiles of a profile list");
  }

 private:
  // Must stay declared before fProfiles: members are initialised in declaration order, and the
  // constructor passes this one to the list.
  IDataBase* const fDataBase;
  PersistUIDList fProfiles;
};

const preflight::FactoryRecord<PreflightProfileManager, preflight::Persistence::kPersistent>
    gPreflightProfileManagerRecord{kPreflightProfileManagerImpl};

}  // namespace
