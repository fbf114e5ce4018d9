// The builders of preflight object identifiers from host objects, on the utilities boss.
#include "objectmodel/native/IPreflightObjectModelUtils.h"

#include "engine/IPreflightManager.h"
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// The preflight manager's number of the database; 0 without a manager or a database.
uint32 DocumentNumber(IDataBase* db) {
  if (!db) return 0;
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IPreflightManager> manager(session, kPreflightManagerIID);
  return manager ? manager->GetDocumentID(db) : 0;
}

bool IsValidRef(const UIDRef& ref) { return ref.GetDataBase() && ref.GetUID() != kInvalidUID; }

// The text range from `start` of the story. The host's stories are one run of text without threads or
// parcels, so the owner, key and parcel fields keep their fresh values and the start is kept as the
// offset from the story's first index: two ranges of one story never share an identifier.
objectinstance::TextRangeBlock TextRangeOf(const UIDRef& story, int32 start, int32 length) {
  objectinstance::TextRangeBlock block;
  block.story = story.GetUID();
  block.threadOwner = kInvalidUID;
  block.parcelListHolder = kInvalidUID;
  block.offsetInParcel = uint32(start < 0 ? 0 : start);
  block.length = uint32(length < 0 ? 0 : length);
  return block;
}

class PreflightObjectModelUtils : public CQRUnknown<IPreflightObjectModelUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  PreflightObjectID& MakeDocumentObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return preflight::objectmodel::MakeObjectIDFromObject(out, kOTDocument, document);
  }
  PreflightObjectID& MakeSpreadObjectID(PreflightObjectID& out, const IQRUnknown* spread) override {
    return preflight::objectmodel::MakeObjectIDFromObject(out, kOTSpread, spread);
  }
  PreflightObjectID& MakePageItemObjectID(PreflightObjectID& out, const IQRUnknown* pageItem) override {
    return preflight::objectmodel::MakeObjectIDFromObject(out, kOTPageItem, pageItem);
  }

  PreflightObjectID& MakeTextRangeObjectID(PreflightObjectID& out, const UIDRef& story, int32 start,
                                           int32 length) override {
    return MakeText(out, kOTTextRange, story, start, length);
  }

  PreflightObjectID& MakeWaxRunObjectID(PreflightObjectID& out, const UIDRef& story, int32 index) override {
    return MakeWaxRunAdornmentObjectID(out, story, index, kInvalidClass);
  }

  // The host composes no text into runs yet, so no index of any story lies in a run.
  PreflightObjectID& MakeWaxRunAdornmentObjectID(PreflightObjectID& out, const UIDRef&, int32, ClassID) override {
    out = PreflightObjectID();
    return out;
  }

  PreflightObjectID& MakeTextCharacterObjectID(PreflightObjectID& out, const UIDRef& story, int32 index) override {
    return MakeText(out, kOTTextCharacter, story, index, 1);
  }

  PreflightObjectID& MakeTableCellObjectID(PreflightObjectID& out, const UIDRef& table, const UIDRef& frame,
                                           const GridArea& area) override {
    out = PreflightObjectID();
    const bool frameValid = IsValidRef(frame);
    if (!frameValid && !IsValidRef(table)) return out;
    if (area.IsBad())
      return preflight::objectmodel::MakeObjectIDFromRef(out, kOTTableFrame, frameValid ? frame : table);
    objectinstance::TableAreaBlock block;
    block.frame = frameValid ? frame.GetUID() : kInvalidUID;
    block.table = table.GetUID();
    block.firstRow = area.topRow;
    block.firstColumn = area.leftCol;
    block.endRow = area.bottomRow;
    block.endColumn = area.rightCol;
    out = objectinstance::MakeTableAreaObjectID(DocumentNumber(table.GetDataBase()), block);
    return out;
  }

  PreflightObjectID& MakeSpellingObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return preflight::objectmodel::MakeObjectIDFromObject(out, kOTSpelling, document);
  }
  PreflightObjectID& MakeTrackedChangeObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return preflight::objectmodel::MakeObjectIDFromObject(out, kOTTrackedChange, document);
  }

 private:
  static PreflightObjectID& MakeText(PreflightObjectID& out, ClassID type, const UIDRef& story, int32 start,
                                     int32 length) {
    out = PreflightObjectID();
    if (!IsValidRef(story)) return out;
    out = objectinstance::MakeTextRangeObjectID(type, DocumentNumber(story.GetDataBase()),
                                                TextRangeOf(story, start, length));
    return out;
  }
};

const preflight::FactoryRecord<PreflightObjectModelUtils> gPreflightObjectModelUtilsRecord{
    kPreflightObjectModelUtilsImpl};

}  // namespace

namespace preflight::objectmodel {

PreflightObjectID& MakeObjectIDFromRef(PreflightObjectID& out, ClassID type, const UIDRef& ref) {
  out = PreflightObjectID();
  if (!IsValidRef(ref)) return out;
  out = objectinstance::MakeUIDObjectID(type, DocumentNumber(ref.GetDataBase()), ref.GetUID());
  return out;
}

PreflightObjectID& MakeObjectIDFromObject(PreflightObjectID& out, ClassID type, const IQRUnknown* object) {
  return MakeObjectIDFromRef(out, type, UIDRef(::GetDataBase(object), ::GetUID(object)));
}

}  // namespace preflight::objectmodel
