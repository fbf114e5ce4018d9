// Starts the preflight machinery once the host has loaded its plug-ins, and stops it before the host
// quits: the preflight manager first, then the script-rule manager, in both directions. A manager the
// session lacks is skipped.
#include "engine/IPreflightManager.h"
#include "host/IPlugInDataVersions.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightScriptRuleManager.h"

namespace {

class PreflightStartupShutdown : public CQRUnknown<IStartupShutdownService> {
 public:
  using CQRUnknown::CQRUnknown;

  void Startup() override {
    ISession* session = GetExecutionContextSession();
    if (!session) return;
    // The version of the data written from now on; the host converts databases with older data.
    if (InterfacePtr<IPlugInDataVersions> versions(session, kPlugInDataVersionsIID); versions)
      versions->SetVersion(kVeluPluginID, kPreflightDataVersionMajor, kPreflightDataVersionMinor);
    if (InterfacePtr<IPreflightManager> manager(session, kPreflightManagerIID); manager) manager->Startup();
    // The script rules are initialised after the manager so that their rules find the rule manager running.
    if (InterfacePtr<IPreflightScriptRuleManager> scriptRules(session, kPreflightScriptRuleManagerIID);
        scriptRules)
      scriptRules->Initialize();
  }

  void Shutdown() override {
    ISession* session = GetExecutionContextSession();
    if (!session) return;
    if (InterfacePtr<IPreflightManager> manager(session, kPreflightManagerIID); manager) manager->Shutdown();
    if (InterfacePtr<IPreflightScriptRuleManager> scriptRules(session, kPreflightScriptRuleManagerIID);
        scriptRules)
      scriptRules->Shutdown();
  }
};

const preflight::FactoryRecord<PreflightStartupShutdown> gPreflightStartupShutdownRecord{
    kPreflightStartupShutdownImpl};

}  // namespace
