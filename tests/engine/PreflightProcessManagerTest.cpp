// The process manager: hold-backs and the idle interval under a manual clock, the process list, IDs,
// announcements and what a document's close does to its processes.
#include <gtest/gtest.h>

#include "ManagersTestSession.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcessManager.h"
#include "host/IClock.h"
#include "host/IDocument.h"
#include "host/IIdleTask.h"
#include "host/IIdleTaskMgr.h"
#include "host/IObserver.h"
#include "host/IdleTimer.h"
#include "host/Session.h"
#include "plugin/PreflightIDs.h"

namespace {

using enginetest::AsFake;
using enginetest::FakeProcess;
using enginetest::ProcessLog;

class PreflightProcessManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fProcesses =
        InterfacePtr<IPreflightProcessManager>(GetExecutionContextSession(), kPreflightProcessManagerIID);
    fManager = InterfacePtr<IPreflightManager>(GetExecutionContextSession(), kPreflightManagerIID);
    ASSERT_TRUE(fProcesses && fManager);
  }

  // A new process of the document (0: none) in the given state and phase.
  FakeProcess* AddProcess(uint32 documentID, uint32 state = 3, uint32 phase = 2) {
    InterfacePtr<IPreflightProcess> p(fProcesses->CreateProcess());
    FakeProcess* fake = AsFake(p);
    fake->documentID = documentID;
    fake->state = state;
    fake->phase = phase;
    return fake;
  }

  InterfacePtr<IDocument> NewDocument() {
    IDocument* raw = nullptr;
    EXPECT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    return InterfacePtr<IDocument>(raw);
  }

  // One non-forced idle call with a generous allowance; answers the interval it sets.
  uint32 RunPending() {
    HostIdleTimer timer(50);
    uint32 interval = 12345;
    fProcesses->ProcessPendingWork(&timer, false, &interval);
    return interval;
  }

  ManualClock fClock;
  ScopedClock fClockInstalled{&fClock};
  enginetest::ManagersTestSession fSession;
  InterfacePtr<IPreflightProcessManager> fProcesses;
  InterfacePtr<IPreflightManager> fManager;
};

TEST_F(PreflightProcessManagerTest, WithoutProcessesTheIntervalIsFiveHundred) {
  // Nothing to run: the idle task is told 500 ms.
  EXPECT_EQ(RunPending(), 500u);
}

TEST_F(PreflightProcessManagerTest, AnInvalidationHoldsEveryProcessBackHalfASecond) {
  // After SetNextRunTime(0.5, all) nothing runs until the time is up, and the interval is the time
  // left in whole milliseconds.
  AddProcess(0);
  fProcesses->SetNextRunTime(0.5, nullptr);
  struct Case {
    int64 advanceMs;
    uint32 interval;
    bool ran;
  };
  const Case cases[] = {{0, 500, false}, {200, 300, false}, {299, 1, false}, {1, 1, true}};
  for (const Case& c : cases) {
    fClock.AdvanceMilliseconds(c.advanceMs);
    ProcessLog().clear();
    EXPECT_EQ(RunPending(), c.interval) << c.advanceMs;
    EXPECT_EQ(!ProcessLog().empty(), c.ran) << c.advanceMs;
  }
}

TEST_F(PreflightProcessManagerTest, ADocumentHoldBackSkipsItsProcessesAndBoundsTheInterval) {
  // A document held back 2.0 s: its ready process is skipped and must not bring the idle task back
  // in 1 ms; the interval is the time left when that is under 500 ms, else 500 ms.
  InterfacePtr<IDocument> doc = NewDocument();
  FakeProcess* p = AddProcess(fManager->GetDocumentIDOf(doc), 3, 2);
  fProcesses->SetNextRunTime(2.0, doc);
  struct Case {
    int64 elapsedMs;  // since the hold-back began
    uint32 interval;
    bool ran;
  };
  const Case cases[] = {{1200, 500, false}, {1800, 200, false}, {2001, 1, true}};
  int64 elapsed = 0;
  for (const Case& c : cases) {
    fClock.AdvanceMilliseconds(c.elapsedMs - elapsed);
    elapsed = c.elapsedMs;
    ProcessLog().clear();
    EXPECT_EQ(RunPending(), c.interval) << c.elapsedMs;
    EXPECT_EQ(ProcessLog() == std::vector<std::string>{std::to_string(p->processID) + ":Process"}, c.ran)
        << c.elapsedMs;
  }
}

TEST_F(PreflightProcessManagerTest, AHeldBackWaitingProcessDoesNotShortenTheInterval) {
  // A waiting process whose document is held back 1.2 s more leaves the interval at 500 ms, while
  // a waiting process of another document brings it to 250 ms.
  InterfacePtr<IDocument> held = NewDocument();
  InterfacePtr<IDocument> free = NewDocument();
  AddProcess(fManager->GetDocumentIDOf(held), 2, 1);
  fProcesses->SetNextRunTime(2.0, held);
  fClock.AdvanceMilliseconds(800);
  EXPECT_EQ(RunPending(), 500u);
  AddProcess(fManager->GetDocumentIDOf(free), 2, 1);
  EXPECT_EQ(RunPending(), 250u);
}

TEST_F(PreflightProcessManagerTest, TheIntervalFollowsTheProcessesPhases) {
  // Waiting processes call back in 250 ms, one with work ready in 1 ms; inactive ones change nothing.
  struct Case {
    std::vector<std::pair<uint32, uint32>> processes;  // {state, phase}
    uint32 interval;
  };
  const Case cases[] = {
      {{{5, 0}}, 500}, {{{2, 1}}, 250}, {{{3, 2}}, 1}, {{{2, 1}, {4, 2}, {0, 0}}, 1}, {{{5, 0}, {2, 1}}, 250},
  };
  for (const Case& c : cases) {
    while (fProcesses->GetProcessCount() > 0) fProcesses->RemoveProcess(0);
    for (const auto& [state, phase] : c.processes) AddProcess(0, state, phase);
    EXPECT_EQ(RunPending(), c.interval) << c.processes.size();
  }
}

TEST_F(PreflightProcessManagerTest, ForcedWorkIgnoresEveryHoldBack) {
  // Force, or no timer at all, runs every active process despite both kinds of hold-back.
  InterfacePtr<IDocument> doc = NewDocument();
  FakeProcess* held = AddProcess(fManager->GetDocumentIDOf(doc));
  FakeProcess* paused = AddProcess(0);
  paused->paused = kTrue;
  fProcesses->SetNextRunTime(2.0, doc);
  fProcesses->SetNextRunTime(0.5, nullptr);
  ProcessLog().clear();
  fProcesses->ProcessPendingWork(nullptr, false, nullptr);
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{std::to_string(held->processID) + ":Process(forced)"}));
  ProcessLog().clear();
  HostIdleTimer timer(50);
  fProcesses->ProcessPendingWork(&timer, true, nullptr);
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{std::to_string(held->processID) + ":Process(forced)"}));
}

TEST_F(PreflightProcessManagerTest, AHoldBackOnlyMovesLater) {
  // An earlier end than the one recorded leaves the entry as it was.
  AddProcess(0);
  fProcesses->SetNextRunTime(2.0, nullptr);
  fProcesses->SetNextRunTime(0.5, nullptr);
  EXPECT_EQ(RunPending(), 2000u);
  fProcesses->SetNextRunTime(3.0, nullptr);
  EXPECT_EQ(RunPending(), 3000u);
}

TEST_F(PreflightProcessManagerTest, ProcessIDsAndJobNumbersCountFromTheirStarts) {
  // The first process gets ID 1, the next 2; job numbers start at 10000; neither is reused.
  FakeProcess* first = AddProcess(0);
  FakeProcess* second = AddProcess(0);
  EXPECT_EQ(first->processID, 1u);
  EXPECT_EQ(second->processID, 2u);
  fProcesses->RemoveProcess(0);
  EXPECT_EQ(AddProcess(0)->processID, 3u);
  EXPECT_EQ(fProcesses->NewJobNumber(), 10000u);
  EXPECT_EQ(fProcesses->NewJobNumber(), 10001u);
}

TEST_F(PreflightProcessManagerTest, FindsProcessesByTargetIDAndInterface) {
  // The find operations answer the first match's index, -1 when none; QueryProcess answers nil then.
  FakeProcess* a = AddProcess(7);
  FakeProcess* b = AddProcess(7);
  b->targetClass = kLiveDocPreflightBoss;
  EXPECT_EQ(fProcesses->FindProcessIndexByTarget(kLiveDocPreflightBoss, 7), 1);
  EXPECT_EQ(fProcesses->FindProcessIndexByTarget(kLiveDocPreflightBoss, 8), -1);
  EXPECT_EQ(fProcesses->FindProcessIndexByID(a->processID), 0);
  EXPECT_EQ(fProcesses->FindProcessIndexByID(99), -1);
  EXPECT_EQ(fProcesses->FindProcessIndex(b), 1);
  EXPECT_EQ(fProcesses->FindProcessIndex(nullptr), -1);
  EXPECT_EQ(InterfacePtr<IPreflightProcess>(fProcesses->QueryProcess(99)).get(), nullptr);
  EXPECT_EQ(InterfacePtr<IPreflightProcess>(fProcesses->QueryNthProcess(2)).get(), nullptr);
  EXPECT_EQ(fProcesses->GetActiveProcessCount(), 2);
  a->state = 5;
  EXPECT_EQ(fProcesses->GetActiveProcessCount(), 1);
}

TEST_F(PreflightProcessManagerTest, FindsEveryProcessOfADocumentAndBroadcastsToAllInOrder) {
  // HasProcessForDocument stops at the first match without a list and lists every match with one;
  // invalidations and settings changes reach every process in creation order.
  InterfacePtr<IDocument> doc = NewDocument();
  InterfacePtr<IDocument> none = NewDocument();
  const uint32 id = fManager->GetDocumentIDOf(doc);
  AddProcess(id);
  AddProcess(0);
  AddProcess(id);
  std::vector<int32> indexes;
  EXPECT_TRUE(fProcesses->HasProcessForDocument(doc, nullptr));
  EXPECT_TRUE(fProcesses->HasProcessForDocument(doc, &indexes));
  EXPECT_EQ(indexes, (std::vector<int32>{0, 2}));
  EXPECT_FALSE(fProcesses->HasProcessForDocument(none, nullptr));
  EXPECT_FALSE(fProcesses->HasProcessForDocument(nullptr, nullptr));
  ProcessLog().clear();
  fProcesses->BroadcastInvalidateObject(PreflightObjectID(ClassID{80386}, id, 0, nullptr));
  fProcesses->BroadcastSettingsChange(nullptr);
  EXPECT_EQ(ProcessLog(),
            (std::vector<std::string>{"1:InvalidateObject", "2:InvalidateObject", "3:InvalidateObject",
                                      "1:HandleChange", "2:HandleChange", "3:HandleChange"}));
}

TEST_F(PreflightProcessManagerTest, CreatingAndRemovingAnnounceAReset) {
  // Each CreateProcess and RemoveProcess sends 80595 on the process protocol of the session subject.
  InterfacePtr<IObserver> observer(
      static_cast<IObserver*>(CreateObject(enginetest::kAnnouncementObserverBoss, kObserverIID)));
  ASSERT_TRUE(observer);
  observer->AutoAttach();
  AddProcess(0);
  fProcesses->RemoveProcess(0);
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{"announce:80595", "announce:80595"}));
}

TEST_F(PreflightProcessManagerTest, ClosingADocumentRemovesItsProcessesUnlessTheyAreKept) {
  // The close resets and removes a process of the document; one whose OptionB is false stays and,
  // since the closed document had unsaved changes, starts over; a process of another document is
  // untouched.
  InterfacePtr<IDocument> doc = NewDocument();
  InterfacePtr<IDocument> other = NewDocument();
  const uint32 id = fManager->GetDocumentIDOf(doc);
  FakeProcess* live = AddProcess(id);
  FakeProcess* kept = AddProcess(id);
  kept->optionB = kFalse;
  AddProcess(fManager->GetDocumentIDOf(other));
  const uint32 liveID = live->processID, keptID = kept->processID;
  ProcessLog().clear();
  fProcesses->HandleDocumentClosed(doc);
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{std::to_string(keptID) + ":InvalidateAll",
                                                    std::to_string(liveID) + ":Reset"}));
  EXPECT_EQ(fProcesses->GetProcessCount(), 2);
  EXPECT_EQ(fProcesses->FindProcessIndexByID(liveID), -1);
  EXPECT_EQ(fProcesses->FindProcessIndexByID(keptID), 0);
}

TEST_F(PreflightProcessManagerTest, ClosingForgetsTheDocumentsHoldBack) {
  // A closed document's hold-back is erased with it.
  InterfacePtr<IDocument> doc = NewDocument();
  FakeProcess* kept = AddProcess(fManager->GetDocumentIDOf(doc));
  kept->optionB = kFalse;
  fProcesses->SetNextRunTime(2.0, doc);
  EXPECT_EQ(RunPending(), 500u);
  fProcesses->HandleDocumentClosed(doc);
  ProcessLog().clear();
  // The document is still open here (only the manager was told), so its process runs at once.
  EXPECT_EQ(RunPending(), 1u);
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{std::to_string(kept->processID) + ":Process"}));
}

TEST_F(PreflightProcessManagerTest, StartupInstallsTheIdleTaskAndShutdownEmptiesTheList) {
  // Startup installs the preflight idle task; Shutdown removes it and resets every process, first
  // to last, before it goes.
  InterfacePtr<IIdleTaskMgr> tasks(GetExecutionContextSession(), kIdleTaskMgrIID);
  InterfacePtr<IIdleTask> task(GetExecutionContextSession(), kPreflightIdleTaskIID);
  fProcesses->Startup();
  EXPECT_TRUE(tasks->IsInstalled(task));
  AddProcess(0);
  AddProcess(0);
  ProcessLog().clear();
  fProcesses->Shutdown();
  EXPECT_FALSE(tasks->IsInstalled(task));
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{"1:Reset", "2:Reset"}));
  EXPECT_EQ(fProcesses->GetProcessCount(), 0);
}

TEST_F(PreflightProcessManagerTest, TheIdleTaskAnswersTheManagersInterval) {
  // Under the manual clock, the installed idle task answers 500 ms without work, 1 ms with work
  // ready, and the time left while a document is held back.
  InterfacePtr<IIdleTask> task(GetExecutionContextSession(), kPreflightIdleTaskIID);
  auto run = [&task] {
    HostIdleTimer timer(50);
    return task->RunTask(IIdleTask::kNoFlags, &timer);
  };
  EXPECT_EQ(run(), 500u);
  InterfacePtr<IDocument> doc = NewDocument();
  AddProcess(fManager->GetDocumentIDOf(doc), 3, 2);
  fProcesses->SetNextRunTime(2.0, doc);
  EXPECT_EQ(run(), 500u);
  fClock.AdvanceMilliseconds(1700);
  EXPECT_EQ(run(), 300u);
  fClock.AdvanceMilliseconds(300);
  EXPECT_EQ(run(), 1u);
}

TEST_F(PreflightProcessManagerTest, TheHostsIdleLoopCallsBackWhenTheHoldBackEnds) {
  // Installed by Startup, the task is run by the host's idle loop; after each run it is next due
  // after the interval it answered: 500 ms while a document's 2.0 s hold-back has long to go, then
  // the time left, then 1 ms once the process runs.
  InterfacePtr<IIdleTaskMgr> tasks(GetExecutionContextSession(), kIdleTaskMgrIID);
  InterfacePtr<IDocument> doc = NewDocument();
  AddProcess(fManager->GetDocumentIDOf(doc), 3, 2);
  fProcesses->SetNextRunTime(2.0, doc);
  fProcesses->Startup();
  struct Case {
    int64 advanceMs;  // before the loop turns
    int64 nextDueInMs;
    bool ran;
  };
  const Case cases[] = {
      {0, 500, false}, {500, 500, false}, {500, 500, false}, {700, 300, false}, {300, 1, true}};
  for (const Case& c : cases) {
    fClock.AdvanceMilliseconds(c.advanceMs);
    ProcessLog().clear();
    EXPECT_EQ(tasks->RunDueTasks(50, IIdleTask::kNoFlags), 1);
    EXPECT_EQ(tasks->GetNextDueTime() - HostClock::NowMilliseconds(), c.nextDueInMs);
    EXPECT_EQ(!ProcessLog().empty(), c.ran);
  }
  fProcesses->Shutdown();
}

}  // namespace
