// The look-ups of profiles and rules, all through the utilities hub.
#include "rules/RulesAccess.h"

#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfileUtils.h"

namespace preflight::rules {
namespace {

// Forwards look-ups to the preflight utilities, which are fetched anew for each call and held only
// while it runs. Hub calls that take a database first pass it through one conversion, so callers
// may name the session by nil or by its workspace database alike. A missing hub gives nil or no
// action, and a notification without a subject is dropped, so callers test the result and need no
// other check.
InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

// The hub names the session by nil; the session workspace's own database means the same.
IDataBase* HubDataBase(IDataBase* db) {
  // Without a session `db` passes through unchanged, and nil stays nil either way.
  ISession* session = GetExecutionContextSession();
  return session && db == session->GetWorkspaceDataBase() ? nullptr : db;
}

}  // namespace

IPreflightProfileManager* QueryProfileManager(IDataBase* db) {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? hub->QueryProfileManager(HubDataBase(db)) : nullptr;
}

ISubject* QueryWorkspaceSubject(IDataBase* db) {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? hub->QueryWorkspaceSubject(HubDataBase(db)) : nullptr;
}

IPreflightOptions* QueryPreflightOptions(IDataBase* db) {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? hub->QueryPreflightOptions(HubDataBase(db)) : nullptr;
}

IPreflightRuleManager* QueryRuleManager() {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? hub->QueryRuleManager() : nullptr;
}

IPreflightProfileUtils* QueryProfileUtils() { return UtilsBoss::QueryUtils<IPreflightProfileUtils>(); }

IPreflightProfile* QueryWorkingProfile() {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? hub->QueryWorkingProfile() : nullptr;
}

// Nil gives false, so the session, when named by nil, never counts as a document.
bool IsDocumentDataBase(const IDataBase* db) { return db && db->GetRootClass() == kDocBoss; }

void ApplyDocumentOptions(IDataBase* db, IPreflightOptions* options) {
  if (InterfacePtr<IPreflightUtils> hub = Hub()) hub->ApplyDocumentOptions(HubDataBase(db), options);
}

void NotifyProfileList(IDataBase* db, ChangeID change, IID protocol, void* changedBy) {
  InterfacePtr<ISubject> subject(QueryWorkspaceSubject(db));
  if (subject) subject->Change(change, protocol, changedBy);
}

void NotifySubjectOf(const IQRUnknown* object, ChangeID change, IID protocol, void* changedBy) {
  // The subject is asked for on the object itself, so any interface of the boss will do as
  // `object`.
  InterfacePtr<ISubject> subject(object, kSubjectIID);
  if (subject) subject->Change(change, protocol, changedBy);
}

IDataBase* NamedDataBase(const IQRUnknown* command) {
  InterfacePtr<IUIDData> named(command, kCommandItemListIID);
  return named ? named->GetDataBase() : nullptr;
}

QRString TranslatedText(const QRString& key) {
  QRString text = key;
  text.SetTranslatable(true);
  // Clearing the translated mark lets Translate work on a key that was already translated. The
  // translatable mark is cleared only afterwards, so that the finished text is not taken for a key
  // again. The caller's key is untouched, since `text` is a copy.
  text.SetTranslated(false);
  text.Translate();
  text.SetTranslatable(false);
  return text;
}

}  // namespace preflight::rules
