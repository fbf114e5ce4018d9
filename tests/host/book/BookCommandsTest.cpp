// The book commands: open, close (with and without saving), save a copy, and pointing an entry at
// another file, which tells the book's observers.
#include "host/BookIDs.h"
#include "host/CObserver.h"
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/ICommandData.h"
#include "host/ISubject.h"
#include "host/Session.h"
#include "host/book/BookTestSupport.h"
#include "kernel/BossInternals.h"

namespace booktest {
namespace {

constexpr ClassID kBookWatcherBoss{990201};
constexpr ImplementationID kBookWatcherImpl{990202};

struct Heard {
  ChangeID change;
  PMIID protocol;
  UIDRef entry;
  UIDList items;
};
std::vector<Heard>& HeardLog() {
  static std::vector<Heard> log;
  return log;
}

class BookWatcher : public CObserver {
 public:
  explicit BookWatcher(IQRBoss* boss) : CObserver(boss) {}
  void Update(ChangeID change, ISubject*, PMIID protocol, void* changedBy) override {
    UIDRef entry;
    UIDList items;
    if (changedBy) {
      auto* cmd = static_cast<ICommand*>(changedBy);
      InterfacePtr<IUIDData> data(cmd, kCommandItemListIID);
      if (data) entry = data->GetRef();
      items = *cmd->GetItemList();
    }
    HeardLog().push_back({change, protocol, entry, items});
  }
  void Watch(ISubject* s, PMIID protocol) { AttachTo(s, protocol); }
  void Unwatch(ISubject* s, PMIID protocol) { DetachFrom(s, protocol); }
};

class BookCommandsTest : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    HeardLog().clear();
    if (!hostkernel::IsClassDefined(kBookWatcherBoss)) {
      hostkernel::DefinitionSet set;
      set.source = "book command tests";
      set.implementations.push_back(
          hostkernel::MakeHostImplementation<BookWatcher>(kBookWatcherImpl, "kBookWatcherImpl"));
      set.classes.push_back({kBookWatcherBoss, "kBookWatcherBoss", {}, {{kObserverIID, kBookWatcherImpl}}});
      hostkernel::Status st = hostkernel::ApplyDefinitions(std::move(set));
      ASSERT_TRUE(st.ok()) << st.message;
    }
    Write("one.qdoc", kMinimalDocument);
    Write("two.qdoc", kMinimalDocument);
    fBookFile = Write("b.qbook", R"({"format":"quill-book","version":1,"documents":[{"path":"one.qdoc"}]})");
  }

  InterfacePtr<ICommand> OpenCommand(const std::filesystem::path& file) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kOpenBookCmdBoss));
    InterfacePtr<IStringData> path(cmd, kOpenBookCmdDataIID);
    if (path) path->Set(QRString(file.string()));
    return cmd;
  }
  InterfacePtr<IBookContent> OpenByCommand() {
    InterfacePtr<ICommand> cmd = OpenCommand(fBookFile);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    if (cmd->GetItemList()->Length() != 1) return nullptr;
    return InterfacePtr<IBookContent>(
        static_cast<IBookContent*>(cmd->GetItemList()->GetRef(0).Instantiate(IBookContent::kDefaultIID)));
  }
  ErrorCode Close(IBookContent* book, int32 save) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kCloseBookCmdBoss));
    IDataBase* db = ::GetDataBase(book);
    UIDList items(db);
    items.Append(db->GetRootUID());
    cmd->SetItemList(items);
    InterfacePtr<IIntData> flag(cmd, kCloseBookCmdDataIID);
    flag->Set(save);
    return CmdUtils::ProcessCommand(cmd);
  }

  std::filesystem::path fBookFile;
};

TEST_F(BookCommandsTest, OpenAndCloseThroughCommands) {
  // The open command names the opened book in its item list; closing takes it out of the list.
  InterfacePtr<IBookContent> book = OpenByCommand();
  ASSERT_TRUE(book);
  EXPECT_EQ(List()->GetBookCount(), 1);
  EXPECT_EQ(book->GetBookFile().GetPath(), fBookFile);
  IBookContent* raw = book.get();
  book.reset();
  EXPECT_EQ(Close(raw, 0), kSuccess);
  EXPECT_EQ(List()->GetBookCount(), 0);
}

TEST_F(BookCommandsTest, OpeningABadFileFails) {
  // A file that is not a book fails the command and opens nothing.
  InterfacePtr<ICommand> cmd = OpenCommand(Write("bad.qbook", "{}"));
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kCorruptDataError);
  EXPECT_EQ(cmd->GetItemList()->Length(), 0);
  EXPECT_EQ(List()->GetBookCount(), 0);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
}

TEST_F(BookCommandsTest, SaveACopyAndRepointAnEntry) {
  // A copy is written elsewhere and the book keeps its file; pointing the entry at another document
  // writes its path for the book and tells the book's observers with the entry as the command's data.
  InterfacePtr<IBookContent> book = OpenByCommand();
  ASSERT_TRUE(book);
  IDataBase* db = ::GetDataBase(book.get());

  InterfacePtr<ICommand> save(CmdUtils::CreateCommand(kSaveBookCopyCmdBoss));
  UIDList items(db);
  items.Append(db->GetRootUID());
  save->SetItemList(items);
  InterfacePtr<IStringData>(save, kCommandFileDataIID)->Set(QRString((fRoot / "copy.qbook").string()));
  ASSERT_EQ(CmdUtils::ProcessCommand(save), kSuccess);
  EXPECT_TRUE(std::filesystem::exists(fRoot / "copy.qbook"));
  EXPECT_EQ(book->GetBookFile().GetPath(), fBookFile);

  InterfacePtr<BookWatcher> watcher(static_cast<BookWatcher*>(CreateObject(kBookWatcherBoss, kObserverIID)));
  InterfacePtr<ISubject> subject(book, kSubjectIID);
  ASSERT_TRUE(subject);
  watcher->Watch(subject, kBookProtocol);

  UID entry = Mgr(book)->GetEntryUID(0);
  InterfacePtr<ICommand> repoint(CmdUtils::CreateCommand(kSetBookContentFileCmdBoss));
  InterfacePtr<IUIDData>(repoint, kCommandItemListIID)->Set(db, entry);
  InterfacePtr<IStringData>(repoint, kCommandFileDataIID)->Set(QRString((fRoot / "two.qdoc").string()));
  ASSERT_EQ(CmdUtils::ProcessCommand(repoint), kSuccess);
  watcher->Unwatch(subject, kBookProtocol);

  QLFile file;
  ASSERT_TRUE(Entry(book, 0)->GetEntryFile(&file));
  EXPECT_EQ(file.GetPath(), fRoot / "two.qdoc");
  EXPECT_EQ(hostbook::DescribeBook(book.get()).documents[0].path, "two.qdoc");
  EXPECT_EQ(Entry(book, 0)->GetStatus(), IBookContentEntry::kEntryClosed);
  ASSERT_EQ(HeardLog().size(), 1u);
  EXPECT_EQ(HeardLog()[0].change, kBookEntryChangedMessage);
  EXPECT_EQ(HeardLog()[0].protocol, kBookProtocol);
  EXPECT_EQ(HeardLog()[0].entry, UIDRef(db, entry));
}

TEST_F(BookCommandsTest, APointedEntryIsKeptInTheBookFile) {
  // The entry's new file is in the book's file at once (path data naming the book's own file, or
  // none), so closing without saving keeps it. Path data naming another book file is refused, and a
  // book file that cannot be written fails the command: the entry keeps its file in both cases.
  const std::filesystem::path blocked = fRoot / "blocked.qbook";
  const struct {
    const char* what;
    std::filesystem::path book;
    const char* pathData;  // nullptr: none; "": the book's own file
    ErrorCode result;
  } cases[] = {
      {"path data naming the book's own file", fBookFile, "", kSuccess},
      {"no path data", fBookFile, nullptr, kSuccess},
      {"path data naming another book file", fBookFile, "elsewhere/b.qbook", kInvalidParameterError},
      {"a book file that cannot be written", blocked, nullptr, kFileWriteError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(c.book) << R"({"format":"quill-book","version":1,"documents":[{"path":"one.qdoc"}]})";
    InterfacePtr<IBookContent> book = Open(c.book);
    ASSERT_TRUE(book);
    IDataBase* db = ::GetDataBase(book.get());
    if (c.result == kFileWriteError) {
      // A folder with content now stands where the book's file was: nothing can be renamed over it.
      std::filesystem::remove(c.book);
      std::filesystem::create_directories(c.book / "inside");
    }
    InterfacePtr<ICommand> repoint(CmdUtils::CreateCommand(kSetBookContentFileCmdBoss));
    InterfacePtr<IUIDData>(repoint, kCommandItemListIID)->Set(db, Mgr(book)->GetEntryUID(0));
    InterfacePtr<IStringData>(repoint, kCommandFileDataIID)->Set(QRString((fRoot / "two.qdoc").string()));
    if (c.pathData)
      InterfacePtr<IStringData>(repoint, kCommandPathDataIID)
          ->Set(QRString(*c.pathData ? (fRoot / c.pathData).string() : c.book.string()));
    EXPECT_EQ(CmdUtils::ProcessCommand(repoint), c.result);
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    repoint.reset();
    const char* expected = c.result == kSuccess ? "two.qdoc" : "one.qdoc";
    EXPECT_EQ(hostbook::DescribeBook(book.get()).documents[0].path, expected);
    IBookContent* raw = book.get();
    book.reset();
    ASSERT_EQ(Close(raw, 0), kSuccess);
    if (c.result == kFileWriteError) {
      EXPECT_TRUE(std::filesystem::is_directory(c.book / "inside"));
      for (const auto& e : std::filesystem::directory_iterator(fRoot))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
      continue;
    }
    std::ifstream in(c.book);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hostbook::BookSpec spec;
    ASSERT_TRUE(hostbook::ParseBook(text, "b", &spec).ok()) << text;
    ASSERT_EQ(spec.documents.size(), 1u);
    EXPECT_EQ(spec.documents[0].path, expected);
  }
}

TEST_F(BookCommandsTest, CloseCanSaveFirst) {
  // Closing with the save flag writes the book's current entries to its file; without it, a change
  // held only by the open book is not written.
  for (int32 save : {0, 1}) {
    SCOPED_TRACE(save);
    InterfacePtr<IBookContent> book = OpenByCommand();
    ASSERT_TRUE(book);
    IDataBase* db = ::GetDataBase(book.get());
    InterfacePtr<ICommand> add(CmdUtils::CreateCommand(kAddBookContentCmdBoss));
    UIDList items(db);
    items.Append(db->GetRootUID());
    add->SetItemList(items);
    InterfacePtr<IStringData>(add, kCommandFileDataIID)->Set(QRString((fRoot / "two.qdoc").string()));
    InterfacePtr<IIntData>(add, kCommandIntDataIID)->Set(-1);
    ASSERT_EQ(CmdUtils::ProcessCommand(add), kSuccess);
    add.reset();
    IBookContent* raw = book.get();
    book.reset();
    ASSERT_EQ(Close(raw, save), kSuccess);
    std::ifstream in(fBookFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hostbook::BookSpec spec;
    ASSERT_TRUE(hostbook::ParseBook(text, "b", &spec).ok());
    ASSERT_EQ(spec.documents.size(), save ? 2u : 1u);
    EXPECT_EQ(spec.documents.back().path, save ? "two.qdoc" : "one.qdoc");
  }
}

TEST_F(BookCommandsTest, AddingAndRemovingEntriesTellsTheBookAndTheSession) {
  // Adding a document puts it where asked and tells the book about the new entry, then the session
  // about the book; a document already listed is refused; removing tells both the same way.
  InterfacePtr<IBookContent> book = OpenByCommand();
  ASSERT_TRUE(book);
  IDataBase* db = ::GetDataBase(book.get());
  InterfacePtr<BookWatcher> watcher(static_cast<BookWatcher*>(CreateObject(kBookWatcherBoss, kObserverIID)));
  InterfacePtr<ISubject> bookSubject(book, kSubjectIID);
  InterfacePtr<ISubject> sessionSubject(
      static_cast<ISubject*>(GetExecutionContextSession()->QueryInterface(kSubjectIID)));
  ASSERT_TRUE(bookSubject && sessionSubject);
  watcher->Watch(bookSubject, kBookProtocol);
  watcher->Watch(sessionSubject, kBookContentProtocol);

  auto add = [&](const std::filesystem::path& file, int32 at) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kAddBookContentCmdBoss));
    UIDList items(db);
    items.Append(db->GetRootUID());
    cmd->SetItemList(items);
    InterfacePtr<IStringData>(cmd, kCommandFileDataIID)->Set(QRString(file.string()));
    InterfacePtr<IIntData>(cmd, kCommandIntDataIID)->Set(at);
    return CmdUtils::ProcessCommand(cmd);
  };
  ASSERT_EQ(add(fRoot / "two.qdoc", 0), kSuccess);
  ASSERT_EQ(Mgr(book)->GetEntryCount(), 2);
  UID added = Mgr(book)->GetEntryUID(0);
  EXPECT_EQ(hostbook::DescribeBook(book.get()).documents[0].path, "two.qdoc");
  ASSERT_EQ(HeardLog().size(), 2u);
  EXPECT_EQ(HeardLog()[0].change, kBookEntriesChangedMessage);
  EXPECT_EQ(HeardLog()[0].items.UIDs(), std::vector<UID>{added});
  EXPECT_EQ(HeardLog()[1].change, kBookContentChangedMessage);
  EXPECT_EQ(HeardLog()[1].protocol, kBookContentProtocol);
  EXPECT_EQ(HeardLog()[1].items.UIDs(), std::vector<UID>{db->GetRootUID()});

  EXPECT_EQ(add(fRoot / "one.qdoc", -1), kInvalidParameterError);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  EXPECT_EQ(Mgr(book)->GetEntryCount(), 2);

  HeardLog().clear();
  InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kRemoveBookContentCmdBoss));
  UIDList gone(db);
  gone.Append(added);
  remove->SetItemList(gone);
  ASSERT_EQ(CmdUtils::ProcessCommand(remove), kSuccess);
  watcher->Unwatch(bookSubject, kBookProtocol);
  watcher->Unwatch(sessionSubject, kBookContentProtocol);
  EXPECT_EQ(Mgr(book)->GetEntryCount(), 1);
  EXPECT_FALSE(db->IsValidUID(added));
  ASSERT_EQ(HeardLog().size(), 2u);
  EXPECT_EQ(HeardLog()[0].change, kBookEntriesRemovedMessage);
  EXPECT_EQ(HeardLog()[1].change, kBookContentChangedMessage);
}

}  // namespace
}  // namespace booktest
