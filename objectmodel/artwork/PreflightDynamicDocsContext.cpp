// The dynamic-documents context of the artwork drawing: the host reports which composed run, table
// and cell it draws, and the context writes "PreflightTextRun" and "PreflightTable" groups around
// them, which the tree builder turns into text-run and table contexts.
#include <deque>
#include <vector>

#include "host/IDrawMgr.h"
#include "host/IDrawPort.h"
#include "host/IDynamicDocumentsContext.h"
#include "host/InterfacePtr.h"
#include "objectmodel/artwork/ArtworkGroupInfos.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Turns the host's run, table and cell callbacks into nested groups on the draw port, keeping what
// is open on three stacks: drawn items, runs and table areas. A run is recorded only while an item
// is on its stack, and its identifiers travel in the payload of an info object that OpenMarker
// puts into the group's dictionary. Cells take the table path and borrow the table's identifiers
// from the innermost open block. Ends must come in the reverse order of the begins, because they
// pop the stacks without being told what they close.
struct RunEntry {
  IQRUnknown* run;
  uint32 index;
  ClassID cls;
};

using TableBlock = std::array<uint32, 6>;

class PreflightDynamicDocsContext : public CQRUnknown<IDynamicDocumentsContext> {
 public:
  using CQRUnknown::CQRUnknown;

  // The pointer is kept without AddRef and is not read back; runs only ask whether the stack is
  // empty.
  int32 PushDrawnItem(IQRUnknown* item) override {
    fItems.push_back(item);
    return 0;
  }
  int32 PopDrawnItem() override {
    if (!fItems.empty()) fItems.pop_back();
    return 0;
  }
  int32 BeginStoryThread(const UIDRef&) override { return 0; }
  int32 EndStoryThread() override { return 0; }
  int32 BeginTextRun(IQRUnknown* run) override { return BeginRun(run, 0, kInvalidClass); }
  int32 EndTextRun() override { return EndRun(); }
  int32 BeginTextRunAt(IQRUnknown* run, uint32 index) override { return BeginRun(run, index, kInvalidClass); }
  int32 EndTextRunAt() override { return EndRun(); }
  // The adornment's class becomes the run's class, which silences the markers of runs nested
  // inside it. A null adornment gives kInvalidClass, the same as BeginTextRunAt.
  int32 BeginAdornedTextRun(IQRUnknown* run, uint32 index, IQRUnknown* adornment) override {
    return BeginRun(run, index, adornment ? ::GetClass(adornment) : kInvalidClass);
  }
  int32 BeginRubyTextRun(IQRUnknown* run, uint32 index, IQRUnknown* adornment) override {
    return BeginAdornedTextRun(run, index, adornment);
  }
  int32 EndAdornedTextRun() override { return EndRun(); }
  int32 BeginInlineGraphic(IQRUnknown*) override { return 0; }
  int32 EndInlineGraphic() override { return 0; }

  // The four kBadCoord words stand where a cell's block has its rows and columns, which tells a
  // whole table from a cell.
  int32 BeginTable(const UIDRef& tableModel, UID tableFrame) override {
    BeginTableArea({tableFrame.Get(), tableModel.GetUID().Get(), uint32(kBadCoord), uint32(kBadCoord),
                    uint32(kBadCoord), uint32(kBadCoord)});
    return 0;
  }
  int32 EndTable() override {
    if (Suppressed()) return 0;
    if (!fTables.empty()) fTables.pop_back();
    if (InterfacePtr<IDrawPort> port(this, kDrawPortIID); port) port->CloseGroup(artwork::kTableMarker);
    return 0;
  }
  int32 BeginTableBorders(const UIDRef&) override { return 0; }
  int32 EndTableBorders() override { return 0; }
  int32 BeginTableCell(const GridAddress& cell) override {
    if (fTables.empty()) return 0;
    const TableBlock& table = fTables.back();
    // The end row and column are exclusive: the cell at row 2, column 3 gives 2, 3, 3, 4.
    BeginTableArea(
        {table[0], table[1], uint32(cell.row), uint32(cell.col), uint32(cell.row + 1), uint32(cell.col + 1)});
    return 0;
  }
  int32 EndTableCell() override {
    if (!fTables.empty()) EndTable();
    return 0;
  }
  int32 BeginCellFill() override { return 0; }
  int32 EndCellFill() override { return 0; }
  int32 BeginCellStrokes() override { return 0; }
  int32 EndCellStrokes() override { return 0; }
  int32 ReleaseGraphicRef(ZIBRef ref) override {
    qgmclient::GraphicsRef released(ref);
    return 0;
  }
  int32 BeginFootnote(const UIDRef&) override { return 0; }
  int32 EndFootnote() override { return 0; }
  int32 BeginTextOnPath(IQRUnknown*) override { return 0; }
  int32 EndTextOnPath() override { return 0; }
  int32 BeginParagraphRule(int32) override { return 0; }
  int32 EndParagraphRule() override { return 0; }
  int32 BeginNoteAnchor(const UIDRef&) override { return 0; }
  int32 EndNoteAnchor() override { return 0; }

 private:
  // The answer is not cached, so the option must keep its value from a begin to its end; otherwise
  // pushes no longer match pops, nor opened groups closed ones. Without a draw manager nothing is
  // suppressed.
  bool Suppressed() const {
    InterfacePtr<IDrawMgr> options(this, kDrawManagerIID);
    return options && options->GetDrawOption(kSuppressPreflightTagsDrawOption, 0) != 0;
  }

  static bool AnyClassed(const std::vector<RunEntry>& runs) {
    for (const RunEntry& r : runs)
      if (r.cls != kInvalidClass) return true;
    return false;
  }

  int32 BeginRun(IQRUnknown* run, uint32 index, ClassID cls) {
    if (fItems.empty() || Suppressed()) return 0;
    // Asked before the push, or a run with a class would find itself on the stack and lose its own
    // marker.
    const bool insideClassed = AnyClassed(fRuns);
    fRuns.push_back({run, index, cls});
    // A run nested inside a run with a class gets no marker of its own.
    if (insideClassed) return 0;
    const objectinstance::WaxRunBlock block = preflight::objectmodel::MakeWaxRunBlock(run, cls);
    auto* info = new artwork::PreflightTextRunGroupInfo;
    const objectinstance::TextRangeBlock& r = block.range;
    // The position in this array is the payload's layout: index goes to word 9 and the class to
    // word 10. The copy below checks no size, so the payload must hold at least eleven words.
    const uint32 words[11] = {r.story.Get(),
                              r.threadOwner.Get(),
                              r.threadKey,
                              r.parcelListHolder.Get(),
                              r.parcelKey,
                              r.offsetInParcel,
                              r.length,
                              block.runValue,
                              block.adornment.Get(),
                              index,
                              cls.Get()};
    std::copy(std::begin(words), std::end(words), info->payload);
    OpenMarker(artwork::kTextRunMarker, artwork::kTextRunInfoKey, info);
    return 0;
  }

  int32 EndRun() {
    if (fItems.empty() || Suppressed()) return 0;
    if (!fRuns.empty()) fRuns.pop_back();
    // After the pop the stack is as BeginRun found it, so both reach the same answer. With a
    // classed run A around a plain run B, B's end still finds A and closes nothing; A's end finds
    // an empty stack and closes the one group that was opened.
    if (AnyClassed(fRuns)) return 0;
    if (InterfacePtr<IDrawPort> port(this, kDrawPortIID); port) port->CloseGroup(artwork::kTextRunMarker);
    return 0;
  }

  void BeginTableArea(const TableBlock& block) {
    if (Suppressed()) return;
    auto* info = new artwork::PreflightTableGroupInfo;
    std::copy(block.begin(), block.end(), info->payload);
    OpenMarker(artwork::kTableMarker, artwork::kTableInfoKey, info);
    // Pushed even when OpenMarker found no port, so that the pop in EndTable still meets its own
    // block.
    fTables.push_back(block);
  }

  // Opens the group with a dictionary holding the info; the local use of the info goes in every case.
  void OpenMarker(const char* name, const char* key, GraphicsRefCountedObject* info) {
    // Being the first local, it is destroyed last: the info is released after the dictionary, and
    // also on the early return or an exception.
    struct ReleaseLocal {
      GraphicsRefCountedObject* held;
      ~ReleaseLocal() { GraphicsRefCountedObjectRelease(&held); }
    } local{info};
    InterfacePtr<IDrawPort> port(this, kDrawPortIID);
    if (!port) return;
    qgmclient::GraphicsRef dict = artwork::MakeInfoDictionary(key, info);
    port->OpenGroup(name, dict.get());
  }

  std::deque<IQRUnknown*> fItems;
  std::deque<TableBlock> fTables;
  std::vector<RunEntry> fRuns;
};

const preflight::FactoryRecord<PreflightDynamicDocsContext> gContextRecord{kPreflightDynamicDocsContextImpl};

}  // namespace
