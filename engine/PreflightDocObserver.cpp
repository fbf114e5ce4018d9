// The document observer: follows settings changes so that a document's options keep naming a profile
// that exists (renamed, removed from the session, an embedded profile removed or replaced).
#include "engine/PreflightDocObserver.h"

#include "engine/IPreflightOptions.h"
#include "engine/IPreflightSettingsChangeInfo.h"
#include "engine/PreflightGlobalObserver.h"
#include "host/CObserver.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"

namespace {

InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

// Listens on the workspace subject for settings changes, decides in Update whether the change
// touches the profile named by this document's options, and then either stores the new name or
// moves the options to another profile. It keeps no state of its own; options and hub are looked
// up afresh on each call.
class PreflightDocObserver : public CObserver {
 public:
  explicit PreflightDocObserver(IQRBoss* boss) : CObserver(boss, kPreflightDocObserverIID) {}

  void AutoAttach() override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<ISubject> subject(hub->QueryWorkspaceSubject(nullptr));
    AttachTo(subject, kPreflightSettingsProtocol);
  }

  void AutoDetach() override {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<ISubject> subject(hub->QueryWorkspaceSubject(nullptr));
    // Must ask for the subject with the same nil argument as AutoAttach, or the detach would go to
    // a different subject than the attach.
    DetachFrom(subject, kPreflightSettingsProtocol);
  }

  void Update(ChangeID theChange, ISubject*, PMIID protocol, void* changedBy) override {
    // `changedBy` is cast without a check below, so the protocol and the message have to be tested
    // first. Undo and redo messages run through the same cases as a fresh change.
    if (protocol != kPreflightSettingsProtocol || !changedBy) return;
    if (theChange != kPreflightSettingsChangedMessage && theChange != kPreflightSettingsUndoneMessage &&
        theChange != kPreflightSettingsRedoneMessage)
      return;
    const auto* change = static_cast<const IPreflightSettingsChangeInfo*>(changedBy);
    UIDRef ref;
    change->GetObjectRef(&ref);
    switch (PreflightSettingsChangeKind(change->GetKind())) {
      case PreflightSettingsChangeKind::kProfileRenamed:
        // If the options name "A" and "A" becomes "B", only the stored name is rewritten. The
        // profile itself is the same, so the options are not applied again through the hub.
        if (MatchesDocumentProfile(ref, change->GetOldValue())) {
          if (InterfacePtr<IPreflightOptions> stored = StoredOptions(); stored)
            stored->SetProfileName(change->GetNewValue());
        }
        return;
      case PreflightSettingsChangeKind::kProfileRemovingBefore:
        if (MatchesDocumentProfile(ref, change->GetOldValue())) SwitchToWorkingProfile(ref);
        return;
      case PreflightSettingsChangeKind::kEmbeddedProfileRemoved:
        if (change->GetObject() == ::GetDataBase(this)) {
          // Only options that point at an embedded profile are affected. The empty UIDRef tells
          // SwitchToWorkingProfile that there is no profile to avoid, so the working profile is
          // taken as it is.
          if (InterfacePtr<IPreflightOptions> stored = StoredOptions(); stored && stored->GetTransientFlag())
            SwitchToWorkingProfile(UIDRef());
        }
        return;
      case PreflightSettingsChangeKind::kProfileEmbeddedReplacing:
        if (change->GetObject() == ::GetDataBase(this)) SwitchToFirstDocumentProfile();
        return;
      default:
        return;
    }
  }

 private:
  InterfacePtr<IPreflightOptions> StoredOptions() const {
    InterfacePtr<IPreflightUtils> hub = Hub();
    IDataBase* db = ::GetDataBase(this);
    return InterfacePtr<IPreflightOptions>(hub && db ? hub->QueryPreflightOptions(db) : nullptr);
  }

  static IDataBase* SessionDataBase() {
    ISession* session = GetExecutionContextSession();
    return session ? session->GetWorkspaceDataBase() : nullptr;
  }

  // The change concerns the profile this document's options name: in the place the options say
  // (embedded in this document, or the session's), under the name they hold.
  bool MatchesDocumentProfile(const UIDRef& ref, const QRString& name) const {
    InterfacePtr<IPreflightOptions> stored = StoredOptions();
    IDataBase* own = ::GetDataBase(this);
    if (!stored || !own || !ref.GetDataBase()) return false;
    // The options' transient flag tells where the named profile lives: set for this document,
    // clear for the session. A profile "A" removed from the session therefore leaves a document
    // alone that uses its own embedded "A", although the names are equal.
    const bool inDocument = ref.GetDataBase() == own;
    if (!inDocument && ref.GetDataBase() != SessionDataBase()) return false;
    if ((stored->GetTransientFlag() != kFalse) != inDocument) return false;
    QRString compared = name;
    // Without a name in the change, the profile is read from the database, which works only while
    // it still exists there; an invalid UID or a missing profile counts as no match.
    if (compared.IsEmpty()) {
      if (!ref.GetDataBase()->IsValidUID(ref.GetUID())) return false;
      InterfacePtr<IPreflightProfile> profile(static_cast<IPreflightProfile*>(
          ref.GetDataBase()->Instantiate(ref.GetUID(), kPreflightProfileIID)));
      if (!profile) return false;
      compared = profile->GetName();
    }
    return stored->GetProfileName() == compared;
  }

  // `ref` is the profile about to disappear, or empty if there is none to avoid. If neither the
  // working nor the default profile can be had, the options stay unchanged.
  void SwitchToWorkingProfile(const UIDRef& ref) {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<IPreflightProfile> chosen(hub->QueryWorkingProfile());
    // The working profile itself is going: the default profile takes its place.
    if (!chosen || (ref.GetDataBase() && ref.GetUID() != kInvalidUID && ::GetUIDRef(chosen) == ref))
      chosen.reset(hub->QueryDefaultProfile());
    if (!chosen) return;
    ApplyProfile(hub, chosen->GetName());
  }

  void SwitchToFirstDocumentProfile() {
    InterfacePtr<IPreflightUtils> hub = Hub();
    if (!hub) return;
    InterfacePtr<IPreflightProfile> first(hub->QueryFirstProfile(::GetDataBase(this)));
    if (!first) return;
    // The flag stays clear: applying the options looks the name up in the session's list.
    ApplyProfile(hub, first->GetName());
  }

  void ApplyProfile(IPreflightUtils* hub, const QRString& name) {
    InterfacePtr<IPreflightOptions> stored = StoredOptions();
    InterfacePtr<IPreflightOptions> copy(hub->CreateOptionsCopy(stored));
    if (!copy) return;
    // The options will name a session profile from now on, so the flag is cleared along with the
    // change of name; left set, MatchesDocumentProfile would look for the new name among the
    // embedded profiles. Both edits are made on a copy, and the document gets them together
    // through SetDocumentOptions.
    copy->SetTransientFlag(kFalse);
    copy->SetProfileName(name);
    (void)hub->SetDocumentOptions(::GetDataBase(this), copy);
  }
};

const preflight::FactoryRecord<PreflightDocObserver> gPreflightDocObserverRecord{kPreflightDocObserverImpl};

}  // namespace
