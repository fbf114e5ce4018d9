// The named entry's document: found open, or opened for the section and closed after it.
#include "reports/BookEntryDocument.h"

#include "host/CmdUtils.h"
#include "host/ErrorCode.h"
#include "host/IBookContent.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentFileData.h"
#include "host/IPackageSessionState.h"
#include "host/ITargetFileUtils.h"
#include "host/Session.h"

namespace reports {
namespace {

// The open command's document-file data: not opened by the user, not shown.
constexpr int32 kNotByUser = 0, kVisible = 1;
// The file handler's close: without asking, discarding changes (the section changed nothing).
constexpr int32 kCloseWithoutAsking = 1, kCloseReserved = 1;

}  // namespace

BookEntryDocument::BookEntryDocument(IBookContent* book) {
  IDataBase* bookDB = book ? ::GetDataBase(book) : nullptr;
  InterfacePtr<ITargetFileUtils> targets(UtilsBoss::QueryUtils<ITargetFileUtils>());
  if (!bookDB || !targets) return;
  const UID entry = book->GetStyleSourceUID();
  if (entry == kInvalidUID) return;
  QLFile file;
  bool16 skip = kFalse;
  fDocument.reset(targets->QueryOpenDocument(bookDB, entry, &file, &skip, 0));
  if (fDocument || file.IsEmpty()) return;
  InterfacePtr<ICommand> open(targets->CreateOpenDocumentCommand(file));
  if (!open) return;
  InterfacePtr<IDocumentFileData> what(open, kDocumentFileIID);
  if (what) what->Set(file, kNotByUser, kVisible, 0, 0);
  const ErrorCode before = ErrorUtils::QRGetGlobalErrorCode();
  const ErrorCode result = CmdUtils::ProcessCommand(open);
  const UIDList* items = open->GetItemList();
  if (result != kSuccess || !items || items->Length() == 0 || !items->GetDataBase()) {
    // The section tells of no failure of its own; a cancel the caller had set stays.
    ErrorUtils::QRSetGlobalErrorCode(before == kCancel ? kCancel : kSuccess);
    return;
  }
  fDocument.reset(static_cast<IDocument*>(items->GetDataBase()->Instantiate(items->At(0), kDocumentIID)));
  fOpenedHere = fDocument != nullptr;
}

BookEntryDocument::~BookEntryDocument() {
  if (!fOpenedHere || !fDocument) return;
  IDataBase* db = fDocument->GetDocDataBase();
  InterfacePtr<IPackageSessionState> state(GetExecutionContextSession(), kPackageSessionStateIID);
  if (state && db) {
    const UIDRef ref(db, db->GetRootUID());
    if (IDocFileHandler* handler = state->GetFileHandler(ref))
      (void)handler->Close(ref, kCloseWithoutAsking, kTrue, kCloseReserved);
  }
}

}  // namespace reports
