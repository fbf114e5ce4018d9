// The script engine is a host module (base/HostModule.h), libquillhost-script.so, which alone links
// Duktape: a run that runs no script does not load it. The host's own definitions of the engine's
// functions (ScriptModule.cpp) forward to the module's through this table.
#pragma once

#include "base/HostModule.h"
#include "script/ScriptEngine.h"

namespace hostscript {

struct ScriptModuleEntries {
  static constexpr char kFileName[] = "libquillhost-script.so";
  static constexpr char kEntryPoint[] = "QuillHostScriptModuleEntries";
  static constexpr char kWhat[] = "the script engine";
  uint32 version = hostbase::kHostModulesVersion;
  RunOutcome (*runScriptFile)(const QLFile& file, const ScriptData& arguments, IScript* thisObject) = nullptr;
  RunOutcome (*runScriptSource)(std::string_view source, const std::string& name, const ScriptData& arguments,
                                IScript* thisObject) = nullptr;
  void (*setScriptOutput)(std::function<void(std::string_view)> sink) = nullptr;
  bool Complete() const { return runScriptFile && runScriptSource && setScriptOutput; }
};

}  // namespace hostscript
