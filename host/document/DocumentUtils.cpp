// The document model's utilities on the utilities boss: the nature of page items, their visibility,
// the page that owns an item, and measurement units.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/DocumentData.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "host/IGeometry.h"
#include "host/IItemAttributes.h"
#include "host/IItemVisibilityUtils.h"
#include "host/ILayoutUtils.h"
#include "host/IMeasurementUnits.h"
#include "host/INonPrintUtils.h"
#include "host/IPageItemNameUtils.h"
#include "host/IPageItemUtils.h"
#include "host/IPageNamePrefs.h"
#include "host/IPageSizeUtils.h"
#include "host/IQRStream.h"
#include "host/ISwatchList.h"
#include "host/ISwatchUtils.h"
#include "kernel/Kernel.h"
#include "text/TextBuilder.h"

namespace Geometry {
// Answers questions about page items, layout, units, page sizes and swatches through small classes
// without state of their own, added to the utilities boss, and keeps one stored preference on the
// workspace. A query takes a UIDRef, peeks at the data record behind it and gives a plain false,
// empty or invalid answer when the record is not there. Hidden and non-printing tests climb
// through an item's parents, while layer tests go through LayerOf. AddDocumentServiceDefinitions
// registers the implementations and then binds them to interface IDs by their implementation IDs.
int32 ResolvePreferredBounds(int32 kind) {
  if (kind == 1) return 1;
  if (kind == 2 || kind == 3) return 2;
  return 0;
}
}  // namespace Geometry

namespace hostdoc {

void AddLifecycleDefinitions(hostkernel::DefinitionSet& set);
uint32 SpreadBindingIndex(const UIDRef& spread);
void AddCommandDefinitions(hostkernel::DefinitionSet& set);

namespace {

// Null when the object has no item data, so callers test it first. The pointer leads into the
// record itself, not to a copy, and is not theirs to release.
const ItemFields* Item(const UIDRef& r) {
  auto* d = PeekData<ItemData>(r.GetDataBase(), r.GetUID(), kItemDataIID);
  return d ? &d->Read() : nullptr;
}
// A text frame's content or column: page items with no item data of their own (plain rectangles
// where the frame is, neither hidden nor non-printing themselves).
bool IsTextPart(const UIDRef& r) { return hosttext::TextPartParent(r.GetDataBase(), r.GetUID()).IsValid(); }
// `v` with `decimals` decimals, less its trailing zeros and a point left bare ("12.5", "3").
std::string ShortNumber(QRReal v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Zeros are stripped only behind a decimal point; otherwise "100", printed with no decimals,
  // would shrink to "1". "12.500" becomes "12.5", and "3.000" becomes "3." and then "3".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}
// An object without item data gets -1, so that it compares unequal to the kinds tested below.
qdoc::ItemKind KindOf(const UIDRef& r) {
  const ItemFields* f = Item(r);
  return f ? qdoc::ItemKind(f->kind) : qdoc::ItemKind(-1);
}

// The kind tests answer false for a text frame's content and columns, which have no item data;
// only IsPageItem counts these too. The interactive tests read bits of one field, apart from the
// item's kind.
class PageItemUtilsImpl : public hostkernel::CompactUnknown<IPageItemUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 IsGraphic(const UIDRef& r) const override {
    return Item(r) && IsPlacedKind(Item(r)->kind) ? kTrue : kFalse;
  }
  // A negative mediaKind stands for no media.
  bool16 IsMedia(const UIDRef& r) const override { return Item(r) && Item(r)->mediaKind >= 0 ? kTrue : kFalse; }
  bool16 IsGroup(const UIDRef& r) const override {
    return KindOf(r) == qdoc::ItemKind::kGroup ? kTrue : kFalse;
  }
  bool16 IsTextFrame(const UIDRef& r) const override {
    return KindOf(r) == qdoc::ItemKind::kTextFrame ? kTrue : kFalse;
  }
  bool16 IsGraphicFrame(const UIDRef& r) const override {
    return KindOf(r) == qdoc::ItemKind::kGraphicFrame ? kTrue : kFalse;
  }
  // IsGraphicFrame is true only when there is item data, so Item(r) may be used here without a
  // test of its own.
  bool16 IsFilledGraphicFrame(const UIDRef& r) const override {
    return IsGraphicFrame(r) && !Item(r)->children.empty() ? kTrue : kFalse;
  }
  bool16 IsPageItem(const UIDRef& r) const override { return Item(r) || IsTextPart(r) ? kTrue : kFalse; }
  bool16 IsButton(const UIDRef& r) const override { return HasFlag(r, kButtonFlag); }
  bool16 IsMultiStateObject(const UIDRef& r) const override { return HasFlag(r, kMultiStateFlag); }
  bool16 IsFormField(const UIDRef& r) const override { return HasFlag(r, kFormFieldFlag); }
  // A graphic frame crops the graphic it holds; groups show their items whole.
  bool16 ClipsContent(const UIDRef& r) const override { return IsGraphicFrame(r); }

 private:
  static bool16 HasFlag(const UIDRef& r, int32 flag) {
    return Item(r) && (Item(r)->interactive & flag) ? kTrue : kFalse;
  }
};

// Walks up from an item: false as soon as `bad` holds for it or a parent.
template <class Pred>
bool AnyUp(IDataBase* db, UID uid, Pred bad) {
  // The item itself is tested first, then its parents, for at most 256 steps, so a loop in the
  // parent links cannot hang the walk.
  for (int guard = 0; guard < 256 && uid.IsValid(); ++guard) {
    auto* d = PeekData<ItemData>(db, uid, kItemDataIID);
    // An object without item data is not tested; the walk goes on at its text parent, and ends
    // when it has none.
    if (!d) {
      uid = hosttext::TextPartParent(db, uid);
      continue;
    }
    if (bad(d->Read())) return true;
    uid = d->Read().parent;
  }
  return false;
}

// Printing builds on visibility: an item prints only if neither it nor a parent is hidden or
// non-printing and its layer is both visible and printable.
class VisibilityUtilsImpl : public hostkernel::CompactUnknown<IItemVisibilityUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  bool16 IsItemVisible(const UIDRef& r) const override {
    // Without this test an object that is no page item would pass as visible, because the walk
    // finds nothing hidden and a missing layer counts as visible.
    if (!Item(r) && !IsTextPart(r)) return kFalse;
    return !AnyUp(r.GetDataBase(), r.GetUID(), [](const ItemFields& f) { return f.hidden; }) &&
                   IsItemOnVisibleLayer(r)
               ? kTrue
               : kFalse;
  }
  bool16 IsItemPrinting(const UIDRef& r) const override {
    if (!IsItemVisible(r) || IsNonPrinting(r)) return kFalse;
    // An item for which no layer is found counts as printing; the layer can only forbid it.
    auto* l = PeekData<LayerData>(r.GetDataBase(), LayerOf(r.GetDataBase(), r.GetUID()), kLayerDataIID);
    return !l || l->Read().printable ? kTrue : kFalse;
  }
  bool16 IsItemOnVisibleLayer(const UIDRef& r) const override {
    auto* l = PeekData<LayerData>(r.GetDataBase(), LayerOf(r.GetDataBase(), r.GetUID()), kLayerDataIID);
    return !l || l->Read().visible ? kTrue : kFalse;
  }
  bool16 IsNonPrinting(const UIDRef& r) const override {
    return AnyUp(r.GetDataBase(), r.GetUID(), [](const ItemFields& f) { return f.nonPrinting; }) ? kTrue
                                                                                                 : kFalse;
  }
};

class LayoutUtilsImpl : public hostkernel::CompactUnknown<ILayoutUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  // The page that holds the item's centre wins, else the page it overlaps most. With `flags` 1 an
  // item that touches no page, and a spread or spread layer, is answered with the spread; with
  // other flags the answer is kInvalidUID.
  UID GetOwnerPageUID(const UIDRef& r, int32 flags) const override {
    IDataBase* db = r.GetDataBase();
    if (!db) return kInvalidUID;
    const ClassID cls = db->GetClass(r.GetUID());
    // A page answers itself before its spread is looked up, so this holds for a page without a
    // valid spread too.
    if (cls == kPageBoss) return r.GetUID();
    const UID spread = SpreadOf(db, r.GetUID());
    if (!spread.IsValid()) return kInvalidUID;
    if (cls == kSpreadBoss || cls == kMasterSpreadBoss || cls == kSpreadLayerBoss)
      return flags == 1 ? spread : kInvalidUID;
    // A text frame's content and columns lie where the frame is.
    const UID part = hosttext::TextPartFrame(db, r.GetUID());
    const UID at = part.IsValid() ? part : r.GetUID();
    auto* item = PeekData<ItemData>(db, at, kItemDataIID);
    auto* s = PeekData<SpreadData>(db, spread, kSpreadDataIID);
    if (!item || !s) return kInvalidUID;
    // The item's box is brought to the space the pages' boxes are put in through toSpread, so that
    // the two can be compared. For a turned item this is the upright box around it.
    const QRRect b = InnerToPasteboard(db, at).Transform(item->Read().bounds);
    const QRReal cx = (b.Left() + b.Right()) / 2, cy = (b.Top() + b.Bottom()) / 2;
    UID best;
    QRReal bestArea = 0;
    for (UID p : s->Read().pages) {
      auto* pd = PeekData<PageData>(db, p, kPageDataIID);
      if (!pd) continue;
      const QRRect pb = pd->Read().toSpread.Transform(pd->Read().bounds);
      // The edges count as inside, so a centre right on the line between two pages goes to the one
      // listed first. A page that holds the centre is returned even if an earlier page has already
      // left an overlap in `best`.
      if (cx >= pb.Left() && cx <= pb.Right() && cy >= pb.Top() && cy <= pb.Bottom()) return p;
      const QRReal w = std::min(b.Right(), pb.Right()) - std::max(b.Left(), pb.Left());
      const QRReal h = std::min(b.Bottom(), pb.Bottom()) - std::max(b.Top(), pb.Top());
      // Both sides must be positive: a box that misses the page both ways could have w = -5 and h
      // = -4, whose product 20 would pass for an overlap. On equal areas the earlier page stays.
      if (w > 0 && h > 0 && w * h > bestArea) bestArea = w * h, best = p;
    }
    if (best.IsValid()) return best;
    return flags == 1 ? spread : kInvalidUID;
  }
};

class MeasurementUnitsImpl : public hostkernel::CompactUnknown<IMeasurementUnits> {
 public:
  using CompactUnknown::CompactUnknown;
  // The factor that both conversions share: 25.4 mm and 2.54 cm each come to 72 points. A unit
  // without a case of its own is treated as points.
  QRReal PointsPerUnit(IUnitPrefs::Unit u) const override {
    switch (u) {
      case IUnitPrefs::kPicas:
        return 12;
      case IUnitPrefs::kInches:
        return 72;
      case IUnitPrefs::kMillimeters:
        return 72 / 25.4;
      case IUnitPrefs::kCentimeters:
        return 72 / 2.54;
      default:
        return 1;
    }
  }
  QRReal PointsToUnits(QRReal pt, IUnitPrefs::Unit u) const override { return pt / PointsPerUnit(u); }
  QRReal UnitsToPoints(QRReal v, IUnitPrefs::Unit u) const override { return v * PointsPerUnit(u); }
  void FormatLength(QRReal pt, IUnitPrefs::Unit u, int32 decimals, QRString* out) const override {
    // kUnitPrecision must be resolved before the clamp to 0..6 in `num`, which would otherwise
    // take it for a number of decimals.
    if (decimals == kUnitPrecision)
      decimals = u == IUnitPrefs::kInches || u == IUnitPrefs::kCentimeters ? 4 : 3;
    // Rounding can leave a bare minus sign: -0.0001 with three decimals prints as "-0.000", is
    // shortened to "-0" and is given as "0".
    auto num = [&](QRReal v) {
      std::string s = ShortNumber(v, int(std::clamp(decimals, 0, 6)));
      return s == "-0" ? std::string("0") : s;
    };
    std::string text;
    // Picas are written as whole picas and the points left over: 30 pt gives trunc(2.5) = 2 and 30
    // - 24 = 6, so "2p6".
    if (u == IUnitPrefs::kPicas) {
      const QRReal picas = std::trunc(pt / 12);
      text = num(picas) + "p" + num(pt - picas * 12);
    } else {
      // Indexed by the unit's value, so the entries must follow the order of IUnitPrefs::Unit. The
      // empty one belongs to picas, which are handled above; the clamp keeps an unknown unit
      // inside the table.
      static const char* kSuffix[] = {" pt", "", " in", " mm", " cm"};
      text = num(PointsToUnits(pt, u)) + kSuffix[std::clamp(int(u), 0, 4)];
    }
    *out = QRString(std::string_view(text));
  }
};

class NonPrintUtilsImpl : public hostkernel::CompactUnknown<INonPrintUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  // The result is set to 0 first, so each early return reports the item as printing. Only
  // non-printing flags and the layer's printable setting count here: a hidden item is not reported
  // for being hidden.
  void TestNonPrinting(int32* nonPrinting, const IItemAttributes* attributes) const override {
    *nonPrinting = 0;
    const UIDRef r = ::GetUIDRef(attributes);
    if (r.IsNull()) return;
    // The visibility utilities are added to the same utilities boss as this class, so they can be
    // asked for from here.
    InterfacePtr<IItemVisibilityUtils> vis(
        static_cast<IItemVisibilityUtils*>(QueryInterface(kItemVisibilityUtilsIID)));
    if (!vis) return;
    auto* l = PeekData<LayerData>(r.GetDataBase(), LayerOf(r.GetDataBase(), r.GetUID()), kLayerDataIID);
    if (vis->IsNonPrinting(r) || (l && !l->Read().printable)) *nonPrinting = 1;
  }
  ErrorCode GetFillOverprint(bool16* overprint, const IItemAttributes* attributes) const override {
    return Answer(overprint, attributes, &ItemFields::overprintFill);
  }
  ErrorCode GetStrokeOverprint(bool16* overprint, const IItemAttributes* attributes) const override {
    return Answer(overprint, attributes, &ItemFields::overprintStroke);
  }
  ErrorCode GetGapOverprint(bool16* overprint, const IItemAttributes* attributes) const override {
    return Answer(overprint, attributes, &ItemFields::overprintGap);
  }

 private:
  // The item's own setting, as the user made it: whether it has a stroke or gaps to overprint does
  // not matter here.
  static ErrorCode Answer(bool16* overprint, const IItemAttributes* attributes, bool ItemFields::*flag) {
    // A null `overprint` and an object without item data both end in kInvalidParameterError, with
    // nothing written. `flag` picks which of the three settings is read.
    const ItemFields* f = overprint ? Item(::GetUIDRef(attributes)) : nullptr;
    if (!f) return kInvalidParameterError;
    *overprint = f->*flag ? kTrue : kFalse;
    return kSuccess;
  }
};

class PageItemNameUtilsImpl : public hostkernel::CompactUnknown<IPageItemNameUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  // An object without item data gets an empty name, the same answer as an item that has none.
  void GetItemName(const UIDRef& r, QRString* name) const override {
    const ItemFields* f = Item(r);
    *name = QRString(std::string_view(f ? f->name : std::string()));
  }
};

class PageSizeUtilsImpl : public hostkernel::CompactUnknown<IPageSizeUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  void GetPageSizeDescription(const QRPageSize& size, QRString* out) const override {
    // Upright sizes in points; the comparison below also tries each one turned.
    static constexpr struct {
      const char* name;
      QRReal w, h;
    } kSizes[] = {{"Letter", 612, 792},     {"Legal", 612, 1008},    {"Tabloid", 792, 1224},
                  {"A3", 841.89, 1190.551}, {"A4", 595.276, 841.89}, {"A5", 419.528, 595.276},
                  {"B5", 498.898, 708.661}};
    const QRReal w = size.OutputWidth(), h = size.OutputHeight();
    for (const auto& s : kSizes) {
      // Half a point of tolerance absorbs rounded sizes, and either orientation matches: 842 x 595
      // is "A4". A page of 500 x 700 is more than a point off B5 in width and is described as "500
      // x 700 pt".
      if ((std::fabs(w - s.w) < 0.5 && std::fabs(h - s.h) < 0.5) ||
          (std::fabs(w - s.h) < 0.5 && std::fabs(h - s.w) < 0.5)) {
        *out = QRString(std::string_view(s.name));
        return;
      }
    }
    *out = QRString(std::string_view(ShortNumber(w, 3) + " x " + ShortNumber(h, 3) + " pt"));
  }
  uint32 GetSpreadBindingIndex(const UIDRef& spread) const override { return SpreadBindingIndex(spread); }
};

class SwatchUtilsImpl : public hostkernel::CompactUnknown<ISwatchUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  // The list is bound to `db` and keeps the swatch list's order; it is empty when the workspace
  // has no swatch list.
  UIDList GetSwatchList(IDataBase* db) const override {
    UIDList out(db);
    InterfacePtr<ISwatchList> list(QueryDocWorkspaceInterface<ISwatchList>(db));
    for (int32 i = 0; list && i < list->GetSwatchCount(); ++i) out.Append(list->GetNthSwatchUID(i));
    return out;
  }
  bool16 IsColorSwatch(const UIDRef& r) const override {
    if (!r.GetDataBase() || r.GetDataBase()->GetClass(r.GetUID()) != kSwatchBoss) return kFalse;
    // A gradient is a swatch of several colours, not a colour.
    auto* d = PeekData<SwatchData>(r.GetDataBase(), r.GetUID(), kSwatchDataIID);
    return d && d->Read().kind != int32(qdoc::SwatchKind::kGradient) ? kTrue : kFalse;
  }
  // Either the name or the kind is enough, so a registration swatch stays reserved under another
  // name. The names are compared exactly, case included.
  bool16 IsReservedSwatch(const UIDRef& r) const override {
    auto* d = PeekData<SwatchData>(r.GetDataBase(), r.GetUID(), kSwatchDataIID);
    if (!d) return kFalse;
    const SwatchFields& f = d->Read();
    const bool registration = f.kind == int32(qdoc::SwatchKind::kRegistration);
    return f.name == "Paper" || f.name == "Registration" || registration ? kTrue : kFalse;
  }
};

// Kept in the session database, so the choice lasts from one session to the next.
class PageNamePrefsImpl : public CQRUnknown<IPageNamePrefs> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 IsAbsoluteNumbering() const override { return fAbsolute; }
  void SetAbsoluteNumbering(bool16 absolute) override {
    // Called before the field changes, as persistent objects require, so that the new value is
    // saved with the database.
    PreDirty();
    fAbsolute = absolute ? kTrue : kFalse;
  }
  // The same transfer serves reading and writing, so what is transferred here, and in which order,
  // is the stored format. A change to it affects preferences that are already saved.
  void ReadWrite(IQRStream* s, ImplementationID) { s->XferBool16(fAbsolute); }

 private:
  bool16 fAbsolute = kFalse;
};

// These IDs tie each class to its interface in the add-in lists below, so no two may be equal.
constexpr ImplementationID kSwatchUtilsImpl{3777}, kPageNamePrefsImpl{3778};
constexpr ImplementationID kNonPrintUtilsImpl{3774}, kPageItemNameUtilsImpl{3775}, kPageSizeUtilsImpl{3776};
constexpr ImplementationID kPageItemUtilsImpl{3770}, kVisibilityUtilsImpl{3771}, kLayoutUtilsImpl{3772},
    kMeasurementUnitsImpl{3773};

}  // namespace

// An implementation is of use only with both entries: its class in `implementations`, and its ID
// beside an interface ID in `addIns`. A new utility needs both, or asking the boss for its
// interface finds nothing.
void AddDocumentServiceDefinitions(hostkernel::DefinitionSet& set) {
  AddLifecycleDefinitions(set);
  AddCommandDefinitions(set);
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<PageItemUtilsImpl>(kPageItemUtilsImpl, "kPageItemUtilsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<VisibilityUtilsImpl>(
      kVisibilityUtilsImpl, "kItemVisibilityUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<LayoutUtilsImpl>(kLayoutUtilsImpl, "kLayoutUtilsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<MeasurementUnitsImpl>(
      kMeasurementUnitsImpl, "kMeasurementUnitsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<NonPrintUtilsImpl>(kNonPrintUtilsImpl, "kNonPrintUtilsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<PageItemNameUtilsImpl>(
      kPageItemNameUtilsImpl, "kPageItemNameUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<PageSizeUtilsImpl>(kPageSizeUtilsImpl, "kPageSizeUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<SwatchUtilsImpl>(kSwatchUtilsImpl, "kSwatchUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<PageNamePrefsImpl>(kPageNamePrefsImpl, "kPageNamePrefsImpl"));
  // The page naming preference goes on the workspace boss and not on the utilities boss, as it is
  // data to be stored rather than a service.
  set.addIns.push_back({hostkernel::ClassRef(kWorkspaceBoss), {{kPageNamePrefsIID, kPageNamePrefsImpl}}});
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss),
                        {{kSwatchUtilsIID, kSwatchUtilsImpl},
                         {kNonPrintUtilsIID, kNonPrintUtilsImpl},
                         {kPageItemNameUtilsIID, kPageItemNameUtilsImpl},
                         {kPageSizeUtilsIID, kPageSizeUtilsImpl},
                         {kPageItemUtilsIID, kPageItemUtilsImpl},
                         {kItemVisibilityUtilsIID, kVisibilityUtilsImpl},
                         {kLayoutUtilsIID, kLayoutUtilsImpl},
                         {kMeasurementUnitsIID, kMeasurementUnitsImpl}}});
}

}  // namespace hostdoc
