// The script module's table of entries (ScriptModule.h).
#include "script/ScriptModule.h"

// Hands out the table through which the host reaches the engine, under an unmangled, exported name
// that must match ScriptModuleEntries::kEntryPoint. The table is a static, so the pointer stays
// good while the module is loaded, and its version field carries the value this module was built
// with.
extern "C" __attribute__((visibility("default"))) const hostscript::ScriptModuleEntries*
QuillHostScriptModuleEntries() {
  using namespace hostscript;
  static const ScriptModuleEntries entries{
      .version = hostbase::kHostModulesVersion,
      .runScriptFile = [](const QLFile& file, const ScriptData& arguments,
                          IScript* thisObject) { return RunScriptFile(file, arguments, thisObject); },
      .runScriptSource =
          [](std::string_view source, const std::string& name, const ScriptData& arguments,
             IScript* thisObject) { return RunScriptSource(source, name, arguments, thisObject); },
      .setScriptOutput = [](std::function<void(std::string_view)> sink) { SetScriptOutput(std::move(sink)); },
  };
  return &entries;
}
