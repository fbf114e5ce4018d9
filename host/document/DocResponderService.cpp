// The host's declarations of the document signals and of the new-workspace signal as service
// providers, so that a responder class needs only one of them beside its IResponder.
#include <vector>

#include "host/DocumentIDs.h"
#include "host/INewWorkspaceSignalData.h"
#include "host/IServiceRegistry.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// In the order the lifecycle sends them for one document.
const std::vector<ServiceID>& DocumentSignals() {
  // Built on the first call and shared afterwards. The first entry doubles as the single answer of
  // GetServiceID, so reordering the list changes that answer too.
  static const std::vector<ServiceID> ids{kNewDocumentSignal,   kOpenDocumentSignal,  kDocPageRangeSignal,
                                          kBeforeSaveDocSignal, kDocSavedSignal,      kBeforeSaveAsDocSignal,
                                          kDocSavedAsSignal,    kDocSavedACopySignal, kBeforeCloseDocSignal,
                                          kCloseDocumentSignal};
  return ids;
}

// Offers all ten document signals through one provider, with both ID queries answered from
// DocumentSignals so that they cannot disagree.
class DocResponderService final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("DocResponderService");
  }
  // Can name just one ID, so it gives the first signal, kNewDocumentSignal; the full set comes
  // from GetServiceIDs. `out` may be null, since the ID is also returned.
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = DocumentSignals().front();
    return DocumentSignals().front();
  }
  bool HasMultipleIDs() const override { return true; }
  // Appends to `ids` without clearing it, so entries the caller already holds stay in front.
  void GetServiceIDs(std::vector<ServiceID>& ids) override {
    ids.insert(ids.end(), DocumentSignals().begin(), DocumentSignals().end());
  }
};

// Serves a single signal, so it leaves HasMultipleIDs and GetServiceIDs to CServiceProvider.
class NewWorkspaceResponderService final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("NewWorkspaceResponderService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kNewWorkspaceSignal;
    return kNewWorkspaceSignal;
  }
};

// Adds the two implementations only and attaches them to no class here; a responder class has to
// name the one it wants by its implementation ID.
void DefineDocResponderService(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<DocResponderService>(
      kDocResponderServiceImpl, "kDocResponderServiceImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<NewWorkspaceResponderService>(
      kNewWorkspaceResponderServiceImpl, "kNewWorkspaceResponderServiceImpl"));
}

// Hands over the address of DefineDocResponderService, which nothing else in these lines calls.
const hostkernel::HostDefinitions gDocResponderServiceDefinitions{"docresponder", &DefineDocResponderService};

}  // namespace
}  // namespace hostdoc
