// The book area's classes, and the book list and target-file utility it adds to the session and the
// utilities boss.
#include "book/Book.h"
#include "book/BookIDsInternal.h"
#include "host/BookIDs.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "kernel/Kernel.h"

namespace hostbook {

// These four are defined elsewhere in the book area and called from DefineBookClasses. Each takes
// the same set and appends to it, so a new part of the area needs a declaration here and a call
// there.
void AddTargetFileDefinitions(hostkernel::DefinitionSet& set);
void AddBookCommandDefinitions(hostkernel::DefinitionSet& set);
void AddBookUtilsDefinitions(hostkernel::DefinitionSet& set);
void AddBookExportDefinitions(hostkernel::DefinitionSet& set);

namespace {

// Read-only view of the entry list held by the BookContent on the same boss. It stores nothing
// itself, so an answer reflects the list as it stands at the call. Without a content object the
// count is 0, an index is -1 and a UID is kInvalidUID.
class BookContentMgr final : public CQRUnknown<IBookContentMgr> {
 public:
  explicit BookContentMgr(IQRBoss* boss) : CQRUnknown(boss) {}

  int32 GetEntryCount() const override { return Content() ? Content()->Entries().Length() : 0; }
  UID GetEntryUID(int32 index) const override {
    return Content() ? Content()->Entries().At(index) : kInvalidUID;
  }
  int32 GetEntryIndex(UID entry) const override {
    return Content() ? Content()->Entries().Location(entry) : -1;
  }

  // Compares files by normal path, both sides going through NormalPath, and returns the first
  // match in book order. An entry whose file does not resolve is passed over rather than ending
  // the search.
  UID FindEntryByFile(const QLFile& file) const override {
    const BookContent* content = Content();
    IDataBase* db = GetBoss() ? GetBoss()->GetDataBase() : nullptr;
    if (!content || !db || file.IsEmpty()) return kInvalidUID;
    std::filesystem::path want = NormalPath(file.GetPath());
    for (UID uid : content->Entries().UIDs()) {
      InterfacePtr<IBookContentEntry> entry(
          static_cast<IBookContentEntry*>(db->Instantiate(uid, IBookContentEntry::kDefaultIID)));
      // The downcast relies on kBookContentBoss binding IBookContentEntry to BookEntry, as
      // DefineBookClasses does below.
      std::optional<std::filesystem::path> f =
          entry ? static_cast<BookEntry*>(entry.get())->ResolvedFile() : std::nullopt;
      if (f && NormalPath(*f) == want) return uid;
    }
    return kInvalidUID;
  }

 private:
  // The reference taken by the query is dropped on return, so the result is a borrowed pointer
  // that relies on the boss keeping its content alive. Use it within the call and do not store it.
  const BookContent* Content() const {
    InterfacePtr<IBookContent> c(static_cast<IBookContent*>(QueryInterface(IBookContent::kDefaultIID)));
    return static_cast<const BookContent*>(c.get());
  }
};

// Answers from the same BookContent as the manager. Without one it reports continuing page
// numbers, no blank pages and automatic repagination.
class BookPagination final : public CQRUnknown<IBookPaginationOptions> {
 public:
  explicit BookPagination(IQRBoss* boss) : CQRUnknown(boss) {}
  Pagination GetPagination() const override {
    return Content() ? Content()->Pagination() : kContinueFromPrevious;
  }
  bool16 GetInsertBlankPage() const override {
    return Content() && Content()->InsertBlankPage() ? kTrue : kFalse;
  }
  // The test is the reverse of the one for blank pages, because here a missing content object has
  // to give true.
  bool16 GetAutoRepaginate() const override {
    return !Content() || Content()->AutoRepaginate() ? kTrue : kFalse;
  }

 private:
  const BookContent* Content() const {
    InterfacePtr<IBookContent> c(static_cast<IBookContent*>(QueryInterface(IBookContent::kDefaultIID)));
    return static_cast<const BookContent*>(c.get());
  }
};

void DefineBookClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<BookContent>(kBookContentImpl, "kBookContentImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<BookContentMgr>(kBookContentMgrImpl, "kBookContentMgrImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<BookPagination>(kBookPaginationImpl, "kBookPaginationImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<BookEntry>(kBookEntryImpl, "kBookEntryImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<BookList>(kBookListImpl, "kBookListImpl"));
  AddTargetFileDefinitions(set);
  AddBookCommandDefinitions(set);
  AddBookUtilsDefinitions(set);
  AddBookExportDefinitions(set);

  // Content, manager and pagination must sit on one boss: the last two find BookContent by
  // querying their own boss.
  set.classes.push_back({kBookBoss,
                         "kBookBoss",
                         {},
                         {{IBookContent::kDefaultIID, kBookContentImpl},
                          {IBookContentMgr::kDefaultIID, kBookContentMgrImpl},
                          {IBookPaginationOptions::kDefaultIID, kBookPaginationImpl},
                          {kSubjectIID, kSubjectImpl}}});
  set.classes.push_back(
      {kBookContentBoss, "kBookContentBoss", {}, {{IBookContentEntry::kDefaultIID, kBookEntryImpl}}});
  // An add-in extends the session boss with the book list instead of defining a class of its own.
  set.addIns.push_back({kSessionBoss, {{IBookList::kDefaultIID, kBookListImpl}}});
}

// DefineBookClasses is local to this file, so this object is the way to reach it.
const hostkernel::HostDefinitions gBookDefinitions{"book", &DefineBookClasses};

}  // namespace
}  // namespace hostbook
