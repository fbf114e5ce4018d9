// The test session with the plug-in registered.
#include "PlugInTestSession.h"

#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"

namespace preflighttest {

std::filesystem::path PlugInBossDefinitionsFile() {
  return std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / "plugin.json";
}

PlugInTestSession::PlugInTestSession(hostkernel::ScopedSession::Startup startup)
    : fStatus(fSession.status()) {
  if (!fStatus.ok()) return;
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  // Only the frame's own file: the other subsystems' classes name implementations this binary lacks.
  hostkernel::DefinitionSet set;
  fStatus = hostkernel::ReadBossDefinitionsFile(PlugInBossDefinitionsFile(), &set);
  if (!fStatus.ok()) return;
  fStatus = hostkernel::ApplyDefinitions(std::move(set));
  if (!fStatus.ok()) return;
  if (startup == hostkernel::ScopedSession::Startup::kFinish) fStatus = hostkernel::FinishStartup();
}

}  // namespace preflighttest
