// The kernel's own classes: the session with its registries, the workspace, the application and the
// utilities boss. Other areas and plug-ins add their interfaces onto these.
#include "host/HostIDs.h"
#include "host/IPlugInRegistry.h"
#include "host/IServiceRegistry.h"
#include "host/Session.h"
#include "kernel/KernelImpls.h"

namespace hostkernel {

void DefineKernelClasses(DefinitionSet& set) {
  set.implementations.push_back(SessionImplRecord());
  set.implementations.push_back(PlugInRegistryImplRecord());
  set.implementations.push_back(ServiceRegistryImplRecord());
  set.classes.push_back({kSessionBoss,
                         "kSessionBoss",
                         {},
                         {{ISession::kDefaultIID, kSessionImpl},
                          {kPlugInRegistryIID, kPlugInRegistryImpl},
                          {kServiceRegistryIID, kServiceRegistryImpl}}});
  set.classes.push_back({kWorkspaceBoss, "kWorkspaceBoss", {}, {}});
  set.classes.push_back({kApplicationBoss, "kApplicationBoss", {}, {}});
  set.classes.push_back({kUtilsBoss, "kUtilsBoss", {}, {}});
}

}  // namespace hostkernel
