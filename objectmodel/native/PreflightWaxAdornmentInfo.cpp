// The adornment class of a preflight object of a composed run, decoded once from its identifier.
#include "objectmodel/native/IPreflightWaxAdornmentInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Keeps the adornment class of a wax-run identifier. A plain run reports the fixed class
// MakeWaxRunObjectID stored for it, so callers must expect that value as well as real adornments.
class PreflightWaxAdornmentInfo : public CQRUnknown<IPreflightWaxAdornmentInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  ClassID GetAdornmentClass() const override { return fAdornment; }

  void InitFromObjectID() override {
    const std::optional<objectinstance::WaxRunBlock> block =
        objectinstance::ReadWaxRun(nativeobjectmodel::ObjectIDOfBoss(this));
    // An identifier without a wax-run block leaves the member as it was, which is kInvalidClass on
    // a new object.
    if (block) fAdornment = block->adornment;
  }

 private:
  ClassID fAdornment = kInvalidClass;
};

const preflight::FactoryRecord<PreflightWaxAdornmentInfo> gPreflightWaxAdornmentInfoRecord{
    kPreflightWaxAdornmentInfoImpl};

}  // namespace
