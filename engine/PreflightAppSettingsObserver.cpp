// The application's settings observer, on the session: the session's profile list and its profiles.
// Its records carry no object and the flag true; undo steps of the session workspace keep them.
#include "engine/PreflightSettingsObserver.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IDeletePreflightProfileCmdData.h"
#include "rules/IDuplicatePreflightProfileCmdData.h"
#include "rules/INewPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using Kind = PreflightSettingsChangeKind;

// A null reference gives a null pointer without touching the database. The cast relies on asking
// for the interface's own default IID, so the pointer returned is of type I.
template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref) {
  return InterfacePtr<I>(ref.IsNull() ? nullptr : static_cast<I*>(ref.Instantiate(I::kDefaultIID)));
}

// Turns notifications from the workspace subject into settings records. Changes inside a profile
// go to the base class's RecordProfileChange; changes to the profile list are decoded here from
// the data interface of the notifying command.
class PreflightAppSettingsObserver final : public PreflightSettingsObserver {
 public:
  explicit PreflightAppSettingsObserver(IQRBoss* boss)
      : PreflightSettingsObserver(boss, kPreflightAppSettingsObserverIID) {}

  // Attaching and detaching pass through the same two calls, so the protocols stay paired. A
  // protocol newly handled in Update must be added here too.
  void AttachAll(bool attach) override {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<ISubject> subject(hub ? hub->QueryWorkspaceSubject(nullptr) : nullptr);
    AttachTo(attach, subject, kPreflightProfileManagerProtocol);
    AttachTo(attach, subject, kPreflightProfileProtocol);
  }

  // The session workspace's database, which holds the session's profiles; not the session's own boss.
  IDataBase* GetSettingsDataBase() override {
    ISession* session = GetExecutionContextSession();
    return session ? session->GetWorkspaceDataBase() : nullptr;
  }

  // The cast from void* is unchecked, so notifiers on these protocols must pass an ICommand or
  // null. Null is rejected only on the list path; RecordProfileChange receives it as it is.
  void Update(ChangeID change, ISubject*, PMIID protocol, void* changedBy) override {
    const auto* cmd = static_cast<const ICommand*>(changedBy);
    if (protocol == kPreflightProfileProtocol) {
      RecordProfileChange(change, cmd, nullptr, true);
      return;
    }
    if (protocol != kPreflightProfileManagerProtocol || !cmd) return;
    PreflightSettingsChangeInfo record(change.Get(), nullptr, true);
    // The notice before the change is recorded as running and the one after it as done. Either is
    // dropped while the command data has no reference to the new profile.
    if (change == kNewProfileChange || change == kNewProfileBeforeChange) {
      InterfacePtr<INewPreflightProfileCmdData> data(cmd, kNewPreflightProfileCmdDataIID);
      if (!data || data->GetNewProfile().IsNull()) return;
      record.kind =
          uint32(change == kNewProfileChange ? Kind::kProfileAddedDone : Kind::kProfileAddedRunning);
      record.objectRef = data->GetNewProfile();
      record.newValue = data->GetName();
      RecordChange(record);
    } else if (change == kDeleteProfileBeforeChange || change == kDeleteProfileChange) {
      InterfacePtr<IDeletePreflightProfileCmdData> data(cmd, kDeletePreflightProfileCmdDataIID);
      if (!data) return;
      const UIDList profiles = data->GetProfiles();
      UIDList seen(profiles.GetDataBase());
      // Each distinct valid UID gives at most one record: a list of 7, 7, invalid, 9 yields
      // candidates 7 and 9.
      for (UID uid : profiles.UIDs()) {
        if (!uid.IsValid() || seen.Contains(uid)) continue;
        seen.Append(uid);
        // Copying the shared base keeps one profile's name and reference out of the next profile's
        // record.
        PreflightSettingsChangeInfo removed = record;
        removed.objectRef = UIDRef(profiles.GetDataBase(), uid);
        // The old name is read before the deletion, while the profile can still be instantiated.
        // The done record therefore carries only the reference.
        if (change == kDeleteProfileBeforeChange) {
          // Only a profile is removed; a UID that names something else is left alone by the command.
          InterfacePtr<IPreflightProfile> profile = Instantiate<IPreflightProfile>(removed.objectRef);
          if (!profile) continue;
          removed.kind = uint32(Kind::kProfileRemovingBefore);
          removed.oldValue = profile->GetName();
        } else {
          removed.kind = uint32(Kind::kProfileRemovedDone);
        }
        RecordChange(removed);
      }
    } else if (change == kDuplicateProfileChange || change == kDuplicateProfileBeforeChange) {
      InterfacePtr<IDuplicatePreflightProfileCmdData> data(cmd, kDuplicatePreflightProfileCmdDataIID);
      if (!data) return;
      // The copy must already be instantiable at both notices, or nothing is recorded. A missing
      // source only leaves the running record without a name.
      InterfacePtr<IPreflightProfile> made = Instantiate<IPreflightProfile>(data->GetNewProfile());
      InterfacePtr<IPreflightProfile> source = Instantiate<IPreflightProfile>(data->GetSourceProfile());
      if (!made) return;
      record.kind =
          uint32(change == kDuplicateProfileChange ? Kind::kProfileAddedDone : Kind::kProfileAddedRunning);
      record.objectRef = data->GetNewProfile();
      // If "Print" is duplicated as "Print 2", the running record carries "Print" and the done
      // record "Print 2", read from the copy itself.
      if (change == kDuplicateProfileChange)
        record.newValue = made->GetName();
      else if (source)
        record.newValue = source->GetName();
      RecordChange(record);
    }
  }
};

const preflight::FactoryRecord<PreflightAppSettingsObserver> gPreflightAppSettingsObserverRecord{
    kPreflightAppSettingsObserverImpl};

}  // namespace
