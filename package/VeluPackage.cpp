// The document packaging engine: the run (signals, folders, exports, links, fonts, the saved copy,
// restored links and preferences, clean-up and the result code), the fonts and links passes, the
// export tasks with the monitor that follows them, and opening the instructions file.
#include <sys/stat.h>

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "host/CAlert.h"
#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/FileReader.h"
#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IDocLinkManager.h"
#include "host/IDocLinkQuery.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IFontMgr.h"
#include "host/IFontUtils.h"
#include "host/ILink.h"
#include "host/ILinkCopyCheck.h"
#include "host/ILinkResource.h"
#include "host/ILinkResourceUtils.h"
#include "host/ILinkUtils.h"
#include "host/IOpenDocumentSave.h"
#include "host/IOverriddenDocPrefs.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFPresetList.h"
#include "host/IPackageSessionState.h"
#include "host/IQLMLExportService.h"
#include "host/IQRFont.h"
#include "host/ISaveUtils.h"
#include "host/IServiceRegistry.h"
#include "host/ISessionPrefCmdData.h"
#include "host/ISessionPrefValue.h"
#include "host/ISignalMgr.h"
#include "host/ITargetFileUtils.h"
#include "host/ITaskJobService.h"
#include "host/InterfacePtr.h"
#include "host/OpenFileUtils.h"
#include "host/PreferenceUtils.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "package/IJobTicket.h"
#include "package/ILinkDesc.h"
#include "package/IPackageData.h"
#include "package/IVeluPackage.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"
#include "package/PackageFontRecord.h"
#include "package/PackageStrings.h"
#include "package/VeluPackageRun.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace package {

namespace fs = std::filesystem;

// Sent before any folder, preference or link is touched, and a responder may refuse the run. A run
// that is refused returns at once and sends no "after" signal.
constexpr ServiceID kBeforePackageDocumentSignal{0x13A01};
constexpr ServiceID kAfterPackageDocumentSignal{0x13A02};

namespace {

constexpr const char* kLinksFolderName = "Links";
constexpr const char* kFontsFolderName = "Document fonts";
constexpr const char* kPackageDocumentKey = "VuPackageDocument";
constexpr const char* kPackageFontsKey = "VuPackageFonts";
constexpr const char* kPackageLinksKey = "VuPackageLinks";
constexpr const char* kPackagePubKey = "VuPackagePub";
constexpr const char* kRestoreLinksKey = "VuRestoreLinks";
constexpr const char* kSaveExternalKey = "VuSaveExternalDocuments";
constexpr const char* kCreatingBothKey = "VuCreatingPDFAndQLML";
constexpr const char* kCreatingPDFKey = "VuCreatingPDF";
constexpr const char* kCreatingQLMLKey = "VuCreatingQLML";
constexpr const char* kPackageVersionComment = "Package version.";
constexpr const char* kMonitorJobName = "Packaging Progress bar";
constexpr const char* kPDFExtension = ".pdf";
constexpr const char* kQLMLExtension = ".qlml";
constexpr const char* kUntitled = "Untitled";
constexpr const char* kInstructionsExtension = ".txt";

// MonitorExports turns its fraction into a position by multiplying by 100, so the bar's length and
// that factor have to change together.
constexpr int32 kProgressSteps = 100;
// Steps below this make MonitorExports look at the tasks once and return; this step makes it stay
// until both exports have ended. Package posts it as a job of its own at the end.
constexpr int32 kMonitorStep = 5;
constexpr int32 kSaveCopyInteraction = 2;
constexpr int32 kCopyLinksMode = 2;
constexpr uint32 kFontLookupFlags = 0x40000000;
constexpr QRReal kFontLookupFuzz = 0.7;
constexpr int32 kVersionFileMode = 2;
constexpr int32 kTaskCountsKind = 2;
// With fewer concurrent tasks than this, SetWeights waits for the QLML export before the run goes
// on.
constexpr int64 kFewThreads = 3;
constexpr int32 kOverrideMode = 1;
constexpr int32 kLinkKindText = 2;
constexpr uint32 kLinkStatusOutOfDate = ILinkDesc::kOutOfDate, kLinkStatusMissing = ILinkDesc::kMissing;
// The monitor's wait between two looks at the tasks.
constexpr std::chrono::milliseconds kMonitorPoll{75};
// At or above this fraction the bar is not moved, so rounding can't push it to its full length
// while the run still has work to do.
constexpr double kNearlyComplete = 0.99999999;

// The external-document answer of one links pass.
enum class SaveAnswer { kNotAsked, kSave, kDoNotSave };

QRString Key(const char* key) { return Translated(key); }
QRString Literal(std::string_view text) { return QRString(text); }

// Uses lstat, so a symbolic link that points to a folder is not taken for a folder. PrepareFolders
// relies on this to refuse links.
bool IsFolder(const QLFile& f) {
  struct stat st {};
  return !f.IsEmpty() && ::lstat(f.GetPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Also true for a link whose target is gone, because lstat looks at the link itself. A name that
// is taken in any way counts as existing.
bool Exists(const QLFile& f) {
  struct stat st {};
  return !f.IsEmpty() && ::lstat(f.GetPath().c_str(), &st) == 0;
}
// True only when this very call created the folder: create_directory answers false for one that is
// already there. The caller can therefore record it as made by the run. The parent folder has to
// exist.
bool MakeFolder(const QLFile& f) {
  std::error_code ec;
  return fs::create_directory(f.GetPath(), ec) && IsFolder(f);
}
QLFile Child(const QLFile& folder, const char* name) {
  QLFile f = folder;
  AppendPathToFile(&f, QRString(std::string_view(name)));
  return f;
}

bool IsRunning(const TaskInfo& t) {
  return t.GetID() != kInvalidTaskID && IsTaskRunning(t.GetCurrentState());
}
// A TaskInfo that was never started keeps the invalid ID; this overload is how the rest of the
// code asks whether an export is part of the run.
bool Exists(const TaskInfo& t) { return t.GetID() != kInvalidTaskID; }
bool EndedCancelled(const TaskInfo& t) { return t.GetCurrentState() == int32(TaskState::kCancelled); }
// Does nothing for an export that was never started or is cancelled already, so it can be called
// on both tasks without further tests.
void CancelTask(TaskInfo& t) {
  if (Exists(t) && !EndedCancelled(t)) t.Cancel();
}

InterfacePtr<ISaveUtils> SaveUtils() { return InterfacePtr<ISaveUtils>(UtilsBoss::QueryUtils<ISaveUtils>()); }

// The document's base name for the exports and, for a document never saved, its copy.
QRString DocumentName(IDocument* document) {
  QRString name;
  document->GetName(&name);
  return name;
}
// Drops the last extension only: "Report.v2.velu" gives "Report.v2". A name without a stem is used
// whole.
QRString BaseNameOf(IDocument* document) {
  const std::string name = DocumentName(document).GetUTF8String();
  const fs::path p(name);
  return QRString(std::string_view(p.has_stem() ? p.stem().string() : name));
}

}  // namespace

// Null when there is no session or no workspace.
InterfacePtr<IVeluPrefs> SessionPackagePrefs() {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
  return InterfacePtr<IVeluPrefs>(ws.get(), kVeluPrefsIID);
}

// Takes the first registered provider. Null when none is registered, in which case both export
// starters return without a task and the run goes on without that export.
InterfacePtr<IQLMLExportService> QLMLExporter() {
  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  if (!registry || registry->GetServiceProviderCount(kQLMLExportService) == 0) return nullptr;
  return InterfacePtr<IQLMLExportService>(static_cast<IQLMLExportService*>(
      registry->QueryNthServiceProvider(kQLMLExportService, 0, kQLMLExportServiceIID)));
}

InterfacePtr<ITaskJobService> ExportTaskService() {
  return InterfacePtr<ITaskJobService>(GetExecutionContextSession(), kTaskJobServiceIID);
}


// ---- fonts ------------------------------------------------------------------------------------------

bool16 CopyFontFile(const QLFile& source, const QLFile& folder, CopiedFonts* copied, IPackageData* packaged) {
  std::error_code ec;
  // The key is the resolved path, so two records that reach one file by different paths share one
  // entry. If it can't be resolved, the path as given serves as the key.
  fs::path key = fs::weakly_canonical(source.GetPath(), ec);
  if (ec) key = source.GetPath();
  if (copied && copied->contains(key)) return kTrue;
  // A name "Document fonts" holds already: the same file is not copied again; a different font of
  // the same file name (or a link in the way) takes the next free name, so both reach the package.
  const QRString leaf = SanitizedFileName(QRString(source.GetFileNameT()), kUntitled);
  // Starts from the plain name and moves on only while the name is taken. If "Sans.otf" is taken
  // by another font the next try is "Sans 1.otf", then "Sans 2.otf"; the number is always added to
  // the original stem, so it does not become "Sans 1 2.otf".
  QRString name = leaf;
  for (int32 n = 1; NameTaken(folder, name); ++n) {
    QLFile there = folder;
    AppendPathToFile(&there, name);
    if (FileReader::IsRegularFile(there.GetPath())) {
      std::error_code same;
      // Catches a package folder that already holds this very file, for instance through a hard
      // link, without reading either file.
      if (fs::equivalent(there.GetPath(), source.GetPath(), same)) return kTrue;
      // Otherwise the contents decide. ReadWhole answers a false value on success, so both reads
      // must succeed, within the size limit, before equal bytes count as the same font; a file
      // that can't be read is treated as different.
      std::vector<uint8> a, b;
      if (!FileReader::ReadWhole(there.GetPath(), a, FileReader::kMaxFontBytes) &&
          !FileReader::ReadWhole(source.GetPath(), b, FileReader::kMaxFontBytes) && a == b)
        return kTrue;
    }
    const fs::path p(leaf.GetUTF8String());
    name = QRString(std::string_view(p.stem().string() + " " + std::to_string(n) + p.extension().string()));
  }
  if (!CopyFileTo(source, folder, name)) return kFalse;
  QLFile target = folder;
  AppendPathToFile(&target, name);
  // Recorded only after the copy succeeded, so a failed file is not mistaken for a copied one.
  if (copied) copied->insert(key);
  if (packaged) packaged->AddItem(target, IPackageData::kFonts);
  return kTrue;
}

// Goes through the inventory's font records and copies the files of those that may be copied. An
// empty or absent list is a success and creates nothing; the fonts folder must already have been
// made by PrepareFolders. A font that may not be copied is left out without failing the pass,
// while a file that fails to copy ends it with kFalse.
bool16 CopyDocumentFonts(IVeluPreflight* inventory, const QLFile& packageFolder, IPackageData* packaged) {
  // The list is owned here and deleted on return; the records it points to belong to the
  // inventory.
  std::unique_ptr<IVeluPreflight::FontList> list(inventory ? inventory->GetFontList() : nullptr);
  if (!list || list->empty()) return kTrue;
  const QLFile folder = Child(packageFolder, kFontsFolderName);
  if (!IsWritableFolder(folder)) return kFalse;
  TaskProgressBar bar(Key(kPackageFontsKey), int32(list->size()), kFalse, kTrue);
  InterfacePtr<IDocFontUsage> lookup(GetExecutionContextSession(), kDocFontUsageIID);
  InterfacePtr<IFontUtils> fontUtils(UtilsBoss::QueryUtils<IFontUtils>());
  InterfacePtr<IFontMgr> fontMgr(UtilsBoss::QueryUtils<IFontMgr>());
  // The files this pass copied, by source, so that a file two records share is copied once.
  CopiedFonts copied;
  bool16 result = kTrue;
  for (PackageFontRecord* record : *list) {
    // A cancel ends the loop but leaves the result as it is. Package asks its own bar later to
    // tell a cancelled run from a failed one.
    if (bar.WasCancelled(kTrue)) break;
    bar.DoTask(Key(kVuEmptyText));
    // After a failure the loop still runs on, which keeps the bar moving to its end, but nothing
    // more is copied.
    if (!result || !record) continue;
    QRString family;
    inventory->GetRecordName(record, &family);
    InterfacePtr<IQRFont> font(
        lookup ? lookup->QueryFont(family, nullptr, kFontLookupFlags, &kFontLookupFuzz, 0) : nullptr);
    // -1 stands for a font that could not be found. Such a record can't pass the test below, which
    // requires a font.
    const int8 technology = font ? int8(font->GetTechnology()) : int8(-1);
    // Two conditions have to hold: the font itself must not forbid copying, and where its
    // technology needs a permission test the font manager must allow it. If no font manager is
    // available, a font that needs the test is refused.
    const bool permitted = (!fontUtils || !fontUtils->NeedsPermissionTest(technology) ||
                            (fontMgr && fontMgr->MayCopyFont(font.get()))) &&
                           font && !font->ForbidsCopy();
    if (!permitted) continue;
    const uint32 status = record->GetStatus();
    // Installed fonts are copied, and so are incomplete Type 1 fonts, as far as their files are
    // there. Records of any other status are skipped.
    const bool checkSource = status == kFontIncomplete && record->GetType() == kFontTypeType1;
    if (status != kFontInstalled && !checkSource) continue;
    for (const QLFile& source : record->GetPackageFiles()) {
      if (!result) break;
      // An incomplete Type 1 font may name a file that does not exist; that file is passed over
      // instead of failing the copy.
      if (checkSource && !FileReader::IsRegularFile(source.GetPath())) continue;
      result = CopyFontFile(source, folder, &copied, packaged);
    }
  }
  return result;
}

// ---- links ------------------------------------------------------------------------------------------

void NoteLinkVersion(const UIDRef& link) {
  // Tells the version service about the link's resource, not the link object. Without a version
  // service, a database or the link object it does nothing.
  InterfacePtr<ISaveUtils> versions = SaveUtils();
  IDataBase* db = link.GetDataBase();
  if (!versions || !db) return;
  InterfacePtr<ILink> object(static_cast<ILink*>(db->Instantiate(link.GetUID(), kLinkIID)));
  if (!object) return;
  versions->VersionLinkResource(UIDRef(db, object->GetResourceUID()));
}

// Sorts the links into text and other links, then has the link manager copy each group into the
// links folder. Documents that are linked and open may be saved first, so the copy holds their
// current state. On return `relinked` tells whether links may now point at the copies, also after
// a failure, so that Package knows to call RestoreLinks.
bool16 PackageLinks(const IVeluPreflight::LinkList& links, const QLFile& packageFolder, bool16 copyGraphics,
                    bool16 relinkGraphics, bool16* relinked) {
  if (relinked) *relinked = kFalse;
  if (links.empty()) return kTrue;
  const QLFile folder = Child(packageFolder, kLinksFolderName);
  bool16 result = IsWritableFolder(folder) ? kTrue : kFalse;
  InterfacePtr<ILinkResourceUtils> linkTest(UtilsBoss::QueryUtils<ILinkResourceUtils>());
  InterfacePtr<ILinkCopyCheck> copyCheck(UtilsBoss::QueryUtils<ILinkCopyCheck>());
  InterfacePtr<ILinkUtils> linkUtils(UtilsBoss::QueryUtils<ILinkUtils>());
  TaskProgressBar bar(Key(kPackageLinksKey), int32(links.size()), kFalse, kTrue);
  // The database of the first link serves for the whole list, so the links must all come from one
  // document. The empty list has already returned above.
  IDataBase* db = links.front()->GetUIDRef().GetDataBase();
  if (!db) return kFalse;
  UIDList textLinks(db), otherLinks(db);
  InterfacePtr<IDocLinkQuery> query(
      static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
  InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
  InterfacePtr<IDocumentList> documents(app.get(), kDocumentListIID);
  SaveAnswer answer = SaveAnswer::kNotAsked;
  for (ILinkDesc* desc : links) {
    if (!result) break;
    bar.DoTask(Key(kVuEmptyText));
    const UIDRef ref = desc->GetUIDRef();
    // Done before the copy test, so links that will not be copied are noted too.
    NoteLinkVersion(ref);
    if (!copyCheck || !copyCheck->IsLinkToCopy(ref)) continue;
    InterfacePtr<ILink> link = query ? query->GetLinkObject(ref.GetUID()) : InterfacePtr<ILink>();
    // Once the user has declined, the remaining document links skip this whole block, including
    // the search for open documents.
    if (link && linkTest && linkTest->IsDocumentLink(link.get()) && answer != SaveAnswer::kDoNotSave) {
      InterfacePtr<ILinkResource> resource(
          static_cast<ILinkResource*>(db->Instantiate(link->GetResourceUID(), kLinkResourceIID)));
      QLFile file;
      if (resource && linkUtils && linkUtils->FileOfURI(resource->GetURI(), &file) &&
          FileReader::IsRegularFile(file.GetPath()) && documents) {
        InterfacePtr<IDocument> open(documents->FindOpenDocument(file));
        InterfacePtr<IOpenDocumentSave> save(open.get(), kOpenDocumentSaveIID);
        // The question comes up only for an open document that passes both tests, so a run without
        // such documents shows no alert.
        if (save && save->TestA() && save->TestB()) {
          if (answer == SaveAnswer::kNotAsked) {
            const int16 button =
                CAlert::ModalAlert(Key(kSaveExternalKey), Key("OK"), Key("Cancel"), QRString(), 1, 1);
            // The answer is kept for the rest of the pass: the alert appears at most once, and the
            // first button means save for each later document as well.
            answer = button == 1 ? SaveAnswer::kSave : SaveAnswer::kDoNotSave;
          }
          if (answer == SaveAnswer::kSave) (void)save->Save();
        }
      }
    }
    // Text links are collected whatever copyGraphics says; the option only governs the others.
    if (desc->GetKind() == uint32(kLinkKindText)) {
      textLinks.Append(ref.GetUID());
    } else if (copyGraphics) {
      otherLinks.Append(ref.GetUID());
    }
  }
  InterfacePtr<IDocLinkManager> manager(
      static_cast<IDocLinkManager*>(db->Instantiate(db->GetRootUID(), kDocLinkMgrIID)));
  if (result && !manager) result = kFalse;
  if (result && !textLinks.IsEmpty()) {
    // Text links are copied with relinking switched on, independent of relinkGraphics.
    if (manager->CopyLinksToFolder(textLinks, folder, kTrue, kCopyLinksMode) != kSuccess) {
      result = kFalse;
      // The failure is carried by the result alone. Left set, the global code would be seen by
      // later steps that read it.
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    } else if (relinked) {
      *relinked = kTrue;
    }
  }
  if (result && !otherLinks.IsEmpty()) {
    // Relinking happens link by link inside the copier; a failure may leave some relinked, so the
    // run restores whatever it attempted.
    if (relinked && relinkGraphics) *relinked = kTrue;
    if (manager->CopyLinksToFolder(otherLinks, folder, relinkGraphics, kCopyLinksMode) != kSuccess) {
      result = kFalse;
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    }
  }
  // From here on the pass only informs the version service; nothing below changes the result.
  InterfacePtr<ISaveUtils> versions = SaveUtils();
  if (result && versions && linkUtils) {
    std::vector<QLFile> files;
    // Gathers the files behind a group of links, each path once, so a graphic placed five times is
    // handed over as one file. If the first link's file is not under version control, the group
    // contributes nothing.
    auto collect = [&](const UIDList& list) {
      for (int32 i = 0; i < list.Length(); ++i) {
        InterfacePtr<ILink> link = query ? query->GetLinkObject(list[i]) : InterfacePtr<ILink>();
        QLFile file;
        if (!link || !linkUtils->FileOfLink(link.get(), &file)) continue;
        if (i == 0 && !versions->IsVersioned(file)) return;
        if (std::none_of(files.begin(), files.end(),
                         [&](const QLFile& f) { return f.GetPath() == file.GetPath(); }))
          files.push_back(file);
      }
    };
    collect(textLinks);
    // Other links were moved only when relinkGraphics is set; otherwise they still point at their
    // own files, which are not part of the package.
    if (relinkGraphics) collect(otherLinks);
    // Several files go to the service in one call; a single one takes its own route, with the note
    // set before the file is versioned.
    if (files.size() > 1) {
      versions->VersionFiles(files, QRString());
    } else if (files.size() == 1) {
      versions->VersionNote(QRString(), files.front());
      versions->VersionFile(files.front(), 0, &kVersionFileMode);
    }
    for (ILinkDesc* desc : links) versions->VersionLink(desc->GetUIDRef());
  }
  return result;
}

// Points the links back at the addresses kept in their descriptors, which were read before the
// links pass moved anything. It runs after the copy of the document is saved, so the copy keeps
// its links into the package while the open document gets its own back. The answer is kTrue
// whatever happens to single links.
bool16 RestoreLinks(const IVeluPreflight::LinkList& links) {
  if (links.empty()) return kTrue;
  IDataBase* db = links.front()->GetUIDRef().GetDataBase();
  if (!db) return kTrue;
  // Links that were up to date before the run are collected here and updated together at the end.
  UIDList update(db);
  InterfacePtr<IVeluUtils> utils(UtilsBoss::QueryUtils<IVeluUtils>());
  InterfacePtr<IDocLinkQuery> query(
      static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
  for (ILinkDesc* desc : links) {
    if (!desc->IsGraphicKind() && desc->GetKind() != uint32(kLinkKindText)) continue;
    // A missing link has no file to go back to.
    if (desc->GetStatus() == kLinkStatusMissing) continue;
    const UIDRef ref = desc->GetUIDRef();
    URI uri;
    desc->GetURI(&uri);
    // A link the run never moved (a URL link, or a file not copied) is left alone: relinking it to
    // where it already points would forget what the document knew of it, such as an inaccessible URL.
    if (InterfacePtr<ILink> link = query ? query->GetLinkObject(ref.GetUID()) : InterfacePtr<ILink>()) {
      InterfacePtr<ILinkResource> resource(
          static_cast<ILinkResource*>(db->Instantiate(link->GetResourceUID(), kLinkResourceIID)));
      if (resource && resource->GetURI() == uri) continue;
    }
    // A link that was out of date before is relinked but not updated, so packaging does not
    // quietly bring in new content.
    if (desc->GetStatus() != kLinkStatusOutOfDate) update.Append(ref.GetUID());
    // One undo sequence per link, closed at the end of each turn of the loop.
    CmdUtils::AutoUndoSequencePtr sequence(ref.GetDataBase());
    if (utils) (void)utils->RelinkLink(ref, uri);
  }
  if (!update.IsEmpty()) {
    InterfacePtr<IDocLinkManager> manager(
        static_cast<IDocLinkManager*>(db->Instantiate(db->GetRootUID(), kDocLinkMgrIID)));
    if (manager) (void)manager->UpdateLinkList(update, kTrue);
  }
  return kTrue;
}

// ---- the exports' outcome ---------------------------------------------------------------------------

int32 JudgeExports(const TaskInfo& pdf, const TaskInfo& qlml) {
  // An export that was cancelled makes the run cancelled; one that ended failed counts as an error
  // whether or not it said so in an alert.
  if ((Exists(pdf) && EndedCancelled(pdf)) || (Exists(qlml) && EndedCancelled(qlml)))
    return kPackageCancelled;
  // 0 is no complaint, 1 is warnings and 2 is an error. The level only rises: a warning uses max,
  // and an error or a failed end state sets 2.
  int32 pdfLevel = 0;
  if (Exists(pdf)) {
    for (const TaskAlertMessage& m : pdf.GetAlertMessages()) {
      if (m.type == int32(TaskAlertType::kWarning)) pdfLevel = std::max(pdfLevel, 1);
      if (m.type == int32(TaskAlertType::kError)) {
        pdfLevel = 2;
        // Nothing ranks above an error, so the remaining messages need no look.
        break;
      }
    }
    if (pdf.GetCurrentState() == int32(TaskState::kFailed)) pdfLevel = 2;
  }
  // For the QLML export only errors count; its warnings do not show in the result.
  bool qlmlError = false;
  if (Exists(qlml)) {
    for (const TaskAlertMessage& m : qlml.GetAlertMessages())
      qlmlError = qlmlError || m.type == int32(TaskAlertType::kError);
    if (qlml.GetCurrentState() == int32(TaskState::kFailed)) qlmlError = true;
  }
  // A QLML error is reported together with the PDF's level: 0 gives the QLML error alone, 1 adds
  // the PDF warnings, and 2 means that both exports failed.
  if (qlmlError)
    return pdfLevel == 0   ? kPackageQLMLError
           : pdfLevel == 2 ? kPackageBothExportErrors
                           : kPackageQLMLErrorPDFWarnings;
  if (pdfLevel == 1) return kPackagePDFWarnings;
  if (pdfLevel == 2) return kPackagePDFError;
  return kPackageSuccess;
}

// ---- the engine -------------------------------------------------------------------------------------

namespace {

// Runs the packaging of one document. Package is the entry: it prepares the folders, starts the
// exports, copies links and fonts, saves the copy and then puts links, preferences and session
// values back. The folder record, the saved values and the two export tasks are members because
// separate methods set them and undo them, so one object can serve only one run at a time.
// ShowReport is called apart from the run and uses the folder that was set.
class VeluPackage : public PackageUnknown<IVeluPackage> {
 public:
  using PackageUnknown::PackageUnknown;

  // Keeps a plain pointer without a reference, so the document must stay open for as long as this
  // object uses it.
  ErrorCode SetDocument(IDocument* document) override {
    fDocument = document;
    return kSuccess;
  }
  IDocument* GetDocument() override { return fDocument; }

  PACKAGE_PREFS_OPTION(CopyFonts)
  PACKAGE_PREFS_OPTION(CopyLinkedGraphics)
  PACKAGE_PREFS_OPTION(UpdateGraphicLinks)
  PACKAGE_PREFS_OPTION(IncludeHiddenContent)
  PACKAGE_PREFS_OPTION(ViewReport)
  PACKAGE_PREFS_OPTION(IncludeQLML)
  PACKAGE_PREFS_OPTION(IncludePDF)
  PACKAGE_PREFS_OPTION(OverrideHostPreference)

  const QLFile& GetPackageFolder() override { return fFolder; }
  void SetPackageFolder(const QLFile& folder) override { fFolder = folder; }

  int32 Package() override;
  void ShowReport() override;

  const IPackageData::FileList& GetPackagedFonts() override { return ListOf(IPackageData::kFonts); }
  const IPackageData::FileList& GetPackagedLinks() override { return ListOf(IPackageData::kLinks); }
  const IPackageData::FileList& GetPackagedProfiles() override { return ListOf(IPackageData::kProfiles); }

 private:
  struct FolderRecord {
    bool folderExisted = false, linksExisted = false, fontsExisted = false;
    // Set once the run made the folder; clean-up never removes a folder it did not make.
    bool folderMade = false, linksMade = false, fontsMade = false;
  };

  // Returns a reference so that callers need not copy the list; with no package data it refers to
  // one shared empty list. Package clears these lists at its start, so they describe the latest
  // run.
  const IPackageData::FileList& ListOf(int32 kind) {
    static const IPackageData::FileList kEmpty;
    // The data lives on the document's boss, which outlives this reference.
    InterfacePtr<IPackageData> data(fDocument, kPackageDataIID);
    if (!data) return kEmpty;
    return kind == IPackageData::kFonts   ? data->GetFonts()
           : kind == IPackageData::kLinks ? data->GetLinks()
                                          : data->GetProfiles();
  }

  bool PrepareFolders(bool copyFonts);
  void CleanUpFolders(bool removeAll);
  bool SaveDocumentCopy();
  void RecordFile(const QLFile& file, int32 kind);
  bool OverrideDocPrefs();
  void RestoreDocPrefs();
  void StartPDFExport();
  void StartQLMLExport();
  void SetWeights();
  void MonitorExports(TaskInfo pdf, TaskInfo qlml, TaskProgressBar* bar, int32 step);
  int32 EvaluateExportAlerts(const TaskInfo& pdf, const TaskInfo& qlml);

  IDocument* fDocument = nullptr;
  QLFile fFolder;
  FolderRecord fRecord;
  // Shares of the progress bar in percent, for the PDF, the QLML and the run's own steps.
  // SetWeights keeps their sum at 100.
  int32 fPdfWeight = 0, fQlmlWeight = 0, fRestWeight = 100;
  // The document's own values, set by OverrideDocPrefs and valid for RestoreDocPrefs only after
  // that call answered true.
  int32 fSavedMode = 0;
  bool16 fSavedFlag = kFalse;
  TaskInfo fPdfTask, fQlmlTask;
};

// Makes or accepts the package folder first, then its subfolders, and records which ones the run
// made. It stops at the first problem; what was made until then stays in the record, so
// CleanUpFolders can take it away.
bool VeluPackage::PrepareFolders(bool copyFonts) {
  // Marks left from an earlier run must not survive, or clean-up could remove a folder this run
  // merely found.
  fRecord = FolderRecord{};
  if (fFolder.IsEmpty()) return false;
  if (Exists(fFolder)) {
    // Anything but a folder (a file, a link, a device) is refused: it is never deleted or followed.
    if (!IsFolder(fFolder)) return false;
    fRecord.folderExisted = true;
    if (!IsWritableFolder(fFolder)) return false;
  } else {
    if (!MakeFolder(fFolder)) return false;
    fRecord.folderMade = true;
    SetPackageFolder(fFolder);
  }
  // The made mark is set before the folder is tested for writing, so a new folder that turns out
  // not to be writable is still known to clean-up.
  auto prepare = [&](const char* name, bool* existed, bool* made) {
    const QLFile sub = Child(fFolder, name);
    if (Exists(sub)) {
      // A link or a file of that name is refused, never written through.
      if (!IsFolder(sub)) return false;
      *existed = true;
    } else {
      if (!MakeFolder(sub)) return false;
      *made = true;
    }
    return IsWritableFolder(sub);
  };
  // The links folder is prepared for every run, because text links are copied whatever the
  // options; the fonts folder is made only when fonts are wanted.
  if (!prepare(kLinksFolderName, &fRecord.linksExisted, &fRecord.linksMade)) return false;
  if (copyFonts && !prepare(kFontsFolderName, &fRecord.fontsExisted, &fRecord.fontsMade)) return false;
  return true;
}

// With removeAll the run's folders are to go with their contents; without it the flag handed to
// RemoveFolder is kFalse and the package folder itself is not touched. Subfolders go before their
// parent.
void VeluPackage::CleanUpFolders(bool removeAll) {
  if (fFolder.IsEmpty()) return;
  if (fRecord.linksMade) {
    // The mark is cleared only when the removal worked. Package may call this twice, and the
    // second call then tries just the folders that are still there.
    if (RemoveFolder(Child(fFolder, kLinksFolderName), removeAll ? kTrue : kFalse)) fRecord.linksMade = false;
  }
  if (fRecord.fontsMade) {
    if (RemoveFolder(Child(fFolder, kFontsFolderName), removeAll ? kTrue : kFalse)) fRecord.fontsMade = false;
  }
  if (removeAll && fRecord.folderMade) {
    if (RemoveFolder(fFolder, kTrue)) fRecord.folderMade = false;
  }
}

// Saves the copy under the document's own file name, or under its title if it was never saved. It
// has to run while the links still point into the package, because the copy takes them as they are
// at that moment.
bool VeluPackage::SaveDocumentCopy() {
  const QLFile own = fDocument->GetFile();
  const QRString name = own.IsEmpty() ? DocumentName(fDocument) : QRString(own.GetFileNameT());
  QLFile target = fFolder;
  AppendPathToFile(&target, SanitizedFileName(name, kUntitled));
  // The copy never replaces the original (a package made in the document's own folder) nor writes
  // through anything that is not a regular file: it takes a free name instead.
  std::error_code ec;
  struct stat st {};
  // equivalent compares the files themselves, so the original is recognised even when the two
  // paths are written differently. A document never saved has no original to protect.
  const bool isOriginal =
      !own.IsEmpty() && Exists(target) && fs::equivalent(own.GetPath(), target.GetPath(), ec);
  // A regular file of that name from an earlier package is accepted as the target; the original,
  // or anything that is not a regular file, leads to a free name.
  if (isOriginal || (::lstat(target.GetPath().c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
    const fs::path p(target.GetPath().filename());
    target = UniqueExportFile(fFolder, QRString(std::string_view(p.stem().string())), p.extension().string());
    if (target.IsEmpty()) return false;
  }
  if (InterfacePtr<ISaveUtils> versions = SaveUtils())
    versions->VersionNote(Literal(kPackageVersionComment), target);
  InterfacePtr<IPackageSessionState> state(GetExecutionContextSession(), kPackageSessionStateIID);
  IDocFileHandler* handler = state ? state->GetFileHandler(::GetUIDRef(fDocument)) : nullptr;
  if (!handler) return false;
  // Judged by the global error code the save leaves; a code left over from before cannot fail it.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  (void)handler->SaveCopy(::GetUIDRef(fDocument), target, kSaveCopyInteraction, 0, kInvalidFileTypeInfoID);
  // The code is read before it is reset, so the outcome reaches the caller as the return value and
  // no error stays behind for the steps that follow.
  const bool ok = ErrorUtils::QRGetGlobalErrorCode() == kSuccess;
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  if (ok) RecordFile(target, IPackageData::kPublication);
  return ok;
}

void VeluPackage::RecordFile(const QLFile& file, int32 kind) {
  // The instructions file lists the copy and the exports under the names this run gave them.
  InterfacePtr<IPackageData> lists(fDocument, kPackageDataIID);
  if (lists) lists->AddItem(file, kind);
}

// Saves the current mode and flag and then sets the ones packaging needs. It answers false, with
// nothing changed, when the preferences can't be had.
bool VeluPackage::OverrideDocPrefs() {
  InterfacePtr<IOverriddenDocPrefs> prefs(
      static_cast<IOverriddenDocPrefs*>(QueryPreferences(kOverriddenDocPrefsIID, fDocument)));
  if (!prefs) return false;
  fSavedMode = prefs->GetMode();
  fSavedFlag = prefs->GetFlag();
  // Skips the undo sequence and both writes when the document already has the wanted values.
  if (fSavedMode != kOverrideMode || fSavedFlag) {
    CmdUtils::AutoUndoSequencePtr sequence(fDocument->GetDocDataBase());
    prefs->SetMode(kOverrideMode);
    prefs->SetFlag(kFalse);
  }
  return true;
}

// Must follow a successful OverrideDocPrefs; otherwise it would write the initial or an earlier
// run's values into the document.
void VeluPackage::RestoreDocPrefs() {
  InterfacePtr<IOverriddenDocPrefs> prefs(
      static_cast<IOverriddenDocPrefs*>(QueryPreferences(kOverriddenDocPrefsIID, fDocument)));
  if (!prefs) return;
  CmdUtils::AutoUndoSequencePtr sequence(fDocument->GetDocDataBase());
  prefs->SetMode(fSavedMode);
  prefs->SetFlag(fSavedFlag);
}

// Sets the flag through a command rather than directly on the preference. StartPDFExport clears
// it, and Package sets the saved value again at the end.
void SetSessionFlag(bool16 flag) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSessionPrefCmdBoss));
  InterfacePtr<ISessionPrefCmdData> data(cmd.get(), kSessionPrefCmdDataIID);
  if (!cmd || !data) return;
  data->SetFlag(flag);
  (void)CmdUtils::ProcessCommand(cmd.get());
}

// Starts the PDF export as a background task and leaves it in fPdfTask. A task that did not start
// keeps the invalid ID, which the rest of the run treats as no PDF. The session flag and value
// changed here are put back at the end of Package, not in this method.
void VeluPackage::StartPDFExport() {
  InterfacePtr<IQLMLExportService> exporter = QLMLExporter();
  if (!exporter) return;
  UIDRef preset = kInvalidUIDRef;
  InterfacePtr<IPDFExportPrefs> prefs(
      static_cast<IPDFExportPrefs*>(QuerySessionPreferences(kPDFExportPrefsIID)));
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> ws(session->QueryWorkspace());
  InterfacePtr<IPDFPresetList> presets(ws.get(), kPDFPresetListIID);
  if (prefs && presets) {
    // The preset is looked up by the name in the preferences. A name that is no longer in the list
    // leaves the null reference, which is passed on as it is.
    const int32 index = presets->FindPreset(prefs->GetPresetName());
    if (index != -1) preset = presets->GetPresetRef(index);
  }
  SetSessionFlag(kFalse);
  CmdUtils::AutoUndoSequencePtr sequence(session->GetWorkspaceDataBase());
  InterfacePtr<ISessionPrefValue> value(
      static_cast<ISessionPrefValue*>(QuerySessionPreferences(kSessionPrefValueIID)));
  if (value) value->SetValue(ISessionPrefValue::kAllPages);
  const QLFile target = UniqueExportFile(fFolder, BaseNameOf(fDocument), kPDFExtension);
  if (target.IsEmpty()) return;
  (void)exporter->ExportPDF(IQLMLExportService::kExportDocument, preset, 0, target, &fPdfTask, fDocument);
  // The file is listed as soon as the task exists, before it is finished, so that the list holds
  // the name chosen in this run.
  if (Exists(fPdfTask)) RecordFile(target, IPackageData::kPDF);
}

// The counterpart for QLML; it changes no session values. The task goes into fQlmlTask.
void VeluPackage::StartQLMLExport() {
  InterfacePtr<IQLMLExportService> exporter = QLMLExporter();
  if (!exporter) return;
  const QLFile target = UniqueExportFile(fFolder, BaseNameOf(fDocument), kQLMLExtension);
  if (target.IsEmpty()) return;
  (void)exporter->ExportQLML(::GetUIDRef(fDocument), target, kTrue, &fQlmlTask);
  if (Exists(fQlmlTask)) RecordFile(target, IPackageData::kQLML);
}

void VeluPackage::SetWeights() {
  const bool pdf = Exists(fPdfTask), qlml = Exists(fQlmlTask);
  // With both exports the shares are 50, 25 and 25 for the run itself; with one export they are 50
  // and 50; with none the run has all 100.
  fPdfWeight = pdf ? 50 : 0;
  fQlmlWeight = qlml ? (pdf ? 25 : 50) : 0;
  fRestWeight = 100 - fPdfWeight - fQlmlWeight;
  InterfacePtr<ITaskJobService> service = ExportTaskService();
  // Where few tasks can run at once, two exports beside the run would compete, so the QLML export
  // is waited for here before fonts and the copy follow.
  if (service && pdf && qlml && service->QueryTaskCounts(kTaskCountsKind).concurrency < kFewThreads)
    service->WaitForTask(fQlmlTask.GetID(), kTrue);
}

// Moves the bar to match the step reached and the progress of both exports. Steps 1 to 4 look once
// and return; at kMonitorStep it loops until no export runs or the user cancels. The TaskInfo
// values are copies, so the posted job does not depend on the members.
void VeluPackage::MonitorExports(TaskInfo pdf, TaskInfo qlml, TaskProgressBar* bar, int32 step) {
  if (!bar) return;
  QRString text;
  while (true) {
    // Tested in each round, so a cancel reaches the running exports within about one polling
    // interval.
    if (bar->WasCancelled(kTrue)) {
      CancelTask(qlml);
      CancelTask(pdf);
      return;
    }
    // An export that is not part of the run counts as done. Its weight is 0, so it adds nothing to
    // the sum.
    double pdfDone = 1.0, qlmlDone = 1.0;
    bool pdfRuns = false, qlmlRuns = false;
    if (Exists(pdf)) pdfDone = pdf.GetTaskCompletionPercentage(), pdfRuns = IsRunning(pdf);
    if (Exists(qlml)) qlmlDone = qlml.GetTaskCompletionPercentage(), qlmlRuns = IsRunning(qlml);
    // At step 4 with both exports half done, the run adds 4 * 25 / 5 / 100 = 0.2, the PDF 0.25 and
    // the QLML 0.125. The sum of 0.575 becomes position 57.
    const double f = double(step) * double(fRestWeight) / 5.0 / 100.0 + double(fPdfWeight) * pdfDone / 100.0 +
                     double(fQlmlWeight) * qlmlDone / 100.0;
    if (f < kNearlyComplete) bar->SetPosition(int32(f * 100.0));
    if (step < kMonitorStep) return;
    if (pdfRuns && qlmlRuns) {
      text = Key(kCreatingBothKey);
    } else if (pdfRuns) {
      text = Key(kCreatingPDFKey);
    } else if (qlmlRuns) {
      text = Key(kCreatingQLMLKey);
    }
    // Advances by 0 steps: this only renews the text, because the position has been set above.
    if (pdfRuns || qlmlRuns) bar->DoTask(text, 0);
    if (!pdfRuns && !qlmlRuns) return;
    // A short wait between looks: the tasks move on their own threads.
    std::this_thread::sleep_for(kMonitorPoll);
  }
}

int32 VeluPackage::EvaluateExportAlerts(const TaskInfo& pdf, const TaskInfo& qlml) {
  return JudgeExports(pdf, qlml);
}

// After the early returns below, problems are recorded through `fail` and the code runs on to the
// end, since links, preferences, descriptors, tasks and folders must be put in order on each path.
// Later steps test `good` before doing new work. Do not add a return in between: it would leave
// links pointing into the package or session values changed. The order is PDF, links, QLML, fonts,
// saved copy, restoring, waiting, judging and clean-up.
int32 VeluPackage::Package() {
  int32 result = kPackageSuccess;
  bool good = true;
  auto fail = [&](int32 code) {
    good = false;
    result = code;
  };
  if (!fDocument) return kPackageDocumentRefused;
  InterfacePtr<IPackageData> lists(fDocument, kPackageDataIID);
  if (lists) lists->ClearAll();
  GlobalErrorStatePreserver preserver;
  // A code a caller left behind must not be taken for a failure of this run.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  // Tasks of an earlier run must not be taken for this one's; an export that is not requested then
  // simply does not exist.
  fPdfTask = TaskInfo();
  fQlmlTask = TaskInfo();

  InterfacePtr<ISessionPrefCmdData> flagPref(
      static_cast<ISessionPrefCmdData*>(QuerySessionPreferences(kSessionPrefCmdDataIID)));
  // The session values are read before StartPDFExport changes them, since the end of the run
  // compares with them and restores them.
  const bool16 savedFlag = flagPref ? flagPref->GetFlag() : kFalse;
  InterfacePtr<ISessionPrefValue> valuePref(
      static_cast<ISessionPrefValue*>(QuerySessionPreferences(kSessionPrefValueIID)));
  const int32 savedValue = valuePref ? valuePref->GetValue() : 0;
  const QRString savedString = valuePref ? valuePref->GetString() : QRString(std::string_view(""));

  InterfacePtr<ITargetFileUtils> targets(UtilsBoss::QueryUtils<ITargetFileUtils>());
  // A true answer refuses the document, before the signal is sent and before any folder is made.
  if (targets && targets->TestDocument(fDocument)) return kPackageDocumentRefused;

  InterfacePtr<ISignalMgr> signals(this, kSignalMgrIID);
  InterfacePtr<IVeluPreflight> inventory(
      static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  if (inventory) inventory->Init(fDocument);
  // The host's signal manager answers the refusing responder's code (and keeps the sender's global
  // code): a refusal by cancelling is the user's cancel.
  const ErrorCode refusal =
      signals ? signals->SendSignal(kBeforePackageDocumentSignal, ISignalMgr::kStopOnRefusal) : kSuccess;
  if (refusal != kSuccess)
    return refusal == kCancel || ErrorUtils::QRGetGlobalErrorCode() == kCancel ? kPackageCancelled
                                                                               : kPackageSignalRefused;

  // The options are read once here, so the passes and the later restoring work from the same
  // answers.
  const bool copyFonts = GetCopyFonts(), copyGraphics = GetCopyLinkedGraphics(),
             relinkGraphics = GetUpdateGraphicLinks();
  if (!PrepareFolders(copyFonts)) fail(kPackageFolderFailed);
  if (good && GetIncludePDF()) {
    StartPDFExport();
    // An export that comes back cancelled right after its start ends the run before the links are
    // touched.
    if (Exists(fPdfTask) && EndedCancelled(fPdfTask)) fail(kPackageCancelled);
  }
  std::unique_ptr<TaskProgressBar> bar;
  if (good) {
    // Made only when the start succeeded. Code under `good` may use the bar without a test; the
    // parts that also run after a failure test it.
    bar =
        std::make_unique<TaskProgressBar>(Key(kPackageDocumentKey), kProgressSteps, kTrue, kTrue, nullptr, 0);
    MonitorExports(fPdfTask, fQlmlTask, bar.get(), 1);
  }
  bool16 savedIncludeHidden = kFalse, savedFontsProblems = kFalse, savedLinksProblems = kFalse;
  if (inventory) {
    // An inventory that was filled earlier is used as it is, and the walk is not repeated.
    if (!inventory->IsPreflighted()) inventory->Preflight();
    savedIncludeHidden = inventory->GetIncludeHidden();
    savedFontsProblems = inventory->GetFontsProblemsOnly();
    savedLinksProblems = inventory->GetLinksProblemsOnly();
    // The lists are fetched under the run's own settings, with both problems-only filters off, so
    // that links and fonts without problems are packaged too. The saved values go back once the
    // fonts pass is over.
    inventory->SetIncludeHidden(GetIncludeHiddenContent());
    inventory->SetFontsProblemsOnly(kFalse);
    inventory->SetLinksProblemsOnly(kFalse);
  }
  // A cancelled inventory packages nothing.
  if (good && ErrorUtils::QRGetGlobalErrorCode() == kCancel) fail(kPackageCancelled);
  // The cancel code has been evaluated; clearing it keeps it from being read as a failure of the
  // save later on.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  std::unique_ptr<IVeluPreflight::LinkList> linkList;
  bool16 relinked = kFalse;
  bool linksPassRan = false;
  if (good && inventory) {
    // The list is fetched before anything moves, so its descriptors still hold the addresses
    // RestoreLinks needs.
    linkList.reset(inventory->GetSortedLinkList());
    if (linkList) {
      linksPassRan = true;
      // A failure here still leaves linksPassRan set, so links that were moved before the failure
      // are restored below.
      if (!PackageLinks(*linkList, fFolder, copyGraphics, relinkGraphics, &relinked))
        fail(kPackageLinksFailed);
    }
  }
  // Comes after the links pass, so a run that failed or was cancelled there does not start this
  // export.
  if (good && GetIncludeQLML()) StartQLMLExport();
  // Called on a failed run as well, and before the next MonitorExports, which needs the weights.
  SetWeights();
  if (good) {
    // A cancel during the links pass is noticed here, before the fonts are begun.
    if (bar->WasCancelled(kTrue)) {
      fail(kPackageCancelled);
    } else if (copyFonts) {
      bar->DoTask(Key(kPackageFontsKey));
      if (!CopyDocumentFonts(inventory.get(), fFolder, lists.get())) fail(kPackageFontsFailed);
      MonitorExports(fPdfTask, fQlmlTask, bar.get(), 2);
    }
  }
  bool overridden = false;
  if (good && GetOverrideHostPreference()) {
    overridden = OverrideDocPrefs();
    // Failing here means nothing was overridden, so RestoreDocPrefs is not called for it.
    if (!overridden) fail(kPackageNoDocPrefs);
  }
  if (good) {
    if (bar->WasCancelled(kTrue)) {
      fail(kPackageCancelled);
    } else {
      bar->DoTask(Key(kPackageLinksKey));
      MonitorExports(fPdfTask, fQlmlTask, bar.get(), 3);
      if (bar->WasCancelled(kTrue)) fail(kPackageCancelled);
    }
  }
  // Depends on the inventory alone, not on `good`, so the caller's filters return after a failure
  // too.
  if (inventory) {
    inventory->SetIncludeHidden(savedIncludeHidden);
    inventory->SetFontsProblemsOnly(savedFontsProblems);
    inventory->SetLinksProblemsOnly(savedLinksProblems);
  }
  if (good) {
    bar->DoTask(Key(kPackagePubKey));
    if (!SaveDocumentCopy()) fail(kPackageSaveFailed);
    MonitorExports(fPdfTask, fQlmlTask, bar.get(), 4);
    // `good` is tested again so that a failed save keeps its own code instead of being reported as
    // cancelled.
    if (good && bar->WasCancelled(kTrue)) fail(kPackageCancelled);
  }
  // Every link the links pass pointed at a copy goes back to its own file, whatever the options.
  if (linkList && linksPassRan && (relinked || (copyGraphics && relinkGraphics))) {
    // The bar is touched only on a good run, but the restoring itself is done either way.
    if (good) bar->DoTask(Key(kRestoreLinksKey));
    RestoreLinks(*linkList);
  }
  if (overridden) RestoreDocPrefs();
  if (linkList) {
    // The list holds plain pointers with a reference each, and deleting it would not release them.
    // This must come after RestoreLinks, which still reads the descriptors.
    for (ILinkDesc* d : *linkList) d->Release();
    linkList.reset();
  }

  int64 job = kInvalidTaskID;
  InterfacePtr<ITaskJobService> service = ExportTaskService();
  // The last stretch of monitoring runs as a job, so this thread can wait for the exports while
  // the bar keeps moving. After a failure there is nothing left to follow, and both exports are
  // cancelled instead.
  if (good && bar && service) {
    // The job gets the bar as a plain pointer, so the bar must not be destroyed before the job has
    // ended.
    job = service->PostJob(
        boost::bind(&VeluPackage::MonitorExports, this, fPdfTask, fQlmlTask, bar.get(), kMonitorStep),
        AsyncWorkPacketJobSpec(Literal(kMonitorJobName)), 0, 0, nullptr);
  } else {
    CancelTask(fQlmlTask);
    CancelTask(fPdfTask);
  }
  std::vector<int64> ids;
  if (Exists(fQlmlTask)) ids.push_back(fQlmlTask.GetID());
  if (Exists(fPdfTask)) ids.push_back(fPdfTask.GetID());
  // Waited for after a cancel too, so the clean-up below does not remove a folder an export is
  // still writing to.
  if (service && !ids.empty()) service->WaitForTasks(ids, kTrue);

  if (good) {
    // The exports are judged before anything is checked in, so a failed package is never versioned.
    result = EvaluateExportAlerts(fPdfTask, fQlmlTask);
    // PDF warnings still count as a finished package; every other outcome than success turns the
    // run into a failed one, and its folders are removed.
    if (result != kPackageSuccess && result != kPackagePDFWarnings) good = false;
    InterfacePtr<ISaveUtils> versions = SaveUtils();
    // Only the copied fonts, links and profiles are handed over here; the document copy and the
    // exports are in other lists.
    if (good && versions && versions->IsVersioned(fFolder) && lists) {
      std::vector<QLFile> files;
      for (const auto* list : {&lists->GetFonts(), &lists->GetLinks(), &lists->GetProfiles()})
        files.insert(files.end(), list->begin(), list->end());
      versions->VersionFiles(files, Literal(kPackageVersionComment));
    }
  }
  if (Exists(fPdfTask)) fPdfTask.ClearAlertMessages();
  if (Exists(fQlmlTask)) fQlmlTask.ClearAlertMessages();
  CleanUpFolders(!good);
  // The job must be over before the bar is aborted and destroyed, because it still uses it.
  if (service) service->WaitForTask(job, kTrue);
  if (bar) {
    if (bar->WasCancelled(kTrue)) {
      result = kPackageCancelled;
      // A cancel can arrive after the run was judged good and cleaned up gently, so the folders
      // the run made are now removed completely. The marks left in the record make the second call
      // harmless.
      CleanUpFolders(true);
    }
    bar->Abort();
    bar.reset();
  }
  SetSessionFlag(savedFlag);
  // Written only when something differs, which avoids an empty undo sequence for runs that changed
  // neither value.
  if (valuePref && (valuePref->GetValue() != savedValue || !(valuePref->GetString() == savedString))) {
    ISession* session = GetExecutionContextSession();
    CmdUtils::AutoUndoSequencePtr sequence(session->GetWorkspaceDataBase());
    valuePref->SetValue(savedValue);
    valuePref->SetString(savedString);
  }
  // Sent after all restoring and clean-up, for failed runs as well. The answer is ignored, since
  // there is nothing left to refuse.
  if (signals) (void)signals->SendSignal(kAfterPackageDocumentSignal, ISignalMgr::kStopOnRefusal);
  return result;
}

// Opens the instructions file if the option asks for it. Each test that fails ends the method
// silently, so a missing or unsuitable file is not an error.
void VeluPackage::ShowReport() {
  if (!GetViewReport()) return;
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
  InterfacePtr<IJobTicket> form(ws.get(), kJobTicketIID);
  if (!form || fFolder.IsEmpty()) return;
  // Only the instructions file the writer put into the package folder is opened: its name as one
  // plain component, a .txt file, a regular file there (a link or anything else is not opened).
  QRString name = form->GetFileName();
  if (name.IsEmpty()) name = QRString(std::string_view(kDefaultInstructionsFileName));
  const QRString safe = SanitizedFileName(name, kDefaultInstructionsFileName);
  // A name that sanitizing would change, such as one with a path separator, is not opened under
  // the changed name; the method gives up instead.
  if (!(safe == name)) return;
  std::string ext = fs::path(safe.GetUTF8String()).extension().string();
  // Lower-cased through unsigned char, as tolower requires, so "REPORT.TXT" passes the test for
  // ".txt".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext != kInstructionsExtension) return;
  QLFile file = fFolder;
  AppendPathToFile(&file, safe);
  struct stat st {};
  if (::lstat(file.GetPath().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  (void)OpenFileWithDefaultApplication(file);
}

const preflight::FactoryRecord<VeluPackage> gVeluPackageRecord{kVeluPackageImpl};

}  // namespace
}  // namespace package
