// Opening, describing, saving and closing books.
#include "book/BookModel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "book/Book.h"
#include "database/DataBaseManager.h"
#include "document/PrintSettings.h"
#include "host/BookIDs.h"
#include "host/FileReader.h"
#include "link/LinkFile.h"

namespace hostbook {

namespace {

// Removes const and downcasts without a check. This holds because kBookBoss binds IBookContent to
// BookContent; OpenBook needs the mutable result to fill a new book.
BookContent* ContentOf(const IBookContent* book) {
  return static_cast<BookContent*>(const_cast<IBookContent*>(book));
}

// The class is checked before the object is made, so a UID of another class gives null. Callers
// rely on that when they cast the result to BookEntry.
InterfacePtr<IBookContentEntry> EntryAt(IDataBase* db, UID uid) {
  if (!db || db->GetClass(uid) != kBookContentBoss) return nullptr;
  return InterfacePtr<IBookContentEntry>(
      static_cast<IBookContentEntry*>(db->Instantiate(uid, IBookContentEntry::kDefaultIID)));
}

// True when `file` lies inside `folder` (both absolute and normal).
bool IsBelow(const std::filesystem::path& file, const std::filesystem::path& folder) {
  // Compares component by component, not as text, so /work/book2/a.qdoc is not taken to lie below
  // /work/book. A path equal to the folder counts as inside.
  auto f = file.begin(), d = folder.begin();
  for (; d != folder.end(); ++d, ++f) {
    if (d->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *d) return false;
  }
  return true;
}

}  // namespace

BookStatus OpenBook(const QLFile& file, IBookContent** book) {
  *book = nullptr;
  BookList* list = SessionBookList();
  if (!list) return {kFailure, file.GetPathString() + ": no session to open the book in"};
  // A book already open is returned as it is in memory, and its file is not read again. The
  // reference goes to the caller, as it does for a newly opened book.
  if (IBookContent* open = list->FindBook(file)) {
    *book = open;
    return {};
  }
  // Regular files only, under the cap: a FIFO, a device or a folder is refused before it is opened.
  const std::string shown = FileReader::EscapeForDisplay(file.GetPathString());
  std::string text;
  if (FileReader::Failure f = FileReader::ReadWholeText(file.GetPath(), text, FileReader::kMaxBookBytes)) {
    return {f.fault == FileReader::Fault::kMissing ? kFileNotFoundError : kFileReadError,
            shown + ": cannot be read: " + FileReader::Reason(f)};
  }
  BookSpec spec;
  // Parsing comes before the database is created, so a malformed file leaves nothing to undo.
  if (BookStatus st = ParseBook(text, shown, &spec); !st.ok()) return st;
  // A book lists documents; one listing its own file (under a name that hides it) would open itself.
  for (size_t i = 0; i < spec.documents.size(); ++i) {
    std::filesystem::path entry = spec.documents[i].path;
    if (entry.is_relative()) entry = file.GetPath().parent_path() / entry;
    std::error_code ec;
    // This compares the files themselves, so a symbolic or hard link to the book is caught too. A
    // listed document that does not exist only sets `ec` and gives false, so it does not stop the
    // book from opening.
    if (std::filesystem::equivalent(entry, file.GetPath(), ec)) {
      return {kCorruptDataError, shown + ": $.documents[" + std::to_string(i) +
                                     "].path: names this book itself; a book lists document files"};
    }
  }

  hostdb::DBStatus created;
  IDataBase* db = hostdb::DataBaseManager::Get().CreateDataBase(kBookBoss, file.GetFileName(), &created);
  if (!db) return {kFailure, file.GetPathString() + ": " + created.message};
  db->SetSysFile(QLFile(NormalPath(file.GetPath())));
  // Failures from here on must go through this, or the new database would stay behind. It suffices
  // because the book joins the session's list only at the very end.
  auto refuse = [db](BookStatus st) {
    CloseBookDataBase(db);
    return st;
  };
  UIDList entries(db);
  for (const BookEntrySpec& e : spec.documents) {
    UID uid = db->NewUID(kBookContentBoss);
    InterfacePtr<IBookContentEntry> entry = EntryAt(db, uid);
    if (!entry)
      return refuse(
          {kFailure, file.GetPathString() + ": the book entry class is not defined in this session"});
    // -1 stands for "not recorded" inside the entry. DescribeBook turns negative values back into
    // an absent time or size.
    static_cast<BookEntry*>(entry.get())
        ->Set(e.path, e.recordedTime.value_or(-1), e.recordedSize.value_or(-1));
    entries.Append(uid);
  }
  InterfacePtr<IBookContent> content(
      static_cast<IBookContent*>(db->Instantiate(db->GetRootUID(), IBookContent::kDefaultIID)));
  if (!content)
    return refuse({kFailure, file.GetPathString() + ": the book class is not defined in this session"});
  // The position from the file becomes a UID, so it names the entry itself rather than its place
  // in the list. ReadBook has already checked the range.
  UID style = entries.At(spec.styleSource);
  ContentOf(content.get())->Set(entries, spec.pagination, spec.insertBlankPage, spec.autoRepaginate, style);
  if (spec.printSettings) hostdoc::InitPrintSettings(db, db->GetRootUID(), *spec.printSettings);
  // Added last, so that FindBook cannot return a half-built book.
  list->Add(db);
  *book = content.forget();
  return {};
}

// The reverse of OpenBook: builds the spec from the open book. A null book gives a default spec,
// and entries that cannot be instantiated are left out.
BookSpec DescribeBook(const IBookContent* book) {
  BookSpec spec;
  if (!book) return spec;
  const BookContent* content = ContentOf(book);
  IDataBase* db = ::GetDataBase(book);
  const UIDList& entries = content->Entries();
  for (int32 i = 0; i < entries.Length(); ++i) {
    InterfacePtr<IBookContentEntry> entry = EntryAt(db, entries[i]);
    if (!entry) continue;
    const BookEntry* e = static_cast<const BookEntry*>(entry.get());
    BookEntrySpec s;
    s.path = e->PathAsWritten();
    if (e->RecordedTime() >= 0) s.recordedTime = e->RecordedTime();
    if (e->RecordedSize() >= 0) s.recordedSize = e->RecordedSize();
    spec.documents.push_back(std::move(s));
    // Turns the UID back into a position among the entries described so far: if the third one
    // matches, the size is 3 and the source 2. Entries left out above are therefore not counted.
    if (entries[i] == content->GetStyleSourceUID()) spec.styleSource = int32(spec.documents.size()) - 1;
  }
  spec.pagination = content->Pagination();
  spec.insertBlankPage = content->InsertBlankPage();
  spec.autoRepaginate = content->AutoRepaginate();
  qdoc::PrintSettings settings;
  hostdoc::DescribePrintSettings(db, db->GetRootUID(), &settings);
  // Settings equal to the defaults are not put in the spec, so saving such a book writes no
  // printSettings key.
  if (settings != qdoc::PrintSettings()) spec.printSettings = settings;
  return spec;
}

// With `adopt` the open book moves to the new file and its entries take the paths just written.
// Without it only a copy is written, and the open book keeps its file and paths.
BookStatus SaveBook(IBookContent* book, const QLFile& file, bool adopt) {
  if (!book || file.IsEmpty()) return {kInvalidParameterError, "no book or no file to save it to"};
  IDataBase* db = ::GetDataBase(book);
  BookSpec spec = DescribeBook(book);
  std::filesystem::path target = NormalPath(file.GetPath());
  std::filesystem::path newFolder = target.parent_path();
  QLFile current = book->GetBookFile();
  // A book that has no file yet counts as being in another folder, so its paths are worked out
  // afresh.
  bool sameFolder = !current.IsEmpty() && NormalPath(current.GetPath()).parent_path() == newFolder;
  const UIDList& entries = ContentOf(book)->Entries();
  std::vector<std::string> written;
  for (int32 i = 0; i < entries.Length(); ++i) {
    InterfacePtr<IBookContentEntry> entry = EntryAt(db, entries[i]);
    if (!entry) continue;
    const BookEntry* e = static_cast<const BookEntry*>(entry.get());
    std::optional<std::filesystem::path> resolved = e->ResolvedFile();
    std::string path = e->PathAsWritten();
    // Saving to /work/b turns /work/b/ch/1.qdoc into "ch/1.qdoc", while /work/c/2.qdoc stays
    // absolute. In the same folder, or when a file does not resolve, the path is kept as written.
    if (!sameFolder && resolved) {
      // Paths stay true from the new place: relative below it, absolute elsewhere.
      path = IsBelow(*resolved, newFolder) ? resolved->lexically_relative(newFolder).string()
                                           : resolved->string();
    }
    written.push_back(path);
  }
  // The indexes match because DescribeBook walks the same entries and skips the same ones as the
  // loop above.
  for (size_t i = 0; i < spec.documents.size() && i < written.size(); ++i)
    spec.documents[i].path = written[i];

  // Written whole into a new file beside the target (made afresh: never an existing file, nor through
  // a link someone left there), then renamed over it.
  std::string temp = (newFolder / ".qbook-XXXXXX").string();
  // mkstemp fills in the X characters in place, so `temp` holds the real name afterwards.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return {kFileWriteError, target.string() + ": cannot be written"};
  const std::string text = FormatBook(spec);
  // mkstemp creates the file readable by its owner alone; without this the saved book would keep
  // that mode after the rename.
  bool ok = ::fchmod(fd, 0644) == 0;
  // write may take only part of the text, so the loop goes on from `done`. An interrupted call is
  // repeated, and a result of 0 counts as failure, since it could otherwise loop for ever.
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  // The close stands first so that it also runs after a failed write. Its own result counts
  // because some write errors show up only then.
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, target, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return {kFileWriteError, target.string() + ": cannot be written"};
  }
  if (!adopt) return {};
  // Done only after the rename has succeeded, so a failed save leaves the book tied to its old
  // file.
  db->SetSysFile(QLFile(target));
  size_t n = 0;
  for (int32 i = 0; i < entries.Length(); ++i) {
    InterfacePtr<IBookContentEntry> entry = EntryAt(db, entries[i]);
    if (!entry || n >= written.size()) continue;
    BookEntry* e = static_cast<BookEntry*>(entry.get());
    // `n` advances only for entries that exist, matching the order in which `written` was filled.
    // Recorded time and size are passed through, as Set replaces all three values.
    e->Set(written[n++], e->RecordedTime(), e->RecordedSize());
  }
  return {};
}

BookStatus CloseBook(IBookContent* book) {
  BookList* list = SessionBookList();
  if (!book || !list) return {kInvalidParameterError, "no book to close"};
  // The book leaves the session's list before its database is closed, so the list does not keep a
  // closed book. A null result means it was not in the list.
  IDataBase* db = list->Detach(book);
  if (!db) return {kInvalidParameterError, "the book is not open"};
  CloseBookDataBase(db);
  return {};
}

// Takes the time and size the entry's file has now as the recorded ones. If the file does not
// resolve or its facts cannot be read, the earlier record stays.
void RecordEntryFile(IBookContent* book, UID uid) {
  InterfacePtr<IBookContentEntry> entry = EntryAt(::GetDataBase(book), uid);
  if (!entry) return;
  BookEntry* e = static_cast<BookEntry*>(entry.get());
  std::optional<std::filesystem::path> file = e->ResolvedFile();
  std::optional<hostlink::FileFacts> facts = file ? hostlink::ReadFileFacts(*file) : std::nullopt;
  if (facts) e->Set(e->PathAsWritten(), facts->modifiedTime, facts->size);
}

}  // namespace hostbook
