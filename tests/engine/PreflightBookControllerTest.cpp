// The book controller with the built plug-in on a manual clock: its phases and progress step by step,
// the outcome recorded for each document (complete, could not be opened, failed, cancelled), which
// documents it opens and closes, and a document edited during the run being checked again.
#include <gtest/gtest.h>

#include "document/DocumentCommands.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookController.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/DocumentIDs.h"
#include "host/ISessionDocList.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

namespace fs = std::filesystem;
using moduletest::ModuleTest;
using State = PreflightBookContentState;

QRString DefaultName() { return QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo); }

class PreflightBookControllerTest : public ModuleTest {
 protected:
  // The book's data with options that a document opened in this session follows.
  InterfacePtr<IPreflightBookData> Prepare(IBookContent* book) {
    InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
    InterfacePtr<IPreflightBookData> data(ref->CreateBookData());
    InterfacePtr<IPreflightBookOptions> options(data->QueryBookOptions());
    InterfacePtr<IPreflightOptions> session = OptionsOf(nullptr);
    options->SetModeA(session->GetScope());
    options->SetFlagB(session->GetOptionPB());
    options->SetFlagC(session->GetOptionNp());
    options->SetProfileName(DefaultName());
    return data;
  }
  static InterfacePtr<IPreflightBookController> Run(IPreflightBookData* data) {
    return InterfacePtr<IPreflightBookController>(data, kPreflightBookControllerIID);
  }
  struct Status {
    double progress;
    std::string key;
    bool done;
  };
  static Status StatusOf(IPreflightBookController* run) {
    Status s{};
    QRString key;
    s.done = run->GetStatus(&s.progress, &key) != kFalse;
    s.key = key.GetUTF8String();
    return s;
  }
  static State StateOf(IPreflightBookData* data, UID content) {
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
    return record ? State(record->GetState()) : State::kNeverPreflighted;
  }
  bool IsOpen(const fs::path& file) {
    InterfacePtr<ISessionDocList> docs(GetExecutionContextSession(), kSessionDocListIID);
    return InterfacePtr<IDocument>(docs->QueryDocumentOfFile(QLFile(file))) != nullptr;
  }
  static uint32 ProblemsOf(IPreflightBookData* data, UID content) {
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
    InterfacePtr<IPreflightAggregatedResults> results(record ? record->GetResults() : nullptr);
    return results ? results->CollectChildren(results->GetRootNode(),
                                              uint32(PreflightResultNodeKind::kObject), true, nullptr)
                   : 0;
  }
};

TEST_F(PreflightBookControllerTest, PhasesAndProgressStepByStep) {
  // Four documents; the first is open and checked already, so its steps need no time. One step per
  // call without a budget, until the second document is being preflighted at (1 + 0.5) / 4; then the
  // rest in one call, which the manual clock never cuts short.
  fs::copy_file(Chapter(1), fDir / "book/chapter-3.qdoc");
  fs::copy_file(Chapter(1), fDir / "book/chapter-4.qdoc");
  InterfacePtr<IDocument> open = OpenDocument(Chapter(1));
  ASSERT_TRUE(Settle(LiveProcess(::GetDataBase(open.get()))));
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc", "chapter-3.qdoc", "chapter-4.qdoc"});
  InterfacePtr<IPreflightBookData> data = Prepare(book);
  InterfacePtr<IPreflightBookController> run = Run(data);
  const UIDList contents = Contents(book);
  run->Start(contents);
  for (UID content : contents.UIDs()) {
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
    EXPECT_TRUE(record && record->GetFlag()) << "every content is queued";
  }
  struct Expected {
    double progress;
    const char* key;
  };
  const Expected steps[] = {
      {0.0, "PreflightStatusOpening"},        {0.0625, "PreflightStatusConfiguring"},
      {0.125, "PreflightStatusPreflighting"}, {0.1875, "PreflightStatusClosing"},
      {0.25, "PreflightStatusOpening"},       {0.3125, "PreflightStatusConfiguring"},
      {0.375, "PreflightStatusPreflighting"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (i > 0) {
      EXPECT_FALSE(run->DoWork(0.0));
    }
    const Status s = StatusOf(run);
    EXPECT_DOUBLE_EQ(s.progress, steps[i].progress) << "step " << i;
    EXPECT_EQ(s.key, steps[i].key) << "step " << i;
    EXPECT_FALSE(s.done);
  }
  EXPECT_EQ(StateOf(data, contents.At(0)), State::kComplete);
  EXPECT_EQ(StateOf(data, contents.At(1)), State::kInProgress);
  EXPECT_TRUE(IsOpen(Chapter(2))) << "opened by the run";

  EXPECT_TRUE(run->DoWork(0.5));
  const Status end = StatusOf(run);
  EXPECT_TRUE(end.done);
  EXPECT_EQ(end.progress, 1.0);
  EXPECT_EQ(end.key, "PreflightStatusComplete");
  for (UID content : contents.UIDs()) EXPECT_EQ(StateOf(data, content), State::kComplete);
  EXPECT_EQ(ProblemsOf(data, contents.At(0)), 0u);
  EXPECT_EQ(ProblemsOf(data, contents.At(1)), 1u) << "chapter 2's modified link";
  EXPECT_TRUE(IsOpen(Chapter(1))) << "a document that was open stays open";
  for (int n : {2, 3, 4}) EXPECT_FALSE(IsOpen(fDir / "book" / ("chapter-" + std::to_string(n) + ".qdoc")));
  // The processes of the documents the run closed stay, paused with their results, for the book; the
  // run closing them did not send them back to work.
  for (int32 i : {1, 2, 3}) {
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(contents.At(i)));
    InterfacePtr<IPreflightProcess> kept(record->QueryProcess());
    ASSERT_TRUE(kept) << i;
    EXPECT_TRUE(kept->IsPaused()) << i;
    EXPECT_EQ(PreflightProcessState(kept->GetState()), PreflightProcessState::kResultsComplete) << i;
  }
}

TEST_F(PreflightBookControllerTest, AnEmptyRunIsDoneAtOnce) {
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  InterfacePtr<IPreflightBookController> run = Run(Prepare(book));
  const Status before = StatusOf(run);
  EXPECT_TRUE(before.done);
  run->Start(UIDList(::GetDataBase(book)));
  const Status s = StatusOf(run);
  EXPECT_TRUE(s.done);
  EXPECT_EQ(s.progress, 1.0);
  EXPECT_EQ(s.key, "PreflightStatusComplete");
  EXPECT_TRUE(run->DoWork(0.0));
}

TEST_F(PreflightBookControllerTest, AMissingDocumentCannotBeOpenedAndTheNextStartsInTheSameCall) {
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  fs::remove(Chapter(1));
  InterfacePtr<IPreflightBookData> data = Prepare(book);
  InterfacePtr<IPreflightBookController> run = Run(data);
  const UIDList contents = Contents(book);
  run->Start(contents);
  EXPECT_TRUE(run->DoWork(0.5));
  EXPECT_EQ(StateOf(data, contents.At(0)), State::kCannotOpen);
  EXPECT_EQ(StateOf(data, contents.At(1)), State::kComplete);
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kSuccess) << "the failure stays the record's";
}

TEST_F(PreflightBookControllerTest, AnOpenDocumentsLiveProcessIsAdoptedNotDoubled) {
  InterfacePtr<IDocument> open = OpenDocument(Chapter(2));
  InterfacePtr<IPreflightProcess> live = LiveProcess(::GetDataBase(open.get()));
  ASSERT_TRUE(Settle(live));
  const int32 processes = Processes()->GetProcessCount();
  IBookContent* book = OpenBook({"chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = Prepare(book);
  InterfacePtr<IPreflightBookController> run = Run(data);
  run->Start(Contents(book));
  EXPECT_TRUE(run->DoWork(0.5));
  InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(Contents(book).At(0)));
  EXPECT_EQ(record->GetProcessID(), live->GetProcessID());
  EXPECT_EQ(State(record->GetState()), State::kComplete);
  EXPECT_EQ(Processes()->GetProcessCount(), processes);
  EXPECT_EQ(Processes()->FindProcessIndex(live), 0);
  EXPECT_TRUE(IsOpen(Chapter(2)));
}

TEST_F(PreflightBookControllerTest, CancellingWhilePreflightingFailsThatDocumentAndSkipsTheRest) {
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = Prepare(book);
  InterfacePtr<IPreflightBookController> run = Run(data);
  const UIDList contents = Contents(book);
  run->Start(contents);
  for (int i = 0; i < 2; ++i) run->DoWork(0.0);
  ASSERT_EQ(StatusOf(run).key, "PreflightStatusPreflighting");
  run->Cancel();
  EXPECT_TRUE(run->IsCancelling());
  EXPECT_EQ(StatusOf(run).key, "PreflightStatusCancelling");
  EXPECT_TRUE(run->DoWork(0.5));
  EXPECT_EQ(StateOf(data, contents.At(0)), State::kFailed);
  EXPECT_EQ(StateOf(data, contents.At(1)), State::kNeverPreflighted);
  InterfacePtr<IPreflightBookContentData> skipped(data->GetProcessData(contents.At(1)));
  EXPECT_FALSE(skipped->GetFlag());
  EXPECT_FALSE(IsOpen(Chapter(1)));
  EXPECT_FALSE(IsOpen(Chapter(2)));
}

TEST_F(PreflightBookControllerTest, StoppingInTheMiddleClosesWhatTheRunOpened) {
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  InterfacePtr<IPreflightBookController> run = Run(Prepare(book));
  run->Start(Contents(book));
  run->DoWork(0.0);
  ASSERT_TRUE(IsOpen(Chapter(1)));
  run->Stop();
  EXPECT_FALSE(IsOpen(Chapter(1)));
  EXPECT_TRUE(StatusOf(run).done);
}

TEST_F(PreflightBookControllerTest, ADocumentWithNoProfileToCheckItWithFails) {
  // The book names a profile the session does not have: the document's process has nothing to do, so
  // nothing was checked; the document is failed rather than shown clean.
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  InterfacePtr<IPreflightBookData> data = Prepare(book);
  InterfacePtr<IPreflightBookOptions>(data->QueryBookOptions())->SetProfileName(QRString("No such profile"));
  InterfacePtr<IPreflightBookController> run = Run(data);
  run->Start(Contents(book));
  EXPECT_TRUE(run->DoWork(0.5));
  EXPECT_EQ(StateOf(data, Contents(book).At(0)), State::kFailed);
}

TEST_F(PreflightBookControllerTest, ADocumentLeftWithoutAProcessFailsAndTheRunGoesOn) {
  // Whatever keeps a document from getting its process (here a listener takes every new process away
  // while the first document is set up), that document fails and the next is still checked.
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = Prepare(book);
  InterfacePtr<IPreflightBookController> run = Run(data);
  const UIDList contents = Contents(book);
  run->Start(contents);
  run->DoWork(0.0);  // the first document is open
  {
    InterfacePtr<ISubject> session(Hub()->QuerySessionSubject());
    moduletest::Listener takeAway(session, {kPreflightProcessProtocol},
                                  [](ChangeID change, ISubject*, PMIID, void*) {
                                    if (change != kPreflightProcessResetMessage) return;
                                    InterfacePtr<IPreflightProcessManager> processes = Processes();
                                    for (int32 i = processes->GetProcessCount() - 1; i >= 0; --i) {
                                      InterfacePtr<IPreflightProcess> p(processes->QueryNthProcess(i));
                                      if (p && p->GetDocumentID() == 0) processes->RemoveProcess(i);
                                    }
                                  });
    run->DoWork(0.0);  // configuring
  }
  EXPECT_TRUE(run->DoWork(0.5));
  EXPECT_EQ(StateOf(data, contents.At(0)), State::kFailed);
  EXPECT_EQ(StateOf(data, contents.At(1)), State::kComplete);
  EXPECT_FALSE(IsOpen(Chapter(1)));
}

TEST_F(PreflightBookControllerTest, ADocumentEditedDuringTheRunIsCheckedAgain) {
  // Chapter 2 is open and checked (its modified link reported) when the run takes it over. While the
  // run goes on with the next document, the image with that link is deleted: the record goes back to
  // being checked, and once the live process has checked the document again it is complete without
  // the problem.
  InterfacePtr<IDocument> open = OpenDocument(Chapter(2));
  IDataBase* db = ::GetDataBase(open.get());
  InterfacePtr<IPreflightProcess> live = LiveProcess(db);
  ASSERT_TRUE(Settle(live));
  IBookContent* book = OpenBook({"chapter-2.qdoc", "chapter-1.qdoc"});
  InterfacePtr<IPreflightBookData> data = Prepare(book);
  InterfacePtr<IPreflightBookController> run = Run(data);
  const UIDList contents = Contents(book);
  run->Start(contents);
  for (int i = 0; i < 4; ++i) run->DoWork(0.0);
  ASSERT_EQ(StateOf(data, contents.At(0)), State::kComplete);
  ASSERT_EQ(ProblemsOf(data, contents.At(0)), 1u);

  const std::vector<UID> images = db->GetUIDsOfClass(kImageItemBoss);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_EQ(hostdoc::DeletePageItem(UIDRef(db, images[0])), kSuccess);
  EXPECT_EQ(StateOf(data, contents.At(0)), State::kInProgress);
  EXPECT_TRUE(run->DoWork(0.5));
  ASSERT_TRUE(Settle(live));
  EXPECT_EQ(StateOf(data, contents.At(0)), State::kComplete);
  EXPECT_EQ(ProblemsOf(data, contents.At(0)), 0u);
  EXPECT_EQ(StateOf(data, contents.At(1)), State::kComplete);
}

}  // namespace
