// The host's scripting numbers: the error codes a script request can end with, the host's scripting
// classes, interfaces and implementations, and the four-character codes of the host's own script
// objects. Numbers the host chooses for itself lie in 30700 to 30759 (every role); the others are
// fixed by the plug-ins' data and used as given.
#pragma once

#include "host/ErrorCode.h"
#include "host/IDs.h"
#include "host/ScriptData.h"

// ---- Error codes (ScriptData.h has 30475 object not found, 30477 bad value, 30481 out of range) ----

// The object refuses the action (deleting what cannot be deleted, running what may not run now).
constexpr ErrorCode kScriptActionRefusedError = 30476;
// The property cannot be set.
constexpr ErrorCode kReadOnlyScriptPropertyError = 30478;
// A parameter the method needs was not given.
constexpr ErrorCode kMissingScriptParameterError = 30479;
// A script ended with an exception that carries no error number of the host.
constexpr ErrorCode kScriptThrewError = 30480;
// A script file does not compile.
constexpr ErrorCode kScriptSyntaxError = 30483;
// A script file cannot be read (missing, not a regular file, too large, not UTF-8).
constexpr ErrorCode kScriptFileError = 30484;
// A method that runs preflight was called while a rule's visit is on the stack.
constexpr ErrorCode kScriptReentryError = 30486;
// The object is gone or not suitable for the request.
constexpr ErrorCode kInvalidScriptObjectError = 30614;
// The object has no such property, method or element (also any code the definitions do not know).
constexpr ErrorCode kScriptPropertyNotFoundError = 30615;

// ---- Classes ----------------------------------------------------------------------------------------

// The preference objects that PrefsScriptProvider makes (a proxy with a script type and a parent).
constexpr ClassID kPreferenceScriptBoss{30474};
// The host's own script providers.
constexpr ClassID kApplicationScriptProviderBoss{30700};
constexpr ClassID kDocumentScriptProviderBoss{30701};
constexpr ClassID kBookScriptProviderBoss{30702};
// A plain proxy script object with a script type, a parent and an integer (for singletons).
constexpr ClassID kProxyScriptBoss{30703};

// ---- Interfaces ---------------------------------------------------------------------------------------

// The integer carried by proxy script objects: IIntData (host/IIntData.h) under its own ID, served by
// the command data's implementation (kIntDataImpl).
constexpr IID kIntDataIID{4098};
constexpr IID kScriptProviderIID{30704};

// ---- Implementations -----------------------------------------------------------------------------------

constexpr ImplementationID kScriptParentImpl{30710};
constexpr ImplementationID kPreferenceScriptImpl{30712};
constexpr ImplementationID kProxyScriptImpl{30713};
constexpr ImplementationID kApplicationScriptImpl{30714};
constexpr ImplementationID kDocumentScriptImpl{30715};
constexpr ImplementationID kBookScriptImpl{30716};
constexpr ImplementationID kBookContentScriptImpl{30717};
constexpr ImplementationID kApplicationScriptProviderImpl{30718};
constexpr ImplementationID kDocumentScriptProviderImpl{30719};
constexpr ImplementationID kBookScriptProviderImpl{30720};
constexpr ImplementationID kScriptUtilsImpl{30721};
constexpr ImplementationID kScriptRequestUtilsImpl{30722};
constexpr ImplementationID kFolderLocatorImpl{30723};
constexpr ImplementationID kProfileQLXUtilsImpl{30724};
constexpr ImplementationID kScriptErrorStringServiceImpl{30725};
constexpr ClassID kScriptErrorStringServiceBoss{30726};

// ---- Four-character codes of the host's script objects ---------------------------------------------

namespace ScriptCodes {
constexpr ScriptID Code(const char (&code)[5]) { return ScriptID(FourCC(code)); }

// Script types.
inline constexpr ScriptID kApplicationType = Code("capp");
inline constexpr ScriptID kDocumentType = Code("docu");
inline constexpr ScriptID kBookType = Code("Book");
inline constexpr ScriptID kBookContentType = Code("bkCt");

// Specifier forms (IScript::GetScriptObject).
inline constexpr ScriptID kFormByID = Code("ID  ");
inline constexpr ScriptID kFormByName = Code("name");
inline constexpr ScriptID kFormByIndex = Code("indx");

// Properties every object may have.
inline constexpr ScriptID kIDProperty = Code("ID  ");
inline constexpr ScriptID kNameProperty = Code("pnam");
inline constexpr ScriptID kIndexProperty = Code("pidx");
inline constexpr ScriptID kParentProperty = Code("prnt");
inline constexpr ScriptID kFilePathProperty = Code("fpth");
inline constexpr ScriptID kVersionProperty = Code("vers");

// Methods and their parameters.
inline constexpr ScriptID kCreateMethod = Code("crel");
inline constexpr ScriptID kDeleteMethod = Code("delo");
inline constexpr ScriptID kOpenMethod = Code("open");
inline constexpr ScriptID kCloseMethod = Code("clos");
inline constexpr ScriptID kFileParameter = Code("kfil");

// The property of a run's argument record that holds the arguments.
inline constexpr ScriptID kArgumentsProperty = Code("pArg");
}  // namespace ScriptCodes
