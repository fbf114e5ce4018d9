// The composed run of a preflight object, decoded once from its identifier.
#include "host/IDataBase.h"
#include "host/IParcelList.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/IPreflightWaxInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

class PreflightWaxInfo : public CQRUnknown<IPreflightWaxInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  uint32 GetRunValue() const override { return fBlock.runValue; }

  // The run at the block's start as the story is composed now; the look-up and its wax iterator are
  // made on the first call and reused, so later calls answer from the same composition.
  IQRUnknown* QueryWaxRun() override {
    if (!fLookupFilled) {
      fLookupFilled = true;
      const objectinstance::TextRangeBlock& b = fBlock.range;
      InterfacePtr<IParcelList> list = nativeobjectmodel::QueryParcelListOfBlock(
          b.story, b.threadOwner, b.threadKey, b.parcelListHolder, fDataBase);
      const std::optional<int32> base = nativeobjectmodel::ParcelBaseIndex(list, ParcelKey(b.parcelKey));
      fLookup.database = fDataBase;
      fLookup.story = b.story;
      fLookup.index = base ? *base + int32(b.offsetInParcel) : 0;
      // A run whose parcel is gone cannot be found again.
      if (!base) fLookup.database = nullptr;
    }
    return preflight::objectmodel::QueryWaxRunAt(fLookup);
  }

  void InitFromObjectID() override {
    const PreflightObjectID id = nativeobjectmodel::ObjectIDOfBoss(this);
    fDataBase = nativeobjectmodel::DataBaseOfDocument(id.GetDocumentID());
    if (const std::optional<objectinstance::WaxRunBlock> block = objectinstance::ReadWaxRun(id))
      fBlock = *block;
  }

 private:
  objectinstance::WaxRunBlock fBlock;  // fresh
  IDataBase* fDataBase = nullptr;
  bool fLookupFilled = false;
  preflight::objectmodel::WaxRunLookup fLookup;
};

const preflight::FactoryRecord<PreflightWaxInfo> gPreflightWaxInfoRecord{kPreflightWaxInfoImpl};

}  // namespace
