// The book's bosses (host-internal): the book itself, the root of its database, and its entries.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IBookContentMgr.h"
#include "host/IBookList.h"
#include "host/IBookPaginationOptions.h"
#include "host/InterfacePtr.h"

class IQRStream;
class IDocument;

namespace hostbook {

// The book's persistent fields; IBookContentMgr and IBookPaginationOptions read them.
class BookContent final : public CQRUnknown<IBookContent> {
 public:
  explicit BookContent(IQRBoss* boss) : CQRUnknown(boss) {}

  QRString GetBookName() const override;
  QLFile GetBookFile() const override;
  UID GetStyleSourceUID() const override;

  const UIDList& Entries() const { return fEntries; }
  IBookPaginationOptions::Pagination Pagination() const {
    return IBookPaginationOptions::Pagination(fPagination);
  }
  bool InsertBlankPage() const { return fInsertBlankPage; }
  bool AutoRepaginate() const { return fAutoRepaginate; }
  void Set(UIDList entries, IBookPaginationOptions::Pagination pagination, bool blank, bool repaginate,
           UID styleSource);

  void ReadWrite(IQRStream* s, ImplementationID impl);

 private:
  UIDList fEntries;
  int32 fPagination = IBookPaginationOptions::kContinueFromPrevious;
  bool fInsertBlankPage = false;
  bool fAutoRepaginate = true;
  UID fStyleSource;
};

class BookEntry final : public CQRUnknown<IBookContentEntry> {
 public:
  explicit BookEntry(IQRBoss* boss) : CQRUnknown(boss) {}

  QRString GetEntryName() const override;
  bool16 GetEntryFile(QLFile* out) const override;
  Status GetStatus() const override;

  const std::string& PathAsWritten() const { return fPath; }
  int64 RecordedTime() const { return fRecordedTime; }
  int64 RecordedSize() const { return fRecordedSize; }
  // The absolute file of the entry (resolved against the book's folder).
  std::optional<std::filesystem::path> ResolvedFile() const;
  void Set(std::string path, int64 recordedTime, int64 recordedSize);

  void ReadWrite(IQRStream* s, ImplementationID impl);

 private:
  std::string fPath;
  int64 fRecordedTime = -1;
  int64 fRecordedSize = -1;
};

// The open document whose file is `file` (paths compared absolute and normal), with a reference;
// nil when none is open.
IDocument* QueryOpenDocumentOfFile(const std::filesystem::path& file);
// Absolute and lexically normal, for comparing paths.
std::filesystem::path NormalPath(const std::filesystem::path& p);

// The session's open books. Their databases belong to the database manager; the list closes those
// still open when the session ends.
class BookList final : public CQRUnknown<IBookList> {
 public:
  explicit BookList(IQRBoss* boss);
  ~BookList();

  int32 GetBookCount() const override { return int32(fBooks.size()); }
  IBookContent* QueryNthBook(int32 index) const override;
  IBookContent* QueryCurrentBook() const override;
  void SetCurrentBook(IBookContent* book) override;
  IBookContent* FindBook(const QLFile& bookFile) const override;

  // Adds the database of a newly opened book; it becomes the current book.
  void Add(IDataBase* db);
  // Takes the book out of the list and answers its database, still open; nil when the book is not
  // in the list. Another book becomes current.
  IDataBase* Detach(const IBookContent* book);

 private:
  std::vector<IDataBase*> fBooks;
  int32 fCurrent = -1;
};

// The session's book list; nil without a session.
BookList* SessionBookList();
// Closes the database of a detached book (its undo records go with it).
void CloseBookDataBase(IDataBase* db);

}  // namespace hostbook
