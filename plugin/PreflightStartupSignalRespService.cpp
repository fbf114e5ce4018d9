// Declares the preflight start-up signal as a service, so that responders can be registered for it.
#include "host/IServiceRegistry.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightStartupSignalRespService : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;

  void GetName(QRString* name) override {
    if (name) *name = QRString("PreflightStartupSignalRespService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kPreflightStartupSignal;
    return kPreflightStartupSignal;
  }
  // The signal is sent from whichever thread finishes start-up.
  ThreadingPolicy GetThreadingPolicy() const override { return ThreadingPolicy::kAnyThread; }
};

const preflight::FactoryRecord<PreflightStartupSignalRespService> gPreflightStartupSignalRespServiceRecord{
    kPreflightStartupSignalRespServiceImpl};

}  // namespace
