// The command that exports a book as one PDF: every listed document's pages drawn as for output, in
// book order, written through the exporter's PDF writer.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "book/Book.h"
#include "export/PdfWriter.h"
#include "host/BookIDs.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/ErrorCode.h"
#include "host/HostIDs.h"
#include "host/IBookList.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/IExportBookPDFCmdData.h"
#include "host/IPackageSessionState.h"
#include "host/ITargetFileUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostbook {

namespace {

// These two numbers lie outside the run in BookIDsInternal.h and are used only here, where
// AddBookExportDefinitions binds them to their classes.
constexpr ImplementationID kExportBookPDFCmdImpl{65617};
constexpr ImplementationID kExportBookPDFCmdDataImpl{65618};

// Parameters of the export, on the same boss as the command. The caller fills them in before the
// command is processed, and Do reads them back through kExportBookPDFCmdDataIID.
class ExportBookPDFCmdData final : public CQRUnknown<IExportBookPDFCmdData> {
 public:
  explicit ExportBookPDFCmdData(IQRBoss* boss) : CQRUnknown(boss) {}
  // The list carries its database along with the UIDs, which lets Do check that the entries belong
  // to the book named by the file.
  void SetBook(const QLFile& bookFile, const UIDList& entries, int32) override {
    fBookFile = bookFile;
    fEntries = entries;
  }
  void SetTarget(const QLFile& target) override { fTarget = target; }
  void SetPreset(const UIDRef& preset, bool16) override { fPreset = preset; }
  void SetValueA(int32) override {}
  void SetValueB(int32) override {}
  QLFile GetBookFile() const override { return fBookFile; }
  const UIDList& GetEntries() const override { return fEntries; }
  QLFile GetTarget() const override { return fTarget; }
  UIDRef GetPreset() const override { return fPreset; }

 private:
  QLFile fBookFile, fTarget;
  UIDList fEntries;
  UIDRef fPreset;
};

// Reports through the global error code, as Do returns nothing. Being void itself, it can be used
// as "return Fail(...)" to end the command in one statement.
void Fail(ErrorCode code) { ErrorUtils::QRSetGlobalErrorCode(code); }

// The entry's open document, or the one opened for the export (then `*opened` is set).
InterfacePtr<IDocument> DocumentOfEntry(IDataBase* bookDB, UID entry, bool* opened) {
  *opened = false;
  InterfacePtr<ITargetFileUtils> files(UtilsBoss::QueryUtils<ITargetFileUtils>());
  if (!files) return nullptr;
  QLFile file;
  bool16 skip = kFalse;
  // When no document is open for the entry, the file filled in by this call is the one opened
  // below.
  InterfacePtr<IDocument> document(files->QueryOpenDocument(bookDB, entry, &file, &skip, 0));
  if (document) return document;
  InterfacePtr<ICommand> open(files->CreateOpenDocumentCommand(file));
  InterfacePtr<IDocumentFileData> data(open.get(), kDocumentFileIID);
  if (!open || !data || file.IsEmpty()) return nullptr;
  data->Set(file, 0, 1, 0, 0);
  if (CmdUtils::ProcessCommand(open) != kSuccess) return nullptr;
  const UIDList* items = open->GetItemList();
  // The opened document comes back as the first item of the command, so a success with no items
  // still counts as a failure here.
  if (!items || items->IsEmpty()) return nullptr;
  *opened = true;
  return InterfacePtr<IDocument>(static_cast<IDocument*>(items->GetRef(0).Instantiate(kDocumentIID)));
}

// Meant only for documents that DocumentOfEntry opened. Without a session state or a file handler
// it does nothing, and the result of the close does not affect the export.
void CloseOpened(IDocument* document) {
  const UIDRef ref = ::GetUIDRef(document);
  InterfacePtr<IPackageSessionState> state(GetExecutionContextSession(), kPackageSessionStateIID);
  if (IDocFileHandler* handler = state ? state->GetFileHandler(ref) : nullptr)
    (void)handler->Close(ref, 0, kTrue, 0);
}

// Works in three stages: check the parameters, record the pages of each document in memory, then
// write one PDF and move it into place. The target is not touched before the last stage, so a
// failure on the way leaves an earlier PDF as it was.
class ExportBookPDFCmd final : public Command {
 public:
  explicit ExportBookPDFCmd(IQRBoss* boss) : Command(boss) { SetUndoability(Undoability::kUndoNotRequired); }

 protected:
  void Do() override {
    InterfacePtr<IExportBookPDFCmdData> data(this, kExportBookPDFCmdDataIID);
    BookList* books = SessionBookList();
    if (!data || !books) return Fail(kInvalidParameterError);
    // The book has to be open already: it is looked up in the session's list, not read from disk.
    InterfacePtr<IBookContent> book(books->FindBook(data->GetBookFile()));
    const QLFile target = data->GetTarget();
    // UIDs mean something only within their own database, so entries taken from another book are
    // refused.
    if (!book || target.IsEmpty() || data->GetEntries().GetDataBase() != ::GetDataBase(book.get()))
      return Fail(kInvalidParameterError);
    std::error_code ec;
    // The status is taken without following links, so a symbolic link is refused like a folder or
    // a device. A target that does not exist yet passes.
    const auto st = std::filesystem::symlink_status(target.GetPath(), ec);
    if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
      return Fail(kInvalidParameterError);
    // The folder is not created. A bare name such as "out.pdf" has an empty parent path, which is
    // no directory, and is refused as well.
    if (!std::filesystem::is_directory(target.GetPath().parent_path(), ec)) return Fail(kFileNotFoundError);

    std::vector<hostexport::RecordedPage> pages;
    const UIDList& entries = data->GetEntries();
    for (int32 i = 0; i < entries.Length(); ++i) {
      bool opened = false;
      InterfacePtr<IDocument> document = DocumentOfEntry(entries.GetDataBase(), entries.At(i), &opened);
      // One document that cannot be opened ends the whole export, so the PDF does not silently
      // lack a chapter.
      if (!document) return Fail(kFileNotFoundError);
      InterfacePtr<IDocItemList> list(document.get(), kDocItemListIID);
      const UIDList documentPages = list ? list->GetPages() : UIDList();
      for (int32 p = 0; p < documentPages.Length(); ++p) {
        hostexport::RecordedPage page;
        if (hostexport::RecordPage(document->GetDocDataBase(), documentPages.At(p), &page))
          pages.push_back(std::move(page));
      }
      // Closed as soon as its pages are recorded, so documents opened for the export do not pile
      // up. One that was open beforehand stays open.
      if (opened) CloseOpened(document);
    }
    static std::atomic<unsigned> counter{0};
    // The process number and the counter keep parallel exports apart: the first export of process
    // 4120 to book.pdf writes book.pdf.part-4120-1. Lying beside the target, the file can be
    // renamed without crossing file systems.
    std::filesystem::path part = target.GetPath();
    part += ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    hostexport::PdfSettings settings;
    settings.title = book->GetBookName().GetUTF8String();
    settings.creator = "Quillane";
    std::string why;
    if (!hostexport::WritePdf(pages, settings, part, nullptr, &why)) {
      std::filesystem::remove(part, ec);
      return Fail(kFileWriteError);
    }
    // The rename replaces an existing target in one step, so a reader finds either the old PDF or
    // the complete new one.
    std::filesystem::rename(part, target.GetPath(), ec);
    if (ec) {
      std::filesystem::remove(part, ec);
      return Fail(kFileWriteError);
    }
  }
};

}  // namespace

// Both implementations go on one boss, which is how the command finds its data by querying itself.
void AddBookExportDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ExportBookPDFCmd>(kExportBookPDFCmdImpl, "kExportBookPDFCmdImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<ExportBookPDFCmdData>(
      kExportBookPDFCmdDataImpl, "kExportBookPDFCmdDataImpl"));
  set.classes.push_back(
      {kExportBookPDFCmdBoss,
       "kExportBookPDFCmdBoss",
       {},
       {{kCommandIID, kExportBookPDFCmdImpl}, {kExportBookPDFCmdDataIID, kExportBookPDFCmdDataImpl}}});
}

}  // namespace hostbook
