// Declares each package signal as a service, so that responders of any plug-in can be registered for
// the signals the package engines send.
#include "host/IServiceRegistry.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Gives the host one service provider class per package signal, all from a single template whose
// parameter is the signal's number. The static records below put each class on the plug-in's
// factory list as they are constructed, and the host then learns from GetServiceID which signal a
// provider stands for.
template <uint32 kServiceID>
class PackageSignalRespService : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;

  // The name is the same for every signal; only the service ID tells the providers apart.
  void GetName(QRString* name) override {
    if (name) *name = QRString("PackageSignalRespService");
  }
  // The ID is always returned, and also written to out when that is given.
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = ServiceID{kServiceID};
    return ServiceID{kServiceID};
  }
};

// Each record must pair a signal with its own implementation ID, since the compiler accepts a
// mismatched pair.
const preflight::FactoryRecord<PackageSignalRespService<kBeforePackageDocumentSignal.Get()>>
    gBeforePackageDocumentRespServiceRecord{kBeforePackageDocumentRespServiceImpl};
const preflight::FactoryRecord<PackageSignalRespService<kAfterPackageDocumentSignal.Get()>>
    gAfterPackageDocumentRespServiceRecord{kAfterPackageDocumentRespServiceImpl};
const preflight::FactoryRecord<PackageSignalRespService<kBeforePackageBookSignal.Get()>>
    gBeforePackageBookRespServiceRecord{kBeforePackageBookRespServiceImpl};
const preflight::FactoryRecord<PackageSignalRespService<kAfterPackageBookSignal.Get()>>
    gAfterPackageBookRespServiceRecord{kAfterPackageBookRespServiceImpl};
const preflight::FactoryRecord<PackageSignalRespService<kBeforePackageBookDocumentSignal.Get()>>
    gBeforePackageBookDocumentRespServiceRecord{kBeforePackageBookDocumentRespServiceImpl};
const preflight::FactoryRecord<PackageSignalRespService<kAfterPackageBookDocumentSignal.Get()>>
    gAfterPackageBookDocumentRespServiceRecord{kAfterPackageBookDocumentRespServiceImpl};

}  // namespace
