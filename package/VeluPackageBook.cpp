// The book packaging engine: the run (signals, folders, the QLML exports started early, the fonts
// pass, the book file with a copy of every document, restored links and preferences, the monitor
// job, the book's PDF, the records of what was written, clean-up and the result code).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "host/BookIDs.h"
#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/FileTypeRegistry.h"
#include "host/IBookContent.h"
#include "host/IBookContentMgr.h"
#include "host/IBookList.h"
#include "host/IBookUtils.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/IExportBookPDFCmdData.h"
#include "host/IIntData.h"
#include "host/IOverriddenDocPrefs.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFPresetList.h"
#include "host/IPackageSessionState.h"
#include "host/IQLMLExportService.h"
#include "host/IServiceRegistry.h"
#include "host/ISessionPrefCmdData.h"
#include "host/ISignalMgr.h"
#include "host/IStringData.h"
#include "host/ITargetFileUtils.h"
#include "host/ITaskJobService.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/OpenFileUtils.h"
#include "host/PreferenceUtils.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "package/BookInventory.h"
#include "package/BookPackageFolders.h"
#include "package/BookPackageNames.h"
#include "package/BookPackagePasses.h"
#include "package/BookPackageProgress.h"
#include "package/IJobTicket.h"
#include "package/ILinkDesc.h"
#include "package/IPackageBookData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPrefs.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"
#include "package/PackageStrings.h"
#include "package/VeluPackageRun.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace package {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPackageDocumentKey = "VuPackageDocument";
constexpr const char* kPreparingFoldersKey = "VuPreparingPackageFolders";
constexpr const char* kPackageFontsKey = "VuPackageFonts";
constexpr const char* kPackageLinksKey = "VuPackageLinks";
constexpr const char* kPackagePubKey = "VuPackagePub";
constexpr const char* kRestoreLinksKey = "VuRestoreLinks";
constexpr const char* kCreatingQLMLText = "Creating QLML";
constexpr const char* kMonitorJobName = "Packaging Progress bar";
constexpr const char* kInstructionsExtension = ".txt";

constexpr int32 kProgressSteps = 100;
constexpr int32 kMonitorStep = 5;
constexpr int32 kSaveCopyInteraction = 2;
constexpr int32 kCloseInteraction = 0;
constexpr int32 kOverrideMode = 1;
constexpr int32 kQLMLExportFlag = 1;
constexpr int32 kPDFValueA = 9640;
constexpr int32 kPDFValueB = 4;
// The monitor's wait between two looks at the tasks: the tasks move on their own threads.
constexpr std::chrono::milliseconds kMonitorPoll{75};

QRString Key(const char* key) { return Translated(key); }
QRString Literal(std::string_view text) { return QRString(text); }

QRString WrittenExtension(FileTypeID type) {
  const std::vector<QRString> all =
      FileTypeRegistry::GetAllFileExtension(type, FileTypeRegistry::kWrittenExtension);
  return all.empty() ? QRString(std::string_view("")) : all.front();
}

IDocFileHandler* HandlerOf(IDocument* document) {
  InterfacePtr<IPackageSessionState> state(GetExecutionContextSession(), kPackageSessionStateIID);
  return state && document ? state->GetFileHandler(::GetUIDRef(document)) : nullptr;
}

uint32 SizeOf(const QLFile& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file.GetPath(), ec);
  return ec ? 0 : uint32(std::min<uintmax_t>(size, UINT32_MAX));
}

void SetSessionFlag(bool16 flag) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSessionPrefCmdBoss));
  InterfacePtr<ISessionPrefCmdData> data(cmd.get(), kSessionPrefCmdDataIID);
  if (!cmd || !data) return;
  data->SetFlag(flag);
  (void)CmdUtils::ProcessCommand(cmd.get());
}

// Opens a book entry's document file on the book's behalf; nil (the global error code the open left
// cleared) when it does not open.
InterfacePtr<IDocument> OpenEntryDocument(const QLFile& file) {
  InterfacePtr<ITargetFileUtils> files(UtilsBoss::QueryUtils<ITargetFileUtils>());
  InterfacePtr<ICommand> cmd(files && !file.IsEmpty() ? files->CreateOpenDocumentCommand(file) : nullptr);
  if (!cmd) return nullptr;
  if (InterfacePtr<IDocumentFileData> data(cmd.get(), kDocumentFileIID); data) data->Set(file, 0, 1, 0, 0);
  if (CmdUtils::ProcessCommand(cmd) != kSuccess) {
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return nullptr;
  }
  const UIDList* items = cmd->GetItemList();
  return InterfacePtr<IDocument>(items && !items->IsEmpty() && items->GetDataBase()
                                     ? static_cast<IDocument*>(items->GetRef(0).Instantiate(kDocumentIID))
                                     : nullptr);
}

bool Exists(const TaskInfo& t) { return t.GetID() != kInvalidTaskID; }

// Removes a file the run wrote under a name that was free: a regular file only, the entry itself and
// never what a link of that name points at.
void RemoveMadeFile(const QLFile& file) {
  struct stat st {};
  if (!file.IsEmpty() && ::lstat(file.GetPath().c_str(), &st) == 0 && S_ISREG(st.st_mode))
    (void)::unlink(file.GetPath().c_str());
}

// A document preference forced while a copy is made, and what it held before.
struct SavedPreference {
  bool had = false;
  int32 mode = 1;
  bool16 flag = kTrue;
};

SavedPreference OverridePreference(IDocument* document) {
  SavedPreference saved;
  InterfacePtr<IOverriddenDocPrefs> prefs(
      static_cast<IOverriddenDocPrefs*>(QueryPreferences(kOverriddenDocPrefsIID, document)));
  if (!prefs) return saved;
  saved = {true, prefs->GetMode(), prefs->GetFlag()};
  if (saved.mode != kOverrideMode || saved.flag) {
    CmdUtils::AutoUndoSequencePtr sequence(document->GetDocDataBase());
    prefs->SetMode(kOverrideMode);
    prefs->SetFlag(kFalse);
  }
  return saved;
}

void RestorePreference(IDocument* document, const SavedPreference& saved) {
  if (!saved.had) return;
  InterfacePtr<IOverriddenDocPrefs> prefs(
      static_cast<IOverriddenDocPrefs*>(QueryPreferences(kOverriddenDocPrefsIID, document)));
  if (!prefs) return;
  CmdUtils::AutoUndoSequencePtr sequence(document->GetDocDataBase());
  prefs->SetMode(saved.mode);
  prefs->SetFlag(saved.flag);
}

void ReleaseAll(IVeluBookPreflight::LinkList* list) {
  if (!list) return;
  for (ILinkDesc* d : *list) d->Release();
  list->clear();
}

class VeluPackageBook : public PackageUnknown<IVeluPackageBook> {
 public:
  using PackageUnknown::PackageUnknown;

  ~VeluPackageBook() {
    InterfacePtr<IPackageSessionState> state(GetExecutionContextSession(), kPackageSessionStateIID);
    if (state) state->Reset(0, 0, 0);
  }

  ErrorCode SetBook(IQRUnknown* book) override {
    fBook = book;
    fCurrentDocument = nullptr;
    return kSuccess;
  }
  IQRUnknown* GetBook() override { return fBook; }

  PACKAGE_PREFS_OPTION(BookCopyFonts)
  PACKAGE_PREFS_OPTION(BookCopyLinkedGraphics)
  PACKAGE_PREFS_OPTION(BookUpdateGraphicLinks)
  PACKAGE_PREFS_OPTION(BookIncludeHiddenContent)
  PACKAGE_PREFS_OPTION(BookViewReport)
  PACKAGE_PREFS_OPTION(IncludeQLML)
  PACKAGE_PREFS_OPTION(IncludePDF)
  PACKAGE_PREFS_OPTION(BookOverrideHostPreference)

  const QLFile& GetPackageFolder() override { return fFolder; }
  void SetPackageFolder(const QLFile& folder) override { fFolder = folder; }
  int32 Package() override;
  void ShowReport() override;

  const IPackageBookData::FileList* GetPackagedFonts() override { return ListOf(IPackageBookData::kFonts); }
  const IPackageBookData::FileList* GetPackagedLinks() override { return ListOf(IPackageBookData::kLinks); }
  const IPackageBookData::FileList* GetPackagedProfiles() override {
    return ListOf(IPackageBookData::kProfiles);
  }
  const IPackageBookData::FileList* GetPackagedDocuments() override {
    return ListOf(IPackageBookData::kPublicationFiles);
  }
  const FileSizes& GetPackagedFileSizes() override { return fFileSizes; }
  bool16 GetOwnContentListMode() override { return fOwnContentList; }
  void SetOwnContentListMode(bool16 on) override { fOwnContentList = on ? kTrue : kFalse; }
  IDocument* GetCurrentDocument() override { return fCurrentDocument; }

 private:
  // A document the QLML step opened, with the preference it had before the run.
  struct OpenedForExport {
    InterfacePtr<IDocument> document;
    SavedPreference preference;
  };
  // A document whose links were copied and relinked for its export, with its descriptors.
  struct RelinkedForExport {
    IDocument* document = nullptr;
    std::unique_ptr<IVeluBookPreflight::LinkList> links;
  };

  const IPackageBookData::FileList* ListOf(int32 kind) {
    InterfacePtr<IPackageBookData> data(fBook, kPackageBookDataIID);
    if (!data) return nullptr;
    switch (kind) {
      case IPackageBookData::kFonts:
        return &data->GetFonts();
      case IPackageBookData::kLinks:
        return &data->GetLinks();
      case IPackageBookData::kProfiles:
        return &data->GetProfiles();
      default:
        return &data->GetPublicationFiles();
    }
  }
  void Record(const QLFile& file, int32 kind) {
    if (InterfacePtr<IPackageBookData> data(fBook, kPackageBookDataIID); data) data->AddItem(file, kind);
  }
  QLFile InFolder(const QRString& name) const {
    QLFile f = fFolder;
    f.AppendName(name.Units());
    return f;
  }

  bool ListDocuments(UIDList* out, IBookUtils::EntryStates** states, bool16* flag) const;
  bool StartQLMLExports(IVeluBookPreflight* inventory);
  bool SaveBookAndDocuments(IVeluBookPreflight* inventory);
  void MonitorExports(TaskProgressBar* bar, int32 step);
  void CancelExports();
  int32 CheckExportAlerts() const;
  ErrorCode ExportBookPDF();
  void RecordExports();
  void CleanUp(bool failure);

  QLFile fFolder;
  IQRUnknown* fBook = nullptr;
  FileSizes fFileSizes;
  bool16 fOwnContentList = kFalse;
  BookPackageFolders fFolders;
  IDocument* fCurrentDocument = nullptr;
  ProgressWeights fWeights;
  // The run's state, for the time of Package.
  std::vector<TaskInfo> fTasks;
  std::vector<QLFile> fChosenQLML;
  std::vector<OpenedForExport> fOpenedForExport;
  std::vector<RelinkedForExport> fRelinkedForExport;
  QLFile fWrittenPDF;
  // The book copy and the document copies the run wrote, removed with the exports on a failure also
  // when the package folder was there before the run.
  std::vector<QLFile> fMadeFiles;
  bool16 fIncludeQLML = kFalse;
  // Documents of the last documents pass whose copies could not be saved.
  int32 fFailedSaves = 0;
  // Documents of the last documents pass whose copies were saved.
  int32 fSavedCopies = 0;
};

bool VeluPackageBook::ListDocuments(UIDList* out, IBookUtils::EntryStates** states, bool16* flag) const {
  InterfacePtr<IBookUtils> books(UtilsBoss::QueryUtils<IBookUtils>());
  UIDList* listed = nullptr;
  if (books && !fOwnContentList)
    books->GetBookDocumentList(fBook, &listed, states, flag);
  else if (InterfacePtr<IVeluUtils> utils(UtilsBoss::QueryUtils<IVeluUtils>()); utils)
    utils->GetBookContentList(fBook, &listed);
  *out = listed ? *listed : UIDList(::GetDataBase(fBook));
  delete listed;
  return !out->IsEmpty();
}

// ---- the QLML exports (started before the passes) --------------------------------------------------

bool VeluPackageBook::StartQLMLExports(IVeluBookPreflight* inventory) {
  if (!fBook || fFolder.IsEmpty()) return false;
  InterfacePtr<IQLMLExportService> exporter = QLMLExporter();
  if (!exporter) return false;
  UIDList entries;
  ListDocuments(&entries, nullptr, nullptr);
  InterfacePtr<ITargetFileUtils> files(UtilsBoss::QueryUtils<ITargetFileUtils>());
  const bool override = GetBookOverrideHostPreference();
  const bool relink = GetBookUpdateGraphicLinks();
  const bool copyGraphics = GetBookCopyLinkedGraphics();
  for (int32 i = 0; files && i < entries.Length(); ++i) {
    QLFile file;
    bool16 skip = kFalse;
    InterfacePtr<IDocument> document(
        files->QueryOpenDocument(entries.GetDataBase(), entries.At(i), &file, &skip, 0));
    if (!document) {
      document = OpenEntryDocument(file);
      if (document) {
        OpenedForExport opened{document, {}};
        if (override) opened.preference = OverridePreference(document);
        fOpenedForExport.push_back(std::move(opened));
      }
    }
    if (!document) return false;
    const QRString name = QLMLCopyName(fFolder, QRString(file.GetFileNameT()), [&] {
      std::vector<QRString> names;
      for (const QLFile& f : fChosenQLML) names.push_back(QRString(f.GetFileNameT()));
      return names;
    }());
    if (name.IsEmpty()) return false;
    if (relink) {
      RelinkedForExport kept{document.get(), std::unique_ptr<IVeluBookPreflight::LinkList>(
                                                 inventory->GetDocumentLinkDescs(document))};
      (void)CopyDocumentLinks(*kept.links, fFolder, copyGraphics, true);
      fRelinkedForExport.push_back(std::move(kept));
    }
    TaskInfo task;
    const QLFile target = InFolder(name);
    const ErrorCode started =
        exporter->ExportQLML(::GetUIDRef(document.get()), target, kQLMLExportFlag, &task);
    fTasks.push_back(task);
    fChosenQLML.push_back(target);
    // An export that never started writes nothing and says so nowhere else: it fails the run here.
    if (started != kSuccess || !Exists(task)) {
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
      return false;
    }
  }
  return true;
}

// ---- the book file and the documents --------------------------------------------------------------

bool VeluPackageBook::SaveBookAndDocuments(IVeluBookPreflight* inventory) {
  InterfacePtr<IBookContent> book(fBook, kBookContentIID);
  if (!book) return false;
  const QLFile bookFile = book->GetBookFile();
  const QRString copyName = BookCopyName(fFolder, bookFile, WrittenExtension(kBookFileTypeID));
  if (copyName.IsEmpty()) return false;
  const QLFile copyFile = InFolder(copyName);
  {
    InterfacePtr<ICommand> save(CmdUtils::CreateCommand(kSaveBookCopyCmdBoss));
    InterfacePtr<IStringData> target(save.get(), kCommandFileDataIID);
    if (save && target) {
      IDataBase* db = ::GetDataBase(fBook);
      UIDList items(db);
      items.Append(db->GetRootUID());
      save->SetItemList(items);
      target->Set(QRString(copyFile.GetPathString()));
      (void)CmdUtils::ProcessCommand(save);
      // Its name was free: what stands there now is the run's.
      if (FileExists(copyFile)) fMadeFiles.push_back(copyFile);
    }
  }
  InterfacePtr<IBookContent> copy;
  {
    InterfacePtr<ICommand> open(CmdUtils::CreateCommand(kOpenBookCmdBoss));
    InterfacePtr<IStringData> path(open.get(), kOpenBookCmdDataIID);
    if (!open || !path) return false;
    path->Set(QRString(copyFile.GetPathString()));
    InterfacePtr<IBookList> books(GetExecutionContextSession(), kBookListIID);
    if (CmdUtils::ProcessCommand(open) != kSuccess || !books) {
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
      return false;
    }
    copy.reset(books->FindBook(copyFile));
    if (!copy) return false;
  }
  IDataBase* copyDB = ::GetDataBase(copy.get());

  // The source book's documents, listed with the source book current; the copy's entries are the
  // same ones in the same places (matched by position, not by number).
  UIDList entries;
  IBookUtils::EntryStates* states = nullptr;
  bool16 allAvailable = kFalse;
  {
    InterfacePtr<IBookList> books(GetExecutionContextSession(), kBookListIID);
    InterfacePtr<IBookContent> previous(books ? books->QueryCurrentBook() : nullptr);
    if (books) books->SetCurrentBook(book);
    ListDocuments(&entries, &states, &allAvailable);
    if (books && previous) books->SetCurrentBook(previous);
  }
  InterfacePtr<IBookContentMgr> sourceEntries(fBook, kBookContentMgrIID);
  InterfacePtr<IBookContentMgr> copyEntries(copy.get(), kBookContentMgrIID);
  UIDList inCopy(copyDB);
  for (int32 i = 0; i < entries.Length(); ++i) {
    const int32 at = sourceEntries ? sourceEntries->GetEntryIndex(entries.At(i)) : -1;
    inCopy.Append(copyEntries && at >= 0 ? copyEntries->GetEntryUID(at) : kInvalidUID);
  }

  TaskProgressBar bar(Literal(""), std::max<int32>(inCopy.Length(), 1), kTrue, kTrue);
  InterfacePtr<ISignalMgr> signals(this, kSignalMgrIID);
  InterfacePtr<ITargetFileUtils> files(UtilsBoss::QueryUtils<ITargetFileUtils>());
  const QRString documentExtension = WrittenExtension(kDocumentFileTypeID);
  const bool copyGraphics = GetBookCopyLinkedGraphics(), relinkGraphics = GetBookUpdateGraphicLinks();
  const bool override = GetBookOverrideHostPreference();
  bool outcome = true;
  for (int32 i = 0; files && i < inCopy.Length(); ++i) {
    if (bar.WasCancelled(kTrue)) {
      outcome = false;
      break;
    }
    bar.DoTask(Literal(""));
    const UID entry = inCopy.At(i);
    if (!entry.IsValid()) continue;
    QLFile file;
    bool16 skip = kFalse;
    InterfacePtr<IDocument> document(files->QueryOpenDocument(copyDB, entry, &file, &skip, 0));
    if (skip) continue;
    bool openedHere = false;
    if (!document) {
      document = OpenEntryDocument(file);
      if (!document) continue;
      openedHere = true;
    }
    auto closeIfOpenedHere = [&] {
      if (openedHere) CloseRunDocument(document);
    };
    if (files->SkipOpenDocument(document)) {
      closeIfOpenedHere();
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
      continue;
    }
    fCurrentDocument = document;
    std::unique_ptr<IVeluBookPreflight::LinkList> links(inventory->GetDocumentLinkDescs(document));
    // A responder fails the document through its code, which the signal manager answers; the pass
    // leaves it as the global code for the run to judge.
    const ErrorCode refusal =
        signals ? signals->SendSignal(kBeforePackageBookDocumentSignal, ISignalMgr::kStopOnRefusal)
                : kSuccess;
    if (refusal != kSuccess) ErrorUtils::QRSetGlobalErrorCode(refusal);
    if (ErrorUtils::QRGetGlobalErrorCode() != kSuccess) {
      {
        GlobalErrorStatePreserver keep;
        closeIfOpenedHere();
      }
      ReleaseAll(links.get());
      fCurrentDocument = nullptr;
      outcome = false;
      break;
    }
    const bool linksCopied =
        !links->empty() && CopyDocumentLinks(*links, fFolder, copyGraphics, relinkGraphics);
    const SavedPreference preference = override ? OverridePreference(document) : SavedPreference();
    QRString documentName;
    document->GetName(&documentName);
    const QRString name = DocumentCopyName(fFolder, document->GetFile(), documentName, documentExtension);
    const QLFile target = InFolder(name);
    bool saved = false;
    if (!name.IsEmpty()) {
      Record(target, IPackageBookData::kPublicationFiles);
      // Each save is judged on its own: a code an earlier document's failure left cannot fail it, and
      // its own failure is left to none after it.
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
      if (IDocFileHandler* handler = HandlerOf(document))
        (void)handler->SaveCopy(::GetUIDRef(document.get()), target, kSaveCopyInteraction, 0,
                                kInvalidFileTypeInfoID);
      else
        ErrorUtils::QRSetGlobalErrorCode(kFailure);
      saved = ErrorUtils::QRGetGlobalErrorCode() == kSuccess;
      ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    }
    // The packaged book names the copy (the host keeps the entry in the book copy's file at once); a
    // document whose copy failed keeps its original there. A copy the packaged book cannot be made to
    // name is not kept: the book and the package's files stay in step.
    if (saved && !bar.WasCancelled(kTrue)) {
      InterfacePtr<ICommand> point(CmdUtils::CreateCommand(kSetBookContentFileCmdBoss));
      InterfacePtr<IUIDData> item(point.get(), kCommandItemListIID);
      InterfacePtr<IStringData> to(point.get(), kCommandFileDataIID);
      InterfacePtr<IStringData> bookPath(point.get(), kCommandPathDataIID);
      if (point && item && to && bookPath) {
        item->Set(copyDB, entry);
        to->Set(QRString(target.GetPathString()));
        bookPath->Set(QRString(copyFile.GetPathString()));
        if (CmdUtils::ProcessCommand(point) != kSuccess) {
          ErrorUtils::QRSetGlobalErrorCode(kSuccess);
          saved = false;
        }
      }
    }
    if (!name.IsEmpty()) {
      // The name was free before the save: whatever stands there now is this run's.
      if (saved)
        fMadeFiles.push_back(target);
      else
        RemoveMadeFile(target);
      // One size per recorded publication file, so that sizes and files stay in step: 0 for a copy
      // that was not written.
      fFileSizes.push_back(saved ? SizeOf(target) : 0);
    }
    if (!saved) {
      outcome = false;
      ++fFailedSaves;
    } else {
      ++fSavedCopies;
    }
    RestorePreference(document, preference);
    // Every link the copier may have pointed at a package copy goes back to its own file, in the
    // document that stays open as in the one the pass closes.
    if (linksCopied) RestoreLinks(*links);
    ReleaseAll(links.get());
    if (signals) (void)signals->SendSignal(kAfterPackageBookDocumentSignal, ISignalMgr::kStopOnRefusal);
    fCurrentDocument = nullptr;
    closeIfOpenedHere();
  }
  fCurrentDocument = nullptr;
  {
    GlobalErrorStatePreserver keep;
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    // Closed without saving: its file already holds the entries pointed at the copies.
    InterfacePtr<ICommand> close(CmdUtils::CreateCommand(kCloseBookCmdBoss));
    InterfacePtr<IIntData> withSave(close.get(), kCloseBookCmdDataIID);
    if (close && withSave) {
      UIDList items(copyDB);
      items.Append(copyDB->GetRootUID());
      close->SetItemList(items);
      withSave->Set(0);
      copy.reset();
      (void)CmdUtils::ProcessCommand(close);
    }
  }
  if (InterfacePtr<IBookUtils> books(UtilsBoss::QueryUtils<IBookUtils>()); books)
    books->ReleaseBookDocumentList(states, allAvailable);
  else
    delete states;
  bar.Abort();
  return outcome;
}

// ---- the monitor, the alerts, the PDF and the records ---------------------------------------------

void VeluPackageBook::MonitorExports(TaskProgressBar* bar, int32 step) {
  if (!bar) return;
  while (true) {
    if (bar->WasCancelled(kTrue)) {
      CancelExports();
      return;
    }
    double average = 1.0;
    bool running = false;
    if (fIncludeQLML) {
      double sum = 0;
      for (const TaskInfo& t : fTasks) {
        sum += t.GetTaskCompletionPercentage();
        running = running || (Exists(t) && IsTaskRunning(t.GetCurrentState()));
      }
      average = fTasks.empty() ? 0.0 : sum / double(fTasks.size());
    }
    const int32 position = BookProgressPosition(fWeights, step, average);
    if (position >= 0) bar->SetPosition(position);
    if (step < kMonitorStep || !running) return;
    std::this_thread::sleep_for(kMonitorPoll);
  }
}

void VeluPackageBook::CancelExports() {
  for (TaskInfo& t : fTasks)
    if (Exists(t) && t.GetCurrentState() != int32(TaskState::kCancelled)) t.Cancel();
}

int32 VeluPackageBook::CheckExportAlerts() const {
  for (const TaskInfo& t : fTasks) {
    if (!Exists(t)) continue;
    // A task that ended failed counts as an error whether or not it said so in an alert.
    if (t.GetCurrentState() == int32(TaskState::kFailed)) return kBookPackageQLMLFailed;
    for (const TaskAlertMessage& m : t.GetAlertMessages())
      if (m.type == int32(TaskAlertType::kError)) return kBookPackageQLMLFailed;
  }
  return kBookPackageSuccess;
}

ErrorCode VeluPackageBook::ExportBookPDF() {
  UIDRef preset = kInvalidUIDRef;
  InterfacePtr<IPDFExportPrefs> prefs(
      static_cast<IPDFExportPrefs*>(QuerySessionPreferences(kPDFExportPrefsIID)));
  InterfacePtr<IPDFPresetList> presets(
      static_cast<IPDFPresetList*>(QuerySessionPreferences(kPDFPresetListIID)));
  if (prefs && presets) {
    const int32 index = presets->FindPreset(prefs->GetPresetName());
    if (index != -1) preset = presets->GetPresetRef(index);
  }
  SetSessionFlag(kFalse);
  InterfacePtr<IBookContent> book(fBook, kBookContentIID);
  const QRString name = book ? BookPDFName(fFolder, book->GetBookFile()) : QRString();
  if (name.IsEmpty()) return kFailure;
  UIDList entries;
  ListDocuments(&entries, nullptr, nullptr);
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kExportBookPDFCmdBoss));
  InterfacePtr<IExportBookPDFCmdData> data(cmd.get(), kExportBookPDFCmdDataIID);
  if (!cmd || !data) return kFailure;
  const QLFile target = InFolder(name);
  data->SetBook(book->GetBookFile(), entries, 0);
  data->SetTarget(target);
  data->SetPreset(preset, kTrue);
  data->SetValueA(kPDFValueA);
  data->SetValueB(kPDFValueB);
  const ErrorCode result = CmdUtils::ProcessCommand(cmd);
  if (result == kSuccess) fWrittenPDF = target;
  return result;
}

void VeluPackageBook::RecordExports() {
  // The files the exports wrote, under the names they were written as.
  if (GetIncludePDF() && !fWrittenPDF.IsEmpty()) {
    Record(fWrittenPDF, IPackageBookData::kPublicationFiles);
    fFileSizes.push_back(SizeOf(fWrittenPDF));
  }
  if (!GetIncludeQLML()) return;
  for (size_t i = 0; i < fChosenQLML.size() && i < fTasks.size(); ++i) {
    if (fTasks[i].GetCurrentState() != int32(TaskState::kCompleted) || !FileExists(fChosenQLML[i])) continue;
    Record(fChosenQLML[i], IPackageBookData::kPublicationFiles);
    fFileSizes.push_back(SizeOf(fChosenQLML[i]));
  }
}

void VeluPackageBook::CleanUp(bool failure) {
  if (failure) {
    for (const QLFile& f : fMadeFiles) RemoveMadeFile(f);
    for (const QLFile& f : fChosenQLML) RemoveMadeFile(f);
    RemoveMadeFile(fWrittenPDF);
  }
  fFolders.CleanUp(failure);
}

// ---- the run ------------------------------------------------------------------------------------------

int32 VeluPackageBook::Package() {
  // 1. The caller finds its own global error code afterwards; the run starts from none, so that a
  // code left from before is never taken for a failure of a step.
  GlobalErrorStatePreserver preserver;
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  int32 result = kBookPackageSuccess;
  bool good = true;
  auto fail = [&](int32 code) {
    good = false;
    result = code;
  };
  fTasks.clear();
  fChosenQLML.clear();
  fOpenedForExport.clear();
  fRelinkedForExport.clear();
  fWrittenPDF = QLFile();
  fMadeFiles.clear();
  fIncludeQLML = GetIncludeQLML();

  InterfacePtr<ISessionPrefCmdData> flagPref(
      static_cast<ISessionPrefCmdData*>(QuerySessionPreferences(kSessionPrefCmdDataIID)));
  const bool16 savedFlag = flagPref ? flagPref->GetFlag() : kFalse;
  if (InterfacePtr<IPackageBookData> lists(fBook, kPackageBookDataIID); lists) lists->ClearAll();

  InterfacePtr<IVeluBookPreflight> inventory(
      static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
  if (!inventory || !fBook || inventory->SetBook(fBook) != kSuccess) return kBookPackageCancelled;
  inventory->SetOwnContentListMode(fOwnContentList);

  InterfacePtr<ISignalMgr> signals(this, kSignalMgrIID);
  // The signal manager answers a refusal with the responder's code (and leaves the global code as it
  // was): a refusal by cancelling is the user's cancel.
  const ErrorCode refusal =
      signals ? signals->SendSignal(kBeforePackageBookSignal, ISignalMgr::kStopOnRefusal) : kSuccess;
  if (refusal != kSuccess)
    return refusal == kCancel || ErrorUtils::QRGetGlobalErrorCode() == kCancel ? kBookPackageCancelled
                                                                               : kBookPackageSignalRefused;

  TaskProgressBar bar(Key(kPackageDocumentKey), kProgressSteps, kTrue, kTrue, nullptr, 0);
  const bool16 heldIncludeHidden = inventory->GetIncludeHidden();
  const bool16 heldFontsProblems = inventory->GetFontsProblemsOnly();
  const bool16 heldLinksProblems = inventory->GetLinksProblemsOnly();
  inventory->SetIncludeHidden(GetBookIncludeHiddenContent());
  inventory->SetFontsProblemsOnly(kFalse);
  inventory->SetLinksProblemsOnly(kFalse);

  bar.DoTask(Key(kPreparingFoldersKey), 0);
  const bool copyFonts = GetBookCopyFonts();
  if (!fFolders.Prepare(fFolder, copyFonts)) fail(kBookPackageFolderFailed);

  fWeights = ProgressWeights{0, 100};
  if (good && fIncludeQLML) {
    if (StartQLMLExports(inventory)) {
      fWeights = ProgressWeights{50, 50};
    } else {
      fail(kBookPackageQLMLFailed);
    }
  }
  if (good && bar.WasCancelled(kTrue)) fail(kBookPackageCancelled);
  if (good && copyFonts) {
    bar.DoTask(Key(kPackageFontsKey), 0);
    if (!CopyBookFonts(inventory, fFolder, [&](const QLFile& f) { Record(f, IPackageBookData::kFonts); }))
      fail(kBookPackageFontsFailed);
    MonitorExports(&bar, 2);
  }
  if (good) {
    if (bar.WasCancelled(kTrue)) {
      fail(kBookPackageCancelled);
    } else {
      bar.DoTask(Key(kPackageLinksKey), 0);
      MonitorExports(&bar, 3);
      if (bar.WasCancelled(kTrue)) {
        fail(kBookPackageCancelled);
      } else {
        bar.DoTask(Key(kPackagePubKey), 0);
        fFailedSaves = fSavedCopies = 0;
        const bool saved = SaveBookAndDocuments(inventory);
        MonitorExports(&bar, 4);
        const ErrorCode left = ErrorUtils::QRGetGlobalErrorCode();
        if (left != kSuccess) {
          fail(left == kCancel ? kBookPackageCancelled : kBookPackageDocumentsFailed);
        } else if (bar.WasCancelled(kTrue)) {
          fail(kBookPackageCancelled);
        } else if (!saved && (fFailedSaves == 0 || fSavedCopies == 0)) {
          fail(kBookPackageDocumentsFailed);
        }
        // Documents whose copies could not be saved fail the run (result 7) but not the package:
        // the other documents' copies, the book file and the exports are kept. When no copy at all
        // could be saved there is no package to keep.
      }
      bar.DoTask(Key(kRestoreLinksKey), 0);
    }
  }

  int64 job = kInvalidTaskID;
  InterfacePtr<ITaskJobService> service = ExportTaskService();
  if (good && service) {
    bar.DoTask(Literal(kCreatingQLMLText), 0);
    job = service->PostJob(boost::bind(&VeluPackageBook::MonitorExports, this, &bar, kMonitorStep),
                           AsyncWorkPacketJobSpec(Literal(kMonitorJobName)), 0, 0, nullptr);
  } else {
    CancelExports();
  }
  std::vector<int64> ids;
  for (const TaskInfo& t : fTasks)
    if (Exists(t)) ids.push_back(t.GetID());
  if (service && !ids.empty()) service->WaitForTasks(ids, kTrue);

  if (GetBookOverrideHostPreference() && fIncludeQLML)
    for (OpenedForExport& o : fOpenedForExport) RestorePreference(o.document, o.preference);
  for (RelinkedForExport& r : fRelinkedForExport) {
    RestoreLinks(*r.links);
    ReleaseAll(r.links.get());
  }
  fRelinkedForExport.clear();
  inventory->SetIncludeHidden(heldIncludeHidden);
  inventory->SetFontsProblemsOnly(heldFontsProblems);
  inventory->SetLinksProblemsOnly(heldLinksProblems);

  if (good) {
    result = CheckExportAlerts();
    if (result != kBookPackageSuccess) good = false;
  }
  for (TaskInfo& t : fTasks)
    if (Exists(t)) t.ClearAlertMessages();
  CleanUp(!good);
  if (service) service->WaitForTask(job, kTrue);
  if (bar.WasCancelled(kTrue)) {
    good = false;
    result = kBookPackageCancelled;
    CleanUp(true);
    bar.Abort();
  } else if (!good) {
    bar.Abort();
  }
  bar.Abort();

  if (good && GetIncludePDF()) {
    if (ExportBookPDF() != kSuccess) fail(kBookPackagePDFFailed);
    const ErrorCode left = ErrorUtils::QRGetGlobalErrorCode();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    if (left == 1) {
      fail(kBookPackagePDFFailed);
    } else if (left != kSuccess && good) {
      fail(kBookPackageCancelled);
    }
  }
  if (!good)
    CleanUp(true);
  else
    RecordExports();
  if (good && fFailedSaves > 0) result = kBookPackageDocumentsFailed;

  for (OpenedForExport& o : fOpenedForExport) {
    IDocument* document = o.document.get();
    const UIDRef ref = ::GetUIDRef(document);
    IDocFileHandler* handler = HandlerOf(document);
    o.document.reset();
    if (handler) (void)handler->Close(ref, kCloseInteraction, kTrue, 1);
  }
  fOpenedForExport.clear();
  SetSessionFlag(savedFlag);
  if (signals) (void)signals->SendSignal(kAfterPackageBookSignal, ISignalMgr::kStopOnRefusal);
  fTasks.clear();
  return result;
}

void VeluPackageBook::ShowReport() {
  if (!GetBookViewReport()) return;
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
  InterfacePtr<IJobTicket> form(ws.get(), kJobTicketIID);
  if (!form || fFolder.IsEmpty()) return;
  // Only the instructions file the writer put into the package folder is opened: its name as one
  // plain component, a .txt file, a regular file there.
  QRString name = form->GetFileName();
  if (name.IsEmpty()) name = QRString(std::string_view(kDefaultInstructionsFileName));
  if (!(SanitisedComponent(name) == name)) return;
  std::string ext = fs::path(name.GetUTF8String()).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext != kInstructionsExtension) return;
  const QLFile file = InFolder(name);
  struct stat st {};
  if (::lstat(file.GetPath().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  (void)OpenFileWithDefaultApplication(file);
}

const preflight::FactoryRecord<VeluPackageBook> gVeluPackageBookRecord{kVeluPackageBookImpl};

}  // namespace
}  // namespace package
