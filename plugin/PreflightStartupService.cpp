// Declares the plug-in's start-up and shut-down service, through which the host finds
// PreflightStartupShutdown on the same boss.
#include "host/IServiceRegistry.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightStartupService : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;

  void GetName(QRString* name) override {
    if (name) *name = QRString("PreflightStartupService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kStartupShutdownService;
    return kStartupShutdownService;
  }
  ThreadingPolicy GetThreadingPolicy() const override { return ThreadingPolicy::kAnyThread; }
};

const preflight::FactoryRecord<PreflightStartupService> gPreflightStartupServiceRecord{
    kPreflightStartupServiceImpl};

}  // namespace
