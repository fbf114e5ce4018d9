// The responder base: the service ID comes from the responder boss's own service provider.
#include "host/CResponder.h"

#include "host/InterfacePtr.h"

ServiceID CResponder::GetResponderService() {
  InterfacePtr<IZorpServiceProvider> provider(this, IZorpServiceProvider::kDefaultIID);
  if (!provider) return kInvalidService;
  ServiceID id;
  provider->GetServiceID(&id);
  return id;
}
