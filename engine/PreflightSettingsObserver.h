// The base of the two settings observers (the session's profile list, and one document's embedded
// profiles): it turns profile-command notifications into settings-change records, broadcasts them on
// the settings protocol of the session workspace's subject, and keeps them in an undo cookie so that
// undo and redo, which send no notifications, broadcast them again.
#pragma once

#include <memory>

#include "engine/PreflightSettingsChangeInfo.h"
#include "host/CObserver.h"
#include "host/IDs.h"
#include "host/IInvalHandler.h"

class ICommand;
class IDataBase;
class ISubject;
class PreflightSettingsInvalCookie;
class PreflightSettingsInvalHandler;
class PreflightSettingsObserver;

// The observers on the session (the application's) and on each document.
constexpr IID kPreflightAppSettingsObserverIID{80463};
// kPreflightSettingsObserverIID (80464) is in engine/PreflightDocResponder.h.
constexpr InvalHandlerTypeID kPreflightSettingsInvalHandlerID = 80386;

// What outlives the observer: the handler stays on the database, and its cookies with the undo steps,
// after the observer went (a document's observer goes with its document). They reach the observer
// through the link only, which the observer clears when it goes.
struct PreflightSettingsObserverLink {
  PreflightSettingsObserver* observer = nullptr;
};

class PreflightSettingsObserver : public CObserver {
 public:
  PreflightSettingsObserver(IQRBoss* boss, PMIID attachIID);
  ~PreflightSettingsObserver() override;

  // Attaches to the subclass's subjects; then, once, attaches an invalidation handler to the settings
  // database when that database keeps undo steps.
  void AutoAttach() override;
  // Detaches from the subjects; the handler stays, since the undo steps recorded so far need it.
  void AutoDetach() override;

  // Attaches to (or detaches from) the subclass's subjects and protocols, each through AttachTo.
  virtual void AttachAll(bool attach);
  // Attaches when not yet attached, or detaches when attached; nothing for a nil subject.
  void AttachTo(bool attach, ISubject* subject, PMIID protocol);
  // Keeps a copy in the undo step the host is collecting, if any, then broadcasts the record.
  void RecordChange(const PreflightSettingsChangeInfo& record);
  // The database whose undo steps carry the records: the observer's own by default.
  virtual IDataBase* GetSettingsDataBase();
  // Undo: the cookie's records last first, old and new values exchanged and each kind replaced by its
  // undo partner, as kPreflightSettingsUndoneMessage. Redo: first to last, unchanged, as
  // kPreflightSettingsRedoneMessage. Replays are not recorded again.
  void ReplayChanges(const PreflightSettingsInvalCookie& cookie, bool redo);
  // The host's requests to invalidate everything for a step recorded before the handler came: a
  // settings change cannot be rebuilt from nothing, so they change nothing.
  virtual void InvalidateAllFirst() {}
  virtual void InvalidateAllSecond() {}
  void ForgetInvalHandler() { fHandler = nullptr; }

 protected:
  using CObserver::AttachTo;
  // The records of protocol 80408 (a profile's rules, data, states or name changed), the same for both
  // observers: kind 2 for the rule commands, kind 1 then kind 2 for the update command.
  void RecordProfileChange(ChangeID change, const ICommand* cmd, void* object, bool flag);
  // Broadcasts on the settings protocol of the session workspace's subject.
  static void Broadcast(ChangeID message, const PreflightSettingsChangeInfo& record);

 private:
  std::shared_ptr<PreflightSettingsObserverLink> fLink;
  PreflightSettingsInvalHandler* fHandler = nullptr;  // the database's; cleared when it goes
};
