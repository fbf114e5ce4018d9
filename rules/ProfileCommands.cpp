// The commands that work on whole profiles: new, duplicate, delete, embed, update, and bringing
// every rule's data up to date.
#include <set>

#include "engine/IPreflightOptions.h"
#include "host/Command.h"
#include "host/ErrorCode.h"
#include "host/IDataBase.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IDeletePreflightProfileCmdData.h"
#include "rules/IDuplicatePreflightProfileCmdData.h"
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/INewPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IUpdatePreflightProfileCmdData.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RulesAccess.h"

namespace {

using namespace preflight::rules;

// Runs changes to profiles as commands that take their input from a data interface or item list on
// the command itself and write results, such as a new profile's UIDRef, back to the data. Do makes
// the change and, where the profile list is about to grow or shrink, first sends a "before"
// notice; DoNotify sends the notice for the finished change. SetUpTarget names the database to be
// changed. New, duplicated and embedded profiles are created first and then added to the list of
// that database's profile manager.
QRString* NewName(std::string_view key) { return new QRString(key, QRString::TranslateDuringCall::kNo); }

// Takes over the reference that Instantiate returns. Callers test the result, and Profiles() below
// uses it to tell whether a UID names a profile.
template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref) {
  return InterfacePtr<I>(static_cast<I*>(ref.Instantiate(I::kDefaultIID)));
}

// ---- new profile ----------------------------------------------------------------------------------

class NewPreflightProfileCmd : public Command {
 public:
  using Command::Command;

 protected:
  void Do() override {
    InterfacePtr<INewPreflightProfileCmdData> data(this, kNewPreflightProfileCmdDataIID);
    InterfacePtr<IPreflightProfileUtils> utils(QueryProfileUtils());
    // A profile in no database could not join any list.
    if (!data || !utils || !data->GetDataBase()) return;
    IDataBase* db = data->GetDataBase();
    InterfacePtr<IPreflightProfile> profile(data->GetWithAllRules() ? utils->CreateProfileWithAllRules(db)
                                                                    : utils->CreateProfile(db));
    if (!profile) return;
    profile->SetName(data->GetName());
    profile->SetDescription(data->GetDescription());
    // The default profile leads the list.
    const bool isDefault = profile->GetName() == preflight::DefaultProfileNameKey();
    // Stored before the notice goes out, because the notice passes this command and its receivers
    // can then find the new profile in the data.
    data->SetNewProfile(::GetUIDRef(profile));
    NotifyProfileList(kNewProfileBeforeChange);
    InterfacePtr<IPreflightProfileManager> manager(QueryProfileManager(db));
    if (manager) manager->AddProfile(profile, isDefault ? 0 : -1);
  }
  void DoNotify() override { NotifyProfileList(kNewProfileChange); }
  QRString* CreateName() override { return NewName("kNewPreflightProfileCmd"); }
  void SetUpTarget() override {
    InterfacePtr<INewPreflightProfileCmdData> data(this, kNewPreflightProfileCmdDataIID);
    if (data) SetTarget(data->GetDataBase());
  }
  // This member hides the free function of the same name inside the class, so the call below has
  // to be fully qualified; unqualified, it would find only this one-argument member.
  virtual void NotifyProfileList(ChangeID change) {
    InterfacePtr<INewPreflightProfileCmdData> data(this, kNewPreflightProfileCmdDataIID);
    if (data)
      preflight::rules::NotifyProfileList(data->GetDataBase(), change, kPreflightProfileManagerProtocol,
                                          this);
  }
};

// ---- duplicate profile ----------------------------------------------------------------------------

class DuplicatePreflightProfileCmd : public Command {
 public:
  using Command::Command;

 protected:
  void Do() override {
    InterfacePtr<IDuplicatePreflightProfileCmdData> data(this, kDuplicatePreflightProfileCmdDataIID);
    if (!data || !data->GetTargetDataBase()) return;
    IDataBase* db = data->GetTargetDataBase();
    InterfacePtr<IPreflightProfileManager> manager(QueryProfileManager(db));
    // The source may lie in another database than the target, so it comes from its own UIDRef,
    // while the manager and the copy belong to the target.
    InterfacePtr<IPreflightProfile> source = Instantiate<IPreflightProfile>(data->GetSourceProfile());
    InterfacePtr<IPreflightProfileUtils> utils(QueryProfileUtils());
    if (!manager || !source || !utils) return;
    InterfacePtr<IPreflightProfile> copy(utils->CreateProfileCopy(source, db));
    if (!copy) return;
    // A copy must not pass for the default profile, which is recognised by its name key. So a copy
    // of the default starts from the translated name for new profiles, while a copy of another
    // profile starts from the name it already has.
    const QRString base = copy->GetName() == preflight::DefaultProfileNameKey()
                              ? TranslatedText(preflight::NewProfileNameKey())
                              : copy->GetName();
    // Asked for while the copy is still outside the list, so the copy's own name does not count as
    // taken.
    copy->SetName(manager->GetUniqueProfileName(base));
    // The default's stock description is replaced in the same way; a different description stays
    // as copied.
    if (copy->GetDescription() == preflight::DefaultProfileDescriptionKey())
      copy->SetDescription(
          TranslatedText(QRString("kDefaultProfileDescriptionCopy", QRString::TranslateDuringCall::kNo)));
    data->SetNewProfile(::GetUIDRef(copy));
    NotifyProfileList(kDuplicateProfileBeforeChange);
    manager->AddProfile(copy, -1);
  }
  void DoNotify() override { NotifyProfileList(kDuplicateProfileChange); }
  QRString* CreateName() override { return NewName("kDuplicatePreflightProfileCmd"); }
  void SetUpTarget() override {
    InterfacePtr<IDuplicatePreflightProfileCmdData> data(this, kDuplicatePreflightProfileCmdDataIID);
    if (data) SetTarget(data->GetTargetDataBase());
  }
  virtual void NotifyProfileList(ChangeID change) {
    InterfacePtr<IDuplicatePreflightProfileCmdData> data(this, kDuplicatePreflightProfileCmdDataIID);
    if (data)
      preflight::rules::NotifyProfileList(data->GetTargetDataBase(), change, kPreflightProfileManagerProtocol,
                                          this);
  }
};

// ---- delete profiles ------------------------------------------------------------------------------

class DeletePreflightProfileCmd : public Command {
 public:
  using Command::Command;

 protected:
  void Do() override {
    const UIDList profiles = Profiles();
    IDataBase* db = profiles.GetDataBase();
    if (!db) return;
    // Each profile's own observers are told while the profile can still be instantiated; the
    // list's observers follow.
    for (UID uid : profiles.UIDs()) {
      InterfacePtr<IPreflightProfile> profile = Instantiate<IPreflightProfile>(UIDRef(db, uid));
      NotifySubjectOf(profile, kDeleteProfileBeforeChange, kPreflightProfileProtocol, this);
    }
    NotifyProfileList(db, kDeleteProfileBeforeChange, kPreflightProfileManagerProtocol, this);

    // Deleting the working profile falls back to the default profile.
    InterfacePtr<IPreflightProfile> working(QueryWorkingProfile());
    // UIDs count only within one database, so both parts are compared: a working profile with UID
    // 12 in one database is not affected by deleting UID 12 in another. This comes before the
    // removals, while the working profile still exists.
    if (working && ::GetDataBase(working) == db && profiles.Contains(::GetUID(working))) {
      InterfacePtr<IPreflightOptions> options(QueryPreflightOptions(nullptr));
      if (options) options->SetProfileName(preflight::DefaultProfileNameKey());
    }

    InterfacePtr<IPreflightProfileManager> manager(QueryProfileManager(db));
    InterfacePtr<IPreflightProfileUtils> utils(QueryProfileUtils());
    for (UID uid : profiles.UIDs()) {
      // The index is looked up anew for each UID, since a removal moves the later profiles up.
      // With profiles at 1 and 2 to delete, the second is found at 1 once the first is gone.
      const int32 index = manager ? manager->GetProfileIndexByUID(uid) : -1;
      if (index >= 0)
        manager->RemoveProfile(uint32(index), true);
      else if (utils)
        utils->DeleteProfile(UIDRef(db, uid));
    }
  }
  void DoNotify() override {
    const UIDList profiles = Profiles();
    // After the deletion the UIDs may no longer pass the filter, but the list still carries its
    // database, so the test is on the database and not on the length.
    if (profiles.GetDataBase())
      NotifyProfileList(profiles.GetDataBase(), kDeleteProfileChange, kPreflightProfileManagerProtocol, this);
  }
  QRString* CreateName() override { return NewName("kDeletePreflightProfileCmd"); }
  void SetUpTarget() override { SetTarget(Profiles().GetDataBase()); }

 private:
  // The data's profiles, each once, without UIDs that name no profile: deleting those would remove
  // objects that are not profiles, or delete one profile twice.
  UIDList Profiles() {
    InterfacePtr<IDeletePreflightProfileCmdData> data(this, kDeletePreflightProfileCmdDataIID);
    if (!data) return UIDList();
    const UIDList given = data->GetProfiles();
    UIDList kept(given.GetDataBase());
    if (!given.GetDataBase()) return kept;
    // Given 7, 7, an invalid UID and 9, where 9 is not a profile, the result is 7 alone. The
    // validity and duplicate checks come first and save a needless instantiation.
    for (UID uid : given.UIDs()) {
      if (!uid.IsValid() || kept.Contains(uid)) continue;
      if (Instantiate<IPreflightProfile>(UIDRef(given.GetDataBase(), uid))) kept.Append(uid);
    }
    return kept;
  }
};

// ---- embed and unembed ----------------------------------------------------------------------------

class EmbedPreflightProfileCmd : public Command {
 public:
  using Command::Command;

 protected:
  void Do() override {
    InterfacePtr<IEmbedPreflightProfileCmdData> data(this, kEmbedPreflightProfileCmdDataIID);
    IDataBase* db = data ? data->GetDataBase() : nullptr;
    // Checked first: a missing database would otherwise read as the session's own list.
    if (!IsDocumentDataBase(db)) {
      ErrorUtils::QRSetGlobalErrorCode(kFailure);
      return;
    }
    InterfacePtr<IPreflightProfileManager> manager(QueryProfileManager(db));
    // Recorded ahead of the notice so that its receivers can read the old name and UID from the
    // data; without a manager or a first profile these are an empty name and kInvalidUID.
    RecordPrevious(data, manager);
    NotifyProfileList(db, kEmbedProfileBeforeChange, kPreflightProfileManagerProtocol, this);
    if (!manager) {
      ErrorUtils::QRSetGlobalErrorCode(kFailure);
      return;
    }
    if (manager->GetProfileCount() > 0) {
      // Recorded again just before the removal, so the data names the profile that is first now
      // even if the notice led to a change in the list.
      RecordPrevious(data, manager);
      manager->RemoveAllProfiles(true);
    }
    InterfacePtr<IPreflightProfile> profile(data->QueryProfile());
    // No profile in the data means unembed: the list is already emptied, and leaving here sets no
    // error.
    if (!profile) return;
    InterfacePtr<IPreflightProfileUtils> utils(QueryProfileUtils());
    // The copy is made in the document's database, and the list emptied above then receives it as
    // its new entry.
    InterfacePtr<IPreflightProfile> copy(utils ? utils->CreateProfileCopy(profile, db) : nullptr);
    if (!copy) {
      ErrorUtils::QRSetGlobalErrorCode(kFailure);
      return;
    }
    data->SetEmbeddedProfileUID(::GetUID(copy));
    manager->AddProfile(copy, -1);
  }
  void DoNotify() override {
    InterfacePtr<IEmbedPreflightProfileCmdData> data(this, kEmbedPreflightProfileCmdDataIID);
    if (data)
      NotifyProfileList(data->GetDataBase(), kEmbedProfileChange, kPreflightProfileManagerProtocol, this);
  }
  QRString* CreateName() override {
    InterfacePtr<IEmbedPreflightProfileCmdData> data(this, kEmbedPreflightProfileCmdDataIID);
    InterfacePtr<IPreflightProfile> profile(data ? data->QueryProfile() : nullptr);
    return NewName(profile ? "kEmbedPreflightProfileCmd" : "kUnembedPreflightProfileCmd");
  }
  void SetUpTarget() override {
    InterfacePtr<IEmbedPreflightProfileCmdData> data(this, kEmbedPreflightProfileCmdDataIID);
    if (data) SetTarget(data->GetDataBase());
  }

 private:
  static void RecordPrevious(IEmbedPreflightProfileCmdData* data, IPreflightProfileManager* manager) {
    InterfacePtr<IPreflightProfile> first(manager ? manager->QueryNthProfile(0) : nullptr);
    data->SetPreviousProfileName(first ? first->GetName() : QRString(std::u16string()));
    data->SetPreviousProfileUID(first ? ::GetUID(first) : kInvalidUID);
  }
};

// ---- update profile -------------------------------------------------------------------------------

class UpdatePreflightProfileCmd : public Command {
 public:
  using Command::Command;

 protected:
  void Do() override {
    InterfacePtr<IUpdatePreflightProfileCmdData> data(this, kUpdatePreflightProfileCmdDataIID);
    InterfacePtr<IPreflightProfile> source(data ? data->QuerySourceProfile() : nullptr);
    if (!source) return;
    const UIDRef targetRef = data->GetTargetProfile();
    InterfacePtr<IPreflightProfile> target = Instantiate<IPreflightProfile>(targetRef);
    InterfacePtr<IPreflightProfileUtils> utils(QueryProfileUtils());
    if (!target || !utils) return;
    data->SetPreviousProfile(target);
    // Fetched before the copy, because the options refer to the working profile by name and a
    // rename could make that lookup miss.
    InterfacePtr<IPreflightProfile> working(QueryWorkingProfile());

    IDataBase* db = targetRef.GetDataBase();
    const bool inDocument = IsDocumentDataBase(db);
    const QRString oldName = target->GetName();
    bool targetIsDocumentEntry = false;
    if (inDocument) {
      InterfacePtr<IPreflightProfileManager> manager(QueryProfileManager(db));
      // A matching name is not enough; the entry found under it must also have the target's UID. A
      // different profile found under the same name leaves the flag false.
      const int32 index = manager ? manager->FindProfileByName(oldName) : -1;
      targetIsDocumentEntry = index >= 0 && manager->GetNthProfileUID(index) == targetRef.GetUID();
    }

    uint32 changes = 0;
    utils->CopyProfileEx(source, target, data->IsNameAndDescriptionOnly(), &changes);

    // A renamed profile stays the one the options name.
    if (changes & kProfileNameChanged) {
      InterfacePtr<IPreflightOptions> options(QueryPreflightOptions(inDocument ? db : nullptr));
      if (options) {
        // Two cases follow a rename. If the target is the working profile, the options take the
        // new name at once. Otherwise the options must have named this document entry and have the
        // transient flag set: renaming "Draft" to "Final" then turns a stored "Draft" into
        // "Final", while without the flag "Draft" stays.
        if (working && ::GetUIDRef(working) == targetRef)
          options->SetProfileName(source->GetName());
        else if (targetIsDocumentEntry && options->GetProfileName() == oldName && options->GetTransientFlag())
          options->SetProfileName(source->GetName());
      }
    }
    data->SetChanges(changes);
  }
  void DoNotify() override {
    InterfacePtr<IUpdatePreflightProfileCmdData> data(this, kUpdatePreflightProfileCmdDataIID);
    if (!data) return;
    InterfacePtr<IPreflightProfile> target = Instantiate<IPreflightProfile>(data->GetTargetProfile());
    NotifySubjectOf(target, kUpdateProfileChange, kPreflightProfileProtocol, this);
    // Sent under the profile protocol, not the manager protocol of the other list notices here, so
    // a receiver that wants them all must listen for both.
    NotifyProfileList(data->GetTargetProfile().GetDataBase(), kUpdateProfileChange, kPreflightProfileProtocol,
                      this);
  }
  QRString* CreateName() override { return NewName("kUpdatePreflightProfileCmd"); }
  void SetUpTarget() override {
    InterfacePtr<IUpdatePreflightProfileCmdData> data(this, kUpdatePreflightProfileCmdDataIID);
    if (data) SetTarget(data->GetTargetProfile().GetDataBase());
  }
};

// ---- update all rule data -------------------------------------------------------------------------

class UpdatePreflightProfileAllRulesDataCmd : public Command {
 public:
  using Command::Command;

 protected:
  // Goes through the command's item list; an item without IPreflightProfileRules is skipped and
  // the rest are still updated.
  void Do() override {
    const UIDList* items = GetItemList();
    if (!items) return;
    for (int32 i = 0; i < items->Length(); ++i) {
      InterfacePtr<IPreflightProfileRules> rules = Instantiate<IPreflightProfileRules>(items->GetRef(i));
      if (rules) rules->UpdateAllRuleData();
    }
  }
  void DoNotify() override {
    // Asks for the single UID stored under the item list's interface ID, so one object is notified
    // here, whereas Do walks the whole list.
    InterfacePtr<IUIDData> named(this, kCommandItemListIID);
    if (!named) return;
    InterfacePtr<IQRUnknown> object(named->Instantiate(kBossInfoIID));
    NotifySubjectOf(object, kUpdateAllRulesDataChange, kPreflightProfileProtocol, this);
  }
  QRString* CreateName() override { return NewName("kUpdatePreflightProfileAllRulesDataCmd"); }
  void SetUpTarget() override {
    // A database the command names has priority; failing that, the base class chooses the target.
    if (IDataBase* db = NamedDataBase(this))
      SetTarget(db);
    else
      Command::SetUpTarget();
  }
};

const preflight::FactoryRecord<NewPreflightProfileCmd> gNewPreflightProfileCmdRecord{
    kNewPreflightProfileCmdImpl};
const preflight::FactoryRecord<DuplicatePreflightProfileCmd> gDuplicatePreflightProfileCmdRecord{
    kDuplicatePreflightProfileCmdImpl};
const preflight::FactoryRecord<DeletePreflightProfileCmd> gDeletePreflightProfileCmdRecord{
    kDeletePreflightProfileCmdImpl};
const preflight::FactoryRecord<EmbedPreflightProfileCmd> gEmbedPreflightProfileCmdRecord{
    kEmbedPreflightProfileCmdImpl};
const preflight::FactoryRecord<UpdatePreflightProfileCmd> gUpdatePreflightProfileCmdRecord{
    kUpdatePreflightProfileCmdImpl};
const preflight::FactoryRecord<UpdatePreflightProfileAllRulesDataCmd>
    gUpdatePreflightProfileAllRulesDataCmdRecord{kUpdatePreflightProfileAllRulesDataCmdImpl};

}  // namespace
