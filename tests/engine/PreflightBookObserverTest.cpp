// The book observer with the built plug-in: documents added to and removed from a book, a document's
// results completing (told on the book that holds it only), profiles renamed or deleted under the
// book's options, and host events that find a book's documents changed on disk.
#include <gtest/gtest.h>

#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "engine/PreflightBookIDs.h"
#include "engine/PreflightEventWatcher.h"
#include "host/BookIDs.h"
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IIntData.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

namespace fs = std::filesystem;
using moduletest::ModuleTest;
using State = PreflightBookContentState;

QRString DefaultName() { return QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo); }

class PreflightBookObserverTest : public ModuleTest {
 protected:
  InterfacePtr<IPreflightBookData> DataOf(IBookContent* book) {
    InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
    InterfacePtr<IPreflightBookData> data(ref->QueryBookData());
    if (!data) data.reset(ref->CreateBookData());
    return data;
  }
  void FollowTheSession(IBookContent* book) {
    InterfacePtr<IPreflightBookOptions> options(DataOf(book)->QueryBookOptions());
    InterfacePtr<IPreflightOptions> session = OptionsOf(nullptr);
    options->SetModeA(session->GetScope());
    options->SetFlagB(session->GetOptionPB());
    options->SetFlagC(session->GetOptionNp());
    options->SetProfileName(DefaultName());
  }
  static ErrorCode AddDocument(IBookContent* book, const fs::path& file) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kAddBookContentCmdBoss));
    UIDList items(::GetDataBase(book));
    items.Append(::GetUID(book));
    cmd->SetItemList(items);
    InterfacePtr<IStringData>(cmd, kCommandFileDataIID)->Set(QRString(file.string()));
    InterfacePtr<IIntData>(cmd, kCommandIntDataIID)->Set(-1);
    return CmdUtils::ProcessCommand(cmd);
  }
  UIDRef NewProfile(const std::string& name) {
    UID uid;
    EXPECT_EQ(TheFacade()->NewSessionProfile(QRString(name), QRString(""), kFalse, &uid), kSuccess);
    return UIDRef(SessionDataBase(), uid);
  }
};

TEST_F(PreflightBookObserverTest, AddedDocumentsGetRecordsAndTheirOpenDocumentsProcessesAreAdopted) {
  // Two documents added to a book: each gets a record, and the one that is open has its live process
  // adopted when the book is refreshed after it is added.
  InterfacePtr<IDocument> open = OpenDocument(Chapter(2));
  IBookContent* book = OpenBook({});
  InterfacePtr<IPreflightBookData> data = DataOf(book);
  FollowTheSession(book);
  ASSERT_EQ(AddDocument(book, Chapter(1)), kSuccess);
  ASSERT_EQ(AddDocument(book, Chapter(2)), kSuccess);
  const UIDList contents = Contents(book);
  ASSERT_EQ(contents.Length(), 2);
  InterfacePtr<IPreflightBookContentData> first(data->GetProcessData(contents.At(0)));
  InterfacePtr<IPreflightBookContentData> second(data->GetProcessData(contents.At(1)));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(State(first->GetState()), State::kNeverPreflighted);
  EXPECT_EQ(first->GetProcessID(), 0u);
  InterfacePtr<IPreflightProcess> live = LiveProcess(::GetDataBase(open.get()));
  EXPECT_EQ(second->GetProcessID(), live->GetProcessID());
}

TEST_F(PreflightBookObserverTest, ADocumentsCompletedResultsAreToldOnceOnTheBookThatHoldsIt) {
  InterfacePtr<IDocument> open = OpenDocument(Chapter(1));
  IBookContent* holds = OpenBook({"chapter-1.qdoc"}, "holds.qbook");
  IBookContent* other = OpenBook({"chapter-2.qdoc"}, "other.qbook");
  FollowTheSession(holds);
  FollowTheSession(other);
  BookUtils()->UpdateBookContentStates(holds);
  int toldHolds = 0, toldOther = 0;
  InterfacePtr<ISubject> holdsSubject(DataOf(holds), kSubjectIID);
  InterfacePtr<ISubject> otherSubject(DataOf(other), kSubjectIID);
  moduletest::Listener a(holdsSubject, {kPreflightBookDataProtocol},
                         [&](ChangeID, ISubject*, PMIID, void*) { ++toldHolds; });
  moduletest::Listener b(otherSubject, {kPreflightBookDataProtocol},
                         [&](ChangeID, ISubject*, PMIID, void*) { ++toldOther; });
  ASSERT_TRUE(Settle(LiveProcess(::GetDataBase(open.get()))));
  EXPECT_EQ(toldHolds, 1);
  EXPECT_EQ(toldOther, 0);
  InterfacePtr<IPreflightBookContentData> record(DataOf(holds)->GetProcessData(Contents(holds).At(0)));
  EXPECT_EQ(State(record->GetState()), State::kComplete);
}

TEST_F(PreflightBookObserverTest, ProfileChangesUnderTheBooksOptions) {
  // Deleting the book's profile switches the book to the working profile, or to the default profile's
  // name when the deleted one is the working profile; renaming a profile the book does not use leaves
  // the book alone, renaming the one it uses follows it.
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  InterfacePtr<IPreflightBookOptions> options(DataOf(book)->QueryBookOptions());
  const UIDRef working = NewProfile("Working");
  const UIDRef used = NewProfile("Used");
  OptionsOf(nullptr)->SetProfileName(QRString("Working"));
  options->SetProfileName(QRString("Used"));

  ASSERT_EQ(TheFacade()->SetProfileName(working, QRString("Working2")), kSuccess);
  ASSERT_EQ(OptionsOf(nullptr)->GetProfileName().GetUTF8String(), "Working2")
      << "the working profile was renamed";
  EXPECT_EQ(options->GetProfileName().GetUTF8String(), "Used");
  ASSERT_EQ(TheFacade()->SetProfileName(used, QRString("Used2")), kSuccess);
  EXPECT_EQ(options->GetProfileName().GetUTF8String(), "Used2");

  ASSERT_EQ(TheFacade()->DeleteProfile(used), kSuccess);
  EXPECT_EQ(options->GetProfileName().GetUTF8String(), "Working2");
  options->SetProfileName(QRString("Working2"));
  ASSERT_EQ(TheFacade()->DeleteProfile(working), kSuccess);
  EXPECT_EQ(options->GetProfileName().GetUTF8String(), "kDefaultProfileName");
}

TEST_F(PreflightBookObserverTest, ARemovedDocumentsRecordGoesAndAnEventResetsChangedOnes) {
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = DataOf(book);
  const UIDList contents = Contents(book);
  for (int32 i : {0, 1}) {
    InterfacePtr<IPreflightBookContentData> record(data->CreateProcessData(contents.At(i)));
    record->SetProcessID(500 + uint32(i));
    record->SetState(uint32(State::kComplete));
  }
  // A host event after chapter 1's file went resets its record.
  fs::remove(Chapter(1));
  InterfacePtr<ISubject> session(Hub()->QuerySessionSubject());
  session->Change(kPreflightEventWatchedMessage, kPreflightEventWatcherProtocol, nullptr);
  InterfacePtr<IPreflightBookContentData> first(data->GetProcessData(contents.At(0)));
  EXPECT_EQ(State(first->GetState()), State::kOutOfDate);
  EXPECT_EQ(first->GetProcessID(), 0u);

  // Removing chapter 2 from the book removes its record.
  InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kRemoveBookContentCmdBoss));
  UIDList gone(::GetDataBase(book));
  gone.Append(contents.At(1));
  remove->SetItemList(gone);
  ASSERT_EQ(CmdUtils::ProcessCommand(remove), kSuccess);
  EXPECT_FALSE(InterfacePtr<IPreflightBookContentData>(data->GetProcessData(contents.At(1))));
  EXPECT_TRUE(InterfacePtr<IPreflightBookContentData>(data->GetProcessData(contents.At(0))));
}

}  // namespace
