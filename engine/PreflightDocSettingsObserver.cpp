// A document's settings observer: the profiles embedded in that document. Its records name the
// document's database as their object, with the flag false; the document's undo steps keep them.
#include "engine/PreflightDocResponder.h"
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
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using Kind = PreflightSettingsChangeKind;

// Turns profile changes in one document into settings change records. AttachAll subscribes to two
// protocols on the subject of the document's workspace, and Update sorts what arrives: changes to
// a profile itself go to RecordProfileChange, while embedding and deleting are read from the
// command's data and end in RecordChange. Removals are recorded from the before-change messages
// and a new embedding from the message that follows it, so replacing a profile leaves two records.
class PreflightDocSettingsObserver final : public PreflightSettingsObserver {
 public:
  explicit PreflightDocSettingsObserver(IQRBoss* boss)
      : PreflightSettingsObserver(boss, kPreflightSettingsObserverIID) {}

  void AttachAll(bool attach) override {
    IDataBase* db = ::GetDataBase(this);
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<ISubject> subject(hub && db ? hub->QueryWorkspaceSubject(db) : nullptr);
    AttachTo(attach, subject, kPreflightProfileManagerProtocol);
    AttachTo(attach, subject, kPreflightProfileProtocol);
  }

  void Update(ChangeID change, ISubject*, PMIID protocol, void* changedBy) override {
    IDataBase* db = ::GetDataBase(this);
    const auto* cmd = static_cast<const ICommand*>(changedBy);
    if (!db) return;
    if (protocol == kPreflightProfileProtocol) {
      // Handled before the null test on the command, so RecordProfileChange can be given a null
      // command.
      RecordProfileChange(change, cmd, db, false);
      return;
    }
    if (protocol != kPreflightProfileManagerProtocol || !cmd) return;
    PreflightSettingsChangeInfo record(change.Get(), db, false);
    if (change == kEmbedProfileBeforeChange) {
      InterfacePtr<IEmbedPreflightProfileCmdData> data(cmd, kEmbedPreflightProfileCmdDataIID);
      // Only an embedding that displaces a profile is of interest here. A first embedding has no
      // valid previous UID and is recorded by the later message alone.
      if (!data || !data->GetPreviousProfileUID().IsValid()) return;
      InterfacePtr<IPreflightProfile> embedding(data->QueryProfile());
      // With a profile to embed, the old one is being replaced; without one, the command simply
      // takes the old one away.
      record.kind = uint32(embedding ? Kind::kReplacedProfileRemoved : Kind::kEmbeddedProfileRemoved);
      record.objectRef = UIDRef(db, data->GetPreviousProfileUID());
      record.oldValue = data->GetPreviousProfileName();
      RecordChange(record);
    } else if (change == kEmbedProfileChange) {
      InterfacePtr<IEmbedPreflightProfileCmdData> data(cmd, kEmbedPreflightProfileCmdDataIID);
      if (!data || !data->GetEmbeddedProfileUID().IsValid()) return;
      InterfacePtr<IPreflightProfile> embedded(data->QueryProfile());
      // Pairs with the before-change record: embedding over profile 12 as profile 15 first records
      // 12 as replaced, then 15 as embedded replacing. With no previous profile the single record
      // is a plain embedding.
      record.kind = uint32(data->GetPreviousProfileUID().IsValid() ? Kind::kProfileEmbeddedReplacing
                                                                   : Kind::kProfileEmbedded);
      record.objectRef = UIDRef(db, data->GetEmbeddedProfileUID());
      // For an embedding the old-value field carries the name of the profile just embedded, and
      // stays unset when the command has no profile.
      if (embedded) record.oldValue = embedded->GetName();
      RecordChange(record);
    } else if (change == kDeleteProfileBeforeChange) {
      InterfacePtr<IDeletePreflightProfileCmdData> data(cmd, kDeletePreflightProfileCmdDataIID);
      if (!data) return;
      const UIDList profiles = data->GetProfiles();
      UIDList seen(db);
      for (UID uid : profiles.UIDs()) {
        // Each profile gets one record however often the command lists it: 7, 7, invalid, 9 leads
        // to records for 7 and 9 only.
        if (!uid.IsValid() || seen.Contains(uid)) continue;
        seen.Append(uid);
        // The name is read from the profile itself, which is why this happens on the before-change
        // message. A UID that the database does not know, or that gives no profile, is skipped.
        InterfacePtr<IPreflightProfile> profile(static_cast<IPreflightProfile*>(
            db->IsValidUID(uid) ? db->Instantiate(uid, kPreflightProfileIID) : nullptr));
        if (!profile) continue;
        // Every removal starts from a fresh copy of the common record, so it shares the change,
        // database and flag but nothing of the profile before it.
        PreflightSettingsChangeInfo removed = record;
        removed.kind = uint32(Kind::kEmbeddedProfileRemoved);
        removed.objectRef = UIDRef(db, uid);
        removed.oldValue = profile->GetName();
        RecordChange(removed);
      }
    }
  }
};

const preflight::FactoryRecord<PreflightDocSettingsObserver> gPreflightDocSettingsObserverRecord{
    kPreflightDocSettingsObserverImpl};

}  // namespace
