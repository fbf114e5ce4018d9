// Declares the native object-model service under the object-model service ID, so that the engine's
// registry finds it among the providers of that service.
#include "host/IServiceRegistry.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Declares the native service under the object-model service ID.
class PreflightObjectModelSP : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;

  void GetName(QRString* name) override {
    if (name) *name = QRString("PreflightObjectModelSP");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kPreflightObjectModelService;
    return kPreflightObjectModelService;
  }
  bool IsDefaultServiceProvider() override { return true; }
  int32 GetInstantiationPolicy() override { return 2; }
  ThreadingPolicy GetThreadingPolicy() const override { return ThreadingPolicy::kAnyThread; }
};

const preflight::FactoryRecord<PreflightObjectModelSP> gPreflightObjectModelSPRecord{
    kPreflightObjectModelSPImpl};

}  // namespace
