// The selection of each open document's layout (on the document boss: the layout, its view and its
// selection manager are the document's own in this host), its text and table suites, and the
// utilities that reach them (91170, 118846, 90371).
#include "document/DocumentData.h"
#include "host/DocumentIDs.h"
#include "host/IDocument.h"
#include "host/ILayoutControlUtils.h"
#include "host/ISelectionManager.h"
#include "host/ISelectionUtils.h"
#include "host/ITableModel.h"
#include "host/ITableSelectionSuite.h"
#include "host/ITextModel.h"
#include "host/ITextSelectionSuite.h"
#include "host/IViewUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/TextImplIDs.h"
#include "text/TextSelection.h"

namespace hosttext {
namespace {

// Keeps a document's one current selection, either a text range or a block of table cells, and
// offers the steps that lead to it. SelectTextRange goes from the database to the layout, the view
// and the manager, which are all reached as the same interface on the document's root object. It
// then clears the old selection and hands the range to the text suite. The suites check and clip
// their input before storing it in the manager, which does no checking itself. The manager and
// both suites must sit on one object, because they find each other by querying it.
class SelectionManagerImpl final : public CQRUnknown<ISelectionManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void DeselectAll(const IQRUnknown* keep) override {
    if (keep) {
      // Both suites live on the manager's object: `keep` is told apart by which of them it is.
      InterfacePtr<ITextSelectionSuite> text(this, kTextSelectionSuiteIID);
      InterfacePtr<ITableSelectionSuite> table(this, kTableSelectionSuiteIID);
      // The selection survives only when `keep` is the suite that matches its kind. Passing the
      // text suite while cells are selected still clears them, and a null `keep` clears
      // unconditionally.
      if ((keep == text.get() && fKind == kText) || (keep == table.get() && fKind == kTableCells)) return;
    }
    // The scroll target is left alone, so GetScrollTarget goes on giving the last one after the
    // selection is gone.
    fKind = kNothing;
    fRef = UIDRef();
    fRange = RangeData();
    fArea = GridArea();
  }
  int32 GetSelectionKind() const override { return fKind; }
  UIDRef GetSelectedRef() const override { return fRef; }
  RangeData GetTextRange() const override { return fRange; }
  GridArea GetCellArea() const override { return fArea; }
  RangeData GetScrollTarget() const override { return fScroll; }

  // Expects a range already clipped to the story. A null `scroll` means that no scrolling was
  // asked for, and the earlier target stays.
  void SetText(const UIDRef& story, const RangeData& range, const RangeData* scroll) {
    fKind = kText, fRef = story, fRange = range, fArea = GridArea();
    if (scroll) fScroll = *scroll;
  }
  // Resets the text range, so a caller cannot read one left from an earlier text selection. The
  // scroll target is not touched.
  void SetCells(const UIDRef& table, const GridArea& area) {
    fKind = kTableCells, fRef = table, fRange = RangeData(), fArea = area;
  }

 private:
  // The kind decides which fields count: fRange belongs to kText and fArea to kTableCells, with
  // the other one at its default. fRef is the story or the table accordingly.
  int32 fKind = kNothing;
  UIDRef fRef;
  RangeData fRange, fScroll;
  GridArea fArea;
};

// Gives the suites access to SetText and SetCells, which the interface lacks. The cast holds only
// while SelectionManagerImpl is what implements this interface on the object. The pointer is
// borrowed, as `m` drops its reference on return, so it must not be kept beyond the call.
SelectionManagerImpl* ManagerOf(const IQRUnknown* self) {
  InterfacePtr<ISelectionManager> m(self, kSelectionManagerIID);
  return static_cast<SelectionManagerImpl*>(m.get());
}

class TextSelectionSuiteImpl final : public hostkernel::CompactUnknown<ITextSelectionSuite> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 SelectText(const UIDRef& story, const RangeData& range, bool16 scroll, const RangeData& target) override {
    IDataBase* db = ::GetDataBase(this);
    // The story has to be in the same database as this suite, since each document has its own
    // selection.
    if (story.GetDataBase() != db || !db || db->GetClass(story.GetUID()) != kStoryBoss) return kFalse;
    InterfacePtr<ITextModel> model(static_cast<ITextModel*>(db->Instantiate(story.GetUID(), kTextModelIID)));
    SelectionManagerImpl* m = ManagerOf(this);
    if (!model || !m) return kFalse;
    RangeData clipped = range;
    // Offsets past the text are cut back: in a story of length 100, a range of 90 to 120 becomes
    // 90 to 100. The scroll target is clipped separately because it may differ from the selection.
    clipped.ClipTo(RangeData(0, model->TotalLength()));
    RangeData t = target;
    t.ClipTo(RangeData(0, model->TotalLength()));
    m->SetText(story, clipped, scroll ? &t : nullptr);
    return kTrue;
  }
};

class TableSelectionSuiteImpl final : public hostkernel::CompactUnknown<ITableSelectionSuite> {
 public:
  using CompactUnknown::CompactUnknown;
  // Unlike text, where an empty range is accepted, a cell area must still contain a cell after
  // clamping. A refusal leaves the current selection as it was.
  bool16 SelectCells(const UIDRef& table, const GridArea& area, int32, bool16) override {
    IDataBase* db = ::GetDataBase(this);
    if (table.GetDataBase() != db || !db) return kFalse;
    InterfacePtr<ITableModel> model(static_cast<ITableModel*>(db->Instantiate(table.GetUID(), kTableModelIID)));
    SelectionManagerImpl* m = ManagerOf(this);
    if (!model || !m || area.IsBad()) return kFalse;
    GridArea a = area;
    // Bottom and right are exclusive. In a table of 4 rows and 3 columns, rows 2 to 10 and columns
    // -1 to 2 become rows 2 to 4 and columns 0 to 2. An area starting at row 5 ends with top 5 and
    // bottom 4 and is refused below.
    a.topRow = std::max(0, a.topRow), a.leftCol = std::max(0, a.leftCol);
    a.bottomRow = std::min(model->GetRowCount(), a.bottomRow), a.rightCol = std::min(model->GetColumnCount(), a.rightCol);
    if (a.topRow >= a.bottomRow || a.leftCol >= a.rightCol) return kFalse;
    m->SetCells(table, a);
    return kTrue;
  }
};

class LayoutControlUtilsImpl final : public hostkernel::CompactUnknown<ILayoutControlUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  IQRUnknown* QueryLayoutControl(IDataBase* db) const override {
    // Databases whose root is not a document have no layout selection to offer.
    if (!db || db->GetRootClass() != kDocBoss) return nullptr;
    return db->Instantiate(db->GetRootUID(), kSelectionManagerIID);
  }
};

class ViewUtilsImpl final : public hostkernel::CompactUnknown<IViewUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  IQRUnknown* QueryView(const IQRUnknown* layout) const override {
    return layout ? layout->QueryInterface(kSelectionManagerIID) : nullptr;
  }
};

// A null argument gives a null result in each of these, which lets SelectTextRange chain the calls
// and test just the manager at the end.
class SelectionUtilsImpl final : public hostkernel::CompactUnknown<ISelectionUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  ISelectionManager* QuerySelectionManager(const IQRUnknown* view) const override {
    return view ? static_cast<ISelectionManager*>(view->QueryInterface(kSelectionManagerIID)) : nullptr;
  }
  ITextSelectionSuite* QueryTextSelectionSuite(const ISelectionManager* m) const override {
    return m ? static_cast<ITextSelectionSuite*>(m->QueryInterface(kTextSelectionSuiteIID)) : nullptr;
  }
  ITableSelectionSuite* QueryTableSelectionSuite(const ISelectionManager* m) const override {
    return m ? static_cast<ITableSelectionSuite*>(m->QueryInterface(kTableSelectionSuiteIID)) : nullptr;
  }
};

}  // namespace

bool SelectTextRange(const UIDRef& story, const RangeData& range) {
  IDataBase* db = story.GetDataBase();
  InterfacePtr<ILayoutControlUtils> layouts(UtilsBoss::QueryUtils<ILayoutControlUtils>());
  InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
  InterfacePtr<ISelectionUtils> selections(UtilsBoss::QueryUtils<ISelectionUtils>());
  if (!db || !layouts || !views || !selections) return false;
  InterfacePtr<IQRUnknown> layout(layouts->QueryLayoutControl(db));
  InterfacePtr<IQRUnknown> view(views->QueryView(layout.get()));
  InterfacePtr<ISelectionManager> manager(selections->QuerySelectionManager(view.get()));
  if (!manager) return false;
  // The old selection is dropped before the new one is tried, so if SelectText then fails the
  // document is left with nothing selected.
  manager->DeselectAll(nullptr);
  InterfacePtr<ITextSelectionSuite> suite(selections->QueryTextSelectionSuite(manager.get()));
  // The range serves as its own scroll target.
  return suite && suite->SelectText(story, range, kTrue, range);
}

// Registers the implementations by ID.
void AddSelectionDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<SelectionManagerImpl>(kSelectionManagerImpl, "kSelectionManagerImpl"));
  add(MakeHostImplementation<TextSelectionSuiteImpl>(kTextSelectionSuiteImpl, "kTextSelectionSuiteImpl"));
  add(MakeHostImplementation<TableSelectionSuiteImpl>(kTableSelectionSuiteImpl, "kTableSelectionSuiteImpl"));
  add(MakeHostImplementation<LayoutControlUtilsImpl>(kLayoutControlUtilsImpl, "kLayoutControlUtilsImpl"));
  add(MakeHostImplementation<ViewUtilsImpl>(kViewUtilsImpl, "kViewUtilsImpl"));
  add(MakeHostImplementation<SelectionUtilsImpl>(kSelectionUtilsImpl, "kSelectionUtilsImpl"));
}

}  // namespace hosttext
