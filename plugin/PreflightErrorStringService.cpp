// The plug-in's error-string service: the user texts of its error codes, from its table resource.
#include "host/CErrorStringService.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightErrorStringService : public CErrorStringService {
 public:
  explicit PreflightErrorStringService(IQRBoss* boss)
      : CErrorStringService(boss, kVeluPluginID, int32(kPreflightErrorStringTableRsrcID)) {}
};

const preflight::FactoryRecord<PreflightErrorStringService> gPreflightErrorStringServiceRecord{
    kPreflightErrorStringServiceImpl};

}  // namespace
