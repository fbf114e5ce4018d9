// The declaration of the rule service on every rule-service boss, so the service registry lists it.
#include "host/IServiceRegistry.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/PreflightRuleIDs.h"

namespace {

class PreflightRuleSP final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;

  void GetName(QRString* name) override {
    if (name) *name = QRString("PreflightRuleSP");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kPreflightRuleService;
    return kPreflightRuleService;
  }
};

const preflight::FactoryRecord<PreflightRuleSP> gPreflightRuleSPRecord{kPreflightRuleSPImpl};

}  // namespace
