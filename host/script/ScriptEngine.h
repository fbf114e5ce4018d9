// The host's script engine: `.qjs` files (ECMAScript 5.1) run in an embedded Duktape heap, one heap
// per run, bound to the scripting dispatch. A script sees the application as `app` (its parent of
// every other object), the objects of the host and the plug-ins with the properties, methods and
// elements the scripting definitions name, `translate()`, `File`, `enumeration()` and `print()`,
// and the run's argument record as `scriptArgs` (its "pArg" property also as `args`). A request that
// fails throws an Error whose `number` is the host's error code and whose message is its text; an
// exception the script does not catch ends the run with that number (kScriptThrewError when it
// carries none).
//
// The engine has no execution time-out: a script that loops for ever holds its caller for ever.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/ErrorCode.h"
#include "host/IScript.h"
#include "host/QLFile.h"
#include "host/ScriptData.h"

namespace hostscript {

struct RunOutcome {
  ErrorCode code = kSuccess;
  // The script's completion value (its last expression statement's value).
  ScriptData result;
  // On failure: "file:line: message".
  std::string message;
};

// The largest script file run.
inline constexpr uint64 kMaxScriptFileBytes = uint64(16) << 20;
// The memory one run may take; past it an allocation fails inside the script (a RangeError).
inline constexpr size_t kMaxScriptHeapBytes = size_t(512) << 20;

// Reads the file through FileReader (a regular UTF-8 file of at most kMaxScriptFileBytes) and runs
// it. `thisObject` (may be nil) is the script's `this`.
RunOutcome RunScriptFile(const QLFile& file, const ScriptData& arguments, IScript* thisObject);
// Runs source text under `name` (for its messages).
RunOutcome RunScriptSource(std::string_view source, const std::string& name, const ScriptData& arguments,
                           IScript* thisObject);

// Where `print()` writes: one call per print, its text ending in a line feed. Standard output by
// default; an empty sink restores it.
void SetScriptOutput(std::function<void(std::string_view)> sink);

}  // namespace hostscript
