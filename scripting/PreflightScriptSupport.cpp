// What the preflight script providers share.
#include "scripting/PreflightScriptSupport.h"

#include "host/IDataBase.h"
#include "host/IIntData.h"
#include "host/IProfileQLXUtils.h"
#include "host/IScriptRequestUtils.h"
#include "host/IScriptUtils.h"
#include "host/ScriptCodes.h"
#include "host/Session.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/PreflightGlobals.h"
#include "rules/IPreflightProfile.h"
#include "scripting/PreflightScriptCodes.h"

namespace preflightscript {

// Gathers the helpers that script providers call to reach preflight services, to move between
// processes and their script objects, to report request errors and to prepare profile names.
// Services are looked up anew on each call, and the lookups give nil when a link in the chain is
// missing, so callers must test what they get. A process object holds just a process ID:
// ProcessObject stores it, and ProcessOf reads it back and searches the process manager for it.
InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

InterfacePtr<Facade::IPreflightFacade> FacadeOf() {
  return InterfacePtr<Facade::IPreflightFacade>(UtilsBoss::QueryUtils<Facade::IPreflightFacade>());
}

InterfacePtr<IPreflightManager> Manager() {
  return InterfacePtr<IPreflightManager>(GetExecutionContextSession(), kPreflightManagerIID);
}

InterfacePtr<IPreflightProcessManager> ProcessManager() {
  InterfacePtr<IPreflightManager> manager = Manager();
  return InterfacePtr<IPreflightProcessManager>(manager ? manager->QueryProcessManager() : nullptr);
}

uint32 ProcessIDOf(const IScript* object) {
  InterfacePtr<IIntData> id(object, kIntDataIID);
  // The ID is stored as a signed integer and cast back here, so a large one survives the trip:
  // 4294967295 is held as -1 and read as 4294967295. An object without integer data gives 0.
  return id ? uint32(id->Get()) : 0;
}

InterfacePtr<IPreflightProcess> ProcessOf(IScript* object) {
  InterfacePtr<IPreflightProcessManager> processes = ProcessManager();
  if (!processes || !object) return nullptr;
  // The search runs on each call because the script object can outlive its process; a negative
  // index then becomes nil.
  const int32 index = processes->FindProcessIndexByID(ProcessIDOf(object));
  if (index < 0) return nullptr;
  return InterfacePtr<IPreflightProcess>(processes->QueryNthProcess(index));
}

InterfacePtr<IScript> ProcessObject(const ScriptInfo& context, IPreflightProcess* process) {
  InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
  if (!utils || !process) return nullptr;
  InterfacePtr<IScript> parent(utils->QueryDefaultParent());
  return InterfacePtr<IScript>(utils->CreateProxyScriptObject(context, kPreflightProcessScriptBoss,
                                                              PreflightScriptCodes::kProcessType, parent,
                                                              int32(process->GetProcessID())));
}

InterfacePtr<IScript> ScriptObjectOf(const IQRUnknown* object) {
  return InterfacePtr<IScript>(object ? static_cast<IScript*>(object->QueryInterface(kScriptIID)) : nullptr);
}

ErrorCode ReadOnly(IScriptRequestData* data, ScriptID code) {
  InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
  return utils ? utils->ReportReadOnly(data, code) : kReadOnlyScriptPropertyError;
}

ErrorCode MissingParameter(IScriptRequestData* data, ScriptID code) {
  InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
  return utils ? utils->ReportMissingParameter(data, code) : kMissingScriptParameterError;
}

ErrorCode BadParameter(IScriptRequestData* data, ScriptID code, ErrorCode error) {
  InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
  // The caller's error doubles as the fallback here, whereas the two functions above fall back on
  // a fixed code.
  return utils ? utils->ReportBadParameter(data, code, error) : error;
}

bool IsDefaultProfileName(const QRString& name) {
  // The comparison is with the untranslated key, so a name that has been through ShownProfileName
  // may no longer match. Test the stored name, not the shown one.
  return name.Units() == preflight::DefaultProfileNameKey().Units();
}

QRString ShownProfileName(const QRString& name) {
  QRString shown = name;
  if (IsDefaultProfileName(name)) {
    // Only the default profile's key is translated; a name chosen by a user passes through
    // unchanged.
    shown = QRString(name.GetUTF8String(), QRString::TranslateDuringCall::kYes);
  }
  shown.SetTranslatable(false);
  return shown;
}

ClassID RootClassOf(IDataBase* db) { return db ? db->GetRootClass() : kInvalidClass; }

bool IsInterchange() {
  // Without the profile utilities the answer is false, so the request is treated as an ordinary
  // one.
  InterfacePtr<IProfileQLXUtils> qlx(UtilsBoss::QueryUtils<IProfileQLXUtils>());
  return qlx && qlx->IsInterchangeActive();
}

bool IsDefaultProfile(const IPreflightProfile* profile) {
  return profile && IsDefaultProfileName(profile->GetName());
}

QRString TranslatedKey(const QRString& key) {
  QRString text(key.GetUTF8String(), QRString::TranslateDuringCall::kYes);
  // The text is already translated at this point; clearing the flag keeps it from being taken for
  // a key again.
  text.SetTranslatable(false);
  return text;
}

InterfacePtr<IScript> InstantiateScript(IDataBase* db, UID uid) {
  // The UID is checked against the database before it is instantiated, so one that the database
  // does not hold gives nil.
  if (!db || !uid.IsValid() || !db->IsValidUID(uid)) return nullptr;
  return InterfacePtr<IScript>(static_cast<IScript*>(db->Instantiate(uid, kScriptIID)));
}

}  // namespace preflightscript
