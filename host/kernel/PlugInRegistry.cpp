// The session's IPlugInRegistry: where a plug-in hands over its implementation factory records.
#include "host/HostIDs.h"
#include "host/IPlugInRegistry.h"
#include "kernel/KernelImpls.h"
#include "kernel/SessionState.h"

namespace hostkernel {
namespace {

class PlugInRegistryImpl final : public CQRUnknown<IPlugInRegistry> {
 public:
  explicit PlugInRegistryImpl(IQRBoss* boss) : CQRUnknown(boss), fState(CurrentState()) {}

  void RegisterImplementation(const PluginID& plugin, const ImplementationID& impl,
                              ImplementationCreateFn create, ImplementationDestroyFn destroy,
                              ImplementationSizeFn size, ImplementationReadWriteFn readWrite,
                              void* /*reserved1*/, void* /*reserved2*/) override {
    if (!fState) return;
    ImplementationRecord r;
    r.id = impl;
    r.create = create;
    r.destroy = destroy;
    r.size = size;
    r.readWrite = readWrite;
    r.plugin = plugin;
    fState->RegisterPlugInImplementation(std::move(r));
  }

  // Class entries carry nothing the stand-in host uses; they are accepted and ignored.
  void RegisterClassEntry(const PluginID& /*plugin*/, const uint32& /*entryID*/,
                          const void* /*entry*/) override {}

 private:
  SessionState* fState;
};

}  // namespace

ImplementationRecord PlugInRegistryImplRecord() {
  return MakeHostImplementation<PlugInRegistryImpl>(kPlugInRegistryImpl, "kPlugInRegistryImpl");
}

}  // namespace hostkernel
