// The document model's bosses: the interface views over each boss's data and the class definitions
// the kernel builds the bosses from.
#include <algorithm>
#include <functional>

#include "document/DocumentData.h"
#include "document/DocumentDrawing.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "document/PageNames.h"
#include "document/PrintSettings.h"
#include "host/ICallback.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IDocumentPrefs.h"
#include "host/IGeometry.h"
#include "host/IGraphicStyle.h"
#include "host/IInk.h"
#include "host/IInkList.h"
#include "host/IInkResourceData.h"
#include "host/IItemAttributes.h"
#include "host/IItemInks.h"
#include "host/ILayerList.h"
#include "host/IMasterSpread.h"
#include "host/IMasterSpreadList.h"
#include "host/IObjectName.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/ISpotColorPrefs.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/ISpreadList.h"
#include "host/ISubject.h"
#include "host/ISwatch.h"
#include "host/ISwatchInks.h"
#include "host/ISwatchList.h"
#include "host/ITransform.h"
#include "host/ITransparencyPrefs.h"
#include "host/IUnitPrefs.h"
#include "host/IWorkspaceOwner.h"
#include "kernel/Kernel.h"
#include "text/TextBuilder.h"

namespace hostdoc {
namespace {

// Presents a document's stored data to the host as bosses, each with one private data
// implementation and a set of small interface views over it. A view keeps no state: a call fetches
// the boss's data, answers getters through Read() and makes changes through Edit(), so views of
// one boss see each other's edits. References between objects are UIDs, resolved in the boss's own
// database when needed. Free helpers work out swatch inks, spread bounds and descendants for
// several views. DefineDocumentClasses then ties implementation IDs to interfaces, and
// gDocumentDefinitions hands that function to the kernel.
QRString Text(const std::string& s) { return QRString(std::string_view(s)); }

// Gives the position as int32, or -1 when the UID is not in the list. The index getters of the
// views return this unchanged, so callers must test for -1 before using it as an index.
int32 IndexOf(const std::vector<UID>& v, UID uid) {
  auto it = std::find(v.begin(), v.end(), uid);
  return it == v.end() ? -1 : int32(it - v.begin());
}
// The bounds check behind the views' GetNth methods: a negative or too large index gives
// kInvalidUID instead of reading outside the vector. The sign is tested first because a negative
// int32 cast to size_t would become a huge number. With three entries, 0 to 2 give a UID and -1 or
// 3 give kInvalidUID.
UID At(const std::vector<UID>& v, int32 i) {
  return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : kInvalidUID;
}
// The list is bound to `db` because a bare UID means something only within its own database. Order
// and repeats are kept as they stand in the vector.
UIDList ListOf(IDataBase* db, const std::vector<UID>& v) {
  UIDList l(db);
  for (UID u : v) l.Append(u);
  return l;
}

// The first of `uids` whose fields `F` (under the private IID `iid`) give `name` in `field`.
template <class F>
UID FindNamed(IDataBase* db, const std::vector<UID>& uids, IID iid, std::string F::*field,
              const QRString& name) {
  // Converted once before the loop, since the stored names are UTF-8 strings. The comparison is
  // exact, so case and spaces count.
  const std::string wanted = name.GetUTF8String();
  for (UID u : uids) {
    // A UID whose data cannot be found is passed over, so one broken reference does not stop the
    // search.
    auto* d = PeekData<DataImpl<F>>(db, u, iid);
    if (d && d->Read().*field == wanted) return u;
  }
  // No match is reported as kInvalidUID. If two objects share a name, the one earlier in the list
  // has already been returned.
  return kInvalidUID;
}

// A view: one public interface over the data implementation `D` (private IID `kData`) of its boss.
template <class I, class D, uint32 kData>
class View : public hostkernel::CompactUnknown<I> {
 public:
  using hostkernel::CompactUnknown<I>::CompactUnknown;

 protected:
  // Looks the data up on each call and holds no pointer to it. The views use the result without a
  // null test, so a class definition that lists a view must also list the data implementation
  // under the same private IID.
  D* Data() const { return PeekData<D>(static_cast<const I*>(this), IID(kData)); }
  IDataBase* DB() const { return ::GetDataBase(this); }
  UID Self() const { return ::GetUID(this); }
};

// ---- document boss --------------------------------------------------------------------------------

class DocumentImpl : public View<IDocument, DocData, kDocDataIID.Get()> {
 public:
  using View::View;
  // The workspace is a separate boss in the same database, so its stored UID is paired with this
  // boss's database.
  UIDRef GetDocWorkSpace() const override { return UIDRef(DB(), Data()->Read().workspace); }
  // The file name wins over the stored name. With a file at folder/cover.doc the answer is
  // "cover.doc", extension included; only without a file is the stored name used. While the
  // database has a file, SetName therefore changes the stored name but not what this method
  // returns.
  void GetName(QRString* name) const override {
    const QLFile f = GetFile();
    *name =
        f.IsEmpty() ? Text(Data()->Read().name) : QRString(std::string_view(f.GetPath().filename().string()));
  }
  void SetName(const QRString& name) override { Data()->Edit().name = name.GetUTF8String(); }
  // Without a database the result is an empty QLFile, which GetName takes as "no file" and answers
  // with the stored name.
  QLFile GetFile() const override { return DB() ? DB()->GetSysFile() : QLFile(); }
  IDataBase* GetDocDataBase() const override { return DB(); }
};

// The spreads of the document in stored order. Master spreads are kept in a separate list of the
// same data, so they are neither counted nor found here.
class SpreadListImpl : public View<ISpreadList, DocData, kDocDataIID.Get()> {
 public:
  using View::View;
  int32 GetSpreadCount() const override { return int32(Data()->Read().spreads.size()); }
  UID GetNthSpreadUID(int32 i) const override { return At(Data()->Read().spreads, i); }
  int32 GetSpreadIndex(UID s) const override { return IndexOf(Data()->Read().spreads, s); }
  UIDList GetSpreads() const override { return ListOf(DB(), Data()->Read().spreads); }
};

class MasterSpreadListImpl : public View<IMasterSpreadList, DocData, kDocDataIID.Get()> {
 public:
  using View::View;
  int32 GetMasterSpreadCount() const override { return int32(Data()->Read().masters.size()); }
  UID GetNthMasterSpreadUID(int32 i) const override { return At(Data()->Read().masters, i); }
  // Masters use the same data type as ordinary spreads, so the search reads the masterName field
  // of SpreadFields. The prefix is a field of its own and takes no part in the match.
  UID FindMasterSpread(const QRString& name) const override {
    return FindNamed(DB(), Data()->Read().masters, kSpreadDataIID, &SpreadFields::masterName, name);
  }
};

// The `absolute` flag overrides the style number. A style that is neither absolute nor section
// naming falls back to document naming, so an unknown number still gives a usable result.
PageNaming StyleOf(bool16 absolute, int32 style) {
  if (absolute || style == IDocItemList::kAbsoluteNaming) return PageNaming::kAbsolute;
  return style == IDocItemList::kSectionNaming ? PageNaming::kSection : PageNaming::kDocument;
}

// Numbers pages through the whole document by way of AllPages. The list is requested afresh on
// each call and not kept, so an index holds only as long as the page list stays the same. Code
// that loops over many pages does better to take GetPages once.
class DocItemListImpl : public View<IDocItemList, DocData, kDocDataIID.Get()> {
 public:
  using View::View;
  int32 GetPageCount() const override { return int32(AllPages(DB()).size()); }
  UID GetNthPageUID(int32 i) const override { return At(AllPages(DB()), i); }
  int32 GetPageIndex(UID p) const override { return IndexOf(AllPages(DB()), p); }
  UIDList GetPages() const override { return ListOf(DB(), AllPages(DB())); }
  // Page naming is tried first. If it gives no name, spreads and master spreads are called the
  // pasteboard, and other objects return kFalse with `name` left untouched. The unnamed bool16
  // parameter has no effect.
  bool16 GetPageName(UID page, QRString* name, bool16, bool16 absolute, int32 style,
                     bool16 withPrefix) const override {
    std::string n;
    if (PageNameOf(DB(), page, StyleOf(absolute, style), withPrefix != kFalse, &n)) {
      *name = Text(n);
      return kTrue;
    }
    // Only objects without a page name get this far, so the class is looked up just to tell the
    // two spread bosses from everything else.
    const ClassID cls = DB()->GetClass(page);
    if (cls != kSpreadBoss && cls != kMasterSpreadBoss) return kFalse;
    *name = QRString(kPasteboardPageName, QRString::TranslateDuringCall::kYes);
    return kTrue;
  }
  // Takes the style the same way as GetPageName, so both methods choose the same naming for the
  // same arguments. `joinRuns` is passed on to PageListNameOf, and the unnamed bool16 is ignored.
  void GetPageListName(const UIDList& pages, QRString* name, bool16, bool16 joinRuns, int32 style,
                       bool16 absolute, bool16 withPrefix) const override {
    *name = Text(PageListNameOf(DB(), pages.UIDs(), StyleOf(absolute, style), withPrefix != kFalse,
                                joinRuns != kFalse));
  }
  // Turns typed range text into page UIDs. The text is matched against page names by
  // qdoc::ParsePageRange, which knows nothing of UIDs and answers with positions; these are then
  // mapped back to pages of this database.
  bool16 ParsePageRange(const QRString& range, UIDList* pages, int32 flags,
                        QRString* message) const override {
    // The output is emptied and bound to this database before anything can fail, so a caller that
    // gets kFalse holds an empty list and not the pages of an earlier call.
    pages->Clear();
    pages->SetDataBase(DB());
    // No flag is supported, so a nonzero value is refused instead of being silently ignored.
    // `message` is optional here and in the parser failure below.
    if (flags != 0) {
      if (message) *message = QRString(std::string_view("unknown page-range flags"));
      return kFalse;
    }
    const std::vector<UID> all = AllPages(DB());
    // `names` runs parallel to `all`: names[k] belongs to all[k]. The indices the parser returns
    // are valid for `all` only because of this.
    std::vector<std::string> names;
    for (UID p : all) {
      std::string n;
      // The return value is not used and an entry is pushed for each page either way. Skipping a
      // page that has no name would shift the later names against their UIDs. Names are built with
      // document naming and the prefix, so that is the form the range text is matched against.
      PageNameOf(DB(), p, PageNaming::kDocument, true, &n);
      names.push_back(n);
    }
    qdoc::PageRangeResult r = qdoc::ParsePageRange(range.GetUTF8String(), names);
    if (!r.ok) {
      if (message) *message = Text(r.message);
      return kFalse;
    }
    // Pages are appended in the order the parser gives them, which need not be document order.
    for (size_t i : r.pages) pages->Append(all[i]);
    return kTrue;
  }
};

class LayerListImpl : public View<ILayerList, DocData, kDocDataIID.Get()> {
 public:
  using View::View;
  int32 GetCount() const override { return int32(Data()->Read().layers.size()); }
  // Gives the IDocumentLayer interface of the layer, or nullptr for an index out of range. As with
  // the other Query methods, the result belongs in an InterfacePtr, which releases it.
  IQRUnknown* QueryLayer(int32 i) const override {
    UID l = GetNthLayerUID(i);
    return l.IsValid() ? DB()->Instantiate(l, kDocumentLayerIID) : nullptr;
  }
  UID GetNthLayerUID(int32 i) const override { return At(Data()->Read().layers, i); }
  int32 GetLayerIndex(UID l) const override { return IndexOf(Data()->Read().layers, l); }
  // Layer names live in each layer's own data and the document holds only the UIDs, so the search
  // opens the layers one after another until a name matches.
  UID FindByName(const QRString& name) const override {
    return FindNamed(DB(), Data()->Read().layers, kLayerDataIID, &LayerFields::name, name);
  }
};

// ---- document workspace ---------------------------------------------------------------------------

class WorkspaceOwnerImpl : public View<IWorkspaceOwner, WorkspaceData, kWorkspaceDataIID.Get()> {
 public:
  using View::View;
  // The document is the root object of its database, so no back reference needs to be stored in
  // the workspace. Without a database both halves of the reference are empty.
  UIDRef GetOwnerDocument() const override { return UIDRef(DB(), DB() ? DB()->GetRootUID() : kInvalidUID); }
};

// The stored array runs top, bottom, inside, outside. This function fills the struct by position
// and SetMargins writes by member name, so both must keep the same order or a value read and
// written back would move to another edge. Stored {1, 2, 3, 4} means top 1, bottom 2, inside 3,
// outside 4.
DocumentMargins Margins(const double (&m)[4]) { return DocumentMargins{m[0], m[1], m[2], m[3]}; }
void SetMargins(double (&m)[4], const DocumentMargins& v) {
  m[0] = v.top, m[1] = v.bottom, m[2] = v.inside, m[3] = v.outside;
}

// Page setup as kept in the workspace data. Size, orientation, bleed and slug are independent
// fields: setting the orientation does not swap width and height, and setting the size does not
// change the orientation.
class DocumentPrefsImpl : public View<IDocumentPrefs, WorkspaceData, kWorkspaceDataIID.Get()> {
 public:
  using View::View;
  QRPageSize GetPageSize() const override {
    return QRPageSize(Data()->Read().pageWidth, Data()->Read().pageHeight);
  }
  void SetPageSize(const QRPageSize& size) override {
    // Edit() is called once and the reference reused, so width and height are changed in the same
    // edit.
    auto& f = Data()->Edit();
    f.pageWidth = size.DesignWidth(), f.pageHeight = size.DesignHeight();
  }
  Orientation GetOrientation() const override { return Orientation(Data()->Read().orientation); }
  void SetOrientation(Orientation o) override { Data()->Edit().orientation = o; }
  bool16 IsFacingPages() const override { return Data()->Read().facingPages ? kTrue : kFalse; }
  DocumentMargins GetBleed() const override { return Margins(Data()->Read().bleed); }
  void SetBleed(const DocumentMargins& b) override { SetMargins(Data()->Edit().bleed, b); }
  DocumentMargins GetSlug() const override { return Margins(Data()->Read().slug); }
  void SetSlug(const DocumentMargins& s) override { SetMargins(Data()->Edit().slug, s); }
  int32 GetPageNaming() const override { return Data()->Read().pageNaming; }
};

// Units are stored as plain numbers and cast to the Unit enum, so the stored numbers must match
// the enum's values. The four settings are independent; horizontal and vertical may differ.
class UnitPrefsImpl : public View<IUnitPrefs, WorkspaceData, kWorkspaceDataIID.Get()> {
 public:
  using View::View;
  Unit GetHorizontalUnit() const override { return Unit(Data()->Read().unitH); }
  Unit GetVerticalUnit() const override { return Unit(Data()->Read().unitV); }
  Unit GetTextSizeUnit() const override { return Unit(Data()->Read().unitText); }
  Unit GetStrokeUnit() const override { return Unit(Data()->Read().unitStroke); }
};

class TransparencyPrefsImpl : public View<ITransparencyPrefs, WorkspaceData, kWorkspaceDataIID.Get()> {
 public:
  using View::View;
  int32 GetBlendingSpace() const override { return Data()->Read().blendingSpace; }
};

class SpotColorPrefsImpl : public View<ISpotColorPrefs, WorkspaceData, kWorkspaceDataIID.Get()> {
 public:
  using View::View;
  int32 GetSpotColorMode() const override { return Data()->Read().spotColorMode; }
};

// Swatches and inks are both lists in the workspace data, so this view can look up an ink as well
// as a swatch. Positions follow the stored order.
class SwatchListImpl : public View<ISwatchList, WorkspaceData, kWorkspaceDataIID.Get()> {
 public:
  using View::View;
  int32 GetSwatchCount() const override { return int32(Data()->Read().swatches.size()); }
  UID GetNthSwatchUID(int32 i) const override { return At(Data()->Read().swatches, i); }
  UID FindSwatch(const QRString& name) const override {
    return FindNamed(DB(), Data()->Read().swatches, kSwatchDataIID, &SwatchFields::name, name);
  }
  // Unlike GetNthSwatchUID, which gives a bare UID, this pairs it with the database. For a bad
  // index the whole reference is empty, so the caller does not get a real database joined to an
  // invalid UID.
  UIDRef GetNthSwatchRef(int32 i) const override {
    const UID s = At(Data()->Read().swatches, i);
    return s.IsValid() ? UIDRef(DB(), s) : UIDRef();
  }
  UID FindInk(const QRString& name) const override {
    return FindNamed(DB(), Data()->Read().inks, kInkDataIID, &InkFields::name, name);
  }
};

// The inks of the document in stored order, process and spot together. InksOfSwatch walks this
// view for the registration colour, so an ink missing from the list is also missing from
// registration.
class InkListImpl : public View<IInkList, WorkspaceData, kWorkspaceDataIID.Get()> {
 public:
  using View::View;
  int32 GetInkCount() const override { return int32(Data()->Read().inks.size()); }
  UID GetNthInkUID(int32 i) const override { return At(Data()->Read().inks, i); }
  UID FindInk(const QRString& name) const override {
    return FindNamed(DB(), Data()->Read().inks, kInkDataIID, &InkFields::name, name);
  }
};

// ---- swatches, inks, stories, layers --------------------------------------------------------------

class SwatchImpl : public View<ISwatch, SwatchData, kSwatchDataIID.Get()> {
 public:
  using View::View;
  void GetName(QRString* n) const override { *n = Text(Data()->Read().name); }
  // The stored number is cast to the interface's enum. InksOfSwatch casts the same number to
  // qdoc::ColorModel, so the two enums have to agree on their values.
  ColorModel GetColorModel() const override { return ColorModel(Data()->Read().model); }
  std::vector<QRReal> GetColorValues() const override { return Data()->Read().values; }
  bool16 IsSpot() const override { return Data()->Read().spot ? kTrue : kFalse; }
  UID GetSpotInk() const override { return Data()->Read().ink; }
};

// Offers the swatch name through the general IObjectName interface, for code that wants a name
// without knowing that the object is a swatch. It reads the same field as SwatchImpl, so the two
// cannot differ.
class SwatchNameImpl : public View<IObjectName, SwatchData, kSwatchDataIID.Get()> {
 public:
  using View::View;
  void GetName(QRString* n) const override { *n = Text(Data()->Read().name); }
};

// A process colour prints on the plates its values reach; paper white (no coverage) on none. The
// registration colour prints on every ink of the document; a mixed ink on the process plates its
// values reach and its spot inks; a gradient on the inks of its stops, each once.
std::vector<UID> InksOfSwatch(IDataBase* db, const SwatchFields& f, int depth = 0) {
  // The spot flag is tested before the kind and model, so a spot swatch yields exactly one entry
  // whatever else it holds. ReportSwatch relies on this when it takes the first element.
  if (f.spot) return {f.ink};
  const std::vector<UID> process = ProcessInks(db);
  std::vector<UID> used;
  // Keeps the first appearance and the order. The linear search is cheap for the short lists
  // expected of a swatch.
  const auto add = [&](UID ink) {
    if (std::find(used.begin(), used.end(), ink) == used.end()) used.push_back(ink);
  };
  switch (qdoc::SwatchKind(f.kind)) {
    case qdoc::SwatchKind::kRegistration: {
      InterfacePtr<IInkList> inks(QueryDocWorkspaceInterface<IInkList>(db));
      // The loop condition also tests `inks`, so a document whose workspace interface cannot be
      // had gives an empty list instead of a crash.
      for (int32 i = 0; inks && i < inks->GetInkCount(); ++i) add(inks->GetNthInkUID(i));
      return used;
    }
    case qdoc::SwatchKind::kGradient:
      // Stops are colour swatches (the loader says so); the depth guards a damaged document.
      if (depth > 0) return used;
      // Each stop is resolved one level deeper, and the merge drops repeats. Stops on plates 1 and
      // 2 and on plates 2 and 3 give 1, 2, 3. A stop whose data is missing adds nothing.
      for (UID stop : f.stopSwatches) {
        if (auto* d = PeekData<SwatchData>(db, stop, kSwatchDataIID))
          for (UID ink : InksOfSwatch(db, d->Read(), depth + 1)) add(ink);
      }
      return used;
    case qdoc::SwatchKind::kMixedInk:
    case qdoc::SwatchKind::kColor:
      break;
  }
  // Reached by plain colours and mixed inks only, since registration and gradients have returned
  // by now. It finds the process plates; the spot inks of a mixed ink follow after the switch.
  switch (qdoc::ColorModel(f.model)) {
    case qdoc::ColorModel::kCMYK:
      // Values and process inks are matched by position, and the loop stops at the shortest of
      // four, the values and the inks. Values {0, 50, 100, 0} give process[1] and process[2].
      for (size_t i = 0; i < 4 && i < f.values.size() && i < process.size(); ++i) {
        if (f.values[i] > 0) used.push_back(process[i]);
      }
      break;
    case qdoc::ColorModel::kGray:
      // Gray prints on the fourth process ink alone. The size test makes index 3 valid, so without
      // a full set of four process inks gray reports none.
      if (!f.values.empty() && f.values[0] > 0 && process.size() == 4) used.push_back(process[3]);
      break;
    default:
      // For other colour models the values do not map directly to plates, so all process inks are
      // taken as used, whatever the values are.
      used = process;
      break;
  }
  // Goes through `add` because a listed ink may already be there as a process plate.
  for (UID ink : f.mixedInks) add(ink);
  return used;
}

// Shows the result of InksOfSwatch as an indexed list. The list is worked out again on each call,
// so looping over n inks computes it n times and once more for the count.
class SwatchInksImpl : public View<ISwatchInks, SwatchData, kSwatchDataIID.Get()> {
 public:
  using View::View;
  int32 GetInkCount() const override { return int32(Inks().size()); }
  UID GetNthInk(int32 i) const override { return At(Inks(), i); }

 private:
  std::vector<UID> Inks() const { return InksOfSwatch(DB(), Data()->Read()); }
};

// The host's collecting ink resource: every ink reported, once, in report order.
class InkResourceDataImpl : public CQRUnknown<IInkResourceData> {
 public:
  using CQRUnknown::CQRUnknown;
  // Inks are gathered for the whole run and not per item, so the item brackets that ItemInksImpl
  // sends need no action here.
  void BeginItem(UID) override {}
  void EndItem(UID) override {}
  void AddInk(UID ink) override { Note(ink); }
  // Records only that something prints. The reporter names the swatch's inks in separate calls, so
  // the swatch itself adds none to the list.
  void AddSwatch(UID) override { fUsed = true; }
  // Inks known only by name have no UID to list; they still count as use.
  void AddInkByName(const QRString&) override { fUsed = true; }
  // Marks use without listing inks; ItemInksImpl sends the actual process inks one by one through
  // AddInk.
  void AddProcessInks() override { fUsed = true; }
  void AddSpotInk(UID ink) override { Note(ink); }
  bool16 IsUsed() const override { return fUsed ? kTrue : kFalse; }
  IQRUnknown* QueryDrawingPrefs() const override { return nullptr; }
  int32 GetFlags() const override { return 0; }
  int32 GetInkCount() const override { return int32(fInks.size()); }
  UID GetNthInk(int32 i) const override { return At(fInks, i); }
  // Clears what was collected but keeps the separations and overprint settings, so the object can
  // be used for another run with the same options.
  void Reset() override { fInks.clear(), fUsed = false; }
  bool16 WantsSeparations() const override { return fSeparations; }
  void SetSeparations(bool16 on) override { fSeparations = on; }
  bool16 WantsOverprintPreview() const override { return fOverprint; }
  void SetOverprintPreview(bool16 on) override { fOverprint = on; }

 private:
  // Shared by AddInk and AddSpotInk. An invalid UID still counts as use but is not listed, so
  // IsUsed can be true while GetInkCount is 0.
  void Note(UID ink) {
    fUsed = true;
    if (ink.IsValid() && IndexOf(fInks, ink) < 0) fInks.push_back(ink);
  }
  std::vector<UID> fInks;
  bool fUsed = false;
  bool16 fSeparations = kFalse, fOverprint = kFalse;
};

// Name and kind come from the ink's own data. The output settings, such as angle, frequency and
// printing, come from InkOutputOf, which finds them by database and ink name, so they depend on
// the name and not on the ink's UID.
class InkImpl : public View<IInk, InkData, kInkDataIID.Get()> {
 public:
  using View::View;
  void GetName(QRString* n) const override { *n = Text(Data()->Read().name); }
  Kind GetKind() const override { return Kind(Data()->Read().kind); }
  bool16 IsPrinting() const override { return Output().print ? kTrue : kFalse; }
  QRReal GetScreenAngle() const override { return Output().angle; }
  QRReal GetScreenFrequency() const override { return Output().frequency; }
  QRReal GetNeutralDensity() const override { return Output().neutralDensity; }
  bool16 IsConvertedToProcess() const override { return Output().toProcess ? kTrue : kFalse; }
  QRReal GetTrapSequence() const override { return Output().trapSequence; }

 private:
  // Looked up on each call and not cached, so a change to the output settings shows at the next
  // question.
  qdoc::InkOutput Output() const { return InkOutputOf(DB(), Data()->Read().name); }
};

class DocumentLayerImpl : public View<IDocumentLayer, LayerData, kLayerDataIID.Get()> {
 public:
  using View::View;
  void GetName(QRString* n) const override { *n = Text(Data()->Read().name); }
  bool16 IsVisible() const override { return Data()->Read().visible ? kTrue : kFalse; }
  // Any nonzero value is stored as true. SpreadLayerImpl reads the same layer data, so the change
  // shows on the matching layer of each spread at once.
  void SetVisible(bool16 v) override { Data()->Edit().visible = v != kFalse; }
  bool16 IsPrintable() const override { return Data()->Read().printable ? kTrue : kFalse; }
  bool16 IsLocked() const override { return Data()->Read().locked ? kTrue : kFalse; }
};

// ---- spreads and master spreads -------------------------------------------------------------------

class SpreadImpl : public View<ISpread, SpreadData, kSpreadDataIID.Get()> {
 public:
  using View::View;
  int32 GetNumPages() const override { return int32(Data()->Read().pages.size()); }
  UID GetNthPageUID(int32 i) const override { return At(Data()->Read().pages, i); }
  int32 GetPageIndex(UID p) const override { return IndexOf(Data()->Read().pages, p); }
  UIDList GetPages() const override { return ListOf(DB(), Data()->Read().pages); }
  // Maps a document layer to the layer of this spread that stands for it, by comparing the stored
  // docLayer UID. The caller gets the ISpreadLayer interface, or nullptr if this spread has no
  // such layer. The two unnamed pointers are ignored.
  IQRUnknown* QueryLayer(const IQRUnknown* docLayer, const void*, const void*) const override {
    UID l = ::GetUID(docLayer);
    for (UID sl : Data()->Read().layers) {
      auto* d = PeekData<SpreadLayerData>(DB(), sl, kSpreadLayerDataIID);
      if (d && d->Read().docLayer == l) return DB()->Instantiate(sl, kSpreadLayerIID);
    }
    return nullptr;
  }
  UIDList GetSpreadLayers() const override { return ListOf(DB(), Data()->Read().layers); }
  // Gives 1 only when the document has facing pages and this spread has more than one page. A
  // single-page spread in a facing-pages document gives 0, as does a document whose preferences
  // cannot be had.
  int32 GetBinding() const override {
    InterfacePtr<IDocumentPrefs> prefs(QueryDocumentPrefs(DB()));
    return prefs && prefs->IsFacingPages() && Data()->Read().pages.size() > 1 ? 1 : 0;
  }
};

// The extra fields that make a spread a master, read from the same SpreadData as SpreadImpl. Only
// the master spread boss lists this view, so asking an ordinary spread for IMasterSpread tells the
// two apart.
class MasterSpreadImpl : public View<IMasterSpread, SpreadData, kSpreadDataIID.Get()> {
 public:
  using View::View;
  void GetName(QRString* n) const override { *n = Text(Data()->Read().masterName); }
  void GetPrefix(QRString* p) const override { *p = Text(Data()->Read().masterPrefix); }
  UID GetBasedOn() const override { return Data()->Read().basedOn; }
};

// ---- page-item views, one set per kind of boss ----------------------------------------------------

void CollectDescendants(IDataBase* db, const IRelatedObjects* node, IID iid, UIDList* out, int depth) {
  // A null node ends the branch, which is how a child without IRelatedObjects is handled. The
  // depth limit ends the walk if damaged data makes an object its own descendant.
  if (!node || depth > 256) return;
  for (int32 i = 0; i < node->GetChildCount(); ++i) {
    InterfacePtr<IRelatedObjects> child(
        static_cast<IRelatedObjects*>(node->QueryChild(i, kRelatedObjectsIID)));
    // The UID is taken from the parent's list and not from `child`, which may be null even though
    // the object exists.
    const UID uid = node->GetChildUID(i);
    InterfacePtr<IQRUnknown> has(uid.IsValid() ? db->Instantiate(uid, iid) : nullptr);
    // Only objects that have the interface `iid` are listed, but the walk goes on below the others
    // too. Asked for kGraphicStyleIID, a spread passes over its layers and still lists the items
    // on them. Parents come before their children.
    if (has) out->Append(uid);
    CollectDescendants(db, child, iid, out, depth + 1);
  }
}
// Only flags 0 is supported. Any other value gives an empty list bound to the database, which a
// caller cannot tell from "no descendants".
UIDList Descendants(IDataBase* db, const IRelatedObjects* node, IID iid, int32 flags) {
  UIDList out(db);
  if (flags == 0) CollectDescendants(db, node, iid, &out, 0);
  return out;
}

QRRect StrokeGrown(const QRRect& r, const ItemFields& f) {
  // Without a stroke swatch or with no weight nothing is painted outside the path, so the path
  // bounds are the stroke bounds.
  if (!f.stroke.IsValid() || f.strokeWeight <= 0) return r;
  QRRect g = r;
  // The stroke is centred on the path, so half its weight lies outside; a negative inset enlarges
  // the rectangle. Bounds from 0 to 100 with weight 4 become -2 to 102.
  g.Inset(-f.strokeWeight / 2, -f.strokeWeight / 2);
  return g;
}

class ItemPageItemImpl : public View<IPageItem, ItemData, kItemDataIID.Get()> {
 public:
  using View::View;
  // Only kPathBounds gives the bare path; other kinds include the stroke. The stroke is added
  // before the transform, so `m` scales it along with the path.
  QRRect GetBounds(const QRMatrix& m, int32 kind) const override {
    const ItemFields& f = Data()->Read();
    return m.Transform(kind == kPathBounds ? f.bounds : StrokeGrown(f.bounds, f));
  }
  void Draw(const QRMatrix& toDrawing, ICallback* cb, int32 flags) override {
    if (!cb) return;
    // The item is drawn in its parent's space mapped by the item's own position on the pasteboard.
    DrawItem(DB(), Self(), InnerToPasteboard(DB(), Data()->Read().parent).Then(toDrawing), cb, flags,
             nullptr);
  }
};

class ItemRelatedImpl : public View<IRelatedObjects, ItemData, kItemDataIID.Get()> {
 public:
  using View::View;
  // The UID getters here and in the other IRelatedObjects views give plain references, while the
  // Query methods instantiate the object they refer to.
  UID GetUID() const override { return Self(); }
  UID GetParentUID() const override { return Data()->Read().parent; }
  IQRUnknown* QueryParent(IID iid) const override { return DB()->Instantiate(GetParentUID(), iid); }
  // A text frame's text content (its columns) comes after the items it holds.
  int32 GetChildCount() const override {
    return int32(Data()->Read().children.size()) + (hosttext::TextContentOf(DB(), Self()).IsValid() ? 1 : 0);
  }
  // The index just past the stored children stands for the text content. With three children, 0 to
  // 2 are items and 3 is the content, or kInvalidUID if the item has none. GetChildCount counts by
  // the same rule, and the two must change together.
  UID GetChildUID(int32 i) const override {
    if (i == int32(Data()->Read().children.size())) return hosttext::TextContentOf(DB(), Self());
    return At(Data()->Read().children, i);
  }
  IQRUnknown* QueryChild(int32 i, IID iid) const override {
    UID c = GetChildUID(i);
    return c.IsValid() ? DB()->Instantiate(c, iid) : nullptr;
  }
  UID GetSpreadUID() const override { return SpreadOf(DB(), Self()); }
  UID GetLayerUID() const override { return LayerOf(DB(), Self()); }
  // An item answers for its own drawing, whereas a page refers this question to its spread.
  IQRUnknown* QueryDrawingOwner(IID iid) const override { return QueryInterface(iid); }
  UIDList GetDescendants(IID iid, int32 flags) const override { return Descendants(DB(), this, iid, flags); }
};

// Bounds are stored in the item's inner coordinates, so the caller's matrix must start from there.
// GetInnerToPasteboardMatrix supplies one that leads to the pasteboard.
class ItemGeometryImpl : public View<IGeometry, ItemData, kItemDataIID.Get()> {
 public:
  using View::View;
  QRRect GetPathBoundingBox(const QRMatrix& m) const override { return m.Transform(Data()->Read().bounds); }
  QRRect GetStrokeBoundingBox(const QRMatrix& m) const override {
    return m.Transform(StrokeGrown(Data()->Read().bounds, Data()->Read()));
  }
  QRMatrix GetInnerToPasteboardMatrix() const override { return InnerToPasteboard(DB(), Self()); }
};

class ItemTransformImpl : public View<ITransform, ItemData, kItemDataIID.Get()> {
 public:
  using View::View;
  // Only the single step to the parent. The way to the pasteboard runs through all ancestors and
  // is found by InnerToPasteboard, which ItemGeometryImpl uses.
  QRMatrix GetInnerToParentMatrix() const override { return Data()->Read().transform; }
};

// The stored paint settings just as they are, with nothing inherited or combined from a parent. An
// invalid swatch UID means that the fill or stroke is not painted.
class GraphicStyleImpl : public View<IGraphicStyle, ItemData, kItemDataIID.Get()> {
 public:
  using View::View;
  UID GetFillSwatch() const override { return Data()->Read().fill; }
  UID GetStrokeSwatch() const override { return Data()->Read().stroke; }
  QRReal GetFillTint() const override { return Data()->Read().fillTint; }
  QRReal GetStrokeTint() const override { return Data()->Read().strokeTint; }
  QRReal GetStrokeWeight() const override { return Data()->Read().strokeWeight; }
  bool16 GetOverprintFill() const override { return Data()->Read().overprintFill ? kTrue : kFalse; }
  bool16 GetOverprintStroke() const override { return Data()->Read().overprintStroke ? kTrue : kFalse; }
  QRReal GetOpacity() const override { return Data()->Read().opacity; }
  BlendMode GetBlendMode() const override { return BlendMode(Data()->Read().blendMode); }
};

class ItemAttributesImpl : public View<IItemAttributes, ItemData, kItemDataIID.Get()> {
 public:
  using View::View;
  bool16 IsNonPrinting() const override { return Data()->Read().nonPrinting ? kTrue : kFalse; }
  bool16 IsHidden() const override { return Data()->Read().hidden ? kTrue : kFalse; }
};

class ItemInksImpl : public View<IItemInks, ItemData, kItemDataIID.Get()> {
 public:
  using View::View;
  // Tells the collector which inks this item prints with: fill, then stroke, then the inks of
  // placed content. Children are not visited, so a caller that wants a whole group has to ask each
  // descendant.
  void ReportInks(IInkResourceData* res) const override {
    if (!res) return;
    const ItemFields& f = Data()->Read();
    res->BeginItem(Self());
    // A tint of 0 puts no ink on paper, so the swatch is not reported. The stroke must also have
    // weight, as in StrokeGrown.
    if (f.fill.IsValid() && f.fillTint > 0) ReportSwatch(f.fill, res);
    if (f.stroke.IsValid() && f.strokeTint > 0 && f.strokeWeight > 0) ReportSwatch(f.stroke, res);
    if (IsPlacedKind(f.kind)) {
      // A placed file that states no inks of its own prints with the process inks.
      if (f.inks.empty()) {
        // AddInk names each ink for the list, and AddProcessInks then says that the process set as
        // a whole is in use. A collector may listen to either.
        for (UID ink : ProcessInks(DB())) res->AddInk(ink);
        res->AddProcessInks();
      }
      for (UID ink : f.inks) res->AddInk(ink);
    }
    res->EndItem(Self());
  }

 private:
  void ReportSwatch(UID swatch, IInkResourceData* res) const {
    auto* s = PeekData<SwatchData>(DB(), swatch, kSwatchDataIID);
    // A swatch that cannot be found reports nothing and does not mark the collector as used. The
    // same holds below for a swatch without inks, such as paper white.
    if (!s) return;
    // The swatch's inks (what its ISwatchInks answers) are listed once: each listing goes through
    // the document's ink list.
    const std::vector<UID> inks = InksOfSwatch(DB(), s->Read());
    if (inks.empty()) return;
    res->AddSwatch(swatch);
    // A spot swatch has just one ink, so it is reported directly and the process inks are not
    // mentioned.
    if (s->Read().spot) {
      res->AddSpotInk(inks[0]);
      return;
    }
    // Mixed inks, gradients and registration reach spot inks besides the process ones.
    bool process = false;
    for (UID ink : inks) {
      // The ink's own kind decides the call. An ink whose data is missing is treated as a process
      // ink.
      auto* d = PeekData<InkData>(DB(), ink, kInkDataIID);
      const bool spot = d && d->Read().kind == IInk::kSpot;
      process = process || !spot;
      if (spot) res->AddSpotInk(ink);
      else res->AddInk(ink);
    }
    // Sent once, after the loop, however many process inks there were. A mixed ink with two plates
    // and one spot gives AddInk twice, AddSpotInk once and then this call.
    if (process) res->AddProcessInks();
  }
};

// Pages.
class PagePageItemImpl : public View<IPageItem, PageData, kPageDataIID.Get()> {
 public:
  using View::View;
  // Page bounds are first moved into spread coordinates, so `m` has to start from the spread.
  // PageGeometryImpl differs: its matrix starts from the page's own coordinates.
  QRRect GetBounds(const QRMatrix& m, int32) const override {
    return Data()->Read().toSpread.Then(m).Transform(Data()->Read().bounds);
  }
  void Draw(const QRMatrix& toDrawing, ICallback* cb, int32 flags) override {
    // A page holds no items, so its spread is drawn with this page's UID as the last argument.
    // SpreadPageItemImpl passes kInvalidUID there to draw without naming a page.
    if (cb) DrawSpread(DB(), Data()->Read().spread, toDrawing, cb, flags, Self());
  }
};
// Pages are leaves of the tree: items hang from spread layers, so a page has no children, no
// descendants and no layer. To find the items on a page, start from its spread.
class PageRelatedImpl : public View<IRelatedObjects, PageData, kPageDataIID.Get()> {
 public:
  using View::View;
  UID GetUID() const override { return Self(); }
  UID GetParentUID() const override { return Data()->Read().spread; }
  IQRUnknown* QueryParent(IID iid) const override { return DB()->Instantiate(GetParentUID(), iid); }
  int32 GetChildCount() const override { return 0; }
  UID GetChildUID(int32) const override { return kInvalidUID; }
  IQRUnknown* QueryChild(int32, IID) const override { return nullptr; }
  UID GetSpreadUID() const override { return Data()->Read().spread; }
  UID GetLayerUID() const override { return kInvalidUID; }
  // Drawing is done by the spread, so it is the spread's interface that is returned, not the
  // page's.
  IQRUnknown* QueryDrawingOwner(IID iid) const override {
    return DB()->Instantiate(Data()->Read().spread, iid);
  }
  UIDList GetDescendants(IID, int32) const override { return UIDList(DB()); }
};
// A page has no stroke, so both boxes are the same. Since the spread's coordinates are the
// pasteboard's, toSpread serves as the matrix to the pasteboard as well as to the parent.
class PageGeometryImpl : public View<IGeometry, PageData, kPageDataIID.Get()> {
 public:
  using View::View;
  QRRect GetPathBoundingBox(const QRMatrix& m) const override { return m.Transform(Data()->Read().bounds); }
  QRRect GetStrokeBoundingBox(const QRMatrix& m) const override { return m.Transform(Data()->Read().bounds); }
  QRMatrix GetInnerToPasteboardMatrix() const override { return Data()->Read().toSpread; }
};
class PageTransformImpl : public View<ITransform, PageData, kPageDataIID.Get()> {
 public:
  using View::View;
  QRMatrix GetInnerToParentMatrix() const override { return Data()->Read().toSpread; }
};

// Spreads: pasteboard coordinates are the spread's own.
QRRect SpreadBounds(IDataBase* db, const SpreadFields& s) {
  QRRect r;
  // The first page found replaces the default rectangle instead of being joined to it, which could
  // stretch the result to the origin. Pages from 300 to 400 and 400 to 500 give 300 to 500. Pages
  // without data are skipped, and if none is left the default rectangle is returned.
  bool first = true;
  for (UID p : s.pages) {
    auto* d = PeekData<PageData>(db, p, kPageDataIID);
    if (!d) continue;
    QRRect b = d->Read().toSpread.Transform(d->Read().bounds);
    r = first ? b : r.Union(b);
    first = false;
  }
  return r;
}
class SpreadPageItemImpl : public View<IPageItem, SpreadData, kSpreadDataIID.Get()> {
 public:
  using View::View;
  QRRect GetBounds(const QRMatrix& m, int32) const override {
    return m.Transform(SpreadBounds(DB(), Data()->Read()));
  }
  void Draw(const QRMatrix& toDrawing, ICallback* cb, int32 flags) override {
    if (cb) DrawSpread(DB(), Self(), toDrawing, cb, flags, kInvalidUID);
  }
};
// The spread is the top of the tree, so it has no parent. Its children are its layers and not its
// pages; pages are reached through ISpread. Drawing order and descendants therefore follow spread,
// layer, item.
class SpreadRelatedImpl : public View<IRelatedObjects, SpreadData, kSpreadDataIID.Get()> {
 public:
  using View::View;
  UID GetUID() const override { return Self(); }
  UID GetParentUID() const override { return kInvalidUID; }
  IQRUnknown* QueryParent(IID) const override { return nullptr; }
  int32 GetChildCount() const override { return int32(Data()->Read().layers.size()); }
  UID GetChildUID(int32 i) const override { return At(Data()->Read().layers, i); }
  IQRUnknown* QueryChild(int32 i, IID iid) const override {
    UID c = GetChildUID(i);
    return c.IsValid() ? DB()->Instantiate(c, iid) : nullptr;
  }
  UID GetSpreadUID() const override { return Self(); }
  UID GetLayerUID() const override { return kInvalidUID; }
  IQRUnknown* QueryDrawingOwner(IID iid) const override { return QueryInterface(iid); }
  UIDList GetDescendants(IID iid, int32 flags) const override { return Descendants(DB(), this, iid, flags); }
};
class SpreadGeometryImpl : public View<IGeometry, SpreadData, kSpreadDataIID.Get()> {
 public:
  using View::View;
  QRRect GetPathBoundingBox(const QRMatrix& m) const override {
    return m.Transform(SpreadBounds(DB(), Data()->Read()));
  }
  QRRect GetStrokeBoundingBox(const QRMatrix& m) const override { return GetPathBoundingBox(m); }
  // The default matrix, since the spread's own coordinates already are pasteboard coordinates.
  QRMatrix GetInnerToPasteboardMatrix() const override { return QRMatrix(); }
};
class SpreadTransformImpl : public View<ITransform, SpreadData, kSpreadDataIID.Get()> {
 public:
  using View::View;
  QRMatrix GetInnerToParentMatrix() const override { return QRMatrix(); }
};

// Spread layers.
class SpreadLayerPageItemImpl : public View<IPageItem, SpreadLayerData, kSpreadLayerDataIID.Get()> {
 public:
  using View::View;
  QRRect GetBounds(const QRMatrix& m, int32) const override {
    // A layer has no extent of its own and answers with the bounds of its whole spread, even if it
    // is empty. If the spread's data is missing, an empty default rectangle is returned.
    auto* s = PeekData<SpreadData>(DB(), Data()->Read().spread, kSpreadDataIID);
    return s ? m.Transform(SpreadBounds(DB(), s->Read())) : QRRect();
  }
  void Draw(const QRMatrix& toDrawing, ICallback* cb, int32 flags) override {
    if (cb) DrawSpreadLayer(DB(), Self(), toDrawing, cb, flags, nullptr);
  }
};
// The middle level of the tree: the parent is the spread and the children are the items placed
// directly on this layer. GetLayerUID gives the document layer, not this object's own UID, so
// layer UIDs can be compared across spreads.
class SpreadLayerRelatedImpl : public View<IRelatedObjects, SpreadLayerData, kSpreadLayerDataIID.Get()> {
 public:
  using View::View;
  UID GetUID() const override { return Self(); }
  UID GetParentUID() const override { return Data()->Read().spread; }
  IQRUnknown* QueryParent(IID iid) const override { return DB()->Instantiate(GetParentUID(), iid); }
  int32 GetChildCount() const override { return int32(Data()->Read().items.size()); }
  UID GetChildUID(int32 i) const override { return At(Data()->Read().items, i); }
  IQRUnknown* QueryChild(int32 i, IID iid) const override {
    UID c = GetChildUID(i);
    return c.IsValid() ? DB()->Instantiate(c, iid) : nullptr;
  }
  UID GetSpreadUID() const override { return Data()->Read().spread; }
  UID GetLayerUID() const override { return Data()->Read().docLayer; }
  IQRUnknown* QueryDrawingOwner(IID iid) const override { return QueryInterface(iid); }
  UIDList GetDescendants(IID iid, int32 flags) const override { return Descendants(DB(), this, iid, flags); }
};
// Name, visibility and printability belong to the document layer and are read through its UID, so
// a spread layer has no flags that could fall out of step. LayerTestB answers visible and
// LayerTestC printable; both are kFalse if the document layer cannot be found.
class SpreadLayerImpl : public View<ISpreadLayer, SpreadLayerData, kSpreadLayerDataIID.Get()> {
 public:
  using View::View;
  UID GetDocLayerUID() const override { return Data()->Read().docLayer; }
  bool16 LayerTestA() const override { return kFalse; }
  bool16 LayerTestB() const override { return Layer() && Layer()->Read().visible ? kTrue : kFalse; }
  bool16 LayerTestC() const override { return Layer() && Layer()->Read().printable ? kTrue : kFalse; }

 private:
  LayerData* Layer() const { return PeekData<LayerData>(DB(), Data()->Read().docLayer, kLayerDataIID); }
};

// ---- implementation IDs and class definitions -----------------------------------------------------

namespace impl {
// Each implementation needs an ID of its own, because class definitions refer to implementations
// by ID alone. Some are taken from named constants declared elsewhere, so a new number must be
// checked against those as well.
constexpr ImplementationID kDocData{3700}, kWorkspaceData{3701}, kSpreadData{3702}, kPageData{3703},
    kSpreadLayerData{3704}, kLayerData{3705}, kItemData{kItemDataImpl}, kSwatchData{3707}, kInkData{3708};
constexpr ImplementationID kDocument{3710}, kSpreadList{3711}, kMasterSpreadList{3712}, kDocItemList{3713},
    kLayerList{3714};
constexpr ImplementationID kWorkspaceOwner{3721}, kDocumentPrefs{3722}, kUnitPrefs{3723}, kSwatchList{3724},
    kInkList{3725};
constexpr ImplementationID kSwatch{3726}, kInk{3727}, kDocumentLayer{3729};
constexpr ImplementationID kTransparencyPrefs{3753}, kSpotColorPrefs{3754};
constexpr ImplementationID kSpread{3730}, kMasterSpread{3731}, kSpreadPageItem{3732}, kSpreadRelated{3733},
    kSpreadGeometry{3734}, kSpreadTransform{3735};
constexpr ImplementationID kPagePageItem{3736}, kPageRelated{3737}, kPageGeometry{3738}, kPageTransform{3739};
constexpr ImplementationID kSpreadLayerPageItem{3740}, kSpreadLayerRelated{3741}, kSpreadLayer{3742};
constexpr ImplementationID kSwatchName{3750}, kSwatchInks{3751}, kInkResourceData{3752};
constexpr ImplementationID kItemPageItem{3743}, kItemRelated{kItemHierarchyImpl}, kItemGeometry{3745}, kItemTransform{kItemTransformImpl},
    kGraphicStyle{3747}, kItemAttributes{3748}, kItemInks{3749};
}  // namespace impl

// `T` cannot be deduced from the arguments, so each call names it. The ID and the C++ class are
// joined only here; a wrong pairing would compile and put the wrong code behind an interface.
template <class T>
void Add(hostkernel::DefinitionSet& set, ImplementationID id, const char* name) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<T>(id, name));
}

// Works in two halves: first the implementations are registered by ID, then the classes list which
// ID answers which interface. A new view needs its Add call and an entry in each class that offers
// it.
void DefineDocumentClasses(hostkernel::DefinitionSet& set) {
  using namespace impl;
  // The data implementations come first, then the views. The name strings do not always follow the
  // C++ class names, as with SpreadRelatedImpl and "kSpreadHierarchyImpl", so they cannot be
  // derived from them.
  Add<DocData>(set, kDocData, "kDocDataImpl");
  Add<WorkspaceData>(set, kWorkspaceData, "kDocWorkspaceDataImpl");
  Add<SpreadData>(set, kSpreadData, "kSpreadDataImpl");
  Add<PageData>(set, kPageData, "kPageDataImpl");
  Add<SpreadLayerData>(set, kSpreadLayerData, "kSpreadLayerDataImpl");
  Add<LayerData>(set, kLayerData, "kDocumentLayerDataImpl");
  Add<ItemData>(set, kItemData, "kPageItemDataImpl");
  Add<SwatchData>(set, kSwatchData, "kSwatchDataImpl");
  Add<InkData>(set, kInkData, "kInkDataImpl");
  Add<DocumentImpl>(set, kDocument, "kDocumentImpl");
  Add<SpreadListImpl>(set, kSpreadList, "kSpreadListImpl");
  Add<MasterSpreadListImpl>(set, kMasterSpreadList, "kMasterSpreadListImpl");
  Add<DocItemListImpl>(set, kDocItemList, "kDocItemListImpl");
  Add<LayerListImpl>(set, kLayerList, "kLayerListImpl");
  Add<WorkspaceOwnerImpl>(set, kWorkspaceOwner, "kDocWorkspaceImpl");
  Add<DocumentPrefsImpl>(set, kDocumentPrefs, "kDocumentPrefsImpl");
  Add<UnitPrefsImpl>(set, kUnitPrefs, "kUnitPrefsImpl");
  Add<TransparencyPrefsImpl>(set, kTransparencyPrefs, "kTransparencyPrefsImpl");
  Add<SpotColorPrefsImpl>(set, kSpotColorPrefs, "kSpotColorPrefsImpl");
  Add<SwatchListImpl>(set, kSwatchList, "kSwatchListImpl");
  Add<InkListImpl>(set, kInkList, "kInkListImpl");
  Add<SwatchImpl>(set, kSwatch, "kSwatchImpl");
  Add<InkImpl>(set, kInk, "kInkImpl");
  Add<SwatchNameImpl>(set, kSwatchName, "kSwatchNameImpl");
  Add<SwatchInksImpl>(set, kSwatchInks, "kSwatchInksImpl");
  Add<InkResourceDataImpl>(set, kInkResourceData, "kInkResourceDataImpl");
  Add<DocumentLayerImpl>(set, kDocumentLayer, "kDocumentLayerImpl");
  Add<SpreadImpl>(set, kSpread, "kSpreadImpl");
  Add<MasterSpreadImpl>(set, kMasterSpread, "kMasterSpreadImpl");
  Add<SpreadPageItemImpl>(set, kSpreadPageItem, "kSpreadPageItemImpl");
  Add<SpreadRelatedImpl>(set, kSpreadRelated, "kSpreadHierarchyImpl");
  Add<SpreadGeometryImpl>(set, kSpreadGeometry, "kSpreadGeometryImpl");
  Add<SpreadTransformImpl>(set, kSpreadTransform, "kSpreadTransformImpl");
  Add<PagePageItemImpl>(set, kPagePageItem, "kPagePageItemImpl");
  Add<PageRelatedImpl>(set, kPageRelated, "kPageHierarchyImpl");
  Add<PageGeometryImpl>(set, kPageGeometry, "kPageGeometryImpl");
  Add<PageTransformImpl>(set, kPageTransform, "kPageTransformImpl");
  Add<SpreadLayerPageItemImpl>(set, kSpreadLayerPageItem, "kSpreadLayerPageItemImpl");
  Add<SpreadLayerRelatedImpl>(set, kSpreadLayerRelated, "kSpreadLayerHierarchyImpl");
  Add<SpreadLayerImpl>(set, kSpreadLayer, "kSpreadLayerImpl");
  Add<ItemPageItemImpl>(set, kItemPageItem, "kPageItemImpl");
  Add<ItemRelatedImpl>(set, kItemRelated, "kPageItemHierarchyImpl");
  Add<ItemGeometryImpl>(set, kItemGeometry, "kPageItemGeometryImpl");
  Add<ItemTransformImpl>(set, kItemTransform, "kPageItemTransformImpl");
  Add<GraphicStyleImpl>(set, kGraphicStyle, "kGraphicStyleImpl");
  Add<ItemAttributesImpl>(set, kItemAttributes, "kItemAttributesImpl");
  Add<ItemInksImpl>(set, kItemInks, "kItemInksImpl");

  // The views listed here all read DocData, which is why kDocDataIID is in the same list.
  // kSubjectImpl is the exception: it is only referred to, not registered in this function.
  set.classes.push_back({kDocBoss,
                         "kDocBoss",
                         {},
                         {{kDocDataIID, kDocData},
                          {kDocumentIID, kDocument},
                          {kSubjectIID, kSubjectImpl},
                          {kSpreadListIID, kSpreadList},
                          {kMasterSpreadListIID, kMasterSpreadList},
                          {kDocItemListIID, kDocItemList},
                          {kLayerListIID, kLayerList}}});
  set.classes.push_back({kDocWorkspaceBoss,
                         "kDocWorkspaceBoss",
                         {},
                         {{kWorkspaceDataIID, kWorkspaceData},
                          {kWorkspaceIID, kWorkspaceOwner},
                          {kSubjectIID, kSubjectImpl},
                          {kDocumentPrefsIID, kDocumentPrefs},
                          {kUnitPrefsIID, kUnitPrefs},
                          {kTransparencyPrefsIID, kTransparencyPrefs},
                          {kSpotColorPrefsIID, kSpotColorPrefs},
                          {kSwatchListIID, kSwatchList},
                          {kInkListIID, kInkList}}});
  // Kept in a variable because ordinary and master spreads share these entries.
  std::vector<hostkernel::InterfaceEntry> spread = {
      {kSpreadDataIID, kSpreadData},   {kSpreadIID, kSpread},
      {kPageItemIID, kSpreadPageItem}, {kRelatedObjectsIID, kSpreadRelated},
      {kGeometryIID, kSpreadGeometry}, {kTransformIID, kSpreadTransform}};
  set.classes.push_back({kSpreadBoss, "kSpreadBoss", {}, spread});
  // Added after the ordinary spread class took its copy of the list, so only the master spread
  // class gets IMasterSpread. Moving this line up would give it to both.
  spread.push_back({kMasterSpreadIID, kMasterSpread});
  set.classes.push_back({kMasterSpreadBoss, "kMasterSpreadBoss", {}, spread});
  set.classes.push_back({kPageBoss,
                         "kPageBoss",
                         {},
                         {{kPageDataIID, kPageData},
                          {kPageItemIID, kPagePageItem},
                          {kRelatedObjectsIID, kPageRelated},
                          {kGeometryIID, kPageGeometry},
                          {kTransformIID, kPageTransform}}});
  // A spread layer offers no geometry or transform interface, so code walking the tree must expect
  // null when it asks a layer for one.
  set.classes.push_back({kSpreadLayerBoss,
                         "kSpreadLayerBoss",
                         {},
                         {{kSpreadLayerDataIID, kSpreadLayerData},
                          {kPageItemIID, kSpreadLayerPageItem},
                          {kRelatedObjectsIID, kSpreadLayerRelated},
                          {kSpreadLayerIID, kSpreadLayer}}});
  set.classes.push_back({kDocumentLayerBoss,
                         "kDocumentLayerBoss",
                         {},
                         {{kLayerDataIID, kLayerData}, {kDocumentLayerIID, kDocumentLayer}}});
  // One set of views serves the six item classes below. Their differences lie in the data, such as
  // the `kind` field that ItemInksImpl tests, so an entry added here appears on every one of them.
  const std::vector<hostkernel::InterfaceEntry> item = {{kItemDataIID, kItemData},
                                                        {kPageItemIID, kItemPageItem},
                                                        {kRelatedObjectsIID, kItemRelated},
                                                        {kGeometryIID, kItemGeometry},
                                                        {kTransformIID, kItemTransform},
                                                        {kGraphicStyleIID, kGraphicStyle},
                                                        {kItemAttributesIID, kItemAttributes},
                                                        {kItemInksIID, kItemInks}};
  // The first element is spelled out as std::pair to give the braced list its element type; the
  // plain braces after it cannot be deduced by themselves.
  for (auto [cls, name] : {std::pair{kSplineItemBoss, "kSplineItemBoss"},
                           {kGroupItemBoss, "kGroupItemBoss"},
                           {kTextFrameBoss, "kTextFrameBoss"},
                           {kImageItemBoss, "kImageItemBoss"},
                           {kPDFItemBoss, "kPDFItemBoss"},
                           {kEPSItemBoss, "kEPSItemBoss"}}) {
    set.classes.push_back({cls, name, {}, item});
  }
  set.classes.push_back({kSwatchBoss,
                         "kSwatchBoss",
                         {},
                         {{kSwatchDataIID, kSwatchData},
                          {kSwatchIID, kSwatch},
                          {kObjectNameIID, kSwatchName},
                          {kSwatchInksIID, kSwatchInks}}});
  // Has no private data entry, because InkResourceDataImpl is not a View and keeps its results in
  // its own members.
  set.classes.push_back(
      {kInkResourceDataBoss, "kInkResourceDataBoss", {}, {{kInkResourceDataIID, kInkResourceData}}});
  set.classes.push_back({kInkBoss, "kInkBoss", {}, {{kInkDataIID, kInkData}, {kInkIID, kInk}}});
  // Adds further definitions to the same set, after the classes listed here.
  AddDocumentServiceDefinitions(set);
}

// A namespace-scope object, so it is constructed during static initialisation. It passes on the
// function's address, and nothing else here calls DefineDocumentClasses.
const hostkernel::HostDefinitions gDocumentDefinitions{"document", &DefineDocumentClasses};

}  // namespace

}  // namespace hostdoc
