// Book entries and their documents: the open document of an entry, the command that opens a
// document file, and the test that keeps a document out of book and package runs.
#include "book/Book.h"
#include "book/BookIDsInternal.h"
#include "document/DocumentModel.h"
#include "host/BookIDs.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/ErrorCode.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/ITargetFileUtils.h"
#include "kernel/Kernel.h"

namespace hostbook {

namespace {

// Links book entries to their documents: finds the open document of an entry, decides which
// documents to skip, and opens document files through a command. An entry's UID is resolved in the
// book's database to a file, and that file's path leads to the document if it is already open. A
// file is opened by creating the command, which comes back with its data filled in but still has
// to be processed. After a successful run the command's item list holds the root UID of the opened
// document.
class DocumentFileData final : public CQRUnknown<IDocumentFileData> {
 public:
  explicit DocumentFileData(IQRBoss* boss) : CQRUnknown(boss) {}
  // The last three arguments are accepted but not kept; the getters give back just the file and
  // the by-user value.
  void Set(const QLFile& file, int32 byUser, int32, int32, int32) override {
    fFile = file;
    fByUser = byUser;
  }
  QLFile GetFile() const override { return fFile; }
  int32 GetByUser() const override { return fByUser; }

 private:
  QLFile fFile;
  int32 fByUser = 1;
};

// Opens the file of its document-file data; afterwards its item list names the document's root.
class OpenDocumentFileCmd final : public Command {
 public:
  explicit OpenDocumentFileCmd(IQRBoss* boss) : Command(boss) {
    // The open leaves no undo step: on commit, whatever a frame of this kind recorded is dropped.
    SetUndoability(Undoability::kUndoNotRequired);
  }

 protected:
  // Failures go into the global error code, which ProcessCommand reads once the command has run to
  // choose between commit and rollback.
  void Do() override {
    InterfacePtr<IDocumentFileData> data(this, kDocumentFileIID);
    if (!data || data->GetFile().IsEmpty()) {
      ErrorUtils::QRSetGlobalErrorCode(kInvalidParameterError);
      return;
    }
    IDocument* opened = nullptr;
    // CreateOpenDocumentCommand sets the by-user value to 1, so its commands open in normal mode;
    // 0 selects interactive mode.
    hostdoc::DocStatus st = hostdoc::OpenDocument(
        data->GetFile(), data->GetByUser() ? hostdoc::OpenMode::kNormal : hostdoc::OpenMode::kInteractive,
        &opened);
    InterfacePtr<IDocument> doc(opened);
    if (!st.ok() || !doc) {
      // A success status without a document is turned into kFailure, because a clear error code
      // would let the command count as done.
      ErrorUtils::QRSetGlobalErrorCode(st.ok() ? kFailure : st.code);
      return;
    }
    IDataBase* db = doc->GetDocDataBase();
    UIDList items(db);
    items.Append(db->GetRootUID());
    SetItemList(items);
  }
};

class TargetFileUtils final : public CQRUnknown<ITargetFileUtils> {
 public:
  explicit TargetFileUtils(IQRBoss* boss) : CQRUnknown(boss) {}

  IDocument* QueryOpenDocument(IDataBase* bookDB, UID entry, QLFile* outFile, bool16* outSkip,
                               int32) const override {
    // Skip is the answer until the entry's file is known, so each early return below tells the
    // caller to pass over the entry.
    if (outSkip) *outSkip = kTrue;
    if (!bookDB || bookDB->GetClass(entry) != kBookContentBoss) return nullptr;
    InterfacePtr<IBookContentEntry> e(
        static_cast<IBookContentEntry*>(bookDB->Instantiate(entry, IBookContentEntry::kDefaultIID)));
    if (!e) return nullptr;
    QLFile file;
    if (!e->GetEntryFile(&file)) return nullptr;
    // Handed out before the search, so the caller has the file even when no document is open from
    // it.
    if (outFile) *outFile = file;
    InterfacePtr<IDocument> doc(QueryOpenDocumentOfFile(file.GetPath()));
    // A closed document is skipped just when its file does not exist. A null result with skip
    // false therefore means the file is there but not open.
    bool skip = doc ? TestDocument(doc.get()) != kFalse : !file.Exists();
    if (outSkip) *outSkip = skip ? kTrue : kFalse;
    // The reference passes to the caller, who has to release it.
    return doc.forget();
  }

  ICommand* CreateOpenDocumentCommand(const QLFile& file) const override {
    ICommand* cmd = CmdUtils::CreateCommand(kOpenDocumentFileCmdBoss);
    if (!cmd) return nullptr;
    InterfacePtr<IDocumentFileData> data(cmd, kDocumentFileIID);
    // If the data interface were absent the command would still be returned, and Do would then
    // report an invalid parameter.
    if (data) data->Set(file, 1, 1, 0, 0);
    return cmd;
  }

  // True means keep the document out: it is null, has no file, or its file no longer exists on
  // disk.
  bool16 TestDocument(const IDocument* document) const override {
    if (!document) return kTrue;
    QLFile file = document->GetFile();
    return file.IsEmpty() || !file.Exists() ? kTrue : kFalse;
  }

  bool16 SkipOpenDocument(const IDocument* document) const override { return TestDocument(document); }

  int32 GetEntryStatus(IDataBase* bookDB, UID entry) const override {
    // The class is checked before instantiating, so a UID that belongs to some other kind of
    // object reads as a missing entry.
    if (!bookDB || bookDB->GetClass(entry) != kBookContentBoss) return IBookContentEntry::kEntryMissing;
    InterfacePtr<IBookContentEntry> e(
        static_cast<IBookContentEntry*>(bookDB->Instantiate(entry, IBookContentEntry::kDefaultIID)));
    return e ? int32(e->GetStatus()) : int32(IBookContentEntry::kEntryMissing);
  }
};

}  // namespace

void AddTargetFileDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TargetFileUtils>(kTargetFileUtilsImpl, "kTargetFileUtilsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<OpenDocumentFileCmd>(
      kOpenDocumentFileCmdImpl, "kOpenDocumentFileCmdImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocumentFileData>(kDocumentFileDataImpl, "kDocumentFileDataImpl"));
  set.classes.push_back(
      {kOpenDocumentFileCmdBoss,
       "kOpenDocumentFileCmdBoss",
       {},
       {{kCommandIID, kOpenDocumentFileCmdImpl}, {kDocumentFileIID, kDocumentFileDataImpl}}});
  set.addIns.push_back({kUtilsBoss, {{ITargetFileUtils::kDefaultIID, kTargetFileUtilsImpl}}});
}

}  // namespace hostbook
