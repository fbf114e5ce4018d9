// Commands on books: open, close, save a copy, and point an entry at another document file.
#include <filesystem>

#include "book/Book.h"
#include "book/BookIDsInternal.h"
#include "book/BookModel.h"
#include "host/BookIDs.h"
#include "host/Command.h"
#include "host/ErrorCode.h"
#include "host/IBookContentMgr.h"
#include "host/ICommandData.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "link/LinkFile.h"

namespace hostbook {

namespace {

// Carries out changes to books as commands that take their input from data interfaces on their own
// boss or from the item list. Each Do checks its input, calls the book model or edits BookContent
// and BookEntry, and reports failure through the global error code, as it has no return value.
// Adding, removing and repointing entries also tell observers in DoNotify. Opening, closing,
// saving a copy and repointing opt out of undo; adding and removing entries leave undoability at
// the base class's setting. AddBookCommandDefinitions ties the command classes to their bosses.
constexpr ImplementationID kOpenBookCmdImpl{65610};
constexpr ImplementationID kCloseBookCmdImpl{65611};
constexpr ImplementationID kSaveBookCopyCmdImpl{65612};
constexpr ImplementationID kSetBookContentFileCmdImpl{65613};
constexpr ImplementationID kAddBookContentCmdImpl{65614};
constexpr ImplementationID kRemoveBookContentCmdImpl{65615};
// The path data of kSetBookContentFileCmdBoss: an object of its own beside the file data (two IIDs
// of one implementation would be one object, the path overwriting the file).
constexpr ImplementationID kBookPathDataImpl{65619};

class BookPathData final : public CQRUnknown<IStringData> {
 public:
  explicit BookPathData(IQRBoss* boss) : CQRUnknown(boss) {}
  void Set(const QRString& value) override { fValue = value; }
  QRString GetString() const override { return fValue; }

 private:
  QRString fValue;
};

// A boss without the interface gives an empty string, so the callers' checks for empty text cover
// a missing interface too.
QRString StringOf(const IQRUnknown* boss, IID iid) {
  InterfacePtr<IStringData> data(boss, iid);
  return data ? data->GetString() : QRString();
}

InterfacePtr<IBookContent> BookAt(const UIDRef& ref) {
  // The class test looks at the root of the database, not at the object the reference names. It
  // comes before the static_cast below, which checks nothing itself.
  if (ref.IsNull() || ref.GetDataBase()->GetRootClass() != kBookBoss) return nullptr;
  return InterfacePtr<IBookContent>(static_cast<IBookContent*>(ref.Instantiate(IBookContent::kDefaultIID)));
}

// Returns void so that a Do can report and leave in one statement, return Fail(code). It does not
// stop anything by itself.
void Fail(ErrorCode code) { ErrorUtils::QRSetGlobalErrorCode(code); }

class OpenBookCmd final : public Command {
 public:
  explicit OpenBookCmd(IQRBoss* boss) : Command(boss) { SetUndoability(Undoability::kUndoNotRequired); }

 protected:
  void Do() override {
    std::string path = StringOf(this, kOpenBookCmdDataIID).GetUTF8String();
    if (path.empty()) return Fail(kInvalidParameterError);
    IBookContent* opened = nullptr;
    BookStatus st = OpenBook(QLFile(path), &opened);
    // Holds the reference OpenBook hands out, so that it is given back on every way out, failures
    // included.
    InterfacePtr<IBookContent> book(opened);
    // A good status without a book is still a failure and is reported as kFailure, since there is
    // no better code to pass on.
    if (!st.ok() || !book) return Fail(st.ok() ? kFailure : st.code);
    IDataBase* db = ::GetDataBase(book.get());
    // The command's result: its item list names the root of the opened database, which is how a
    // caller finds the book.
    UIDList items(db);
    items.Append(db->GetRootUID());
    SetItemList(items);
  }
};

// The books leave the session's list during Do; their databases close when the command goes, after
// the command framework has let go of them.
class CloseBookCmd final : public Command {
 public:
  explicit CloseBookCmd(IQRBoss* boss) : Command(boss) { SetUndoability(Undoability::kUndoNotRequired); }
  ~CloseBookCmd() override {
    for (IDataBase* db : fDetached) CloseBookDataBase(db);
  }

 protected:
  // Books are handled one by one, and a failure does not put back those already detached. With A,
  // B and C listed and B refused, A has left the list and its database closes with the command,
  // while B and C stay open.
  void Do() override {
    BookList* list = SessionBookList();
    if (!list) return Fail(kFailure);
    InterfacePtr<IIntData> save(this, kCloseBookCmdDataIID);
    const UIDList* items = GetItemList();
    if (!items || items->IsEmpty()) return Fail(kInvalidParameterError);
    for (int32 i = 0; i < items->Length(); ++i) {
      InterfacePtr<IBookContent> book = BookAt(items->GetRef(i));
      if (!book) return Fail(kInvalidParameterError);
      // Saving comes before Detach, so a book that cannot be written stays in the session's list.
      // A missing save flag counts as 0, closing without a save.
      if (save && save->Get() != 0) {
        if (!SaveBook(book.get(), book->GetBookFile(), true).ok()) return Fail(kFileWriteError);
      }
      IDataBase* db = list->Detach(book.get());
      if (!db) return Fail(kInvalidParameterError);
      // From here the command is the one that must close this database, as the session's list no
      // longer knows it.
      fDetached.push_back(db);
    }
  }

 private:
  // Databases out of the list but still open, kept from Do until the destructor closes them.
  std::vector<IDataBase*> fDetached;
};

class SaveBookCopyCmd final : public Command {
 public:
  explicit SaveBookCopyCmd(IQRBoss* boss) : Command(boss) { SetUndoability(Undoability::kUndoNotRequired); }

 protected:
  void Do() override {
    const UIDList* items = GetItemList();
    InterfacePtr<IBookContent> book = items ? BookAt(items->GetRef(0)) : nullptr;
    std::string path = StringOf(this, kCommandFileDataIID).GetUTF8String();
    if (!book || path.empty()) return Fail(kInvalidParameterError);
    BookStatus st = SaveBook(book.get(), QLFile(path), false);
    // The code from SaveBook is passed on as it is, where CloseBookCmd reports a failed save as
    // kFileWriteError.
    if (!st.ok()) Fail(st.code);
  }
};

// The entry's new file, written as the book would write it: relative to the book's folder when it
// lies below it, else absolute.
std::string PathForBook(const std::filesystem::path& file, const std::filesystem::path& bookFile) {
  std::filesystem::path target = NormalPath(file);
  std::filesystem::path folder = NormalPath(bookFile).parent_path();
  std::filesystem::path rel = target.lexically_relative(folder);
  // For a book in /jobs/atlas, the file /jobs/atlas/ch/one gives ch/one, while /jobs/two gives
  // ../two relatively and is therefore written absolute. The first path component is compared as a
  // whole, so a file called ..notes in the book's folder stays relative. An empty result means
  // that no relative path exists, as between two drives.
  if (!rel.empty() && *rel.begin() != "..") return rel.string();
  return target.string();
}

// Points an entry at another document file and keeps the change in the book's file at once, so that
// a book closed without saving afterwards still names the new file. What is written to the file is
// not taken back by an undo, so the command is not undoable; a book file that cannot be written
// fails the command and the entry keeps its file.
class SetBookContentFileCmd final : public Command {
 public:
  explicit SetBookContentFileCmd(IQRBoss* boss) : Command(boss) {
    SetUndoability(Undoability::kUndoNotRequired);
  }

 protected:
  void SetUpTarget() override {
    // On this boss kCommandItemListIID is a single IUIDData, the entry to change, so the target
    // database comes from there.
    InterfacePtr<IUIDData> entry(this, kCommandItemListIID);
    SetTarget(entry ? entry->GetDataBase() : nullptr);
  }
  void Do() override {
    InterfacePtr<IUIDData> ref(this, kCommandItemListIID);
    IDataBase* db = ref ? ref->GetDataBase() : nullptr;
    std::string file = StringOf(this, kCommandFileDataIID).GetUTF8String();
    // The class test must pass before the casts below, which turn the object into a BookEntry
    // without checking.
    if (!db || db->GetClass(ref->GetUID()) != kBookContentBoss || file.empty())
      return Fail(kInvalidParameterError);
    InterfacePtr<IBookContentEntry> entry(
        static_cast<IBookContentEntry*>(ref->Instantiate(IBookContentEntry::kDefaultIID)));
    InterfacePtr<IBookContent> book = BookAt(UIDRef(db, db->GetRootUID()));
    if (!entry || !book) return Fail(kInvalidParameterError);
    const QLFile own = book->GetBookFile();
    // A book without a file has no folder to write a relative path against and no place to keep
    // the change.
    if (own.IsEmpty()) return Fail(kInvalidParameterError);
    // The path data names the book file the entry is kept in: the book's own (also when empty). An
    // entry written for another book file would resolve wrongly from this one.
    std::string bookPath = StringOf(this, kCommandPathDataIID).GetUTF8String();
    if (!bookPath.empty() && NormalPath(bookPath) != NormalPath(own.GetPath()))
      return Fail(kInvalidParameterError);
    auto* e = static_cast<BookEntry*>(entry.get());
    // Kept for putting the entry back by hand, as no undo does it for this command.
    const std::string oldPath = e->PathAsWritten();
    const int64 oldTime = e->RecordedTime(), oldSize = e->RecordedSize();
    std::optional<hostlink::FileFacts> facts = hostlink::ReadFileFacts(file);
    // The entry is changed before SaveBook so that the new path is part of what is written. Time
    // and size are recorded anew, or the entry would be measured against the old file and show as
    // modified. If the new file cannot be read, -1 marks them as unknown.
    e->Set(PathForBook(file, own.GetPath()), facts ? facts->modifiedTime : -1, facts ? facts->size : -1);
    if (!SaveBook(book.get(), own, true).ok()) {
      // Path, time and size go back together, so memory again agrees with the state before the
      // command.
      e->Set(oldPath, oldTime, oldSize);
      return Fail(kFileWriteError);
    }
  }
  void DoNotify() override {
    InterfacePtr<IUIDData> ref(this, kCommandItemListIID);
    IDataBase* db = ref ? ref->GetDataBase() : nullptr;
    if (!db) return;
    // The message goes to the subject on the book's root, not to one on the entry; observers learn
    // which entry changed from the command passed along.
    InterfacePtr<ISubject> subject(static_cast<ISubject*>(db->Instantiate(db->GetRootUID(), kSubjectIID)));
    if (subject) subject->Change(kBookEntryChangedMessage, kBookProtocol, static_cast<ICommand*>(this));
  }
};

// The book's subject hears about its entries (the item list naming them), then the session's subject
// about the book (the item list naming the book), which is what the command's item list keeps.
void AnnounceContentChange(Command* cmd, IDataBase* db, MessageID bookMessage, const UIDList& entries) {
  InterfacePtr<ISubject> book(static_cast<ISubject*>(db->Instantiate(db->GetRootUID(), kSubjectIID)));
  // The list has to be in place before Change, since observers receive the command and read the
  // list from it. This replaces the caller's list, so a caller needing its old content must take
  // it beforehand.
  cmd->SetItemList(entries);
  if (book) book->Change(bookMessage, kBookProtocol, static_cast<ICommand*>(cmd));
  UIDList root(db);
  root.Append(db->GetRootUID());
  cmd->SetItemList(root);
  ISession* session = GetExecutionContextSession();
  InterfacePtr<ISubject> sessionSubject(session ? static_cast<ISubject*>(session->QueryInterface(kSubjectIID))
                                                : nullptr);
  if (sessionSubject)
    sessionSubject->Change(kBookContentChangedMessage, kBookContentProtocol, static_cast<ICommand*>(cmd));
}

BookContent* ContentAt(IDataBase* db) {
  // A null database gives a null reference, which BookAt answers with nil, so callers can test the
  // result alone.
  InterfacePtr<IBookContent> book = BookAt(UIDRef(db, db ? db->GetRootUID() : kInvalidUID));
  return static_cast<BookContent*>(book.get());
}

class AddBookContentCmd final : public Command {
 public:
  explicit AddBookContentCmd(IQRBoss* boss) : Command(boss) {}

 protected:
  void Do() override {
    const UIDList* items = GetItemList();
    // The item list serves here to name the book's database; which entries it holds is not looked
    // at.
    IDataBase* db = items ? items->GetDataBase() : nullptr;
    BookContent* content = ContentAt(db);
    std::string file = StringOf(this, kCommandFileDataIID).GetUTF8String();
    if (!content || file.empty()) return Fail(kInvalidParameterError);
    InterfacePtr<IBookContentMgr> mgr(
        static_cast<IBookContentMgr*>(content->QueryInterface(IBookContentMgr::kDefaultIID)));
    // A file already in the book is refused before NewUID, so a duplicate leaves no stray object
    // in the database.
    if (!mgr || mgr->FindEntryByFile(QLFile(file)).IsValid()) return Fail(kInvalidParameterError);
    UID uid = db->NewUID(kBookContentBoss);
    InterfacePtr<IBookContentEntry> entry(
        static_cast<IBookContentEntry*>(db->Instantiate(uid, IBookContentEntry::kDefaultIID)));
    if (!entry) return Fail(kFailure);
    std::optional<hostlink::FileFacts> facts = hostlink::ReadFileFacts(file);
    static_cast<BookEntry*>(entry.get())
        ->Set(PathForBook(file, content->GetBookFile().GetPath()), facts ? facts->modifiedTime : -1,
              facts ? facts->size : -1);
    // A copy is edited and handed back through Set, which calls PreDirty before it replaces the
    // stored list.
    UIDList entries = content->Entries();
    InterfacePtr<IIntData> at(this, kCommandIntDataIID);
    int32 position = at ? at->Get() : -1;
    // A position outside the list means the end: with three entries, -1 and 7 both become 3, while
    // 0 puts the new entry first. Without position data, -1 is used.
    if (position < 0 || position > entries.Length()) position = entries.Length();
    entries.Insert(uid, position);
    // The style source is read before the new list is stored. A first entry that was the source
    // merely by its place is thereby fixed as such, and an entry inserted ahead of it does not
    // take over.
    content->Set(entries, content->Pagination(), content->InsertBlankPage(), content->AutoRepaginate(),
                 content->GetStyleSourceUID());
    fAdded = uid;
  }
  void DoNotify() override {
    // Taken first, because AnnounceContentChange replaces the item list.
    IDataBase* db = GetItemList()->GetDataBase();
    UIDList added(db);
    added.Append(fAdded);
    AnnounceContentChange(this, db, kBookEntriesChangedMessage, added);
  }

 private:
  UID fAdded;
};

class RemoveBookContentCmd final : public Command {
 public:
  explicit RemoveBookContentCmd(IQRBoss* boss) : Command(boss) {}

 protected:
  void Do() override {
    const UIDList* items = GetItemList();
    IDataBase* db = items ? items->GetDataBase() : nullptr;
    BookContent* content = ContentAt(db);
    // content is nil when items is null, so items can be used after this test.
    if (!content || items->IsEmpty()) return Fail(kInvalidParameterError);
    UIDList entries = content->Entries();
    // All ids are checked before one is removed; a single foreign id refuses the command with the
    // book unchanged.
    for (UID uid : items->UIDs())
      if (!entries.Contains(uid)) return Fail(kInvalidParameterError);
    // Read while the old list is still in place, since a source that is merely the first entry
    // changes with the list.
    UID style = content->GetStyleSourceUID();
    // The place is looked up anew for each id, as a removal shifts the ones behind it: from A, B,
    // C, once A is gone, C is at 1 and no longer at 2.
    for (UID uid : items->UIDs()) entries.Remove(entries.Location(uid));
    // With the source removed, an invalid id is stored, and GetStyleSourceUID falls back to the
    // first entry left.
    if (items->Contains(style)) style = kInvalidUID;
    content->Set(entries, content->Pagination(), content->InsertBlankPage(), content->AutoRepaginate(),
                 style);
    // The entries are deleted after Set, so the book's list does not name a deleted object in
    // between.
    for (UID uid : items->UIDs()) db->DeleteUID(uid);
    fRemoved = *items;
  }
  void DoNotify() override {
    // Observers get the ids of entries already deleted, good for recognising them but not for
    // opening them.
    AnnounceContentChange(this, fRemoved.GetDataBase(), kBookEntriesRemovedMessage, fRemoved);
  }

 private:
  UIDList fRemoved;
};

}  // namespace

// Each boss must list the data interfaces its command reads. One left out is not noticed when
// compiling: StringOf answers empty text and the command fails with kInvalidParameterError, or a
// flag or position falls back to its default.
void AddBookCommandDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(MakeHostImplementation<OpenBookCmd>(kOpenBookCmdImpl, "kOpenBookCmdImpl"));
  set.implementations.push_back(MakeHostImplementation<CloseBookCmd>(kCloseBookCmdImpl, "kCloseBookCmdImpl"));
  set.implementations.push_back(
      MakeHostImplementation<SaveBookCopyCmd>(kSaveBookCopyCmdImpl, "kSaveBookCopyCmdImpl"));
  set.implementations.push_back(MakeHostImplementation<SetBookContentFileCmd>(kSetBookContentFileCmdImpl,
                                                                              "kSetBookContentFileCmdImpl"));
  set.classes.push_back({kOpenBookCmdBoss,
                         "kOpenBookCmdBoss",
                         {},
                         {{kCommandIID, kOpenBookCmdImpl}, {kOpenBookCmdDataIID, kStringDataImpl}}});
  set.classes.push_back({kCloseBookCmdBoss,
                         "kCloseBookCmdBoss",
                         {},
                         {{kCommandIID, kCloseBookCmdImpl}, {kCloseBookCmdDataIID, kIntDataImpl}}});
  set.classes.push_back({kSaveBookCopyCmdBoss,
                         "kSaveBookCopyCmdBoss",
                         {},
                         {{kCommandIID, kSaveBookCopyCmdImpl}, {kCommandFileDataIID, kStringDataImpl}}});
  // File and path both hold strings but need separate implementations, so that setting one leaves
  // the other alone.
  set.classes.push_back({kSetBookContentFileCmdBoss,
                         "kSetBookContentFileCmdBoss",
                         {},
                         {{kCommandIID, kSetBookContentFileCmdImpl},
                          {kCommandItemListIID, kUIDDataImpl},
                          {kCommandFileDataIID, kStringDataImpl},
                          {kCommandPathDataIID, kBookPathDataImpl}}});
  set.implementations.push_back(MakeHostImplementation<BookPathData>(kBookPathDataImpl, "kBookPathDataImpl"));
  set.implementations.push_back(
      MakeHostImplementation<AddBookContentCmd>(kAddBookContentCmdImpl, "kAddBookContentCmdImpl"));
  set.implementations.push_back(
      MakeHostImplementation<RemoveBookContentCmd>(kRemoveBookContentCmdImpl, "kRemoveBookContentCmdImpl"));
  set.classes.push_back({kAddBookContentCmdBoss,
                         "kAddBookContentCmdBoss",
                         {},
                         {{kCommandIID, kAddBookContentCmdImpl},
                          {kCommandFileDataIID, kStringDataImpl},
                          {kCommandIntDataIID, kIntDataImpl}}});
  // No data interfaces are listed, as this command takes all its input from the item list.
  set.classes.push_back({kRemoveBookContentCmdBoss,
                         "kRemoveBookContentCmdBoss",
                         {},
                         {{kCommandIID, kRemoveBookContentCmdImpl}}});
}

}  // namespace hostbook
