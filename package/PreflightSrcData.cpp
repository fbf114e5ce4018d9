// The application's source of a scripted book inventory: one object and one number.
#include "host/InterfacePtr.h"
#include "package/IPreflightSrcData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightSrcData : public PackageUnknown<IPreflightSrcData> {
 public:
  using PackageUnknown::PackageUnknown;

  void Set(IQRUnknown* object, uint64 value) override {
    // The new reference first, so that setting the object held never lets it die in between.
    fObject = InterfacePtr<IQRUnknown>::Share(object);
    fValue = value;
  }
  IQRUnknown* GetObject() const override { return fObject.get(); }
  uint64 GetValue() const override { return fValue; }

 private:
  InterfacePtr<IQRUnknown> fObject;
  uint64 fValue = 0;
};

const preflight::FactoryRecord<PreflightSrcData> gPreflightSrcDataRecord{kPreflightSrcDataImpl};

}  // namespace
