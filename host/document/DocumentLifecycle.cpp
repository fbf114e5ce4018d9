// The life of documents: new, open, save, save as, save a copy and close, each as a command, with
// the document signals and the application's document-list notifications (order in DocumentModel.h).
#include <malloc.h>

#include <filesystem>
#include <functional>

#include "database/DataBaseManager.h"
#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "document/PlugInDataConversion.h"
#include "font/FontModel.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/DBUtils.h"
#include "host/FileReader.h"
#include "host/IDocCreationData.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IDocumentSignalData.h"
#include "host/ISignalMgr.h"
#include "host/ISubject.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostdoc {

// ---- the document list on the application ---------------------------------------------------------

namespace {
// One spelling for each file: its canonical path where the file system answers, else the path made
// absolute and normal (never empty, so two failed look-ups do not make two files equal).
std::filesystem::path SameFileKey(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::weakly_canonical(p, ec);
  if (!ec) return key;
  key = std::filesystem::absolute(p, ec);
  return (ec ? p : key).lexically_normal();
}
}  // namespace

class DocumentListImpl : public CQRUnknown<IDocumentList> {
 public:
  using CQRUnknown::CQRUnknown;
  // A session that ends with documents still open closes them without signals: nobody is left to
  // hear them, and their databases must not outlive the session that made their bosses.
  ~DocumentListImpl() {
    std::vector<IDataBase*> dbs;
    for (const auto& d : fDocs) dbs.push_back(d->GetDocDataBase());
    fActive = nullptr;
    fDocs.clear();
    for (IDataBase* db : dbs) {
      hostfont::ForgetDocumentFonts(db);
      (void)hostdb::DataBaseManager::Get().CloseDataBase(db);
    }
  }
  int32 GetDocCount() const override { return int32(fDocs.size()); }
  IDocument* QueryNthDoc(int32 i) const override {
    if (i < 0 || size_t(i) >= fDocs.size()) return nullptr;
    fDocs[size_t(i)]->AddRef();
    return fDocs[size_t(i)].get();
  }
  IDocument* QueryActiveDoc() const override {
    if (!fActive) return nullptr;
    fActive->AddRef();
    return fActive;
  }
  void SetActiveDoc(IDocument* doc) override {
    for (const auto& d : fDocs) {
      if (d.get() == doc) fActive = doc;
    }
  }
  IDocument* FindOpenDocument(const QLFile& file) const override {
    IDocument* found = FindByFile(file);
    if (found) found->AddRef();
    return found;
  }
  void Add(IDocument* doc) {
    fDocs.push_back(InterfacePtr<IDocument>::Share(doc));
    fActive = doc;
  }
  void Remove(IDocument* doc) {
    std::erase_if(fDocs, [&](const InterfacePtr<IDocument>& d) { return d.get() == doc; });
    if (fActive == doc) fActive = fDocs.empty() ? nullptr : fDocs.back().get();
  }
  // The open document of `file` however its path is spelled ("..", ".", relative, through a link).
  IDocument* FindByFile(const QLFile& file) const {
    if (file.IsEmpty()) return nullptr;
    const std::filesystem::path wanted = SameFileKey(file.GetPath());
    for (const auto& d : fDocs) {
      const QLFile f = d->GetFile();
      if (!f.IsEmpty() && SameFileKey(f.GetPath()) == wanted) return d.get();
    }
    return nullptr;
  }

 private:
  std::vector<InterfacePtr<IDocument>> fDocs;
  IDocument* fActive = nullptr;
};

class DocumentSignalDataImpl : public CQRUnknown<IDocumentSignalData> {
 public:
  using CQRUnknown::CQRUnknown;
  UIDRef GetDocument() const override { return fDoc; }
  IDocument* QueryDocument() const override {
    return static_cast<IDocument*>(fDoc.Instantiate(kDocumentIID));
  }
  QLFile GetFile() const override { return fFile; }
  void Set(const UIDRef& doc, const QLFile& file) { fDoc = doc, fFile = file; }

 private:
  UIDRef fDoc;
  QLFile fFile;
};

class DocCreationDataImpl : public CQRUnknown<IDocCreationData> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 IsCreatedFromFile() const override { return fFromFile; }
  void Set(bool16 fromFile) { fFromFile = fromFile; }

 private:
  bool16 fFromFile = kFalse;
};

// A lifecycle step as a command: it does what it is given and is never undone.
class LifecycleCmd : public Command {
 public:
  using Command::Command;
  std::function<ErrorCode()> fAction;

 protected:
  void Do() override {
    ErrorCode e = fAction ? fAction() : kFailure;
    if (e != kSuccess) ErrorUtils::QRSetGlobalErrorCode(e);
  }
};

namespace {

constexpr ImplementationID kDocumentListImpl{3760}, kDocSignalDataImpl{3761}, kDocCreationDataImpl{3762},
    kLifecycleCmdImpl{3763};

DocumentListImpl* DocList() {
  ISession* s = GetExecutionContextSession();
  if (!s) return nullptr;
  InterfacePtr<IQRUnknown> app(s->QueryApplication());
  InterfacePtr<IDocumentList> list(app, kDocumentListIID);
  return static_cast<DocumentListImpl*>(list.get());
}

void Notify(MessageID message, ICommand* cmd) {
  ISession* s = GetExecutionContextSession();
  if (!s) return;
  InterfacePtr<IQRUnknown> app(s->QueryApplication());
  InterfacePtr<ISubject> subject(app, kSubjectIID);
  if (subject) subject->Change(message, kDocumentListProtocol, cmd);
}

void Signal(ServiceID signal, IDataBase* db, const QLFile& file = QLFile(), bool16 fromFile = kFalse) {
  InterfacePtr<ISignalMgr> mgr(static_cast<ISignalMgr*>(CreateObject(kDocumentSignalMgrBoss, kSignalMgrIID)));
  if (!mgr) return;
  InterfacePtr<IDocumentSignalData> data(mgr, kDocSignalDataIID);
  static_cast<DocumentSignalDataImpl*>(data.get())->Set(UIDRef(db, db->GetRootUID()), file);
  InterfacePtr<IDocCreationData> creation(mgr, kDocCreationDataIID);
  static_cast<DocCreationDataImpl*>(creation.get())->Set(fromFile);
  (void)mgr->SendSignal(signal, ISignalMgr::kReachAll);
}

// Runs `action` as a command of class `cls` on the document's root. The command is handed back so
// that the notifications can carry it.
InterfacePtr<ICommand> RunStep(ClassID cls, IDataBase* db, std::function<ErrorCode()> action,
                               ErrorCode* result) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
  if (!cmd) {
    *result = kFailure;
    return cmd;
  }
  UIDList items(db);
  items.Append(db->GetRootUID());
  cmd->SetItemList(items);
  cmd->SetUndoability(ICommand::Undoability::kUndoNotRequired);
  static_cast<LifecycleCmd*>(cmd.get())->fAction = std::move(action);
  *result = CmdUtils::ProcessCommand(cmd);
  return cmd;
}

int gUntitled = 0;

// Files from which reading keeps megabytes of transient structures (the file, its values, the
// checked description) that the allocator would otherwise keep in the process once freed.
constexpr size_t kLargeDocumentBytes = size_t(1) << 20;

// Gives the memory of a large document's reading back to the system once the document stands.
void ReleaseTransientMemory(size_t fileBytes) {
#if defined(__GLIBC__)
  if (fileBytes >= kLargeDocumentBytes) ::malloc_trim(0);
#else
  (void)fileBytes;
#endif
}

DocStatus Finish(IDataBase* db, IDocument** out, ServiceID signal, MessageID message, ClassID cmdClass,
                 bool fromFile) {
  // Documents are edited with undo.
  DBUtils::SetUndoSupport(db, kTrue);
  InterfacePtr<IDocument> doc(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  ErrorCode e = kSuccess;
  InterfacePtr<ICommand> cmd = RunStep(
      cmdClass, db, [] { return kSuccess; }, &e);
  if (e != kSuccess) return {e, "the document could not be registered"};
  Signal(signal, db, db->GetSysFile(), fromFile ? kTrue : kFalse);
  if (DocumentListImpl* list = DocList()) list->Add(doc);
  Notify(message, cmd);
  // A stored document keeps the page range it was saved with (its options hold it); a new one
  // starts from the name of its pages.
  if (!fromFile) SendPageRangeSignal(db);
  *out = doc.forget();
  return {};
}

void DefineLifecycle(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocumentListImpl>(kDocumentListImpl, "kDocumentListImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocumentSignalDataImpl>(kDocSignalDataImpl, "kDocSignalDataImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocCreationDataImpl>(kDocCreationDataImpl, "kDocCreationDataImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<LifecycleCmd>(kLifecycleCmdImpl, "kDocumentLifecycleCmdImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kApplicationBoss), {{kDocumentListIID, kDocumentListImpl}}});
  set.classes.push_back({kDocumentSignalMgrBoss,
                         "kDocumentSignalMgrBoss",
                         {},
                         {{kSignalMgrIID, kSignalMgrImpl},
                          {kDocSignalDataIID, kDocSignalDataImpl},
                          {kDocCreationDataIID, kDocCreationDataImpl}}});
  for (auto [cls, name] : {std::pair{kNewDocCmdBoss, "kNewDocCmdBoss"},
                           {kOpenDocCmdBoss, "kOpenDocCmdBoss"},
                           {kSaveDocCmdBoss, "kSaveDocCmdBoss"},
                           {kSaveAsDocCmdBoss, "kSaveAsDocCmdBoss"},
                           {kSaveACopyCmdBoss, "kSaveACopyCmdBoss"},
                           {kCloseDocCmdBoss, "kCloseDocCmdBoss"}}) {
    set.classes.push_back({cls, name, {}, {{kCommandIID, kLifecycleCmdImpl}}});
  }
}

}  // namespace

void AddLifecycleDefinitions(hostkernel::DefinitionSet& set) { DefineLifecycle(set); }

void SendPageRangeSignal(IDataBase* db) { Signal(kDocPageRangeSignal, db); }

DocStatus NewDocument(const qdoc::DocumentFile* from, IDocument** out) {
  *out = nullptr;
  qdoc::DocumentFile empty;
  if (!from) {
    // The defaults of a file with one page.
    qdoc::ParseResult r = qdoc::ParseDocumentFile(
        R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})", &empty);
    if (!r.ok) return {kFailure, r.message};
    from = &empty;
  }
  const std::string name = "Untitled-" + std::to_string(++gUntitled);
  IDataBase* db = nullptr;
  DocStatus st = BuildDocument(*from, name, &db);
  if (!st.ok()) return st;
  InterfacePtr<IDocument> doc(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  doc->SetName(QRString(std::string_view(name)));
  // A new document's data is written by the plug-ins as they are now.
  ConvertPlugInData(db, false);
  CmdUtils::ClearUndoStacks(db);
  return Finish(db, out, kNewDocumentSignal, kDocumentCreatedMessage, kNewDocCmdBoss, false);
}

DocStatus OpenDocument(const QLFile& file, OpenMode mode, IDocument** out) {
  *out = nullptr;
  if (DocumentListImpl* list = DocList()) {
    if (IDocument* open = list->FindByFile(file)) {
      open->AddRef();
      *out = open;
      return {};
    }
  }
  // Regular files only, under the cap: a FIFO, a device or a folder is refused before it is opened.
  const std::string shown = FileReader::EscapeForDisplay(file.GetPathString());
  // The bytes are read as they are, without a copy into a string: a large document is megabytes.
  FileReader::WholeFile bytes;
  if (FileReader::Failure f = FileReader::ReadWhole(file.GetPath(), bytes, FileReader::kMaxDocumentBytes)) {
    return {f.fault == FileReader::Fault::kMissing ? kFileNotFoundError : kFileReadError,
            shown + ": cannot be read: " + FileReader::Reason(f)};
  }
  qdoc::DocumentFile parsed;
  qdoc::ParseResult r =
      qdoc::ParseDocumentFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              &parsed, bytes.readableAfter());
  const size_t fileBytes = bytes.size();
  const bool holdsPlugInData = !parsed.foreign.empty() || !parsed.addIns.empty();
  bytes.Release();
  if (!r.ok) return {kCorruptDataError, shown + ": " + r.message};
  IDataBase* db = nullptr;
  DocStatus st = BuildDocument(std::move(parsed), file.GetFileName(), &db);
  parsed = qdoc::DocumentFile{};
  ReleaseTransientMemory(fileBytes);
  if (!st.ok()) return {st.code, shown + ": " + st.message};
  db->SetSysFile(file);
  // Building the objects is not a change: the document is as its file holds it. A conversion below
  // that changes the data leaves it modified, since the file does not hold that yet.
  if (auto* ours = dynamic_cast<hostdb::DataBase*>(db)) ours->MarkUnmodified();
  // Data an older plug-in wrote is brought up to date before anyone sees the document; the
  // conversion is part of opening it, not a step to undo.
  ConvertPlugInData(db, holdsPlugInData);
  CmdUtils::ClearUndoStacks(db);
  DocStatus opened = Finish(db, out, kOpenDocumentSignal,
                            mode == OpenMode::kInteractive ? kDocumentOpenedInteractiveMessage : kDocumentOpenedMessage,
                            kOpenDocCmdBoss, true);
  if (opened.ok()) {
    for (std::string& w : st.warnings) opened.warnings.push_back(shown + ": " + std::move(w));
  }
  return opened;
}

namespace {
DocStatus Write(IDocument* doc, ClassID cls, const QLFile& file, ServiceID before, ServiceID after,
                bool adopt) {
  IDataBase* db = doc ? ::GetDataBase(doc) : nullptr;
  if (!db) return {kInvalidParameterError, "no document"};
  if (file.IsEmpty()) return {kInvalidParameterError, "the document has no file to save to"};
  if (before.IsValid()) Signal(before, db, file);
  DocStatus written;
  ErrorCode e = kSuccess;
  InterfacePtr<ICommand> cmd = RunStep(
      cls, db,
      [&] {
        written = WriteDocumentFileTo(db, file.GetPath());
        if (written.ok() && adopt) db->SetSysFile(file);
        return written.code;
      },
      &e);
  if (!written.ok()) return written;
  if (e != kSuccess) return {e, file.GetPathString() + ": the save did not run"};
  // The document's own file now holds what it holds; a copy elsewhere leaves its changes unsaved.
  if (adopt)
    if (auto* ours = dynamic_cast<hostdb::DataBase*>(db)) ours->MarkUnmodified();
  Signal(after, db, file);
  return {};
}
}  // namespace

DocStatus SaveDocument(IDocument* doc) {
  return Write(doc, kSaveDocCmdBoss, doc ? doc->GetFile() : QLFile(), kBeforeSaveDocSignal, kDocSavedSignal,
               true);
}
DocStatus SaveDocumentAs(IDocument* doc, const QLFile& file) {
  return Write(doc, kSaveAsDocCmdBoss, file, kBeforeSaveAsDocSignal, kDocSavedAsSignal, true);
}
DocStatus SaveACopy(IDocument* doc, const QLFile& file) {
  return Write(doc, kSaveACopyCmdBoss, file, kInvalidService, kDocSavedACopySignal, false);
}

DocStatus CloseDocument(IDocument* doc) {
  IDataBase* db = doc ? ::GetDataBase(doc) : nullptr;
  if (!db) return {kInvalidParameterError, "no document"};
  // Keep the document alive through the close, whatever the caller holds.
  InterfacePtr<IDocument> hold = InterfacePtr<IDocument>::Share(doc);
  Signal(kBeforeCloseDocSignal, db);
  Signal(kCloseDocumentSignal, db);
  ErrorCode e = kSuccess;
  InterfacePtr<ICommand> cmd = RunStep(
      kCloseDocCmdBoss, db, [] { return kSuccess; }, &e);
  if (DocumentListImpl* list = DocList()) list->Remove(doc);
  Notify(kDocumentClosedMessage, cmd);
  cmd.reset();
  hold.reset();
  CmdUtils::ClearUndoStacks(db);
  hostfont::ForgetDocumentFonts(db);
  ErrorCode closed = hostdb::DataBaseManager::Get().CloseDataBase(db);
  return {closed, closed == kSuccess ? std::string() : "the document's database could not be closed"};
}

void CloseAllDocuments() {
  for (;;) {
    DocumentListImpl* list = DocList();
    if (!list || list->GetDocCount() == 0) return;
    InterfacePtr<IDocument> doc(list->QueryNthDoc(list->GetDocCount() - 1));
    IDocument* raw = doc.get();
    doc.reset();
    (void)CloseDocument(raw);
  }
}

}  // namespace hostdoc
