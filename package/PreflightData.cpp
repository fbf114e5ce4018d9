// The document inventory: its fields and their reset, the record look-ups and the recording of fonts
// that the walk and the fonts of placed PDFs share, and the order of the walk's passes.
#include "package/PreflightData.h"

#include "host/ErrorCode.h"
#include "host/IDataBase.h"
#include "host/IDocFontList.h"
#include "host/IDocument.h"
#include "host/IFontFamily.h"
#include "host/IFontMgr.h"
#include "host/IQRFont.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "package/ColourInventory.h"
#include "host/ICompositeFontList.h"
#include "package/InventoryWalk.h"
#include "package/IVeluUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace package {
namespace {

// One for each DoTask call in Preflight; the embedded items run under the links task. Adding a
// task there means raising this number.
constexpr int32 kWalkTasks = 4;
constexpr const char* kPreflightDocumentTitle = "VuPreflightDocument";
constexpr const char* kSpreadsTask = "VuTraversingSpreadsEmbedded";
constexpr const char* kLinksTask = "VuTraversingLinks";
constexpr const char* kStoriesTask = "VuTraversingStoryListFonts";
constexpr const char* kColourTask = "VuPreflightingCMS";
constexpr QRReal kLookupFuzz = 0.7;

QRString Key(const char* key) { return QRString(key, QRString::TranslateDuringCall::kNo); }

// Without a font manager no style counts as regular, and FindRecordByFamily then matches equal
// style names only.
bool IsRegularStyle(const QRString& style) {
  InterfacePtr<IFontMgr> fonts(UtilsBoss::QueryUtils<IFontMgr>());
  return fonts && fonts->IsRegularStyle(style);
}

}  // namespace

PreflightData::PreflightData(IQRBoss* boss) : PackageUnknown(boss) {
  IDataBase* db = boss ? boss->GetDataBase() : nullptr;
  fLinks.SetDataBase(db);
  fEmbeddedItems.SetDataBase(db);
  fInks.SetDataBase(db);
  Clear();
}

PreflightData::~PreflightData() { Clear(); }

void PreflightData::Clear() {
  fPreflighted = kFalse;
  // The verdicts start true and the recording methods here only turn them false, so a walk without
  // this reset would inherit old failures.
  fFontsOk = fLinksOk = fColourOk = kTrue;
  fRecordsAdded = kFalse;
  ClearFontRecords();
  fTotalFonts = fMissingFonts = fEmbeddedFonts = fIncompleteFonts = fProtectedFonts = fFlaggedIncompleteFonts = 0;
  fLinks.Clear();
  fLinkStateA = fLinkStateZero = fLinkStateFour = 0;
  fEmbeddedItems.Clear();
  fRGBImages = fMissingImageProfiles = 0;
  fInks.Clear();
  fInkStates.clear();
  fProcessInks = fSpotInks = fDuplicateSpots = 0;
  fColourState = kColourInOrder;
}

// The records are destroyed, so pointers got earlier from GetFontRecord or the look-ups must not
// be used after this.
void PreflightData::ClearFontRecords() {
  while (!fFontRecords.empty()) fFontRecords.pop_back();
}

PackageFontRecord* PreflightData::GetFontRecord(uint32 index) const {
  return index < fFontRecords.size() ? fFontRecords[index].get() : nullptr;
}

UIDRef PreflightData::GetLinkRef(int32 index) const {
  return index >= 0 && index < fLinks.Length() ? fLinks.GetRef(index) : UIDRef();
}

UIDRef PreflightData::GetInkRef(int32 index) const {
  return index >= 0 && index < fInks.Length() ? fInks.GetRef(index) : UIDRef();
}

uint32 PreflightData::GetInkState(int32 index) const {
  return index >= 0 && size_t(index) < fInkStates.size() ? fInkStates[size_t(index)] : kInkStateUnknown;
}

IDocument* PreflightData::GetDocument() const {
  IQRUnknown* doc = QueryInterface(kDocumentIID);
  if (doc) doc->Release();  // the inventory lives on the document's boss: no reference is kept
  return static_cast<IDocument*>(doc);
}

QRString PreflightData::DocumentName() const {
  QRString name;
  if (IDocument* doc = GetDocument()) doc->GetName(&name);
  return name;
}

// Asking for kFontInstalled also accepts a missing or incomplete record of the name, since a
// look-up by name can end in these three. Other statuses must match exactly: when 1 is asked for,
// a record with status 0 is passed over.
PackageFontRecord* PreflightData::FindRecordByName(const QRString& name, uint32 wantedStatus) const {
  for (const auto& r : fFontRecords) {
    if (!(r->GetName() == name)) continue;
    const uint32 s = r->GetStatus();
    if (s == wantedStatus || (wantedStatus == kFontInstalled && (s == kFontMissing || s == kFontIncomplete)))
      return r.get();
  }
  return nullptr;
}

PackageFontRecord* PreflightData::FindRecordByFamily(UID family, const QRString& styleName) const {
  for (const auto& r : fFontRecords) {
    const uint32 s = r->GetStatus();
    // Records supplied in a graphic or embedded in a PDF carry no family, so they are left out of
    // the comparison.
    if (s != kFontInstalled && s != kFontMissing && s != kFontIncomplete && s != kFontSubscribed) continue;
    if (r->GetFamilyRef().GetUID() != family) continue;
    // Two different style names still mean the same face when the font manager calls both regular.
    if (r->GetStyleName() == styleName || (IsRegularStyle(r->GetStyleName()) && IsRegularStyle(styleName)))
      return r.get();
  }
  return nullptr;
}

PackageFontRecord* PreflightData::AppendNewRecord() {
  fFontRecords.push_back(std::make_unique<PackageFontRecord>());
  fRecordsAdded = kTrue;
  return fFontRecords.back().get();
}

// Call it after the fill, which sets both values read here. An incomplete font fails the fonts
// verdict; the flagged count covers those the document uses.
void PreflightData::CountIncomplete(const PackageFontRecord& r) {
  if (r.GetStatus() == kFontIncomplete) {
    ++fIncompleteFonts;
    fFontsOk = kFalse;
  }
  if (r.GetIncompleteFlag()) ++fFlaggedIncompleteFonts;
}

// An outside call starts with an empty set, which the recursion through the components then
// shares.
void PreflightData::AddFontRecord(UID family, const QRString& styleName, const IQRFont* font, UID firstUse) {
  std::unordered_set<uint32> composites;
  AddFontRecordOnce(family, styleName, font, firstUse, &composites);
}

void PreflightData::AddFontRecordOnce(UID family, const QRString& styleName, const IQRFont* font, UID firstUse,
                                      std::unordered_set<uint32>* composites) {
  // This also ends a component whose name finds no font: it is listed among the composite's
  // component names but gets no record.
  if (!family.IsValid() || !font) return;
  IDataBase* db = ::GetDataBase(this);
  InterfacePtr<IVeluUtils> utils(UtilsBoss::QueryUtils<IVeluUtils>());
  if (PackageFontRecord* known = FindRecordByFamily(family, styleName)) {
    // A first use on a shown layer is the one the reports name.
    if (utils && !utils->IsItemOnVisibleLayer(known->GetFamilyRef().GetDataBase(), known->GetFirstUseItem()) &&
        utils->IsItemOnVisibleLayer(db, firstUse))
      known->SetFirstUseItem(firstUse);
    return;
  }
  ++fTotalFonts;
  PackageFontRecord* r = AppendNewRecord();
  r->FillFromFamily(UIDRef(db, family), styleName);
  r->SetFirstUseItem(firstUse);
  r->SetFirstUseDocName(DocumentName());
  // The count goes by the font the caller passed, while the record's status was taken from the
  // family's own face. A substituted style is not counted as missing, though its record may read
  // missing.
  const int32 status = font->GetStatus();
  if (status != IQRFont::kFontInstalled && status != IQRFont::kFontStyleSubstituted) {
    ++fMissingFonts;
    fFontsOk = kFalse;
  }
  CountIncomplete(*r);
  if (!r->IsEmbeddable()) ++fProtectedFonts;
  // Type 8 alone goes on; an OCF composite, which has type 4, ends here without its components.
  if (r->GetType() != kFontTypeComposite) return;

  // A composite font: each entry of the document's composite fonts that is this font names its
  // components, which are recorded in turn. An entry already walked is not walked again, so a
  // composite that names itself (directly or through others) ends.
  IDocument* doc = GetDocument();
  InterfacePtr<ICompositeFontList> list(
      doc ? static_cast<ICompositeFontList*>(doc->GetDocWorkSpace().Instantiate(kCompositeFontListIID)) : nullptr);
  if (!list) return;
  const UID excluded = list->GetDefaultCompositeFontUID();
  for (int32 i = 0; i < list->GetCompositeFontCount(); ++i) {
    const UID entry = list->GetNthCompositeFontUID(i);
    if (!entry.IsValid() || entry == excluded || !composites->insert(entry.Get()).second) continue;
    InterfacePtr<ICompositeFont> composite(static_cast<ICompositeFont*>(db->Instantiate(entry, kCompositeFontIID)));
    if (!composite || !(composite->GetName() == r->GetName())) continue;
    QRString names;
    for (int32 c = 0; c < composite->GetComponentCount(); ++c) {
      const UID componentFamily = composite->GetComponentFamilyUID(c);
      const QRString componentStyle = composite->GetComponentStyle(c);
      InterfacePtr<IFontFamily> f(static_cast<IFontFamily*>(db->Instantiate(componentFamily, kFontFamilyIID)));
      if (!f) continue;
      InterfacePtr<IQRFont> componentFont(QueryFontByName(f->GetFaceName(componentStyle)));
      QRString familyName;
      f->GetFontName(componentStyle, &familyName);
      names.Append(familyName);
      if (c + 1 < composite->GetComponentCount()) names.Append(std::string_view(","));
      // Components inherit the composite's first use. A new one is counted as a font of its own
      // and may itself be composite.
      AddFontRecordOnce(componentFamily, componentStyle, componentFont, firstUse, composites);
    }
    // The record is still valid after the recursion has appended others, because the vector holds
    // pointers and not the records themselves.
    r->SetComponentNames(names);
  }
}

// A null answer means that the name already has an installed, missing or incomplete record;
// nothing is added or counted then.
PackageFontRecord* PreflightData::RecordInstalledName(const QRString& name, UID firstUse) {
  if (FindRecordByName(name, kFontInstalled)) return nullptr;
  PackageFontRecord* r = AppendNewRecord();
  r->FillFromInstalledName(::GetDataBase(this), name);
  r->SetFirstUseItem(firstUse);
  r->SetFirstUseDocName(DocumentName());
  ++fTotalFonts;
  CountIncomplete(*r);
  return r;
}

// Counts the font as missing on the caller's word. Only a record that is itself missing blocks a
// new one, so a name recorded as installed can get a second record here.
PackageFontRecord* PreflightData::RecordMissingName(const QRString& name, UID firstUse) {
  if (FindRecordByName(name, kFontMissing)) return nullptr;
  PackageFontRecord* r = AppendNewRecord();
  r->FillFromInstalledName(::GetDataBase(this), name);
  r->SetFirstUseItem(firstUse);
  r->SetFirstUseDocName(DocumentName());
  ++fTotalFonts;
  ++fMissingFonts;
  fFontsOk = kFalse;
  return r;
}

// Supplied and PDF-embedded fonts share one count, and a record of either kind blocks the other. A
// name found first in a graphic and then embedded in a PDF counts once, but an installed record of
// that name does not stop it.
PackageFontRecord* PreflightData::RecordSuppliedName(const QRString& name, UID firstUse) {
  if (FindRecordByName(name, kFontSuppliedInGraphic) || FindRecordByName(name, kFontEmbeddedInPDF)) return nullptr;
  PackageFontRecord* r = AppendNewRecord();
  r->FillEmbedded(::GetDataBase(this), name);
  r->SetFirstUseItem(firstUse);
  r->SetFirstUseDocName(DocumentName());
  ++fEmbeddedFonts;
  ++fTotalFonts;
  return r;
}

void PreflightData::RecordPDFEmbedded(const QRString& name, const QRString& typeText, UID firstUse) {
  if (FindRecordByName(name, kFontSuppliedInGraphic) || FindRecordByName(name, kFontEmbeddedInPDF)) return;
  PackageFontRecord* r = AppendNewRecord();
  r->FillFromPDFEmbedded(::GetDataBase(this), name, typeText);
  r->SetFirstUseItem(firstUse);
  r->SetFirstUseDocName(DocumentName());
  ++fEmbeddedFonts;
  ++fTotalFonts;
}

// The countMissing argument picks both the look-up and the counters. With true, only a missing
// record of the name blocks, and a new one fails the fonts verdict; with false, an installed,
// missing or incomplete one blocks, and just the total rises.
void PreflightData::RecordPDFName(const QRString& name, const QRString& typeText, UID firstUse, bool countMissing) {
  if (FindRecordByName(name, countMissing ? kFontMissing : kFontInstalled)) return;
  PackageFontRecord* r = AppendNewRecord();
  r->FillFromPDFName(::GetDataBase(this), name, typeText);
  r->SetFirstUseItem(firstUse);
  r->SetFirstUseDocName(DocumentName());
  ++fTotalFonts;
  if (!countMissing) return;
  ++fMissingFonts;
  fFontsOk = kFalse;
}

// Starts from an empty inventory on each call, so results do not add up over repeated walks.
// Without a document it ends there, with fPreflighted still false.
void PreflightData::Preflight() {
  Clear();
  IDocument* doc = GetDocument();
  if (!doc) return;
  TaskProgressBar bar(Key(kPreflightDocumentTitle), kWalkTasks);
  InventoryWalk walk(*this, doc);
  bar.DoTask(Key(kSpreadsTask));
  walk.SpreadsAndEmbeddedContent();
  bar.DoTask(Key(kLinksTask));
  // A cancel skips this pass if it has not begun; what earlier passes recorded stays.
  if (!bar.WasCancelled(kTrue)) walk.Links();
  walk.EmbeddedItems();
  bar.DoTask(Key(kStoriesTask));
  if (!bar.WasCancelled(kTrue)) walk.StoryFonts();
  bar.DoTask(Key(kColourTask));
  if (!bar.WasCancelled(kTrue)) ColourInventory(*this, doc).Run();
  // Asked once more, so that a cancel during the last pass counts too. A cancelled inventory can
  // hold records, and fPreflighted, left false, is what tells it from a finished one.
  if (bar.WasCancelled(kTrue))
    ErrorUtils::QRSetGlobalErrorCode(kCancel);
  else
    fPreflighted = kTrue;
  bar.Abort();
}

InterfacePtr<PreflightData> InventoryOf(const IQRUnknown* document) {
  return InterfacePtr<PreflightData>(document, kPreflightDataIID);
}

namespace {
// Nothing names this object; its construction ties kPreflightDataImpl to the class, so it must
// stay although it looks unused.
const preflight::FactoryRecord<PreflightData> gPreflightDataRecord{kPreflightDataImpl};
}

}  // namespace package
