// The colour pass of the document inventory: inks by drawing the pages, duplicate swatches, the
// source profiles.
#include "package/ColourInventory.h"

#include <cmath>
#include <unordered_set>

#include "host/ICallback.h"
#include "host/IColorProfile.h"
#include "host/IColorSettings.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IInk.h"
#include "host/IInkList.h"
#include "host/IInkResourceData.h"
#include "host/IInkUtils.h"
#include "host/IItemInks.h"
#include "host/IObjectName.h"
#include "host/IPageItem.h"
#include "host/ISwatch.h"
#include "host/ISwatchInks.h"
#include "host/ISwatchUtils.h"
#include "host/PlacedNumbers.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "package/PackageFileUtils.h"
#include "package/PreflightData.h"

namespace package {
namespace {

constexpr const char* kColourTitle = "VuPreflightingCMS";
constexpr const char* kInkListTask = "VuPreflightInkList";
constexpr const char* kSwatchListTask = "VuPreflightSwatchList";
constexpr const char* kSourceProfilesTask = "VuPreflightSourceProfiles";
// This has to match the DoTask calls in Run, one for each pass. kInkListTasks likewise matches the
// two collections InkList makes.
constexpr int32 kColourTasks = 3;
constexpr int32 kInkListTasks = 2;
// The drawing flags of the two ink collections: every ink the pages print with (master items
// included, drawn for output), and those of visible, printing content only.
constexpr int32 kAllContentInks = DrawFlags::kDrawForOutput | DrawFlags::kDrawMasterItems;  // 0x210
constexpr int32 kVisibleContentInks = kAllContentInks | DrawFlags::kSkipHiddenLayers |
                                      DrawFlags::kSkipNonPrintingLayers;  // 0x314
// Colour components closer than this are the same colour.
constexpr double kSameComponent = 1e-8;

QRString Key(const char* key) { return QRString(key, QRString::TranslateDuringCall::kNo); }
QRString NoText() { return QRString(std::string_view("")); }

// Yields an empty pointer for a missing database or an invalid UID, so callers test only the
// result. The interface asked for is the type's own kDefaultIID.
template <class I>
InterfacePtr<I> Instantiate(IDataBase* db, UID uid) {
  if (!db || !uid.IsValid()) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, I::kDefaultIID)));
}

// The ink-resource data the items of one drawing report to: it lists the document's inks that the
// reports reach, each once. A swatch reaches the inks it prints on, an ink named by a placed file
// the document's ink of that name.
class InkCollector final : public IInkResourceData, public ICallback {
 public:
  InkCollector(IDataBase* db, IInkList* inks) : fDB(db), fInkList(inks) {}

  // ICallback: every item drawn reports its own inks.
  void Callback(IQRUnknown* item, const QRMatrix&) override {
    // An item without ink data is passed over. The others call back into the Add methods below,
    // which all end in Note.
    InterfacePtr<IItemInks> inks(item, kItemInksIID);
    if (inks) inks->ReportInks(this);
  }

  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  // The collector lives on CollectInks' stack for one page's drawing, so reference counting must
  // not delete it, and no pointer to it may be kept after Draw returns.
  void AddRef() const override {}
  void Release() const override {}
  void BeginItem(UID) override {}
  void EndItem(UID) override {}
  void AddInk(UID ink) override { Note(ink); }
  void AddSwatch(UID swatch) override {
    // A swatch met again adds no ink the first meeting did not (its inks do not change during a walk).
    if (!swatch.IsValid() || !fSwatchesSeen.insert(swatch.Get()).second) return;
    InterfacePtr<ISwatchInks> inks = Instantiate<ISwatchInks>(fDB, swatch);
    // The loop condition also covers a swatch without ink data: the null pointer ends it before
    // the first step.
    for (int32 i = 0; inks && i < inks->GetInkCount(); ++i) Note(inks->GetNthInk(i));
  }
  void AddInkByName(const QRString& name) override {
    if (fInkList) Note(fInkList->FindInk(name));
  }
  // A process colour's inks come with its swatch (AddSwatch), which names those its values reach.
  void AddProcessInks() override {}
  void AddSpotInk(UID ink) override { Note(ink); }
  bool16 IsUsed() const override { return fInks.IsEmpty() ? kFalse : kTrue; }
  IQRUnknown* QueryDrawingPrefs() const override { return nullptr; }
  int32 GetFlags() const override { return 0; }
  int32 GetInkCount() const override { return fInks.Length(); }
  UID GetNthInk(int32 index) const override { return fInks.At(index); }
  // The two seen sets have to be emptied with the list. If fSwatchesSeen stayed, a swatch met
  // again would return early and its inks would be lacking from the new list.
  void Reset() override {
    fInks.Clear();
    fSeen.clear();
    fSwatchesSeen.clear();
  }
  bool16 WantsSeparations() const override { return kTrue; }
  void SetSeparations(bool16) override {}
  bool16 WantsOverprintPreview() const override { return kFalse; }
  void SetOverprintPreview(bool16) override {}

 private:
  // The one place that adds to fInks, so invalid UIDs and repeats are dropped whichever way an ink
  // was reported, and the order is that of the first reports.
  void Note(UID ink) {
    if (ink.IsValid() && fSeen.insert(ink.Get()).second) fInks.Append(ink);
  }
  IDataBase* fDB;
  IInkList* fInkList;
  UIDList fInks;
  std::unordered_set<uint32> fSeen;
  std::unordered_set<uint32> fSwatchesSeen;
};

// Both pointers must be non-null. The models are compared first because equal numbers in different
// models are not the same colour. With equal models, 0.5 and 0.500000001 match, while 0.5 and
// 0.5001 do not.
bool SameColour(ISwatch* a, ISwatch* b) {
  if (a->GetColorModel() != b->GetColorModel()) return false;
  const std::vector<QRReal> va = a->GetColorValues(), vb = b->GetColorValues();
  if (va.size() != vb.size()) return false;
  for (size_t i = 0; i < va.size(); ++i)
    if (std::fabs(va[i] - vb[i]) >= kSameComponent) return false;
  return true;
}

// An object that offers no name interface counts as unnamed, just like one whose name is null.
// Swatches leaves both out of the comparison.
bool HasName(IDataBase* db, UID swatch) {
  InterfacePtr<IObjectName> name = Instantiate<IObjectName>(db, swatch);
  if (!name) return false;
  QRString n;
  name->GetName(&n);
  return !n.IsNull();
}

}  // namespace

// The passes do not read each other's results. Swatches and SourceProfiles share fColourOk, which
// they only ever set to false, so neither hides a problem the other found. A cancellation leaves
// the fields of the passes not yet run as they were.
void ColourInventory::Run() {
  TaskProgressBar bar(Key(kColourTitle), kColourTasks);
  bar.DoTask(Key(kInkListTask));
  if (bar.WasCancelled(kTrue)) return;
  InkList();
  bar.DoTask(Key(kSwatchListTask));
  if (bar.WasCancelled(kTrue)) return;
  Swatches();
  bar.DoTask(Key(kSourceProfilesTask));
  if (bar.WasCancelled(kTrue)) return;
  SourceProfiles();
}

// Returns an empty list when the document gives no page list, and the inks found so far when
// cancelled, so a short result is not proof that the other inks are unused.
UIDList ColourInventory::CollectInks(int32 drawFlags) const {
  IDataBase* db = fDocument->GetDocDataBase();
  UIDList out(db);
  InterfacePtr<IDocItemList> pages(fDocument, kDocItemListIID);
  if (!pages) return out;
  const UIDRef ws = fDocument->GetDocWorkSpace();
  InterfacePtr<IInkList> inkList(static_cast<IInkList*>(ws.Instantiate(kInkListIID)));
  std::unordered_set<uint32> seen;
  const int32 count = pages->GetPageCount();
  TaskProgressBar bar(NoText(), count);
  const UIDList all = pages->GetPages();
  for (int32 i = 0; i < count; ++i) {
    bar.DoTask(NoText());
    if (bar.WasCancelled(kTrue)) break;
    InterfacePtr<IPageItem> page = Instantiate<IPageItem>(db, all.At(i));
    if (!page) continue;
    // Each page gets a new collector, which removes repeats within that page only. The outer set
    // removes them across pages: pages reporting 4, 7 and 7, 9 give 4, 7, 9.
    InkCollector collector(db, inkList);
    page->Draw(QRMatrix(), &collector, drawFlags);
    for (int32 k = 0; k < collector.GetInkCount(); ++k) {
      const UID ink = collector.GetNthInk(k);
      if (seen.insert(ink.Get()).second) out.Append(ink);
    }
  }
  return out;
}

void ColourInventory::InkList() {
  // fInks and fInkStates are parallel, entry i of one describing entry i of the other, so they are
  // cleared together and later grow together.
  fData.fInks.Clear();
  fData.fInkStates.clear();
  TaskProgressBar bar(NoText(), kInkListTasks);
  bar.DoTask(NoText());
  const UIDList all = CollectInks(kAllContentInks);
  bar.DoTask(NoText());
  const UIDList visible = CollectInks(kVisibleContentInks);
  IDataBase* db = fDocument->GetDocDataBase();
  std::unordered_set<uint32> shown(visible.UIDs().size());
  for (UID u : visible.UIDs()) shown.insert(u.Get());
  for (UID uid : all.UIDs()) {
    // Skipping happens before either list grows, so an ink that cannot be instantiated leaves no
    // state without its ink.
    if (!uid.IsValid() || fData.fInks.Contains(uid)) continue;
    InterfacePtr<IInk> ink = Instantiate<IInk>(db, uid);
    if (!ink) continue;
    fData.fInks.Append(uid);
    // With 4, 7, 9 in the full collection and only 7 in the visible one, the states are hidden
    // only, visible, hidden only.
    fData.fInkStates.push_back(shown.count(uid.Get()) ? kInkVisible : kInkHiddenOnly);
    QRString name;
    ink->GetName(&name);
    // Any kind other than 1 or 2 adds to neither count, so the two counts need not add up to the
    // length of fInks.
    const int32 kind = ProcessInkKind(name, fDocument);
    if (kind == 1) ++fData.fProcessInks;
    if (kind == 2) ++fData.fSpotInks;
  }
}

void ColourInventory::Swatches() {
  IDataBase* db = fDocument->GetDocDataBase();
  InterfacePtr<ISwatchUtils> utils(UtilsBoss::QueryUtils<ISwatchUtils>());
  if (!utils) return;
  const UIDList swatches = utils->GetSwatchList(db);
  std::unordered_set<uint32> duplicates;
  const int32 n = swatches.Length();
  // Compares each swatch with those after it, so the earliest of a group of equal colours is the
  // original and only later ones are counted. With fewer than two swatches the loop does not run.
  for (int32 i = 0; i + 1 < n; ++i) {
    const UIDRef candidate = swatches.GetRef(i);
    if (!utils->IsColorSwatch(candidate) || utils->IsReservedSwatch(candidate) || !HasName(db, candidate.GetUID()))
      continue;
    InterfacePtr<ISwatch> a = Instantiate<ISwatch>(db, candidate.GetUID());
    if (!a) continue;
    for (int32 j = i + 1; j < n; ++j) {
      const UIDRef later = swatches.GetRef(j);
      if (!utils->IsColorSwatch(later) || !HasName(db, later.GetUID())) continue;
      InterfacePtr<ISwatch> b = Instantiate<ISwatch>(db, later.GetUID());
      if (!b || !SameColour(a, b)) continue;
      // A swatch whose one ink prints as process colours makes no plate of its own to duplicate.
      InterfacePtr<ISwatchInks> inks = Instantiate<ISwatchInks>(db, later.GetUID());
      // Only a swatch with exactly one ink gets this test. With several inks, or none, the pointer
      // stays null and the equal colour alone decides.
      InterfacePtr<IInk> ink = inks && inks->GetInkCount() == 1 ? Instantiate<IInk>(db, inks->GetNthInk(0)) : nullptr;
      if (ink && ink->IsConvertedToProcess()) continue;
      // Keeps one swatch from counting twice. If A, B and C are equal, A marks B and C, then B
      // meets C again, and the total is 2, not 3.
      if (!duplicates.insert(later.GetUID().Get()).second) continue;
      ++fData.fDuplicateSpots;
      fData.fColourOk = kFalse;
    }
  }
}

void ColourInventory::SourceProfiles() {
  InterfacePtr<IInkUtils> inks(UtilsBoss::QueryUtils<IInkUtils>());
  // With colour management off the profiles are not judged, and fColourState and fColourOk keep
  // their values. If the utility is not available the check goes on.
  if (inks && inks->IsColorManagementOff()) return;
  InterfacePtr<IColorSettings> settings(
      static_cast<IColorSettings*>(fDocument->GetDocWorkSpace().Instantiate(kColorSettingsIID)));
  // Both start as in order, and the profile constants serve directly as subscripts, so they must
  // be 0 and 1. A profile without settings, position or object is skipped and therefore stays in
  // order.
  bool inOrder[2] = {true, true};
  for (uint32 index : {IColorSettings::kRGBSourceProfile, IColorSettings::kCMYKSourceProfile}) {
    const int32 position = settings ? settings->GetProfilePosition(index) : -1;
    if (position < 0) continue;
    const UIDRef ref = settings->GetProfileRef(position);
    InterfacePtr<IColorProfile> profile(static_cast<IColorProfile*>(ref.Instantiate(IColorProfile::kDefaultIID)));
    if (!profile) continue;
    const int32 type = profile->GetProfileType();
    // Two cases fail: a profile of type none, and a file profile for which FileOfObject finds no
    // file. Other types pass without a look at the disk.
    if (type == placednum::kProfileTypeNone || (type == placednum::kProfileTypeFile && !FileOfObject(ref, nullptr)))
      inOrder[index] = false;
  }
  // The order of the tests matters: once both being in order is ruled out, a true second entry
  // means that the first one failed.
  fData.fColourState = inOrder[0] && inOrder[1] ? kColourInOrder
                       : inOrder[1]           ? kColourFirstNotInOrder
                       : inOrder[0]           ? kColourSecondNotInOrder
                                              : kColourNeitherInOrder;
  if (fData.fColourState != kColourInOrder) fData.fColourOk = kFalse;
}

}  // namespace package
