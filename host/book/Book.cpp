// The book, its entries and the session's list of open books. Entry states are read from the file
// system and the open documents at every question.
#include "book/Book.h"

#include <algorithm>

#include "database/DataBaseManager.h"
#include "database/StreamVersion.h"
#include "host/CmdUtils.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/IQRStream.h"
#include "host/Session.h"
#include "link/LinkFile.h"
#include "link/LinkModel.h"
#include "link/LinkStream.h"

namespace hostbook {

namespace {
// Stores a book's settings and entry list, tells the state of each entry's file, and keeps the
// session's open books in opening order with one of them current. A book is the root object of its
// own database, so the list holds databases and BookOf turns one into its book interface. Files
// are matched through NormalPath on both sides, for books and documents alike. Both ReadWrite
// methods work on local copies and take them over after a good read.
constexpr uint8 kStreamVersion = 1;

InterfacePtr<IBookContent> BookOf(IDataBase* db) {
  if (!db) return nullptr;
  return InterfacePtr<IBookContent>(
      static_cast<IBookContent*>(db->Instantiate(db->GetRootUID(), IBookContent::kDefaultIID)));
}
}  // namespace

// Works on the text of the path: /a/b/../c becomes /a/c whether or not the file exists. Symbolic
// links are not followed, so two names of one file through a link compare as different. If the
// absolute form cannot be made, the path is normalised as given.
std::filesystem::path NormalPath(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  return (ec ? p : abs).lexically_normal();
}

IDocument* QueryOpenDocumentOfFile(const std::filesystem::path& file) {
  ISession* session = GetExecutionContextSession();
  if (!session || file.empty()) return nullptr;
  InterfacePtr<IQRUnknown> app(session->QueryApplication());
  InterfacePtr<IDocumentList> docs(app, kDocumentListIID);
  if (!docs) return nullptr;
  std::filesystem::path want = NormalPath(file);
  for (int32 i = 0; i < docs->GetDocCount(); ++i) {
    InterfacePtr<IDocument> doc(docs->QueryNthDoc(i));
    if (!doc) continue;
    QLFile f = doc->GetFile();
    // A document that has no file yet cannot match and is passed over.
    if (!f.IsEmpty() && NormalPath(f.GetPath()) == want) return doc.forget();
  }
  return nullptr;
}

// ---- BookContent ----------------------------------------------------------------------------------

QRString BookContent::GetBookName() const {
  QRString name(GetBookFile().GetPath().stem().string());
  name.SetTranslatable(false);
  return name;
}

QLFile BookContent::GetBookFile() const {
  IDataBase* db = GetBoss() ? GetBoss()->GetDataBase() : nullptr;
  return db ? db->GetSysFile() : QLFile();
}

UID BookContent::GetStyleSourceUID() const {
  // The stored source may be unset or name an entry no longer in the list; the first entry then
  // stands in.
  if (fStyleSource.IsValid() && fEntries.Contains(fStyleSource)) return fStyleSource;
  return fEntries.At(0);
}

void BookContent::Set(UIDList entries, IBookPaginationOptions::Pagination pagination, bool blank,
                      bool repaginate, UID styleSource) {
  // PreDirty comes before the first assignment, so it still sees the old values. Set replaces all
  // five fields, and a caller changing one passes the others back.
  PreDirty();
  fEntries = std::move(entries);
  fPagination = pagination;
  fInsertBlankPage = blank;
  fAutoRepaginate = repaginate;
  fStyleSource = styleSource;
}

void BookContent::ReadWrite(IQRStream* s, ImplementationID) {
  if (!hostdb::XferStreamVersion(s, kStreamVersion, "book")) return;
  // When writing, the locals carry the current values out; when reading, they are overwritten and
  // taken over at the end. A failed read thus leaves the book unchanged. The order of the
  // transfers is the stored format, and reading and writing share it.
  UIDList entries = fEntries;
  int32 pagination = fPagination;
  bool blank = fInsertBlankPage, repaginate = fAutoRepaginate;
  UID style = fStyleSource;
  entries.ReadWriteXferObject(s);
  s->XferInt32(pagination);
  s->XferBool(blank);
  s->XferBool(repaginate);
  s->XferReference(style);
  if (!s->IsReading() || !s->IsOk()) return;
  // Pagination() casts the number to the enumeration without a check, so a value outside it must
  // be stopped here.
  if (pagination < IBookPaginationOptions::kContinueFromPrevious ||
      pagination > IBookPaginationOptions::kContinueOnNextEven) {
    s->SetFailure(StreamState::kCorrupt, "a pagination mode 0 to 2");
    return;
  }
  fEntries = std::move(entries);
  fPagination = pagination;
  fInsertBlankPage = blank;
  fAutoRepaginate = repaginate;
  fStyleSource = style;
}

// ---- BookEntry ------------------------------------------------------------------------------------

std::optional<std::filesystem::path> BookEntry::ResolvedFile() const {
  return hostlink::ResolveLinkPath(GetBoss() ? GetBoss()->GetDataBase() : nullptr, fPath);
}

QRString BookEntry::GetEntryName() const {
  QRString name(std::filesystem::path(fPath).stem().string());
  name.SetTranslatable(false);
  return name;
}

bool16 BookEntry::GetEntryFile(QLFile* out) const {
  // When the path does not resolve, out is left untouched.
  std::optional<std::filesystem::path> file = ResolvedFile();
  if (!file) return kFalse;
  if (out) *out = QLFile(*file);
  return kTrue;
}

IBookContentEntry::Status BookEntry::GetStatus() const {
  std::optional<std::filesystem::path> file = ResolvedFile();
  if (!file) return kEntryMissing;
  // An open document decides first: its entry is reported open even if the file on disk has since
  // changed.
  if (InterfacePtr<IDocument> open{QueryOpenDocumentOfFile(*file)}) return kEntryOpen;
  std::optional<hostlink::FileFacts> facts = hostlink::ReadFileFacts(*file);
  if (!facts) return kEntryMissing;
  // A recorded value of -1 means unknown and skips its comparison. Any difference counts, an older
  // time as well: recorded time 500 and size 900 against a file of time 500 and size 950 gives
  // kEntryModified. With both at -1 a readable file is reported closed.
  if (fRecordedTime >= 0 && facts->modifiedTime != fRecordedTime) return kEntryModified;
  if (fRecordedSize >= 0 && facts->size != fRecordedSize) return kEntryModified;
  return kEntryClosed;
}

void BookEntry::Set(std::string path, int64 recordedTime, int64 recordedSize) {
  PreDirty();
  fPath = std::move(path);
  fRecordedTime = recordedTime;
  fRecordedSize = recordedSize;
}

void BookEntry::ReadWrite(IQRStream* s, ImplementationID) {
  if (!hostdb::XferStreamVersion(s, kStreamVersion, "book entry")) return;
  std::string path = fPath;
  int64 time = fRecordedTime, size = fRecordedSize;
  hostlink::XferString(s, path);
  s->XferInt64(time);
  s->XferInt64(size);
  if (!s->IsReading() || !s->IsOk()) return;
  fPath = std::move(path);
  fRecordedTime = time;
  fRecordedSize = size;
}

// ---- BookList -------------------------------------------------------------------------------------

BookList::BookList(IQRBoss* boss) : CQRUnknown(boss) {}

BookList::~BookList() {
  // The session ends: books still open close with it, last opened first.
  while (!fBooks.empty()) {
    IDataBase* db = fBooks.back();
    // Removed before it is closed, so the list does not name a database that is going away.
    fBooks.pop_back();
    CloseBookDataBase(db);
  }
}

void CloseBookDataBase(IDataBase* db) {
  if (!db) return;
  // The undo stacks are cleared while the database they belong to still exists.
  CmdUtils::ClearUndoStacks(db);
  (void)hostdb::DataBaseManager::Get().CloseDataBase(db);
}

IBookContent* BookList::QueryNthBook(int32 index) const {
  // The range check also covers fCurrent at -1, which is how QueryCurrentBook answers nil for an
  // empty list.
  if (index < 0 || index >= GetBookCount()) return nullptr;
  return BookOf(fBooks[size_t(index)]).forget();
}

IBookContent* BookList::QueryCurrentBook() const { return QueryNthBook(fCurrent); }

void BookList::SetCurrentBook(IBookContent* book) {
  IDataBase* db = ::GetDataBase(book);
  for (size_t i = 0; i < fBooks.size(); ++i)
    if (fBooks[i] == db && db) fCurrent = int32(i);
}

IBookContent* BookList::FindBook(const QLFile& bookFile) const {
  if (bookFile.IsEmpty()) return nullptr;
  std::filesystem::path want = NormalPath(bookFile.GetPath());
  for (IDataBase* db : fBooks) {
    QLFile f = db->GetSysFile();
    if (!f.IsEmpty() && NormalPath(f.GetPath()) == want) return BookOf(db).forget();
  }
  return nullptr;
}

void BookList::Add(IDataBase* db) {
  fBooks.push_back(db);
  fCurrent = int32(fBooks.size()) - 1;
}

IDataBase* BookList::Detach(const IBookContent* book) {
  IDataBase* db = ::GetDataBase(book);
  auto it = std::find(fBooks.begin(), fBooks.end(), db);
  if (!db || it == fBooks.end()) return nullptr;
  int32 index = int32(it - fBooks.begin());
  fBooks.erase(it);
  if (fBooks.empty()) {
    fCurrent = -1;
  } else if (fCurrent >= index) {
    fCurrent = std::max(0, fCurrent - 1);
  }
  return db;
}

BookList* SessionBookList() {
  ISession* session = GetExecutionContextSession();
  if (!session) return nullptr;
  InterfacePtr<IBookList> list(static_cast<IBookList*>(session->QueryInterface(IBookList::kDefaultIID)));
  // The cast holds only as long as the session's IBookList is implemented by BookList.
  return static_cast<BookList*>(list.get());
}

}  // namespace hostbook
