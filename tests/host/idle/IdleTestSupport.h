// A recording idle task and a session under a manual clock, for the idle-loop tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/IClock.h"
#include "host/IIdleTask.h"
#include "host/IIdleTaskMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace idletest {

constexpr ClassID kTestTaskBoss{70140};

// "A@150" for each run: the task's tag and the milliseconds since the fixture started.
std::vector<std::string>& Log();
int32& DestroyedTasks();

class TestTask : public CQRUnknown<IIdleTask> {
 public:
  using CQRUnknown::CQRUnknown;
  ~TestTask() { ++DestroyedTasks(); }
  uint32 RunTask(uint32 flags, IdleTimer* timer) override;
  void InstallTask(uint32 delayMs) override;
  void UninstallTask() override;
  const char* TaskName() override { return "TestIdleTask"; }

  std::string tag = "?";
  uint32 interval = 0;
  // Milliseconds of the manual clock one run takes.
  int64 costMs = 0;
  bool logRemaining = false;
  std::function<void(TestTask&)> onRun;
  bool installed = false;
};

class IdleFixture : public ::testing::Test {
 protected:
  IdleFixture();
  ~IdleFixture() override;

  InterfacePtr<IIdleTask> NewTask(const std::string& tag, uint32 interval);
  static TestTask* Test(IIdleTask* t) { return static_cast<TestTask*>(t); }
  InterfacePtr<IIdleTaskMgr> Mgr();
  int64 Elapsed() const;

  ManualClock fClock;
  ScopedClock fUseClock{&fClock};
  hostkernel::ScopedSession fSession;
  int64 fStart;
};

// The fixture's start, for the log.
int64& StartMs();

}  // namespace idletest
