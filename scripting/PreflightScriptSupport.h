// What the preflight script providers share: the session's managers, the request utilities' errors,
// the script objects of processes and profiles, and names as scripts read them.
#pragma once

#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/IScript.h"
#include "host/IScriptRequestData.h"
#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "plugin/IPreflightUtils.h"

class IDataBase;
class IPreflightProfile;

namespace Facade {
class IPreflightFacade;
}

namespace preflightscript {

InterfacePtr<IPreflightUtils> Hub();
InterfacePtr<Facade::IPreflightFacade> FacadeOf();
// The session's preflight manager (on the execution-context session) and its process manager.
InterfacePtr<IPreflightManager> Manager();
InterfacePtr<IPreflightProcessManager> ProcessManager();

// The process a process object names by its ID; nil when it is gone.
InterfacePtr<IPreflightProcess> ProcessOf(IScript* object);
// The process ID a process object holds (its integer data).
uint32 ProcessIDOf(const IScript* object);
// A new process object (under the default parent) for the process.
InterfacePtr<IScript> ProcessObject(const ScriptInfo& context, IPreflightProcess* process);

// The script object of a plug-in or host object; nil when it has none.
InterfacePtr<IScript> ScriptObjectOf(const IQRUnknown* object);

// The request utilities' errors (their codes when the utilities are missing).
ErrorCode ReadOnly(IScriptRequestData* data, ScriptID code);
ErrorCode MissingParameter(IScriptRequestData* data, ScriptID code);
ErrorCode BadParameter(IScriptRequestData* data, ScriptID code, ErrorCode error);

// Whether a profile name is the stored name of the session's default profile (the untranslated key).
bool IsDefaultProfileName(const QRString& name);
// A profile's name as scripts read it: the default profile's key translated; not translatable.
QRString ShownProfileName(const QRString& name);

// The class of a database's root object (kDocBoss for a document, kBookBoss for a book).
ClassID RootClassOf(IDataBase* db);

// Whether the current request belongs to an interchange read or write (keys travel as stored).
bool IsInterchange();
// Whether a profile is the session's default profile (its stored name is the key).
bool IsDefaultProfile(const IPreflightProfile* profile);
// A key made into its translated text, marked not translatable.
QRString TranslatedKey(const QRString& key);
// The script object of the boss that `db` holds under `uid` (nil when there is none).
InterfacePtr<IScript> InstantiateScript(IDataBase* db, UID uid);

}  // namespace preflightscript
