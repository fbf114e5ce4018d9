// The data interfaces of the profile commands: plain in-memory objects of the command bosses.
#include "host/ICommand.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IDeletePreflightProfileCmdData.h"
#include "rules/IDuplicatePreflightProfileCmdData.h"
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/INewPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IUpdatePreflightProfileCmdData.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RulesAccess.h"

namespace {

// Carries the inputs and results of the commands that create, duplicate, delete, embed and update
// profiles. The first three classes store plain values and name existing profiles by UID. The
// embed and update classes instead hold copies in no database, so later changes to the caller's
// profile do not reach them. The update class has an order to keep: its source must be set before
// its previous profile, because the flag given with the source decides whether either copy
// receives rules.
class NewPreflightProfileCmdData final : public CQRUnknown<INewPreflightProfileCmdData> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetDataBase(IDataBase* db) override { fDataBase = db; }
  IDataBase* GetDataBase() const override { return fDataBase; }
  void SetWithAllRules(bool withAllRules) override { fWithAllRules = withAllRules; }
  bool GetWithAllRules() const override { return fWithAllRules; }
  void SetName(const QRString& name) override { fName = name; }
  QRString GetName() const override { return fName; }
  void SetDescription(const QRString& description) override { fDescription = description; }
  QRString GetDescription() const override { return fDescription; }
  void SetNewProfile(const UIDRef& profile) override { fNewProfile = profile; }
  UIDRef GetNewProfile() const override { return fNewProfile; }

 private:
  IDataBase* fDataBase = nullptr;
  bool fWithAllRules = false;
  QRString fName;
  QRString fDescription;
  UIDRef fNewProfile;
};

// The source is kept as a reference to a stored profile and not copied, so what is read through it
// is the profile as it stands at that moment.
class DuplicatePreflightProfileCmdData final : public CQRUnknown<IDuplicatePreflightProfileCmdData> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetTargetDataBase(IDataBase* db) override { fTarget = db; }
  IDataBase* GetTargetDataBase() const override { return fTarget; }
  void SetSourceProfile(const UIDRef& profile) override { fSource = profile; }
  UIDRef GetSourceProfile() const override { return fSource; }
  void SetNewProfile(const UIDRef& profile) override { fNewProfile = profile; }
  UIDRef GetNewProfile() const override { return fNewProfile; }

 private:
  IDataBase* fTarget = nullptr;
  UIDRef fSource;
  UIDRef fNewProfile;
};

// A UIDList carries one database for its UIDs, so one command covers profiles of a single
// database.
class DeletePreflightProfileCmdData final : public CQRUnknown<IDeletePreflightProfileCmdData> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetProfiles(const UIDList& profiles) override { fProfiles = profiles; }
  UIDList GetProfiles() const override { return fProfiles; }

 private:
  UIDList fProfiles;
};

class EmbedPreflightProfileCmdData final : public CQRUnknown<IEmbedPreflightProfileCmdData> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetDataBase(IDataBase* db) override { fDataBase = db; }
  IDataBase* GetDataBase() const override { return fDataBase; }
  void SetProfile(const IPreflightProfile* profile) override {
    // The copy is made before the held one goes: the profile given may be that one.
    InterfacePtr<IPreflightProfileUtils> utils(preflight::rules::QueryProfileUtils());
    // Passing nil, or having no utilities, leaves this copy nil, and the assignment below then
    // drops the held profile.
    InterfacePtr<IPreflightProfile> copy(profile && utils ? utils->CreateProfileCopy(profile, nullptr)
                                                          : nullptr);
    fProfile = copy;
  }
  IPreflightProfile* QueryProfile() const override {
    // The temporary pointer takes a second reference and forget hands it to the caller, so the
    // member keeps its own and the caller must release what it gets.
    return InterfacePtr<IPreflightProfile>(fProfile).forget();
  }
  void SetPreviousProfileUID(UID uid) override { fPreviousUID = uid; }
  UID GetPreviousProfileUID() const override { return fPreviousUID; }
  void SetPreviousProfileName(const QRString& name) override { fPreviousName = name; }
  QRString GetPreviousProfileName() const override { return fPreviousName; }
  void SetEmbeddedProfileUID(UID uid) override { fEmbeddedUID = uid; }
  UID GetEmbeddedProfileUID() const override { return fEmbeddedUID; }

 private:
  IDataBase* fDataBase = nullptr;
  InterfacePtr<IPreflightProfile> fProfile;
  // A bare UID names no database, unlike the UIDRef that the duplicate data keeps.
  UID fPreviousUID;
  QRString fPreviousName;
  UID fEmbeddedUID;
};

// Keeps two working copies, the source and the profile as it was, both filled through CopyInto.
// Each copy is made once and then refilled by later calls, so a pointer obtained earlier from a
// Query method sees the new content.
class UpdatePreflightProfileCmdData final : public CQRUnknown<IUpdatePreflightProfileCmdData> {
 public:
  using CQRUnknown::CQRUnknown;

  void SetTargetProfile(const UIDRef& profile) override {
    fTarget = profile;
    // The command is asked for on the same boss. Without one the target is still stored, but no
    // item list is set.
    InterfacePtr<ICommand> cmd(this, kCommandIID);
    if (!cmd) return;
    UIDList items(profile.GetDataBase());
    items.Append(profile.GetUID());
    cmd->SetItemList(items);
  }
  UIDRef GetTargetProfile() const override { return fTarget; }

  void SetSourceProfile(const IPreflightProfile* profile, bool nameAndDescriptionOnly) override {
    // Must be stored before CopyInto runs, because CopyInto reads the flag to decide whether to
    // copy the rules.
    fNameAndDescriptionOnly = nameAndDescriptionOnly;
    CopyInto(fSource, profile);
  }
  bool IsNameAndDescriptionOnly() const override { return fNameAndDescriptionOnly; }
  IPreflightProfile* QuerySourceProfile() const override {
    return InterfacePtr<IPreflightProfile>(fSource).forget();
  }
  // Uses the flag left by the last SetSourceProfile. Called before it, the flag is still false and
  // the rules are copied as well.
  void SetPreviousProfile(const IPreflightProfile* profile) override { CopyInto(fPrevious, profile); }
  IPreflightProfile* QueryPreviousProfile() const override {
    return InterfacePtr<IPreflightProfile>(fPrevious).forget();
  }
  void SetChanges(uint32 changes) override { fChanges = changes; }
  uint32 GetChanges() const override { return fChanges; }

 private:
  // The working copies live in no database, made on first use.
  void CopyInto(InterfacePtr<IPreflightProfile>& copy, const IPreflightProfile* profile) {
    // The held copy given back is already what it should be.
    if (!profile || copy.get() == profile) return;
    // A nil profile has already returned above and leaves the held copy untouched, whereas nil
    // given to the embed data clears its copy.
    if (!copy) copy.reset(CreateObject2<IPreflightProfile>(kMemoryPreflightProfileBoss));
    if (!copy) return;
    copy->CopyFrom(profile);
    // Rules already in a reused copy stay: after a full source with five rules, a source set for
    // name and description only changes the texts and leaves those five rules in place. Readers
    // should therefore check IsNameAndDescriptionOnly before using the rules.
    if (fNameAndDescriptionOnly) return;
    InterfacePtr<IPreflightProfileRules> from(profile, kPreflightProfileRulesIID);
    InterfacePtr<IPreflightProfileRules> to(copy.get(), kPreflightProfileRulesIID);
    // Replaces the copy's rules by duplicates, so filling the same copy twice does not pile up
    // rules.
    if (from && to) to->CopyRulesFrom(from);
  }

  UIDRef fTarget;
  bool fNameAndDescriptionOnly = false;
  InterfacePtr<IPreflightProfile> fSource;
  InterfacePtr<IPreflightProfile> fPrevious;
  // A mask of change bits, 1 for the name, 2 for the description and 4 for the rules, as
  // CopyProfileEx reports them: a new name and new rules give 1 + 4 = 5.
  uint32 fChanges = 0;
};

// Unlike the profile's own record, these name no persistence, and the classes have no ReadWrite:
// the data lasts as long as its command boss.
const preflight::FactoryRecord<NewPreflightProfileCmdData> gNewPreflightProfileCmdDataRecord{
    kNewPreflightProfileCmdDataImpl};
const preflight::FactoryRecord<DuplicatePreflightProfileCmdData> gDuplicatePreflightProfileCmdDataRecord{
    kDuplicatePreflightProfileCmdDataImpl};
const preflight::FactoryRecord<DeletePreflightProfileCmdData> gDeletePreflightProfileCmdDataRecord{
    kDeletePreflightProfileCmdDataImpl};
const preflight::FactoryRecord<EmbedPreflightProfileCmdData> gEmbedPreflightProfileCmdDataRecord{
    kEmbedPreflightProfileCmdDataImpl};
const preflight::FactoryRecord<UpdatePreflightProfileCmdData> gUpdatePreflightProfileCmdDataRecord{
    kUpdatePreflightProfileCmdDataImpl};

}  // namespace
