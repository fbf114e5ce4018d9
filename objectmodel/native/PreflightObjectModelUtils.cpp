// The builders of preflight object identifiers from host objects, on the utilities boss.
#include <algorithm>

#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentPrefs.h"
#include "host/IGeometry.h"
#include "host/IRelatedObjects.h"
#include "host/IParcelList.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/IStoryThread.h"
#include "host/ITextModel.h"
#include "host/IWaxLine.h"
#include "host/IWaxRun.h"
#include "host/IWaxRunValue.h"
#include "host/IWaxStrand.h"
#include "host/ITransform.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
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

// Both halves must be set. The builders test this before they ask for a document number or look
// into the story, so a half-filled reference ends in a fresh identifier.
bool IsValidRef(const UIDRef& ref) { return ref.GetDataBase() && ref.GetUID() != kInvalidUID; }

// Builds identifiers of two kinds: plain type-and-UID ones through MakeObjectIDFromRef, and ones
// that carry a block for text, composed runs and table areas. Each builder resets the caller's
// identifier before it tests its input, so bad input leaves a fresh identifier and not the
// previous contents. The reference returned is the one passed in.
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

  // The start is an index into the whole story; MakeTextBlock turns it into a parcel key and an
  // offset within that parcel.
  PreflightObjectID& MakeTextRangeObjectID(PreflightObjectID& out, const UIDRef& story, int32 start,
                                           int32 length) override {
    return MakeText(out, kOTTextRange, story, start, length);
  }

  // A plain run takes the same path as an adornment, with a fixed class standing in the
  // adornment's place, so the two identifiers differ in that class alone.
  PreflightObjectID& MakeWaxRunObjectID(PreflightObjectID& out, const UIDRef& story, int32 index) override {
    return MakeWaxRunAdornmentObjectID(out, story, index, objectinstance::kPlainWaxRunClass);
  }

  PreflightObjectID& MakeWaxRunAdornmentObjectID(PreflightObjectID& out, const UIDRef& story, int32 index,
                                                 ClassID adornment) override {
    out = PreflightObjectID();
    if (!IsValidRef(story)) return out;
    // The look-up is local, so its wax iterator serves this one call. PreflightWaxInfo keeps its
    // look-up as a member to reuse the iterator.
    preflight::objectmodel::WaxRunLookup lookup;
    lookup.database = story.GetDataBase();
    lookup.story = story.GetUID();
    lookup.index = index;
    InterfacePtr<IWaxRun> run(static_cast<IWaxRun*>(preflight::objectmodel::QueryWaxRunAt(lookup)));
    // No composed run at the index: the identifier stays fresh, without even the story in it.
    if (!run) return out;
    const objectinstance::WaxRunBlock block = preflight::objectmodel::MakeWaxRunBlock(run, adornment);
    out = objectinstance::MakeWaxRunObjectID(DocumentNumber(story.GetDataBase()), block);
    return out;
  }

  // A character is a range of length 1 under its own type: index 12 is stored as start 12, length
  // 1.
  PreflightObjectID& MakeTextCharacterObjectID(PreflightObjectID& out, const UIDRef& story,
                                               int32 index) override {
    return MakeText(out, kOTTextCharacter, story, index, 1);
  }

  PreflightObjectID& MakeTableCellObjectID(PreflightObjectID& out, const UIDRef& table, const UIDRef& frame,
                                           const GridArea& area) override {
    out = PreflightObjectID();
    // One valid reference is enough to go on; the frame is optional and is stored as kInvalidUID
    // when it is not valid.
    const bool frameValid = IsValidRef(frame);
    if (!frameValid && !IsValidRef(table)) return out;
    // A bad area names no cells, so the identifier falls back to a plain UID one of the
    // table-frame type, on the frame if there is one and otherwise on the table.
    if (area.IsBad())
      return preflight::objectmodel::MakeObjectIDFromRef(out, kOTTableFrame, frameValid ? frame : table);
    // PreflightTableCellInfo reads these fields back in the same order: top row 2, left column 1,
    // bottom row 4 and right column 3 are stored as 2, 1, 4, 3 and return as GridArea{2, 1, 4, 3}.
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

  // Identifies the document itself; only the type sets it apart from the identifier
  // MakeDocumentObjectID gives for the same object.
  PreflightObjectID& MakeSpellingObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return preflight::objectmodel::MakeObjectIDFromObject(out, kOTSpelling, document);
  }
  PreflightObjectID& MakeTrackedChangeObjectID(PreflightObjectID& out, const IQRUnknown* document) override {
    return preflight::objectmodel::MakeObjectIDFromObject(out, kOTTrackedChange, document);
  }

 private:
  // Shared by ranges and characters, which differ only in the type and the length passed in.
  static PreflightObjectID& MakeText(PreflightObjectID& out, ClassID type, const UIDRef& story, int32 start,
                                     int32 length) {
    out = PreflightObjectID();
    if (!IsValidRef(story)) return out;
    out = objectinstance::MakeTextRangeObjectID(type, DocumentNumber(story.GetDataBase()),
                                                preflight::objectmodel::MakeTextBlock(story, start, length));
    return out;
  }
};

const preflight::FactoryRecord<PreflightObjectModelUtils> gPreflightObjectModelUtilsRecord{
    kPreflightObjectModelUtilsImpl};

}  // namespace

namespace preflight::objectmodel {

// Fills the block in stages and returns what it has when a stage fails, so a caller may get a
// block without a story or without an offset. The position comes from the run's own report, not
// from the index that was used to find it.
objectinstance::WaxRunBlock MakeWaxRunBlock(const IQRUnknown* runObject, ClassID adornment) {
  objectinstance::WaxRunBlock out;
  // Set before the first exit, so the class is kept even when the object is no wax run.
  out.adornment = adornment;
  InterfacePtr<IWaxRun> run(runObject, kWaxRunIID);
  if (!run) return out;
  InterfacePtr<IWaxRunValue> value(run, kWaxRunValueIID);
  out.runValue = value ? value->GetValue() : 0;
  // The run's own text: its thread and parcel as the run reports them.
  objectinstance::TextRangeBlock& block = out.range;
  // Clamped before the unsigned cast, as in MakeTextBlock: a reported length of -3 is stored as 0.
  block.length = uint32(std::max(run->GetLength(), 0));
  InterfacePtr<IStoryThread> thread(run->QueryStoryThread());
  if (!thread) return out;
  block.story = thread->GetStoryRef().GetUID();
  block.threadOwner = thread->GetOwnerUID();
  block.threadKey = thread->GetKey();
  block.parcelListHolder = thread->GetParcelListHolderUID();
  const ParcelKey key = run->GetParcelKey();
  block.parcelKey = key.Get();
  // The list is reached through the four stored values, the same route GetStartIndex and
  // QueryWaxRun take when they decode, so the offset is measured from the list it is later added
  // back to.
  InterfacePtr<IParcelList> list = nativeobjectmodel::QueryParcelListOfBlock(
      block.story, block.threadOwner, block.threadKey, block.parcelListHolder, thread->GetStoryRef().GetDataBase());
  // Storing an offset lets the identifier follow its parcel: a run at 130 in a parcel starting at
  // 100 is stored as 30, and if the parcel later starts at 120 it decodes to 150. Without a base
  // the offset stays 0.
  if (const std::optional<int32> base = nativeobjectmodel::ParcelBaseIndex(list, key))
    block.offsetInParcel = uint32(std::max(run->GetFirstIndex() - *base, 0));
  return out;
}

// The first call makes the iterator and leaves it in the look-up; later calls reuse it. The index
// may change between calls, but a new story or database would not replace an iterator already
// made.
IQRUnknown* QueryWaxRunAt(WaxRunLookup& lookup) {
  // PreflightWaxInfo clears the database to mark a run whose parcel is gone; such a look-up ends
  // here.
  if (!lookup.database || lookup.story == kInvalidUID) return nullptr;
  if (!lookup.iterator) {
    InterfacePtr<ITextModel> model(static_cast<ITextModel*>(lookup.database->Instantiate(lookup.story, kTextModelIID)));
    if (!model) return nullptr;
    InterfacePtr<IQRUnknown> holder(model->QueryWaxStrand());
    InterfacePtr<IWaxStrand> strand(holder, kWaxStrandIID);
    if (!strand) return nullptr;
    // The look-up takes ownership of the new iterator. It is tested afterwards, so a failed
    // creation is tried again on the next call.
    lookup.iterator.reset(strand->NewWaxIterator());
    if (!lookup.iterator) return nullptr;
  }
  // Filled in by the iterator. QueryRunAt is given this position within the line, not the story
  // index.
  int32 positionInLine = 0;
  IWaxLine* line = lookup.iterator->GetWaxLineAt(lookup.index, &positionInLine);
  return line ? line->QueryRunAt(positionInLine) : nullptr;
}

// Turns a story position into thread, parcel and offset. Each early return hands back what is
// known so far, so a story without a model still gives a block with its UID and length.
objectinstance::TextRangeBlock MakeTextBlock(const UIDRef& story, int32 start, int32 length) {
  objectinstance::TextRangeBlock block;
  block.story = story.GetUID();
  // A negative length would be stored as about four billion indexes.
  block.length = uint32(std::max(length, 0));
  InterfacePtr<ITextModel> model(static_cast<ITextModel*>(story.Instantiate(kTextModelIID)));
  if (!model) return block;
  // The thread is chosen by the start alone; a range that runs on past it is still recorded under
  // the thread of its first index.
  InterfacePtr<IStoryThread> thread(model->QueryStoryThread(start));
  if (!thread) return block;
  block.threadOwner = thread->GetOwnerUID();
  block.threadKey = thread->GetKey();
  block.parcelListHolder = thread->GetParcelListHolderUID();
  // A thread that is never composed (a note's) has no parcels to count from.
  if (block.parcelListHolder == kInvalidUID) return block;
  InterfacePtr<IQRUnknown> holder(thread->QueryParcelListHolder(kParcelListIID));
  InterfacePtr<IParcelList> list(holder, kParcelListIID);
  if (!list) return block;
  const ParcelKey key = list->GetParcelKeyAt(start);
  block.parcelKey = key.Get();
  // A start of 130 in a parcel whose first index is 100 gives 30. If the base cannot be had, the
  // parcel key is kept and the offset stays 0; a start before the base is held at 0.
  if (const std::optional<int32> base = nativeobjectmodel::ParcelBaseIndex(list, key))
    block.offsetInParcel = uint32(std::max(start - *base, 0));
  return block;
}

// For objects that one UID identifies: the identifier is the type, the number of the reference's
// database and the UID.
PreflightObjectID& MakeObjectIDFromRef(PreflightObjectID& out, ClassID type, const UIDRef& ref) {
  out = PreflightObjectID();
  if (!IsValidRef(ref)) return out;
  out = objectinstance::MakeUIDObjectID(type, DocumentNumber(ref.GetDataBase()), ref.GetUID());
  return out;
}

// An object that yields no database or no valid UID fails the check in MakeObjectIDFromRef and
// gives a fresh identifier.
PreflightObjectID& MakeObjectIDFromObject(PreflightObjectID& out, ClassID type, const IQRUnknown* object) {
  return MakeObjectIDFromRef(out, type, UIDRef(::GetDataBase(object), ::GetUID(object)));
}

namespace {

// Missing options count as all pages. Once this is true the options are known to be non-null, and
// the scope functions rely on that to dereference them.
bool IsPageRange(const IPreflightOptions* options) {
  return options && PreflightPageScope(options->GetTransientID()) != PreflightPageScope::kAllPages;
}

// A null database gives a null pointer, so callers test only the result. They call forget() on it
// to pass its one reference to a typed pointer; otherwise both pointers would release it.
InterfacePtr<IQRUnknown> Root(IDataBase* db, IID iid) {
  return InterfacePtr<IQRUnknown>(db ? db->Instantiate(db->GetRootUID(), iid) : nullptr);
}

// The document's bleed; none when the document has no preferences.
DocumentMargins BleedOf(IDataBase* db) {
  InterfacePtr<IDocument> document(static_cast<IDocument*>(Root(db, kDocumentIID).forget()));
  if (!document) return {};
  // The preferences are held by the document's workspace object, not by the root, hence the second
  // look-up.
  const UIDRef workspace = document->GetDocWorkSpace();
  InterfacePtr<IDocumentPrefs> prefs(static_cast<IDocumentPrefs*>(workspace.Instantiate(kDocumentPrefsIID)));
  return prefs ? prefs->GetBleed() : DocumentMargins{};
}

// The page's bounds of the kind the host prefers for pages; empty for a kind it does not resolve.
QRRect PageBounds(const IGeometry* geometry) {
  if (!geometry) return {};
  switch (Geometry::ResolvePreferredBounds(1)) {
    case 1:
      return geometry->GetPathBoundingBox();
    case 2:
      return geometry->GetStrokeBoundingBox();
    default:
      return {};
  }
}

}  // namespace

// Without a page range this is the host's own page list; with one it is the parsed range text. A
// range that cannot be parsed gives no pages, not all of them.
UIDList GetPagesInScope(const IPreflightOptions* options, IDataBase* db) {
  UIDList pages(db);
  InterfacePtr<IDocItemList> list(static_cast<IDocItemList*>(Root(db, kDocItemListIID).forget()));
  if (!list) return pages;
  if (!IsPageRange(options)) return list->GetPages();
  UIDList parsed(db);
  if (!list->ParsePageRange(options->GetTransientText(), &parsed, 0)) return pages;
  // Set again after the parse, so the list carries this database whatever the parse left in it.
  parsed.SetDataBase(db);
  return parsed;
}

// All spreads of the document, or for a page range the spreads that hold at least one page of it.
UIDList GetSpreadsInScope(const IPreflightOptions* options, IDataBase* db) {
  UIDList spreads(db);
  if (!IsPageRange(options)) {
    InterfacePtr<ISpreadList> list(static_cast<ISpreadList*>(Root(db, kSpreadListIID).forget()));
    if (list) spreads = list->GetSpreads();
    spreads.SetDataBase(db);
    return spreads;
  }
  const UIDList pages = GetPagesInScope(options, db);
  // The database needs no test here: with a null one the page list is empty and the loop does not
  // run.
  for (UID page : pages.UIDs()) {
    InterfacePtr<IRelatedObjects> hierarchy(
        static_cast<IRelatedObjects*>(db->Instantiate(page, kRelatedObjectsIID)));
    const UID spread = hierarchy ? hierarchy->GetSpreadUID() : kInvalidUID;
    // Two pages of the range on one spread add it once. The spreads come in the order in which
    // their first page appears in the range.
    if (spread.IsValid() && !spreads.Contains(spread)) spreads.Append(spread);
  }
  return spreads;
}

UIDList GetSpreadPages(const ISpread* spread) {
  UIDList pages(::GetDataBase(spread));
  if (!spread) return pages;
  for (int32 i = 0; i < spread->GetNumPages(); ++i) pages.Append(spread->GetNthPageUID(i));
  return pages;
}

// Keeps the spread's own page order, not the order of the range. The range text is parsed again on
// each call.
UIDList GetSpreadPagesInScope(const IPreflightOptions* options, const ISpread* spread) {
  UIDList onSpread = GetSpreadPages(spread);
  if (!IsPageRange(options)) return onSpread;
  const UIDList range = GetPagesInScope(options, ::GetDataBase(spread));
  UIDList pages(onSpread.GetDataBase());
  for (UID page : onSpread.UIDs())
    if (range.Contains(page)) pages.Append(page);
  return pages;
}

// Fills two parallel lists, one rectangle and one matrix for each page of the spread in scope.
// Both lists must be given; if either is null, the other is only cleared.
void GetPageAreasOfSpread(const IPreflightOptions* options, const ISpread* spread, bool growByBleed,
                          std::vector<QRRect>* areas, std::vector<QRMatrix>* matrices) {
  if (areas) areas->clear();
  if (matrices) matrices->clear();
  if (!spread || !areas || !matrices) return;
  IDataBase* db = ::GetDataBase(spread);
  const DocumentMargins bleed = growByBleed ? BleedOf(db) : DocumentMargins{};
  const UIDList pages = GetSpreadPagesInScope(options, spread);
  // Every page in scope with the pasteboard counting: the spread is drawn whole, unclipped.
  if (pages.Length() == spread->GetNumPages() && options && options->GetOptionPB()) return;
  for (UID page : pages.UIDs()) {
    InterfacePtr<IGeometry> geometry(static_cast<IGeometry*>(db->Instantiate(page, kGeometryIID)));
    InterfacePtr<ITransform> transform(static_cast<ITransform*>(db->Instantiate(page, kTransformIID)));
    QRRect bounds = PageBounds(geometry);
    // Empty bounds are left empty: with a bleed of 9 on each side, a zero rectangle would
    // otherwise become an area 18 by 18.
    if (growByBleed && !bounds.IsEmpty())
      bounds = QRRect(bounds.Left() - bleed.inside, bounds.Top() - bleed.top, bounds.Right() + bleed.outside,
                      bounds.Bottom() + bleed.bottom);
    // Added even when empty, so that areas[i] and matrices[i] stay on the same page.
    areas->push_back(bounds);
    // The bounds are in the page's own coordinates and the matrix takes them to its parent's; a
    // page without a transform gets a default matrix.
    matrices->push_back(transform ? transform->GetInnerToParentMatrix() : QRMatrix());
  }
}

}  // namespace preflight::objectmodel
