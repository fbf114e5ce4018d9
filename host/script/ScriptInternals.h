// What the files of the scripting area share and the rest of the host does not see.
#pragma once

#include <string>

#include "host/ErrorCode.h"
#include "host/IDs.h"

class IScript;
class IScriptProvider;

namespace hostscript {

// The application's script object (on the application boss), with a reference; nil without a
// session.
IScript* QueryApplicationScript();

// The provider of class `cls` for the running session, made at the first request and kept until
// the session ends, with a reference; nil when the class cannot be made or is no provider.
IScriptProvider* QueryProvider(ClassID cls);

// The text of an error code for a script's message: the error-string services' (translated), else
// the host's own text of its scripting codes, else "error N".
std::string ErrorText(ErrorCode code);

}  // namespace hostscript
