// Where the text range of a preflight object lies, decoded once from its identifier.
#include <limits>

#include "host/IDataBase.h"
#include "host/IParcelList.h"
#include "host/ITextModel.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Only these types carry a text-range block (a wax block begins with one); a whole parcel keeps the
// fresh block.
std::optional<objectinstance::TextRangeBlock> TextRangeOf(const PreflightObjectID& id) {
  const ClassID type = id.GetClassID();
  if (type == kOTTextRange || type == kOTTextCharacter) return objectinstance::ReadTextRange(id);
  if (type == kOTWaxRun || type == kOTWaxRunAdornment) {
    const std::optional<objectinstance::WaxRunBlock> wax = objectinstance::ReadWaxRun(id);
    if (wax) return wax->range;
  }
  return std::nullopt;
}

class PreflightTextRangeInfo : public CQRUnknown<IPreflightTextRangeInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  IQRUnknown* QueryTextModel() const override {
    if (!fDataBase || fBlock.story == kInvalidUID) return nullptr;
    return fDataBase->Instantiate(fBlock.story, kTextModelIID);
  }
  UIDRef GetStoryRef() const override { return UIDRef(fDataBase, fBlock.story); }
  UID GetThreadOwnerUID() const override { return fBlock.threadOwner; }
  uint32 GetThreadKey() const override { return fBlock.threadKey; }
  uint32 GetParcelKey() const override { return fBlock.parcelKey; }
  uint32 GetParcelOffset() const override { return fBlock.offsetInParcel; }

  // The parcel's first index now plus the offset; 0 when the parcel list or the parcel is gone.
  int32 GetStartIndex() const override {
    InterfacePtr<IParcelList> list = nativeobjectmodel::QueryParcelListOfBlock(
        fBlock.story, fBlock.threadOwner, fBlock.threadKey, fBlock.parcelListHolder, fDataBase);
    const std::optional<int32> base = nativeobjectmodel::ParcelBaseIndex(list, ParcelKey(fBlock.parcelKey));
    if (!base) return 0;
    const int64 start = int64(*base) + int64(fBlock.offsetInParcel);
    return start > int64(std::numeric_limits<int32>::max()) ? 0 : int32(start);
  }
  uint32 GetLength() const override { return fBlock.length; }

  void InitFromObjectID() override {
    const PreflightObjectID id = nativeobjectmodel::ObjectIDOfBoss(this);
    fDataBase = nativeobjectmodel::DataBaseOfDocument(id.GetDocumentID());
    if (const std::optional<objectinstance::TextRangeBlock> block = TextRangeOf(id)) fBlock = *block;
  }

 private:
  IDataBase* fDataBase = nullptr;
  objectinstance::TextRangeBlock fBlock;  // fresh: kInvalidUID story, owner and holder; zeros
};

const preflight::FactoryRecord<PreflightTextRangeInfo> gPreflightTextRangeInfoRecord{
    kPreflightTextRangeInfoImpl};

}  // namespace
