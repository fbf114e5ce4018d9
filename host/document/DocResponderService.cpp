// The host's declaration of the document signals as one service provider, so that a responder class
// needs only this provider beside its IResponder to hear every document signal.
#include <vector>

#include "host/DocumentIDs.h"
#include "host/IServiceRegistry.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// In the order the lifecycle sends them for one document.
const std::vector<ServiceID>& DocumentSignals() {
  static const std::vector<ServiceID> ids{kNewDocumentSignal,   kOpenDocumentSignal,  kDocPageRangeSignal,
                                          kBeforeSaveDocSignal, kDocSavedSignal,      kBeforeSaveAsDocSignal,
                                          kDocSavedAsSignal,    kDocSavedACopySignal, kBeforeCloseDocSignal,
                                          kCloseDocumentSignal};
  return ids;
}

class DocResponderService final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("DocResponderService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = DocumentSignals().front();
    return DocumentSignals().front();
  }
  bool HasMultipleIDs() const override { return true; }
  void GetServiceIDs(std::vector<ServiceID>& ids) override {
    ids.insert(ids.end(), DocumentSignals().begin(), DocumentSignals().end());
  }
};

void DefineDocResponderService(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<DocResponderService>(
      kDocResponderServiceImpl, "kDocResponderServiceImpl"));
}

const hostkernel::HostDefinitions gDocResponderServiceDefinitions{"docresponder", &DefineDocResponderService};

}  // namespace
}  // namespace hostdoc
