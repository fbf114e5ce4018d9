// The book inventory: the run over the book's documents, the merge of each document's inventory,
// the reset, and the opening and closing of the documents the run works on.
#include "package/BookInventory.h"

#include <algorithm>

#include "host/BookIDs.h"
#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/IBookUtils.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/IFontFamily.h"
#include "host/IIntData.h"
#include "host/IItemAttributes.h"
#include "host/IPackageSessionState.h"
#include "host/IPageItem.h"
#include "host/IPlugInDataList.h"
#include "host/IQRFont.h"
#include "host/ISessionDocList.h"
#include "host/ITargetFileUtils.h"
#include "host/ITransparencyUtils.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"
#include "package/PreflightData.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace package {
namespace {

// Shown as it stands, without translation, whereas the task key below is translated and then given
// the file name.
constexpr const char* kPreflightBookTitle = "VuPreflightBook";
constexpr const char* kProcessDocKey = "VuProcessDoc";
constexpr uint32 kLookupScriptFlags = 0x40000000;
// Passed to both font look-ups in MergeFonts, by family and by name.
constexpr QRReal kLookupFuzz = 0.7;
// Objects at this opacity or above count as opaque.
constexpr QRReal kOpaque = 99.99999999;
constexpr QRReal kFullOpacity = 100.0;
// Entry states that say the entry is known to be unavailable.
constexpr int32 kUnavailableStatusA = 1;
constexpr int32 kUnavailableStatusB = 3;
// The run's global error code when an entry gave no document.
constexpr ErrorCode kEntryFailed = 1;

template <class I>
InterfacePtr<I> Utils() {
  return InterfacePtr<I>(UtilsBoss::QueryUtils<I>());
}

// Gives up the list's one reference to each descriptor. Entries must not be null, which
// MergeDescriptors ensures by skipping null ones. The list ends empty, so a second call does
// nothing.
template <class T>
void ReleaseAll(ZorpVector<T*>* list) {
  for (T* d : *list) d->Release();
  list->clear();
}

// The book of a scripted inventory: the source data's object, when its value is set.
IQRUnknown* SourceBook() {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> app(session ? session->QueryApplication() : nullptr);
  InterfacePtr<IPreflightSrcData> source(app.get(), kPreflightSrcDataIID);
  if (!source || source->GetValue() == 0) return nullptr;
  return source->GetObject();
}

InterfacePtr<IVeluPrefs> Prefs() {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
  return InterfacePtr<IVeluPrefs>(ws.get(), kVeluPrefsIID);
}

// Each call makes a new facade bound to one document; the result may be null and callers test it.
InterfacePtr<IVeluPreflight> NewFacade(IDocument* document) {
  InterfacePtr<IVeluPreflight> facade(
      static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  if (facade) facade->Init(document);
  return facade;
}

// Preflight passes over such entries without counting them as a failure.
bool IsKnownUnavailable(int32 status) {
  return status == kUnavailableStatusA || status == kUnavailableStatusB;
}

}  // namespace

// ---- Listing, opening and closing ----------------------------------------------------------------

int32 ListBookDocuments(IQRUnknown* book, bool ownContentList, UIDList* out) {
  // Returns the number of entries, and 0 with the list untouched when either pointer is null. If
  // the host gives no list, the result is an empty one that still carries the book's database.
  if (!book || !out) return 0;
  UIDList* listed = nullptr;
  InterfacePtr<IBookUtils> books = Utils<IBookUtils>();
  // The own content list is read through IVeluUtils, which also steps in when IBookUtils cannot be
  // had.
  if (books && !ownContentList) {
    books->GetBookDocumentList(book, &listed, nullptr, nullptr);
  } else if (InterfacePtr<IVeluUtils> utils = Utils<IVeluUtils>()) {
    utils->GetBookContentList(book, &listed);
  }
  *out = listed ? *listed : UIDList(::GetDataBase(book));
  // The host's list belongs to this function once returned, so it is deleted here, after its
  // contents were copied out.
  delete listed;
  return out->Length();
}

// Closes through the file handler the session holds for this document. Without a handler the
// document stays open, and the result of the close is ignored.
void CloseRunDocument(IDocument* document) {
  if (!document) return;
  const UIDRef ref = ::GetUIDRef(document);
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IPackageSessionState> state(session, kPackageSessionStateIID);
  IDocFileHandler* handler = state ? state->GetFileHandler(ref) : nullptr;
  if (handler) (void)handler->Close(ref, 0, kFalse, 0);
}

// Opens one file and returns null on any failure. The refused flag tells one case apart: the file
// did open, but TestDocument turned it down.
InterfacePtr<IDocument> OpenBookDocumentFile(const QLFile& file, bool16* refused) {
  if (refused) *refused = kFalse;
  InterfacePtr<ITargetFileUtils> files = Utils<ITargetFileUtils>();
  if (!files || file.IsEmpty() || !FileExists(file)) return nullptr;
  InterfacePtr<ICommand> cmd(files->CreateOpenDocumentCommand(file));
  if (!cmd) return nullptr;
  // Opened by a program on the book's behalf, not by a person.
  if (InterfacePtr<IDocumentFileData> data(cmd.get(), kDocumentFileIID); data) data->Set(file, 0, 1, 0, 0);
  if (CmdUtils::ProcessCommand(cmd) != kSuccess) {
    // The failure is reported by the null result alone; the global code is cleared so that it does
    // not carry over into the work on the next entry.
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return nullptr;
  }
  const UIDList* items = cmd->GetItemList();
  InterfacePtr<IDocument> document(items && !items->IsEmpty() && items->GetDataBase()
                                       ? static_cast<IDocument*>(items->GetRef(0).Instantiate(kDocumentIID))
                                       : nullptr);
  if (!document) return nullptr;
  if (files->TestDocument(document)) {
    if (refused) *refused = kTrue;
    // The document is already open when it is refused, so it has to be closed here; the caller
    // gets no pointer to do it with.
    CloseRunDocument(document);
    return nullptr;
  }
  ISession* session = GetExecutionContextSession();
  // Announced only once the document has passed the test, so a refused one never reaches the
  // session's list.
  if (InterfacePtr<ISessionDocList> documents(session, kSessionDocListIID); documents)
    (void)documents->DocumentOpened(document);
  return document;
}

// Looks for the entry among the open documents and learns its file on the way. Must come before
// OpenIfClosed, which opens the file found here.
void BookDocument::Resolve(IDataBase* bookDB, UID entry, bool16* skip) {
  Close();
  fFile = QLFile();
  bool16 flag = kTrue;
  InterfacePtr<ITargetFileUtils> files = Utils<ITargetFileUtils>();
  if (files) fDocument.reset(files->QueryOpenDocument(bookDB, entry, &fFile, &flag, 0));
  // Assume the document was open before the run, so Close leaves it alone; OpenIfClosed changes
  // this when it does the opening.
  fWasOpen = true;
  if (skip) *skip = flag;
}

void BookDocument::OpenIfClosed(bool16* skip) {
  // For a document that was already open, the skip flag stays as Resolve set it.
  if (fDocument) return;
  bool16 refused = kFalse;
  fDocument = OpenBookDocumentFile(fFile, &refused);
  // The flag of an entry that was not open is the opening's: set only for a refused document.
  if (skip) *skip = refused;
  fWasOpen = false;
}

// Closes only what OpenIfClosed opened; a document that was open beforehand just loses this
// reference. The member is moved out first, so a second call finds nothing to close.
void BookDocument::Close() {
  InterfacePtr<IDocument> document = std::move(fDocument);
  if (document && !fWasOpen) CloseRunDocument(document);
  fWasOpen = true;
}

// ---- The inventory ---------------------------------------------------------------------------------

BookInventory::BookInventory(IQRBoss* boss) : PackageUnknown(boss) {
  // The reset below does more than set members: when a source book is set, building an inventory
  // also clears the inventories of that book's open documents.
  fSourceEntries.SetDataBase(boss ? boss->GetDataBase() : nullptr);
  Reset();
}

// Empty and not Reset, so destroying the inventory leaves the open documents' own inventories
// untouched.
BookInventory::~BookInventory() { Empty(); }

// Frees by kind of ownership: the visible and hidden font records are deleted, while ink and link
// descriptors are released. The source fonts and their entries are indexed together, so they are
// cleared together.
void BookInventory::Empty() {
  fSourceFonts.clear();
  fSourceEntries.Clear();
  for (PackageFontRecord* r : fVisibleFonts) delete r;
  for (PackageFontRecord* r : fHiddenFonts) delete r;
  fVisibleFonts.clear();
  fHiddenFonts.clear();
  ReleaseAll(&fVisibleInks);
  ReleaseAll(&fHiddenInks);
  ReleaseAll(&fVisibleLinks);
  ReleaseAll(&fHiddenLinks);
  fProblemEntries.clear();
  fPluginIDs.clear();
  fPluginNames.clear();
}

// Clears the inventories of the book's documents that are open now, then this object's own lists
// and totals. No document is opened for it.
void BookInventory::Reset() {
  fPreflighted = kFalse;
  if (IQRUnknown* book = SourceBook()) {
    UIDList entries;
    ListBookDocuments(book, !!QueryOwnContentList(), &entries);
    IDataBase* db = entries.GetDataBase();
    InterfacePtr<ITargetFileUtils> files = Utils<ITargetFileUtils>();
    for (int32 i = 0; files && i < entries.Length(); ++i) {
      bool16 skip = kTrue;
      InterfacePtr<IDocument> document(files->QueryOpenDocument(db, entries.At(i), nullptr, &skip, 0));
      // Entries that are not open, or that the host flags to be skipped, are left as they are.
      if (!document || skip) continue;
      if (InterfacePtr<IVeluPreflight> facade = NewFacade(document)) facade->Clear();
    }
  }
  Empty();
  // The verdicts start as true because ProcessDocument combines them with each document's result
  // by a logical and.
  fFontsOk = fLinksOk = fColourOk = kTrue;
  fColourState = 1;
  std::fill(std::begin(fFontCounts), std::end(fFontCounts), 0u);
  fProcessInks = fSpotInks = fDuplicateSpots = 0;
  fNonOpaqueVisible = fNonOpaqueHidden = 0;
  fHiddenLayers = kFalse;
}

// Read from an interface beside this one on the same boss; a missing interface counts as no.
bool16 BookInventory::QueryOwnContentList() const {
  InterfacePtr<IIntData> own(this, kPackageSrcDataIID);
  return own && own->Get() != 0 ? kTrue : kFalse;
}

// Passes the flag on to the inventory of each open document of the book. Without a source book
// nothing changes.
void BookInventory::SetPreflighted(bool16 value) {
  IQRUnknown* book = SourceBook();
  if (!book) return;
  UIDList entries;
  ListBookDocuments(book, !!QueryOwnContentList(), &entries);
  InterfacePtr<ITargetFileUtils> files = Utils<ITargetFileUtils>();
  bool anyOpen = false;
  for (int32 i = 0; files && i < entries.Length(); ++i) {
    InterfacePtr<IDocument> document(
        files->QueryOpenDocument(entries.GetDataBase(), entries.At(i), nullptr, nullptr, 0));
    if (!document) continue;
    anyOpen = true;
    InterfacePtr<PreflightData> data = InventoryOf(document);
    if (!data) continue;
    data->SetPreflightedFlag(value);
  }
  // The book's own flag follows only if at least one document was open, even one without an
  // inventory.
  if (anyOpen) fPreflighted = value ? kTrue : kFalse;
}

void BookInventory::GetInkTotals(uint32* process, uint32* spot, uint32* duplicateSpots) const {
  if (process) *process = fProcessInks;
  if (spot) *spot = fSpotInks;
  if (duplicateSpots) *duplicateSpots = fDuplicateSpots;
}

int32 BookInventory::GetNonOpaqueDocumentCount() const {
  InterfacePtr<IVeluPrefs> prefs = Prefs();
  // The preference is read on each call, so a change shows without a new run: with 3 visible and 2
  // hidden, the answer is 5 or 3.
  const bool includeHidden = prefs && prefs->GetBookPreflightIncludeHidden();
  return int32(fNonOpaqueVisible + (includeHidden ? fNonOpaqueHidden : 0));
}

// The record still belongs to the inventory and is gone after the next Reset. An index past the
// end gives null.
PackageFontRecord* BookInventory::GetSourceFontRecord(uint32 index) const {
  return index < fSourceFonts.size() ? fSourceFonts[index].get() : nullptr;
}

// Takes the same index as GetSourceFontRecord and tells which book entry that record came from.
UID BookInventory::GetSourceFontEntry(uint32 index) const {
  return index < uint32(fSourceEntries.Length()) ? fSourceEntries.At(int32(index)) : kInvalidUID;
}

// Runs over the book's entries one at a time: find or open the document, merge its inventory,
// close it again if the run opened it. Cancelling ends the loop, but what was merged before stays.
void BookInventory::Preflight() {
  Reset();
  fPreflighted = kTrue;
  IQRUnknown* book = SourceBook();
  if (!book) return;
  UIDList entries;
  ListBookDocuments(book, !!QueryOwnContentList(), &entries);
  IDataBase* bookDB = entries.GetDataBase();
  InterfacePtr<ITargetFileUtils> files = Utils<ITargetFileUtils>();
  TaskProgressBar bar(QRString(kPreflightBookTitle, QRString::TranslateDuringCall::kNo), entries.Length());
  bool failed = false;
  for (int32 i = 0; i < entries.Length(); ++i) {
    if (bar.WasCancelled(kTrue)) {
      ErrorUtils::QRSetGlobalErrorCode(kCancel);
      break;
    }
    const UID entry = entries.At(i);
    BookDocument document;
    bool16 skip = kTrue;
    // Comes before the progress text, which needs the file name it finds, and before OpenIfClosed,
    // which needs the file.
    document.Resolve(bookDB, entry, &skip);
    QRString task(kProcessDocKey, QRString::TranslateDuringCall::kYes);
    StringUtils::ReplaceStringParameters(&task, QRString(document.File().GetPath().filename().string()));
    // The text is already translated and holds a file name, so it is marked not to be translated
    // again.
    task.SetTranslatable(false);
    bar.DoTask(task);
    document.OpenIfClosed(&skip);
    // Without the file utilities each entry counts as known to be unavailable, so it is passed
    // over and not reported as failed.
    const int32 status = files ? files->GetEntryStatus(bookDB, entry) : kUnavailableStatusA;
    if (document.Get() && !skip) {
      ProcessDocument(document.Get(), entry);
    } else if (!IsKnownUnavailable(status)) {
      // One failed entry does not stop the run; the error code is set once, after the loop.
      failed = true;
      continue;
    }
    // Done before the next entry, so documents the run opened do not pile up.
    document.Close();
    if (bar.WasCancelled(kTrue)) ErrorUtils::QRSetGlobalErrorCode(kCancel);
  }
  // A cancelled run keeps kCancel; the entry failure must not overwrite it.
  if (failed && !bar.WasCancelled(kFalse)) ErrorUtils::QRSetGlobalErrorCode(kEntryFailed);
  bar.Abort();
}

// Walks one document through its facade, then adds the results to the book's totals. Nothing is
// merged unless the walk finished, so half-counted documents never reach the totals.
void BookInventory::ProcessDocument(IDocument* document, UID entry) {
  InterfacePtr<IVeluPreflight> facade = NewFacade(document);
  InterfacePtr<PreflightData> data = InventoryOf(document);
  if (!facade || !data) return;
  // Lives until the function returns, so it spans the walk and the merging that follows.
  CmdUtils::AutoUndoSequencePtr sequence(document->GetDocDataBase());
  facade->Preflight();
  // A walk that did not finish was cancelled (the walk's bar shares the run's cancel state).
  if (!data->IsPreflighted()) {
    ErrorUtils::QRSetGlobalErrorCode(kCancel);
    return;
  }
  fPreflighted = fPreflighted && data->IsPreflighted() ? kTrue : kFalse;
  // Once one document fails a check, the book's verdict stays false for the rest of the run.
  fFontsOk = fFontsOk && data->GetFontsOK() ? kTrue : kFalse;
  fLinksOk = fLinksOk && data->GetLinksOK() ? kTrue : kFalse;
  fColourOk = fColourOk && data->GetColourOK() ? kTrue : kFalse;
  MergeFonts(facade, entry);
  // The order here fixes the meaning of each slot in fFontCounts, which is added up by index; a
  // new counter needs both a slot here and a larger kFontCounters.
  const uint32 counts[kFontCounters] = {data->GetTotalFonts(),     data->GetMissingFonts(),
                                        data->GetEmbeddedFonts(),  data->GetIncompleteFonts(),
                                        data->GetProtectedFonts(), data->GetFlaggedIncompleteFonts()};
  for (int i = 0; i < kFontCounters; ++i) fFontCounts[i] += counts[i];
  // Plain sums without matching names: documents with 2 and 3 spot inks give 5, even if they share
  // some.
  fProcessInks += data->GetProcessInks();
  fSpotInks += data->GetSpotInks();
  fDuplicateSpots += data->GetDuplicateSpots();
  CountNonOpaque(document);
  MergePlugins(document);
  MergeDescriptors(facade, document, entry);
  // Once a document with hidden layers is found, later documents are not tested.
  if (!fHiddenLayers) fHiddenLayers = package::HasHiddenLayers(document) ? kTrue : kFalse;
}

// Keeps each font record twice: a whole copy in the source list, paired with its book entry, and a
// second one with a looked-up name and font files in the visible or hidden list.
void BookInventory::MergeFonts(IVeluPreflight* facade, UID entry) {
  InterfacePtr<IDocFontUsage> usage(GetExecutionContextSession(), kDocFontUsageIID);
  // Every record the document holds: its count, not a counter that another pass may have left
  // behind, bounds the loop.
  const uint32 count = facade->GetFontRecordCount();
  for (uint32 i = 0; i < count; ++i) {
    PackageFontRecord* source = facade->GetFontRecord(i);
    if (!source) continue;
    const uint32 status = source->GetStatus();
    // For these three states the record is kept without files, even if the look-up below finds a
    // font on this machine.
    const bool wantFiles =
        status != kFontMissing && status != kFontSuppliedInGraphic && status != kFontEmbeddedInPDF;
    QRString name;
    InterfacePtr<IQRFont> font;
    UIDRef familyRef;
    facade->GetRecordFontRef(source, &familyRef);
    InterfacePtr<IFontFamily> family(
        familyRef.GetDataBase() ? static_cast<IFontFamily*>(familyRef.Instantiate(kFontFamilyIID)) : nullptr);
    // The family with the record's style is preferred for both name and font. Without a family,
    // the record's own name is used and looked up through the session's font usage.
    if (family) {
      name = family->GetFaceName(source->GetStyleName());
      font.reset(family->QueryFace(source->GetStyleName(), nullptr, &kLookupFuzz));
    } else {
      name = source->GetName();
      if (usage) font.reset(usage->QueryFont(name, nullptr, kLookupScriptFlags, &kLookupFuzz, 0));
    }
    std::vector<QLFile> fontFiles;
    if (font) font->GetFontFiles(&fontFiles);

    // The source record as the inventory keeps it: a whole copy, detached from its document.
    auto kept = std::make_unique<PackageFontRecord>(*source);
    kept->DetachFromDocument();
    // Must be read before the move below, which leaves kept null. A font without a valid first use
    // counts as hidden.
    const bool visible = kept->GetFirstUseItem().IsValid() && kept->IsFirstUseVisible();
    fSourceFonts.push_back(std::move(kept));
    // Added once for each kept record, which keeps the two source lists in step.
    fSourceEntries.Append(entry);

    // This copy ends as a raw pointer in one of the two lists, which own it until Empty deletes
    // it.
    auto copy = std::make_unique<PackageFontRecord>();
    copy->CopyFrom(*source);
    copy->DetachFromDocument();
    copy->SetKeyName(name);
    if (wantFiles) copy->AddFiles(fontFiles);
    (visible ? fVisibleFonts : fHiddenFonts).push_back(copy.release());
  }
}

// Moves the document's ink and link descriptors into the book's lists, which hold their references
// until Empty. They are detached first because the document may be closed while the inventory
// lives on.
void BookInventory::MergeDescriptors(IVeluPreflight* facade, IDocument* document, UID entry) {
  for (int32 i = 0; i < facade->GetInkCount(); ++i) {
    IInkDesc* ink = facade->CreateInkDesc(uint32(i));
    if (!ink) continue;
    const bool visible = ink->IsStateOne();
    ink->Detach();
    (visible ? fVisibleInks : fHiddenInks).push_back(ink);
  }
  for (int32 i = 0; i < facade->GetLinkCount(); ++i) {
    ILinkDesc* link = facade->CreateLinkDesc(uint32(i));
    if (!link) continue;
    // Marks the link with its book entry, so it can still be traced to its document after the
    // merge.
    link->SetUserValue(entry.Get());
    const uint32 status = link->GetStatus();
    // Each entry is listed once, however many bad links it has. This comes before the sorting
    // below, so a link that is then dropped still marks its document.
    if ((status == ILinkDesc::kOutOfDate || status == ILinkDesc::kMissing) &&
        std::find(fProblemEntries.begin(), fProblemEntries.end(), entry.Get()) == fProblemEntries.end())
      fProblemEntries.push_back(entry.Get());
    // Asked before Detach, while the link still knows its document.
    const bool placed = link->IsPlacedInDocument(document);
    LinkList* into = nullptr;
    if (link->IsVisible() && placed)
      into = &fVisibleLinks;
    else if (placed || link->HasOwnerOfClass())
      into = &fHiddenLinks;
    // Neither placed nor owned, so no list takes it, and the reference from CreateLinkDesc must be
    // given up here.
    if (!into) {
      link->Release();
      continue;
    }
    link->Detach(document);
    into->push_back(link);
  }
}

// Counts documents, not objects: it stops at the first object that is not opaque, so a document
// with 40 of them adds 1. That first object's layer decides between the visible and the hidden
// count.
void BookInventory::CountNonOpaque(IDocument* document) {
  SetHiddenLayersFlag(document);
  IDataBase* db = document->GetDocDataBase();
  InterfacePtr<ITransparencyUtils> transparency = Utils<ITransparencyUtils>();
  InterfacePtr<INonOpacityTest> test(document, kNonOpacityTestIID);
  for (UID uid : db ? db->GetAllUIDs() : std::vector<UID>()) {
    // Identifiers without a valid class are passed over before anything is instantiated for them.
    if (!db->GetClass(uid).IsValid()) continue;
    InterfacePtr<IItemAttributes> source(
        static_cast<IItemAttributes*>(db->Instantiate(uid, kItemAttributesIID)));
    if (!source) continue;
    // Each object starts opaque: one that gives no opacity of its own never takes the last one's.
    QRReal opacity = kFullOpacity;
    if (transparency) transparency->GetOpacity(UIDRef(db, uid), &opacity);
    InterfacePtr<IPageItem> item(static_cast<IPageItem*>(db->Instantiate(uid, kPageItemIID)));
    const bool marked = item && test && test->TestItem(item, 0, 0) != 0;
    // Either sign is enough. An opacity of 50 counts as not opaque, while 99.999999999 lies above
    // the limit and passes as opaque unless the test marks the item.
    if (!marked && !(opacity < kOpaque)) continue;
    InterfacePtr<IVeluUtils> utils = Utils<IVeluUtils>();
    // Without the utilities the layer cannot be checked and the document goes to the hidden count.
    if (utils && utils->IsItemOnVisibleLayer(db, uid))
      ++fNonOpaqueVisible;
    else
      ++fNonOpaqueHidden;
    return;
  }
}

// Collects plug-ins the document lists that are not loaded in this session. Without the session's
// list, nothing is filtered out as loaded.
void BookInventory::MergePlugins(IDocument* document) {
  InterfacePtr<IPlugInDataList> list(document, kPlugInDataListIID);
  InterfacePtr<ISessionPlugInList> session(GetExecutionContextSession(), kSessionPlugInListIID);
  if (!list) return;
  IPlugInInfo* info = list->GetPlugInInfo();
  const int32 count = list->GetPlugInCount();
  PluginID id = list->GetFirstPlugIn();
  for (int32 i = 0; i < count && id.IsValid(); ++i, id = list->GetNextPlugIn(id)) {
    if (session && session->IsPlugInLoaded(id)) continue;
    // The list spans the whole run, so a plug-in named by several documents is kept once.
    if (std::find(fPluginIDs.begin(), fPluginIDs.end(), id.Get()) != fPluginIDs.end()) continue;
    fPluginIDs.insert(fPluginIDs.begin(), id.Get());
    PlugInRecord record;
    if (info && info->GetRecord(id, &record))
      fPluginNames.push_back(record.name);
    else
      fPluginNames.push_back(QRString());
  }
}

// The result is null when the object does not carry the inventory interface.
InterfacePtr<BookInventory> BookInventoryOf(const IQRUnknown* book) {
  return InterfacePtr<BookInventory>(book, kVeluPreflightBookDataIID);
}

namespace {
const preflight::FactoryRecord<BookInventory> gBookInventoryRecord{kVeluPreflightBookDataImpl};
}

}  // namespace package
