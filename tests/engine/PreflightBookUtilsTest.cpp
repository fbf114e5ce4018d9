// The book utilities with the built plug-in: when a document's options follow a book, the options a
// book makes for its documents, adopting a live process (complete only when the process is), and the
// reset path that removes a process only when it is paused and no other open book uses it.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookController.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/PreflightBookIDs.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

namespace fs = std::filesystem;
using moduletest::ModuleTest;
using State = PreflightBookContentState;

// The untranslated key of the default profile. Name checks below compare with the same text,
// "kDefaultProfileName".
QRString DefaultName() { return QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo); }

// Helpers for tests that tie open documents, their live processes and the records of one or more
// books together. They fetch the book's data anew on each use instead of caching them, so a test
// sees the current record after an update or a reset.
class PreflightBookUtilsTest : public ModuleTest {
 protected:
  // Existing data are asked for first and new ones made when there are none. The order matters
  // because the other helpers call this repeatedly: creating data each time would replace the
  // earlier ones and lose their records and options.
  InterfacePtr<IPreflightBookData> DataOf(IBookContent* book) {
    InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
    InterfacePtr<IPreflightBookData> data(ref->QueryBookData());
    if (!data) data.reset(ref->CreateBookData());
    return data;
  }
  // These are the options the book's data hold, not a copy, so a setter called on the result takes
  // effect for the book.
  InterfacePtr<IPreflightBookOptions> OptionsOfBook(IBookContent* book) {
    return InterfacePtr<IPreflightBookOptions>(DataOf(book)->QueryBookOptions());
  }
  // Book options that a document opened in this session follows: the session's layers and choices,
  // the working (default) profile.
  void FollowTheSession(IBookContent* book) {
    // A live process is adopted when its document's options match the book's. New book options
    // have defaults of their own, such as ModeA 2, so the fields that are compared are set from
    // the session here before a test updates the book.
    InterfacePtr<IPreflightBookOptions> options = OptionsOfBook(book);
    InterfacePtr<IPreflightOptions> session = OptionsOf(nullptr);
    options->SetModeA(session->GetScope());
    options->SetFlagB(session->GetOptionPB());
    options->SetFlagC(session->GetOptionNp());
    options->SetModeB(int32(PreflightBookProfileMode::kBookProfile));
    options->SetProfileName(DefaultName());
  }
  // The index is the document's position in the book. The result is nil when that content has no
  // record yet, for instance before the first update.
  InterfacePtr<IPreflightBookContentData> Record(IBookContent* book, int32 index) {
    return InterfacePtr<IPreflightBookContentData>(DataOf(book)->GetProcessData(Contents(book).At(index)));
  }
};

TEST_F(PreflightBookUtilsTest, DocumentOptionsMatchABookOnlyInEveryRespect) {
  InterfacePtr<IDocument> plain = OpenDocument(Chapter(1));
  InterfacePtr<IDocument> withProfile = OpenDocument(Chapter(2));
  ASSERT_EQ(
      TheFacade()->EmbedProfile(::GetDataBase(withProfile.get()), SessionProfile(DefaultName()), nullptr),
      kSuccess);
  InterfacePtr<IPreflightBookOptions> book(Hub()->CreateBookOptionsCopy(nullptr));
  // ModeA 1 and the name "Press" are the values the first case matches with layers 1 and "Press";
  // the flags keep their default, false.
  book->SetModeA(1);
  book->SetProfileName(QRString("Press"));
  const QRString sessionName = OptionsOf(nullptr)->GetProfileName();
  struct Case {
    const char* what;
    int32 mode;  // the book's ModeB
    uint32 pageScope;
    int32 layers;
    bool pasteboard;
    bool nonPrinting;
    bool embedded;
    QRString name;
    IDocument* document;  // nil: no database given
    bool matches;
  };
  // The first case matches, and the next six each change one field of it, so a failure names the
  // respect that is not compared. In the cases with mode 0 the book's "Press" plays no part:
  // "Anything" matches because the options are marked as embedded and the document has an embedded
  // profile, while the working profile matches just when no embedded one is known.
  const Case cases[] = {
      {"book profile, all alike", 1, 0, 1, false, false, false, QRString("Press"), plain, true},
      {"a page range", 1, 1, 1, false, false, false, QRString("Press"), plain, false},
      {"other layers", 1, 0, 2, false, false, false, QRString("Press"), plain, false},
      {"the pasteboard", 1, 0, 1, true, false, false, QRString("Press"), plain, false},
      {"non-printing objects", 1, 0, 1, false, true, false, QRString("Press"), plain, false},
      {"another profile", 1, 0, 1, false, false, false, QRString("Other"), plain, false},
      {"the embedded profile of the same name", 1, 0, 1, false, false, true, QRString("Press"), plain, false},
      {"own profile: the embedded one", 0, 0, 1, false, false, true, QRString("Anything"), withProfile, true},
      {"own profile: working, but one is embedded", 0, 0, 1, false, false, false, sessionName, withProfile,
       false},
      {"own profile: working, none embedded", 0, 0, 1, false, false, false, sessionName, plain, true},
      {"own profile: working, no database", 0, 0, 1, false, false, false, sessionName, nullptr, true},
      {"own profile: not the working one", 0, 0, 1, false, false, false, QRString("Other"), plain, false},
  };
  for (const Case& c : cases) {
    // The book's options are shared by all cases and ModeB is the one field that varies, so it has
    // to be set before each comparison.
    book->SetModeB(c.mode);
    // Fresh options for each case, so nothing set for one case reaches the next.
    InterfacePtr<IPreflightOptions> options(Hub()->CreateOptionsCopy(nullptr));
    options->SetTransientID(c.pageScope);
    options->SetScope(c.layers);
    options->SetOptionPB(c.pasteboard);
    options->SetOptionNp(c.nonPrinting);
    options->SetTransientFlag(c.embedded);
    options->SetProfileName(c.name);
    // Without a database no embedded profile can be looked up; the case that has none expects the
    // working profile to match all the same.
    IDataBase* db = c.document ? ::GetDataBase(c.document) : nullptr;
    EXPECT_EQ(BookUtils()->DocumentOptionsMatchBook(book, options, db) != kFalse, c.matches) << c.what;
  }
}

TEST_F(PreflightBookUtilsTest, TheOptionsABookMakesForItsDocuments) {
  InterfacePtr<IDocument> plain = OpenDocument(Chapter(1));
  InterfacePtr<IDocument> withProfile = OpenDocument(Chapter(2));
  IDataBase* own = ::GetDataBase(withProfile.get());
  UID embedded;
  ASSERT_EQ(TheFacade()->EmbedProfile(own, SessionProfile(DefaultName()), &embedded), kSuccess);
  // The plain document gets a page target and has preflight switched off, so that the checks below
  // show neither is carried into the options made for the book: the target has to come out as 0
  // and preflight as not off.
  TheFacade()->SetDocTransientTarget(::GetDataBase(plain.get()), 1, nullptr);
  TheFacade()->SetDocPreflightOff(::GetDataBase(plain.get()));
  InterfacePtr<IPreflightBookOptions> book(Hub()->CreateBookOptionsCopy(nullptr));
  // ModeA 0 and both flags set differ from the defaults of new book options (2 and false), so
  // finding them in the result shows they were taken from this book.
  book->SetModeA(0);
  book->SetFlagB(kTrue);
  book->SetFlagC(kTrue);
  book->SetProfileName(QRString("Press"));
  struct Case {
    const char* what;
    int32 mode;
    IDocument* document;
    std::string name;
    bool embedded;
  };
  // The first case uses the document with an embedded profile although the book's profile applies,
  // which shows that the book's choice wins over the embedded one.
  const Case cases[] = {
      {"the book's profile", 1, withProfile, "Press", false},
      {"own: the embedded profile", 0, withProfile, "kDefaultProfileName", true},
      {"own: the working profile", 0, plain, OptionsOf(nullptr)->GetProfileName().GetUTF8String(), false},
  };
  for (const Case& c : cases) {
    book->SetModeB(c.mode);
    InterfacePtr<IPreflightOptions> made(
        BookUtils()->CreateDocumentOptionsForBook(book, ::GetDataBase(c.document)));
    ASSERT_TRUE(made) << c.what;
    EXPECT_EQ(made->GetProfileName().GetUTF8String(), c.name) << c.what;
    EXPECT_EQ(made->GetTransientFlag() != kFalse, c.embedded) << c.what;
    EXPECT_FALSE(made->IsPreflightOff()) << c.what;
    EXPECT_EQ(made->GetScope(), 0) << c.what;
    EXPECT_TRUE(made->GetOptionPB()) << c.what;
    EXPECT_TRUE(made->GetOptionNp()) << c.what;
    EXPECT_EQ(made->GetTransientID(), 0u) << c.what;
    // Making and matching have to agree: options made for a document count as matching the same
    // book, or a process created with them would not be recognised as the book's.
    EXPECT_TRUE(BookUtils()->DocumentOptionsMatchBook(book, made, ::GetDataBase(c.document))) << c.what;
  }
}

TEST_F(PreflightBookUtilsTest, AnAdoptedProcessCompletesTheRecordOnlyWhenItHasCompleted) {
  // A book whose document is open takes the document's live process: in progress while it works,
  // complete with its results once it has finished. No second process is made.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(2));
  InterfacePtr<IPreflightProcess> process = LiveProcess(::GetDataBase(doc.get()));
  ASSERT_TRUE(process);
  // The process must still be working here. If it had finished already, the in-progress half of
  // the test would not be exercised.
  ASSERT_FALSE(IsSettled(process));
  IBookContent* book = OpenBook({"chapter-2.qdoc"});
  FollowTheSession(book);
  // Counted before the update, so that a second process made for the same document would show up
  // at the end.
  const int32 processes = Processes()->GetProcessCount();
  // The update looks for a live process whose options match the book, which is why
  // FollowTheSession has to come first.
  BookUtils()->UpdateBookContentStates(book);
  InterfacePtr<IPreflightBookContentData> record = Record(book, 0);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->GetProcessID(), process->GetProcessID());
  EXPECT_EQ(State(record->GetState()), State::kInProgress);
  EXPECT_FALSE(InterfacePtr<IPreflightAggregatedResults>(record->GetResults()));
  EXPECT_TRUE(process->GetOptionA());

  ASSERT_TRUE(Settle(process));
  // The book is not updated again between settling and this check: the completion of the process
  // itself brings the state and the results to the record obtained earlier.
  EXPECT_EQ(State(record->GetState()), State::kComplete);
  InterfacePtr<IPreflightAggregatedResults> results(record->GetResults());
  ASSERT_TRUE(results);
  EXPECT_GT(results->CollectChildren(results->GetRootNode(), uint32(PreflightResultNodeKind::kObject), true,
                                     nullptr),
            0u);
  EXPECT_EQ(Processes()->GetProcessCount(), processes);

  // Adopting a process that has completed completes the record at once.
  IBookContent* late = OpenBook({"chapter-2.qdoc"}, "late.qbook");
  FollowTheSession(late);
  BookUtils()->UpdateBookContentStates(late);
  EXPECT_EQ(State(Record(late, 0)->GetState()), State::kComplete);
  EXPECT_TRUE(InterfacePtr<IPreflightAggregatedResults>(Record(late, 0)->GetResults()));
}

TEST_F(PreflightBookUtilsTest, AProcessGoesOnlyWhenPausedAndNoOtherOpenBookUsesIt) {
  // Two books use the process of a document that then closes (the process stays, paused). One book
  // changes its options: its record is reset, the process stays for the other; when the other does
  // too, the process goes.
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  InterfacePtr<IPreflightProcess> process = LiveProcess(::GetDataBase(doc.get()));
  ASSERT_TRUE(Settle(process));
  const uint32 id = process->GetProcessID();
  IBookContent* a = OpenBook({"chapter-1.qdoc"}, "a.qbook");
  IBookContent* b = OpenBook({"chapter-1.qdoc"}, "b.qbook");
  // Both books must hold the same process before the document closes; once it is closed there is
  // no open document to adopt from.
  for (IBookContent* book : {a, b}) {
    FollowTheSession(book);
    BookUtils()->UpdateBookContentStates(book);
    ASSERT_EQ(Record(book, 0)->GetProcessID(), id);
  }
  std::vector<InterfacePtr<IBookContent>> users;
  BookUtils()->FindBooksUsingProcess(id, &users);
  EXPECT_EQ(users.size(), 2u);
  ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  doc.reset();
  // The process is looked up by ID in the list of processes, where a negative index means it is
  // gone. The test's own pointer keeps the object alive and so says nothing about whether it was
  // removed.
  ASSERT_GE(Processes()->FindProcessIndexByID(id), 0);
  EXPECT_TRUE(process->IsPaused());

  InterfacePtr<IPreflightBookOptions> other(Hub()->CreateBookOptionsCopy(OptionsOfBook(a)));
  // Picks a ModeA that is sure to differ from the current one: 0 becomes 1, and anything else,
  // such as 2, becomes 0. An equal value would change nothing and reset no record.
  other->SetModeA(other->GetModeA() == 0 ? 1 : 0);
  // The options are set through the hub with the book's database, not on the options object, and
  // this is what resets the record: its ID goes to 0 and its state to out of date.
  ASSERT_EQ(Hub()->SetReferencedBookOptions(::GetDataBase(a), other), kSuccess);
  EXPECT_EQ(Record(a, 0)->GetProcessID(), 0u);
  EXPECT_EQ(State(Record(a, 0)->GetState()), State::kOutOfDate);
  EXPECT_GE(Processes()->FindProcessIndexByID(id), 0) << "the other book still uses it";

  // Book b followed the same session, so the same options are a change for it too. Its reset takes
  // away the last use of the paused process, which is then removed.
  ASSERT_EQ(Hub()->SetReferencedBookOptions(::GetDataBase(b), other), kSuccess);
  EXPECT_LT(Processes()->FindProcessIndexByID(id), 0);
  // The vector still holds the two books found earlier, so an empty result also shows that the
  // call replaces the contents instead of appending to them.
  BookUtils()->FindBooksUsingProcess(id, &users);
  EXPECT_TRUE(users.empty());
}

TEST_F(PreflightBookUtilsTest, AnOpenDocumentsLiveProcessIsNeverRemovedByAReset) {
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(1));
  InterfacePtr<IPreflightProcess> process = LiveProcess(::GetDataBase(doc.get()));
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  FollowTheSession(book);
  BookUtils()->UpdateBookContentStates(book);
  ASSERT_EQ(Record(book, 0)->GetProcessID(), process->GetProcessID());
  // The reset cuts the record's link to the process by setting the ID to 0. No other book uses the
  // process, so what keeps it in the list is that its open document has not left it paused.
  BookUtils()->ResetBookContent(UIDRef(::GetDataBase(book), Contents(book).At(0)));
  EXPECT_EQ(Record(book, 0)->GetProcessID(), 0u);
  EXPECT_GE(Processes()->FindProcessIndex(process), 0);
}

TEST_F(PreflightBookUtilsTest, ResettingARecordNeverPreflightedLeavesItsState) {
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  // A new record starts as never preflighted, and no state is set here.
  InterfacePtr<IPreflightBookContentData> record(DataOf(book)->CreateProcessData(Contents(book).At(0)));
  // No process was made for this ID, so the reset also has to cope with an ID that leads nowhere.
  // It clears the ID but does not turn the state into out of date, as it does for a completed
  // record.
  record->SetProcessID(4711);
  BookUtils()->ResetBookContent(UIDRef(::GetDataBase(book), Contents(book).At(0)));
  EXPECT_EQ(record->GetProcessID(), 0u);
  EXPECT_EQ(State(record->GetState()), State::kNeverPreflighted);
  std::vector<InterfacePtr<IBookContent>> users;
  // An ID that no record was given: the result is an empty list.
  BookUtils()->FindBooksUsingProcess(4712, &users);
  EXPECT_TRUE(users.empty());
}

TEST_F(PreflightBookUtilsTest, RecordsOfDocumentsChangedOnDiskAreReset) {
  // A record whose document file went is reset; one whose file is as the book knows it is kept.
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = DataOf(book);
  for (int32 i : {0, 1}) {
    InterfacePtr<IPreflightBookContentData> record(data->CreateProcessData(Contents(book).At(i)));
    // The IDs 100 and 101 stand for no process. They are there to be told apart from 0, the value
    // a reset leaves behind.
    record->SetProcessID(100 + uint32(i));
    record->SetState(uint32(State::kComplete));
  }
  // Chapter 2 is the content at index 1, so the record at index 0 serves as the control that has
  // to keep its ID and state.
  fs::remove(Chapter(2));
  BookUtils()->ResetChangedContentsOfOpenBooks();
  EXPECT_EQ(Record(book, 0)->GetProcessID(), 100u);
  EXPECT_EQ(State(Record(book, 0)->GetState()), State::kComplete);
  EXPECT_EQ(Record(book, 1)->GetProcessID(), 0u);
  EXPECT_EQ(State(Record(book, 1)->GetState()), State::kOutOfDate);
}

TEST_F(PreflightBookUtilsTest, RunningABookOfNoDocumentsEndsAtOnce) {
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  InterfacePtr<IPreflightBookOptions> options(Hub()->CreateBookOptionsCopy(nullptr));
  // An empty list of contents is a valid run: data are returned, and their controller already
  // reports the end.
  InterfacePtr<IPreflightBookData> data(
      BookUtils()->RunBookPreflight(book, UIDList(::GetDataBase(book)), options, nullptr));
  ASSERT_TRUE(data);
  InterfacePtr<IPreflightBookController> run(data, kPreflightBookControllerIID);
  // Starts at 0.0 so that the 1.0 expected below must have been written by GetStatus.
  double progress = 0.0;
  QRString key;
  EXPECT_TRUE(run->GetStatus(&progress, &key));
  EXPECT_EQ(progress, 1.0);
  EXPECT_EQ(key.GetUTF8String(), "PreflightStatusComplete");
  // Without a book there is nothing to attach data to, and the result is nil.
  EXPECT_FALSE(BookUtils()->RunBookPreflight(nullptr, UIDList(), options, nullptr));
}

}  // namespace
