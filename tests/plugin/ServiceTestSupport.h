// Reading what a declared service answers, through the session's service registry.
#pragma once

#include <string>
#include <vector>

#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace preflighttest {

struct DeclaredService {
  bool found = false;
  std::string name;
  ServiceID id;
  ServiceID outID;
  ThreadingPolicy policy = ThreadingPolicy::kMainThreadOnly;
  bool isDefault = true;
  int32 instantiation = -1;
  bool multipleIDs = true;
  std::vector<ServiceID> ids;
};

// The provider of `service` of class `cls` (the first provider when `cls` is not given) in the current
// session, with all it answers.
inline DeclaredService QueryDeclaredService(ServiceID service, ClassID cls = kInvalidClass) {
  DeclaredService out;
  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  if (!registry) return out;
  const IID iid = IZorpServiceProvider::kDefaultIID;
  InterfacePtr<IZorpServiceProvider> provider(static_cast<IZorpServiceProvider*>(
      cls.IsValid() ? registry->QueryServiceProviderByClassID(service, cls, iid)
                    : registry->QueryDefaultServiceProvider(service, iid)));
  if (!provider) return out;
  out.found = true;
  QRString name;
  provider->GetName(&name);
  out.name = name.GetUTF8String();
  out.id = provider->GetServiceID(&out.outID);
  out.policy = provider->GetThreadingPolicy();
  out.isDefault = provider->IsDefaultServiceProvider();
  out.instantiation = provider->GetInstantiationPolicy();
  out.multipleIDs = provider->HasMultipleIDs();
  provider->GetServiceIDs(out.ids);
  return out;
}

}  // namespace preflighttest
