// The plug-in base and the registration walk.
#include "plugin/PlugIn.h"

#include "host/IPlugInRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/ResourceFile.h"

void PlugIn::GetPluginID(PluginID* out) const {
  if (out) *out = fPluginID;
}

void PlugIn::GetResourceFile(QLFile* out) const {
  if (out) *out = preflight::PlugInResourceFile().file;
}

void PlugIn::RegisterImplementations(PluginID& plugin) {
  ISession* session = GetExecutionContextSession();
  if (!session) return;
  InterfacePtr<IPlugInRegistry> registry(session, kPlugInRegistryIID);
  if (!registry) return;
  // The plug-in has no class entries of its own, so only the implementation records travel.
  for (const preflight::ImplementationFactoryRecord* r = preflight::ImplementationFactoryListHead(); r;
       r = r->next) {
    const ImplementationID id{r->implementationID};
    registry->RegisterImplementation(plugin, id, r->create, r->destroy, r->size, r->readWrite, r->reserved1,
                                     r->reserved2);
  }
}
