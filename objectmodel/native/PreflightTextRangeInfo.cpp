// Where the text range of a preflight object lies, decoded once from its identifier.
#include "host/IDataBase.h"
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

  // A block that names no story thread and no parcel-list holder keeps its start relative to the
  // story's first index (the host's stories are one run of text), so the offset is the start. A
  // start relative to a parcel needs the thread's parcel list, which this host does not offer: 0.
  int32 GetStartIndex() const override {
    if (fBlock.threadOwner == kInvalidUID && fBlock.parcelListHolder == kInvalidUID)
      return int32(fBlock.offsetInParcel);
    return 0;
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
