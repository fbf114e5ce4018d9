// The session's service registry: provider bosses made once, in class-definition order.
#include "kernel/ServiceRegistry.h"

#include "host/HostIDs.h"
#include "host/QRString.h"
#include "kernel/KernelImpls.h"
#include "kernel/SessionState.h"

namespace hostkernel {
namespace {

class ServiceRegistryImpl final : public CQRUnknown<IServiceRegistry> {
 public:
  explicit ServiceRegistryImpl(IQRBoss* boss) : CQRUnknown(boss), fState(CurrentState()) {}
  int32 GetServiceProviderCount(ServiceID service) const override {
    return fState ? fState->services.Count(*fState, service) : 0;
  }
  IQRUnknown* QueryNthServiceProvider(ServiceID service, int32 n, IID iid) const override {
    return fState ? fState->services.QueryNth(*fState, service, n, iid) : nullptr;
  }
  IQRUnknown* QueryServiceProviderByClassID(ServiceID service, ClassID cls, IID iid) const override {
    return fState ? fState->services.QueryByClass(*fState, service, cls, iid) : nullptr;
  }
  IQRUnknown* QueryDefaultServiceProvider(ServiceID service, IID iid) const override {
    return fState ? fState->services.QueryDefault(*fState, service, iid) : nullptr;
  }

 private:
  SessionState* fState;
};

}  // namespace

ImplementationRecord ServiceRegistryImplRecord() {
  return MakeHostImplementation<ServiceRegistryImpl>(kServiceRegistryImpl, "kServiceRegistryImpl");
}

void ServiceIndex::MarkStale() { fStale = true; }

void ServiceIndex::Ensure(SessionState& state) {
  std::lock_guard lock(fMutex);
  if (fBuilding || !fStale.exchange(false)) return;
  fBuilding = true;
  std::vector<ClassID> candidates;
  {
    std::lock_guard registryLock(state.mutex);
    for (const auto& c : state.classes.Classes()) {
      for (const InterfaceEntry& e : state.classes.Resolve(c.id)) {
        if (e.iid == IZorpServiceProvider::kDefaultIID) candidates.push_back(c.id);
      }
    }
  }
  for (ClassID cls : candidates) {
    bool known = false;
    for (const Provider& p : fProviders) known = known || p.cls == cls;
    if (known) continue;
    IQRBoss* boss = NewBoss(cls, nullptr, kInvalidUID);
    if (!boss) continue;
    InterfacePtr<IZorpServiceProvider> provider(
        static_cast<IZorpServiceProvider*>(boss->QueryInterface(IZorpServiceProvider::kDefaultIID)));
    boss->Release();
    if (!provider) continue;
    Provider entry{cls, provider, {}, provider->IsDefaultServiceProvider()};
    provider->GetServiceIDs(entry.ids);
    const size_t index = fProviders.size();
    for (ServiceID id : entry.ids) {
      auto& list = fByService[id];
      // A provider that names a service twice is still one provider of it.
      if (list.empty() || list.back() != index) list.push_back(index);
    }
    fProviders.push_back(std::move(entry));
  }
  fBuilding = false;
}

void ServiceIndex::Clear() {
  std::vector<Provider> old;
  {
    std::lock_guard lock(fMutex);
    old.swap(fProviders);
    fByService.clear();
    fStale = true;
  }
  // Released outside the lock: a provider's destructor may ask the registry again.
  while (!old.empty()) old.pop_back();
}

void ServiceIndex::DropUndefined(SessionState& state) {
  std::vector<Provider> dropped;
  {
    std::lock_guard lock(fMutex);
    std::vector<Provider> kept;
    for (Provider& p : fProviders) {
      bool defined = false;
      {
        std::lock_guard registryLock(state.mutex);
        defined = state.classes.Contains(p.cls);
      }
      (defined ? kept : dropped).push_back(std::move(p));
    }
    fProviders = std::move(kept);
    fByService.clear();
    for (size_t index = 0; index < fProviders.size(); ++index) {
      for (ServiceID id : fProviders[index].ids) {
        auto& list = fByService[id];
        if (list.empty() || list.back() != index) list.push_back(index);
      }
    }
  }
  // Released outside the lock, as in Clear.
  while (!dropped.empty()) dropped.pop_back();
}

int32 ServiceIndex::Count(SessionState& state, ServiceID service) {
  Ensure(state);
  std::lock_guard lock(fMutex);
  auto it = fByService.find(service);
  return it == fByService.end() ? 0 : int32(it->second.size());
}

IQRUnknown* ServiceIndex::QueryNth(SessionState& state, ServiceID service, int32 n, IID iid) {
  return Query(Pick(state, service,
                    [n](const std::vector<const Provider*>& list) -> const Provider* {
                      return n >= 0 && size_t(n) < list.size() ? list[size_t(n)] : nullptr;
                    }),
               iid);
}

IQRUnknown* ServiceIndex::QueryByClass(SessionState& state, ServiceID service, ClassID cls, IID iid) {
  return Query(Pick(state, service,
                    [cls](const std::vector<const Provider*>& list) -> const Provider* {
                      for (const Provider* p : list)
                        if (p->cls == cls) return p;
                      return nullptr;
                    }),
               iid);
}

IQRUnknown* ServiceIndex::QueryDefault(SessionState& state, ServiceID service, IID iid) {
  return Query(Pick(state, service,
                    [](const std::vector<const Provider*>& list) -> const Provider* {
                      // The provider that calls itself the default, else the first.
                      for (const Provider* p : list)
                        if (p->isDefault) return p;
                      return list.empty() ? nullptr : list.front();
                    }),
               iid);
}

template <class Choose>
InterfacePtr<IZorpServiceProvider> ServiceIndex::Pick(SessionState& state, ServiceID service, Choose choose) {
  Ensure(state);
  std::lock_guard lock(fMutex);
  std::vector<const Provider*> list;
  if (auto it = fByService.find(service); it != fByService.end()) {
    for (size_t index : it->second) list.push_back(&fProviders[index]);
  }
  const Provider* chosen = choose(list);
  return chosen ? chosen->provider : InterfacePtr<IZorpServiceProvider>{};
}

IQRUnknown* ServiceIndex::Query(const InterfacePtr<IZorpServiceProvider>& provider, IID iid) {
  // Outside the index's lock: the provider's boss may build an added interface on this query.
  return provider ? provider->QueryInterface(iid) : nullptr;
}

std::vector<ServiceInfo> ServiceIndex::List(SessionState& state) {
  Ensure(state);
  std::vector<std::pair<InterfacePtr<IZorpServiceProvider>, std::pair<ClassID, std::vector<ServiceID>>>>
      providers;
  {
    std::lock_guard lock(fMutex);
    for (const Provider& p : fProviders) providers.push_back({p.provider, {p.cls, p.ids}});
  }
  std::vector<ServiceInfo> out;
  for (auto& [provider, facts] : providers) {
    QRString name;
    provider->GetName(&name);
    PluginID plugin;
    if (IQRBoss* boss = GetBossOf(provider)) {
      std::lock_guard registryLock(state.mutex);
      const ImplementationRegistry::Entry* e = state.impls.Find(boss->GetImplementationID(provider));
      if (e) plugin = e->record.plugin;
    }
    for (ServiceID id : facts.second) out.push_back({id, facts.first, name, plugin});
  }
  return out;
}

}  // namespace hostkernel
