// The table-model, table-frame and cell-area handlers.
#include "objectmodel/native/NativeObjectHandler_Table.h"

#include "engine/IPreflightExpansionHelper.h"
#include "host/CellParcelIterator.h"
#include "host/ICellParcel.h"
#include "host/IDataBase.h"
#include "host/ILayoutControlUtils.h"
#include "host/IParcelListHolder.h"
#include "host/IRelatedObjects.h"
#include "host/ISelectionManager.h"
#include "host/ISelectionUtils.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITableSelectionSuite.h"
#include "host/IViewUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/NativeObjectHandler_Text.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref, IID iid) {
  if (!ref.GetDataBase() || ref.GetUID() == kInvalidUID) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(ref.Instantiate(iid)));
}

// The area, its table and its frame are all read through this interface, so callers test the
// pointer before they use it.
InterfacePtr<IPreflightTableCellInfo> CellInfoOf(const IQRUnknown* boss) {
  return InterfacePtr<IPreflightTableCellInfo>(boss, kPreflightTableCellInfoIID);
}

// The area's info as the handler's own boss decodes it.
InterfacePtr<IPreflightTableCellInfo> CellInfoOf(const NativeObjectHandler& handler,
                                                 const PreflightObjectID& object,
                                                 InterfacePtr<IPreflightObject>* keep) {
  // The object made from the identifier is handed to the caller's pointer, which has to live as
  // long as the info is used. Callers therefore declare that pointer before the info, so that it
  // is destroyed after it.
  keep->reset(handler.CreatePreflightObject(object));
  return CellInfoOf(keep->get());
}

}  // namespace

namespace nativetable {

void GetTableFramePageString(QRString* out, const UIDRef& tableFrame) {
  if (!out) return;
  *out = QRString();
  InterfacePtr<ITableFrame> frame = Instantiate<ITableFrame>(tableFrame, kTableFrameIID);
  if (!frame) return;
  // The table frame is not used for the page itself: the page is that of the frame owning it. The
  // hierarchy is queried only to see that the owner has one; without it the string stays empty,
  // which both CanShowObject methods based on this page read as not showable.
  const UIDRef owner = frame->GetOwningFrame();
  InterfacePtr<IRelatedObjects> hierarchy = Instantiate<IRelatedObjects>(owner, kRelatedObjectsIID);
  if (!hierarchy) return;
  NativeObjectHandler_UIDBased::GetPageStringOfHierarchy(out, owner);
}

bool SelectTableArea(const UIDRef& table, const GridArea& area) {
  IDataBase* db = table.GetDataBase();
  if (!db) return false;
  InterfacePtr<ILayoutControlUtils> layouts(UtilsBoss::QueryUtils<ILayoutControlUtils>());
  InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
  InterfacePtr<ISelectionUtils> selections(UtilsBoss::QueryUtils<ISelectionUtils>());
  if (!layouts || !views || !selections) return false;
  // Each step needs the one before: the document's layout control leads to a view, the view to its
  // selection manager. A missing link makes the next pointer empty, so one test at the end covers
  // the chain.
  InterfacePtr<IQRUnknown> layout(layouts->QueryLayoutControl(db));
  InterfacePtr<IQRUnknown> view(layout ? views->QueryView(layout) : nullptr);
  InterfacePtr<ISelectionManager> manager(view ? selections->QuerySelectionManager(view) : nullptr);
  if (!manager) return false;
  // The old selection is dropped before the suite and the model are looked up, so it is gone even
  // when no cells can be selected afterwards.
  manager->DeselectAll(nullptr);
  InterfacePtr<ITableSelectionSuite> suite(selections->QueryTableSelectionSuite(manager));
  InterfacePtr<ITableModel> model = Instantiate<ITableModel>(table, kTableModelIID);
  if (suite && model) suite->SelectCells(table, area, 0, kTrue);
  // True means that a selection manager was reached; a missing suite or model does not change the
  // result.
  return true;
}

}  // namespace nativetable

// ---- table model ----------------------------------------------------------------------------------

void NativeObjectHandler_TableModel::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Table");
}

bool NativeObjectHandler_TableModel::CanShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kTest);
}

bool NativeObjectHandler_TableModel::ShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kPerform);
}

// ---- table frame ----------------------------------------------------------------------------------

void NativeObjectHandler_TableFrame::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Table");
}

void NativeObjectHandler_TableFrame::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper || !helper->GetCurrentObjectID()) return;
  const UIDRef ref = CurrentObjectRef(helper);
  InterfacePtr<ITableFrame> frame = Instantiate<ITableFrame>(ref, kTableFrameIID);
  // A frame without content is left before the iterator over its cell parcels is made.
  if (!frame || !frame->HasContent()) return;
  const uint32 document = helper->GetCurrentObjectID()->GetDocumentID();
  for (CellParcelIterator<ITableFrame> at(frame.get()); !at.IsDone(); at.Next()) {
    InterfacePtr<IQRUnknown> parcel(frame->QueryCellParcel(at.Position()));
    InterfacePtr<ICellParcel> cell(parcel, kCellParcelIID);
    // Positions whose parcel does not offer the cell interface are skipped, and the walk goes on.
    if (!cell) continue;
    const GridAddress address = cell->GetGridAddress();
    objectinstance::TableAreaBlock block;
    block.frame = ref.GetUID();
    block.table = cell->GetTableUID();
    block.firstRow = address.row;
    block.firstColumn = address.col;
    // The end row and column are exclusive. The cell at row 2, column 0 is stored as rows 2 to 3
    // and columns 0 to 1, an area of one cell. TableFrameCell reads the first row and column back
    // from this block to find the cell's text.
    block.endRow = address.row + 1;
    block.endColumn = address.col + 1;
    helper->AddChild(objectinstance::MakeTableAreaObjectID(kOTTableFrameCell, document, block), false);
  }
}

bool NativeObjectHandler_TableFrame::CanShowObject(const PreflightObjectID& object) const {
  // The page string doubles as the test: whatever keeps GetObjectPageString from finding a page
  // also makes the frame not showable.
  QRString page;
  GetObjectPageString(&page, object);
  return !page.IsEmpty();
}

bool NativeObjectHandler_TableFrame::ShowObject(const PreflightObjectID& object) const {
  InterfacePtr<ITableFrame> frame = Instantiate<ITableFrame>(ResolveUIDRef(object), kTableFrameIID);
  if (!frame) return false;
  InterfacePtr<ITableModel> model(frame->QueryTableModel());
  if (!model) return false;
  // The area comes from the model, not from this frame, so cells laid out in the table's other
  // frames are selected too.
  return nativetable::SelectTableArea(frame->GetTableModelRef(), model->GetTotalArea());
}

void NativeObjectHandler_TableFrame::GetObjectPageString(QRString* out,
                                                         const PreflightObjectID& object) const {
  nativetable::GetTableFramePageString(out, ResolveUIDRef(object));
}

// ---- areas ----------------------------------------------------------------------------------------

void NativeObjectHandler_TableAreaBase::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  if (!out) return;
  InterfacePtr<IPreflightTableCellInfo> info = CellInfoOf(object);
  const GridArea area = info ? info->GetCellArea() : GridArea();
  // Both bounds are widened before the subtraction, so neither the differences nor their product
  // is computed in 32 bits. Rows 2 to 5 and columns 0 to 4 give 3 times 4, described as 12 cells.
  const int64 rows = int64(area.bottomRow) - area.topRow;
  const int64 columns = int64(area.rightCol) - area.leftCol;
  // An object without cell info is described as a single cell; its default area is not counted.
  if (!info || (rows == 1 && columns == 1)) {
    out->SetKey("kPreflightOD_TableCell");
    return;
  }
  *out = QRString("kPreflightOD_TableCells ^1", QRString::TranslateDuringCall::kYes);
  QRString count = QRString::AsNumber(columns * rows);
  // The number is finished text and must not be looked up as a translation key.
  count.SetTranslatable(false);
  StringUtils::ReplaceStringParameters(out, count);
}

// The identifier is accepted without looking at the table. The methods that need the table or the
// frame test for them themselves and answer with false or an empty string.
bool NativeObjectHandler_TableAreaBase::IsValid(const PreflightObjectID&) const { return true; }

bool NativeObjectHandler_TableAreaBase::CanShowObject(const PreflightObjectID& object) const {
  QRString page;
  GetObjectPageString(&page, object);
  return !page.IsEmpty();
}

bool NativeObjectHandler_TableAreaBase::ShowObject(const PreflightObjectID& object) const {
  InterfacePtr<IPreflightObject> boss;
  InterfacePtr<IPreflightTableCellInfo> info = CellInfoOf(*this, object, &boss);
  return info && nativetable::SelectTableArea(info->GetTableRef(), info->GetCellArea());
}

void NativeObjectHandler_TableAreaBase::GetObjectPageString(QRString* out,
                                                            const PreflightObjectID& object) const {
  if (!out) return;
  *out = QRString();
  InterfacePtr<IPreflightObject> boss;
  InterfacePtr<IPreflightTableCellInfo> info = CellInfoOf(*this, object, &boss);
  // The page depends on the frame alone, not on the cells of the area; an invalid frame reference
  // leaves the string empty.
  if (info) nativetable::GetTableFramePageString(out, info->GetFrameRef());
}

void NativeObjectHandler_TableFrameCell::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper || !helper->GetCurrentObjectID()) return;
  const PreflightObjectID& current = *helper->GetCurrentObjectID();
  // The block is read straight from the identifier, so no object has to be created to reach the
  // frame, the table and the cell.
  const std::optional<objectinstance::TableAreaBlock> block = objectinstance::ReadTableArea(current);
  if (!block) return;
  IDataBase* db = nativeobjectmodel::DataBaseOfDocument(current.GetDocumentID(), kFalse);
  if (!db) return;
  InterfacePtr<ITableFrame> frame = Instantiate<ITableFrame>(UIDRef(db, block->frame), kTableFrameIID);
  InterfacePtr<ITableModel> model = Instantiate<ITableModel>(UIDRef(db, block->table), kTableModelIID);
  if (!frame || !model) return;
  // Only the first cell of the block is looked at, which is the whole area for the one-cell blocks
  // that TableFrame adds.
  const GridAddress at{block->firstRow, block->firstColumn};
  // The frame knows which parcel of the cell it lays out. An invalid key means that it has none
  // for this cell, so there is no child.
  const ParcelKey key = frame->GetCellParcelKey(at);
  if (!key.IsValid()) return;
  // The cell's text object belongs to the model and the key to the frame. Together they name the
  // one parcel of the cell's content that stands in this frame.
  InterfacePtr<IQRUnknown> text(model->QueryCellTextObject(at));
  InterfacePtr<IParcelListHolder> holder(text, kParcelListHolderIID);
  if (!holder) return;
  const PreflightObjectID parcel =
      nativetext::MakeTextParcelObjectID(UIDRef(db, ::GetUID(holder)), key, current.GetDocumentID());
  if (!parcel.IsNil()) helper->AddChild(parcel, false);
}
