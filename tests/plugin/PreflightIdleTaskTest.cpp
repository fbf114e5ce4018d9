// The preflight idle task: the interval it answers and its installation.
#include <gtest/gtest.h>

#include "FakeManagers.h"
#include "PlugInTestSession.h"
#include "host/IClock.h"
#include "host/IIdleTaskMgr.h"
#include "host/IdleDriver.h"
#include "host/IdleTimer.h"
#include "host/Session.h"
#include "plugin/PreflightIDs.h"

namespace {

using preflighttest::Fake;

class PreflightIdleTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fSession.status().ok()) << fSession.status().message; }

  void Install(uint32 fakes) {
    std::string error;
    ASSERT_TRUE(preflighttest::InstallFakes(fakes, &error)) << error;
  }
  InterfacePtr<IIdleTask> Task() const {
    return InterfacePtr<IIdleTask>(GetExecutionContextSession(), kPreflightIdleTaskIID);
  }
  InterfacePtr<IIdleTaskMgr> TaskMgr() const {
    return InterfacePtr<IIdleTaskMgr>(GetExecutionContextSession(), kIdleTaskMgrIID);
  }
  uint32 Run() {
    HostIdleTimer timer(50);
    return Task()->RunTask(IIdleTask::kNoFlags, &timer);
  }

  ManualClock fClock;
  ScopedClock fClockInstalled{&fClock};
  preflighttest::PlugInTestSession fSession;
};

TEST_F(PreflightIdleTaskTest, AnswersFiveHundredWithoutAnyManager) {
  // No preflight manager on the session: nothing to do, come back in 500 ms.
  ASSERT_TRUE(Task());
  EXPECT_EQ(Run(), 500u);
}

TEST_F(PreflightIdleTaskTest, AnswersFiveHundredWithoutAProcessManager) {
  // A preflight manager without a process manager: 500 ms.
  Install(uint32(Fake::kPreflightManager));
  EXPECT_EQ(Run(), 500u);
}

TEST_F(PreflightIdleTaskTest, NoActiveProcessTouchesNoProcess) {
  // With no active process the task answers 500 ms and never asks for pending work.
  Install(Fake::kPreflightManager | Fake::kProcessManager);
  preflighttest::FakeProcessManager().activeProcesses = 0;
  EXPECT_EQ(Run(), 500u);
  EXPECT_EQ(preflighttest::FakeProcessManager().pendingWorkCalls, 0);
}

TEST_F(PreflightIdleTaskTest, PassesOnTheProcessManagersIntervalButNeverZero) {
  // The interval the process manager sets is the answer; 0 becomes 500 ms.
  Install(Fake::kPreflightManager | Fake::kProcessManager);
  struct Case {
    uint32 set;
    uint32 answer;
  };
  const Case cases[] = {{0, 500}, {1, 1}, {250, 250}, {500, 500}};
  for (const Case& c : cases) {
    auto& fake = preflighttest::FakeProcessManager();
    fake.activeProcesses = 2;
    fake.intervalToSet = c.set;
    fake.pendingWorkCalls = 0;
    EXPECT_EQ(Run(), c.answer) << c.set;
    EXPECT_EQ(fake.pendingWorkCalls, 1);
    EXPECT_FALSE(fake.lastForce);
    EXPECT_TRUE(fake.lastTimerWasGiven);
  }
}

TEST_F(PreflightIdleTaskTest, InstallingTwiceInstallsOnce) {
  // A second InstallTask keeps one entry; UninstallTask removes it; removing again does nothing.
  InterfacePtr<IIdleTask> task = Task();
  InterfacePtr<IIdleTaskMgr> mgr = TaskMgr();
  ASSERT_TRUE(task);
  ASSERT_TRUE(mgr);
  const int32 before = mgr->GetTaskCount();
  task->InstallTask(0);
  task->InstallTask(0);
  EXPECT_EQ(mgr->GetTaskCount(), before + 1);
  EXPECT_TRUE(mgr->IsInstalled(task));
  task->UninstallTask();
  EXPECT_FALSE(mgr->IsInstalled(task));
  EXPECT_EQ(mgr->GetTaskCount(), before);
  task->UninstallTask();
  EXPECT_EQ(mgr->GetTaskCount(), before);
}

TEST_F(PreflightIdleTaskTest, UninstallBeforeInstallDoesNothing) {
  // Removing a task that was never installed leaves the manager as it was; installing still works.
  InterfacePtr<IIdleTask> task = Task();
  InterfacePtr<IIdleTaskMgr> mgr = TaskMgr();
  ASSERT_TRUE(task);
  ASSERT_TRUE(mgr);
  const int32 before = mgr->GetTaskCount();
  task->UninstallTask();
  EXPECT_EQ(mgr->GetTaskCount(), before);
  task->InstallTask(0);
  EXPECT_TRUE(mgr->IsInstalled(task));
  task->UninstallTask();
}

TEST_F(PreflightIdleTaskTest, TheIdleLoopRunsTheInstalledTask) {
  // Installed with delay 0, the task runs at the next turn of the idle loop and asks for work.
  Install(Fake::kPreflightManager | Fake::kProcessManager);
  preflighttest::FakeProcessManager().activeProcesses = 1;
  preflighttest::FakeProcessManager().intervalToSet = 250;
  InterfacePtr<IIdleTask> task = Task();
  ASSERT_TRUE(task);
  task->InstallTask(0);
  EXPECT_GE(IdleDriver::RunOnce(), 1);
  EXPECT_EQ(preflighttest::FakeProcessManager().pendingWorkCalls, 1);
  task->UninstallTask();
}

TEST_F(PreflightIdleTaskTest, TaskName) {
  // The task's listing name.
  ASSERT_TRUE(Task());
  EXPECT_STREQ(Task()->TaskName(), "PreflightIdleTask");
}

}  // namespace
