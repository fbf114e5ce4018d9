// Tables: the table model (46598) over a table's fields, the table frames (46638) that lay out the
// pieces a story's composition split the table into, the cells as those frames lay them out, and the
// text object of each cell.
#include <algorithm>

#include "document/DocumentData.h"
#include "host/CellParcelIterator.h"
#include "host/ICellParcel.h"
#include "host/ICellText.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/InterfacePtr.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"
#include "text/TextTransient.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// Answers questions about tables from two sources: the stored fields of the table, its frames and
// cell texts, and the pieces found in the story's current composition. Row and column structure
// comes from the fields, while positions and automatic heights depend on the composition. The
// classes keep no copies, so each question looks its data up again and missing data gives an empty
// or invalid answer. A table frame finds its piece by table and piece number, and from it makes
// short-lived cell parcels that carry a snapshot of where a cell lies.
const TableFields* TableOf(IDataBase* db, UID table) {
  auto* d = PeekData<TableData>(db, table, kTableDataIID);
  return d ? &d->Read() : nullptr;
}

// Has no members of its own: the database and UID of the object lead to the fields on each call,
// so changes to the table show at once.
class TableModelImpl final : public CQRUnknown<ITableModel> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetRowCount() const override { return T() ? int32(T()->rowHeights.size()) : 0; }
  int32 GetColumnCount() const override { return T() ? int32(T()->columnWidths.size()) : 0; }
  GridArea GetTotalArea() const override { return GridArea{0, 0, GetRowCount(), GetColumnCount()}; }
  GridArea GetCellArea(const GridAddress& at) const override {
    const TableFields* t = T();
    // The address may be any that a merged cell covers, not just its top left. An address outside
    // the table, or a table without data, gives -1.
    const int32 i = t ? t->CellIndexAt(at.row, at.col) : -1;
    if (i < 0) return GridArea();
    const CellEntry& c = t->cells[size_t(i)];
    // The end row and column are exclusive: a cell at row 1, column 2 that spans 2 rows and 3
    // columns gives the area 1, 2, 3, 5.
    return GridArea{c.row, c.col, c.row + c.rowSpan, c.col + c.colSpan};
  }
  IQRUnknown* QueryCellTextObject(const GridAddress& at) const override {
    const TableFields* t = T();
    const int32 i = t ? t->CellIndexAt(at.row, at.col) : -1;
    // The text object is reached through the UID stored in the cell, and merged addresses lead to
    // the same one.
    return i < 0 ? nullptr : ::GetDataBase(this)->Instantiate(t->cells[size_t(i)].text, kCellTextIID);
  }
  double GetRowHeight(int32 row) const override {
    const TableFields* t = T();
    // The negative test stands before the cast, which would otherwise turn -1 into a large index.
    if (!t || row < 0 || size_t(row) >= t->rowHeights.size()) return 0;
    // Rows of automatic height are as tall as composition made them.
    if (t->rowHeights[size_t(row)] > 0) return t->rowHeights[size_t(row)];
    // Automatic heights are known just from composition, so without a readable one the height is
    // 0.
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(::GetDataBase(this), t->story));
    if (c) {
      for (const TablePieceLayout& p : c->TablePieces()) {
        // A piece records one height for all its rows together, so it can be taken as a row's
        // height just when the piece holds that single row.
        if (p.table == ::GetUID(this) && row >= p.firstRow && row < p.firstRow + p.rowCount && p.rowCount == 1)
          return p.height;
      }
    }
    return 0;
  }
  double GetColumnWidth(int32 col) const override {
    const TableFields* t = T();
    return t && col >= 0 && size_t(col) < t->columnWidths.size() ? t->columnWidths[size_t(col)] : 0;
  }
  int32 GetFrameCount() const override { return T() ? int32(T()->frames.size()) : 0; }
  UID GetNthFrameUID(int32 i) const override {
    const TableFields* t = T();
    // An index outside the list gives the invalid UID, so callers can step through frames until it
    // appears.
    return t && i >= 0 && size_t(i) < t->frames.size() ? t->frames[size_t(i)] : kInvalidUID;
  }
  UIDRef GetStoryRef() const override { return T() ? UIDRef(::GetDataBase(this), T()->story) : UIDRef(); }
  // Goes from the table to its story and asks there for the anchor that carries this table's UID.
  // The answer is -1 when the story or the anchor is not found, since 0 is a valid index.
  int32 GetAnchorIndex() const override {
    const TableFields* t = T();
    const StoryFields* f = t ? StoryFieldsOf(::GetDataBase(this), t->story) : nullptr;
    const Anchor* a = f ? f->AnchorOf(::GetUID(this)) : nullptr;
    return a ? a->index : -1;
  }
  UID GetTableStyleUID() const override { return T() ? T()->style : kInvalidUID; }
  UID GetCellStyleUID(const GridAddress& at) const override {
    const TableFields* t = T();
    const int32 i = t ? t->CellIndexAt(at.row, at.col) : -1;
    return i < 0 ? kInvalidUID : t->cells[size_t(i)].style;
  }

 private:
  const TableFields* T() const { return TableOf(::GetDataBase(this), ::GetUID(this)); }
};

// A snapshot filled in by QueryCellParcel. It does not follow later changes to the table, so a
// parcel should be queried anew after an edit or a new composition.
struct CellParcelState {
  IDataBase* db = nullptr;
  UID table, frame;
  GridAddress at;
  GridArea area;
};
constexpr IID kCellParcelStateIID{70287};

// Reads its answers from the state on the same boss, and a boss without that state gives invalid
// UIDs and default areas.
class CellParcelImpl final : public CQRUnknown<ICellParcel> {
 public:
  using CQRUnknown::CQRUnknown;
  UID GetTableUID() const override { return S() ? S()->table : kInvalidUID; }
  GridAddress GetGridAddress() const override { return S() ? S()->at : GridAddress(); }
  GridArea GetCellArea() const override { return S() ? S()->area : GridArea(); }
  UID GetTableFrameUID() const override { return S() ? S()->frame : kInvalidUID; }

 private:
  const CellParcelState* S() const { return StateOf<CellParcelState>(this, kCellParcelStateIID); }
};

class TableFrameImpl final : public CQRUnknown<ITableFrame> {
 public:
  using CQRUnknown::CQRUnknown;
  // A frame can exist while the composition has no piece for it, for example when the table now
  // needs fewer frames; it then counts zero rows and has no content.
  bool16 HasContent() const override { return GetRowCount() > 0 ? kTrue : kFalse; }
  UIDRef GetTableModelRef() const override { return F() ? UIDRef(::GetDataBase(this), F()->table) : UIDRef(); }
  ITableModel* QueryTableModel() const override {
    return F() ? static_cast<ITableModel*>(::GetDataBase(this)->Instantiate(F()->table, kTableModelIID)) : nullptr;
  }
  // The frame that holds this piece comes from the composition, not from stored fields, so it can
  // change when the text is composed again.
  UIDRef GetOwningFrame() const override {
    const auto p = Piece();
    return p ? UIDRef(::GetDataBase(this), p->frame) : UIDRef();
  }
  int32 GetFirstRow() const override {
    const auto p = Piece();
    return p ? p->firstRow : 0;
  }
  int32 GetRowCount() const override {
    const auto p = Piece();
    return p ? p->rowCount : 0;
  }
  // Taken from the table and not the piece, because a table is split between rows and each piece
  // has the full set of columns.
  int32 GetColumnCount() const override {
    const TableFields* t = F() ? TableOf(::GetDataBase(this), F()->table) : nullptr;
    return t ? int32(t->columnWidths.size()) : 0;
  }
  GridAddress GetFirstPosition() const override { return GridAddress{GetFirstRow(), 0}; }
  // The end is exclusive: a frame with first row 3 and 2 rows ends at row 5, column 0. Without a
  // piece, first and end position are both 0, 0 and the range is empty.
  GridAddress GetEndPosition() const override { return GridAddress{GetFirstRow() + GetRowCount(), 0}; }
  IQRUnknown* QueryCellParcel(const GridAddress& at) const override {
    const TableFields* t = F() ? TableOf(::GetDataBase(this), F()->table) : nullptr;
    const auto p = Piece();
    // Rows of the table that lie in another frame are refused here, before a cell is looked up.
    if (!t || !p || at.row < p->firstRow || at.row >= p->firstRow + p->rowCount) return nullptr;
    const int32 i = t->CellIndexAt(at.row, at.col);
    if (i < 0) return nullptr;
    const CellEntry& c = t->cells[size_t(i)];
    // A cell is laid out at its top left, or at the frame's first row when it began in a frame before.
    const GridAddress origin{std::max(c.row, p->firstRow), c.col};
    // A cell at row 2 that spans 3 rows, in a frame starting at row 3, has its origin at row 3.
    // Asking for row 4 gives null, so a walk over all addresses meets the cell once in each frame.
    if (!(origin == at)) return nullptr;
    // The address and area are those of the whole cell, so a continued cell reports row 2 although
    // this frame shows it from row 3.
    CellParcelState s{::GetDataBase(this), F()->table, ::GetUID(this), GridAddress{c.row, c.col},
                      GridArea{c.row, c.col, c.row + c.rowSpan, c.col + c.colSpan}};
    return MakeTransient(kCellParcelBoss, kCellParcelStateIID, s, kCellParcelIID);
  }
  // Unlike the parcel query, this accepts any address within the cell and not just its origin in
  // the frame.
  ParcelKey GetCellParcelKey(const GridAddress& at) const override {
    const TableFields* t = F() ? TableOf(::GetDataBase(this), F()->table) : nullptr;
    const auto p = Piece();
    if (!t || !p) return ParcelKey();
    const int32 i = t->CellIndexAt(at.row, at.col);
    if (i < 0) return ParcelKey();
    const CellEntry& c = t->cells[size_t(i)];
    // Tests two half-open row ranges for overlap. A cell over rows 2 to 4 and a frame over rows 3
    // and 4 give 2 < 5 and 5 > 3, so it is laid out; a cell that ends just before the first row is
    // not.
    const bool laidOut = c.row < p->firstRow + p->rowCount && c.row + c.rowSpan > p->firstRow;
    // The key is the UID of the cell's text, so a cell continued over several frames has the same
    // key in each.
    return laidOut ? ParcelKey(c.text.Get()) : ParcelKey();
  }

 private:
  const TableFrameFields* F() const {
    auto* d = PeekData<TableFrameData>(this, kTableFrameDataIID);
    return d ? &d->Read() : nullptr;
  }
  // Returns a copy, because the composition that owns the list is released at the end of the
  // function.
  std::optional<TablePieceLayout> Piece() const {
    const TableFrameFields* f = F();
    IDataBase* db = ::GetDataBase(this);
    const TableFields* t = f ? TableOf(db, f->table) : nullptr;
    if (!t) return std::nullopt;
    InterfacePtr<IStoryComposition> c(QueryReadableComposition(db, t->story));
    if (!c) return std::nullopt;
    for (const TablePieceLayout& p : c->TablePieces()) {
      // The list covers the story, which may hold several tables, so the piece number alone would
      // not be enough.
      if (p.table == f->table && p.piece == f->piece) return p;
    }
    return std::nullopt;
  }
};

class CellTextImpl final : public CQRUnknown<ICellText> {
 public:
  using CQRUnknown::CQRUnknown;
  UID GetTableUID() const override { return C() ? C()->table : kInvalidUID; }
  GridAddress GetGridAddress() const override {
    const CellTextFields* c = C();
    const TableFields* t = c ? TableOf(::GetDataBase(this), c->table) : nullptr;
    // The stored cell number is checked against the table as it is now, so a number outside the
    // present cells gives a default address instead of reading past the list.
    if (!t || c->cell < 0 || size_t(c->cell) >= t->cells.size()) return GridAddress();
    return GridAddress{t->cells[size_t(c->cell)].row, t->cells[size_t(c->cell)].col};
  }
  UIDRef GetStoryRef() const override {
    IDataBase* db = ::GetDataBase(this);
    return UIDRef(db, StoryOfHolder(db, ::GetUID(this)));
  }
  // The thread is told apart by the cell's index in the table's list, the same index that
  // GetGridAddress uses.
  uint32 GetThreadKey() const override { return C() ? uint32(C()->cell) : 0; }

 private:
  const CellTextFields* C() const {
    auto* d = PeekData<CellTextData>(this, kCellTextDataIID);
    return d ? &d->Read() : nullptr;
  }
};

}  // namespace

void AddTableDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  // The record comes in by value and is moved on, so the one helper serves the differing record
  // types.
  auto add = [&](auto record) { set.implementations.push_back(std::move(record)); };
  add(MakeHostImplementation<TableModelImpl>(kTableModelImpl, "kTableModelImpl"));
  add(MakeHostImplementation<TableFrameImpl>(kTableFrameImpl, "kTableFrameImpl"));
  add(MakeHostImplementation<CellTextImpl>(kCellTextImpl, "kCellTextImpl"));
  add(MakeHostImplementation<TransientState<CellParcelState>>(kCellParcelStateImpl, "kCellParcelStateImpl"));
  add(MakeHostImplementation<CellParcelImpl>(kCellParcelImpl, "kCellParcelImpl"));
  // The parcel boss needs both entries: CellParcelImpl reads the state through the state's
  // interface ID, and without it each parcel would answer with defaults.
  set.classes.push_back({kCellParcelBoss, "kCellParcelBoss", {}, {{kCellParcelStateIID, kCellParcelStateImpl}, {kCellParcelIID, kCellParcelImpl}}});
}

}  // namespace hosttext
