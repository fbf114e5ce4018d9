// The session's index of service providers: one provider boss per class that has
// IZorpServiceProvider, made once, in class-definition order, and indexed by the service IDs it names.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace hostkernel {

class SessionState;

class ServiceIndex {
 public:
  // New classes were defined: the next query looks for new provider classes.
  void MarkStale();
  // Makes a provider boss for every provider class that has none yet. Queries made by a provider
  // while it is being made see the index as it stands.
  void Ensure(SessionState& state);
  // Releases every provider boss.
  void Clear();
  // Releases the providers whose class is no longer defined (a plug-in load that was undone).
  void DropUndefined(SessionState& state);

  int32 Count(SessionState& state, ServiceID service);
  IQRUnknown* QueryNth(SessionState& state, ServiceID service, int32 n, IID iid);
  IQRUnknown* QueryByClass(SessionState& state, ServiceID service, ClassID cls, IID iid);
  IQRUnknown* QueryDefault(SessionState& state, ServiceID service, IID iid);
  std::vector<ServiceInfo> List(SessionState& state);

 private:
  struct Provider {
    ClassID cls;
    InterfacePtr<IZorpServiceProvider> provider;
    std::vector<ServiceID> ids;
    bool isDefault = false;
  };
  // The provider that `choose` takes from the providers of `service`, in registry order.
  template <class Choose>
  InterfacePtr<IZorpServiceProvider> Pick(SessionState& state, ServiceID service, Choose choose);
  static IQRUnknown* Query(const InterfacePtr<IZorpServiceProvider>& provider, IID iid);

  std::recursive_mutex fMutex;
  std::vector<Provider> fProviders;  // registry order
  std::map<ServiceID, std::vector<size_t>> fByService;
  std::atomic<bool> fStale{true};  // set without the lock: registries change under their own
  bool fBuilding = false;
};

}  // namespace hostkernel
