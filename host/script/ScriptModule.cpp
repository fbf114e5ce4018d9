// The host's side of the script module (ScriptModule.h): the engine's functions, defined here as
// forwarders to the module, which is opened the first time one of them is called. Weak, so that a
// program built from the engine's own sources takes those instead.
#include "script/ScriptModule.h"

namespace hostscript {
namespace {

const hostbase::OpenedModule<ScriptModuleEntries>& Module() {
  return hostbase::OpenedModule<ScriptModuleEntries>::Get();
}

RunOutcome CannotRun(const std::string& reason) {
  RunOutcome outcome;
  outcome.code = kFailure;
  outcome.message = reason;
  return outcome;
}

}  // namespace

__attribute__((weak)) RunOutcome RunScriptFile(const QLFile& file, const ScriptData& arguments,
                                               IScript* thisObject) {
  const auto& m = Module();
  return m.entries ? m.entries->runScriptFile(file, arguments, thisObject) : CannotRun(m.reason);
}

__attribute__((weak)) RunOutcome RunScriptSource(std::string_view source, const std::string& name,
                                                 const ScriptData& arguments, IScript* thisObject) {
  const auto& m = Module();
  return m.entries ? m.entries->runScriptSource(source, name, arguments, thisObject) : CannotRun(m.reason);
}

__attribute__((weak)) void SetScriptOutput(std::function<void(std::string_view)> sink) {
  if (const auto& m = Module(); m.entries) m.entries->setScriptOutput(std::move(sink));
}

}  // namespace hostscript
