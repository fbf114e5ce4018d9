// The idle-loop tests' recording task and fixture.
#include "IdleTestSupport.h"

namespace idletest {

// Runs of the test task are recorded as text lines that the tests compare as a whole. The log, the
// count of destroyed tasks and the start time are function-local statics that outlive a fixture,
// so its constructor has to reset them. That constructor also applies the test boss's definition
// and finishes the startup, in that order, before NewTask can create a task. Installing and
// uninstalling look up the manager on the session and do nothing without one.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

int32& DestroyedTasks() {
  static int32 n = 0;
  return n;
}

int64& StartMs() {
  static int64 start = 0;
  return start;
}

uint32 TestTask::RunTask(uint32, IdleTimer* timer) {
  std::string line = tag + "@" + std::to_string(HostClock::NowMilliseconds() - StartMs());
  if (logRemaining) line += " left " + std::to_string(timer->RemainingTime());
  Log().push_back(line);
  // The cost comes after the log line, so a line shows the time and allowance at the run's start:
  // three tasks of 30 ms log 0, 30 and 60.
  if (costMs > 0) HostClock::Get()->AdvanceNanoseconds(costMs * 1000000);
  if (onRun) onRun(*this);
  // Read after onRun, so a hook that changes the interval decides this very answer.
  return interval;
}

void TestTask::InstallTask(uint32 delayMs) {
  InterfacePtr<IIdleTaskMgr> mgr(GetExecutionContextSession(), kIdleTaskMgrIID);
  if (installed || !mgr) return;
  installed = true;
  mgr->AddTask(this, delayMs);
}

void TestTask::UninstallTask() {
  InterfacePtr<IIdleTaskMgr> mgr(GetExecutionContextSession(), kIdleTaskMgrIID);
  if (!installed || !mgr) return;
  mgr->RemoveTask(this);
  installed = false;
}

namespace {
constexpr ImplementationID kTestTaskImpl{70141};

hostkernel::DefinitionSet TestClasses() {
  hostkernel::DefinitionSet set;
  set.source = "idle tests";
  set.implementations.push_back(hostkernel::MakeHostImplementation<TestTask>(kTestTaskImpl, "kTestTaskImpl"));
  set.classes.push_back({kTestTaskBoss, "kTestTaskBoss", {}, {{kIdleTaskIID, kTestTaskImpl}}});
  return set;
}
}  // namespace

IdleFixture::IdleFixture() : fSession(hostkernel::ScopedSession::Startup::kLeaveOpen) {
  Log().clear();
  DestroyedTasks() = 0;
  EXPECT_TRUE(fSession.status().ok()) << fSession.status().message;
  hostkernel::Status s = hostkernel::ApplyDefinitions(TestClasses());
  EXPECT_TRUE(s.ok()) << s.message;
  EXPECT_TRUE(hostkernel::FinishStartup().ok());
  fStart = HostClock::NowMilliseconds();
  StartMs() = fStart;
}

IdleFixture::~IdleFixture() = default;

InterfacePtr<IIdleTask> IdleFixture::NewTask(const std::string& tag, uint32 interval) {
  InterfacePtr<IIdleTask> t(static_cast<IIdleTask*>(CreateObject(kTestTaskBoss, kIdleTaskIID)));
  EXPECT_TRUE(t);
  Test(t)->tag = tag;
  Test(t)->interval = interval;
  return t;
}

InterfacePtr<IIdleTaskMgr> IdleFixture::Mgr() {
  return InterfacePtr<IIdleTaskMgr>(GetExecutionContextSession(), kIdleTaskMgrIID);
}

int64 IdleFixture::Elapsed() const { return HostClock::NowMilliseconds() - fStart; }

}  // namespace idletest
