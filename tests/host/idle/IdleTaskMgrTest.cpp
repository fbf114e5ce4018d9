// The idle-task manager: due times, intervals, order, allowance, adding twice and removal.
#include "host/IIdleTaskMgr.h"

#include "IdleTestSupport.h"

namespace idletest {
namespace {

using Lines = std::vector<std::string>;

class IdleTaskMgrTest : public IdleFixture {};

TEST_F(IdleTaskMgrTest, TasksRunAtTheirIntervalsUnderTheManualClock) {
  // Table: tasks (tag, first delay, interval), the clock advanced by `step` ms before each of `turns`
  // turns after the first -> which task ran when. Ties go by the order the tasks were added; a task
  // that is overdue runs once per turn.
  struct TaskSpec {
    const char* tag;
    uint32 delay;
    uint32 interval;
  };
  struct Case {
    std::vector<TaskSpec> tasks;
    int64 step;
    int32 turns;
    Lines ran;
  };
  const Case cases[] = {
      {{{"A", 0, 100}, {"B", 50, 30}},
       10,
       20,
       {"A@0", "B@50", "B@80", "A@100", "B@110", "B@140", "B@170", "A@200", "B@200"}},
      {{{"A", 0, 10}}, 35, 2, {"A@0", "A@35", "A@70"}},
      {{{"A", 20, 0}, {"B", 0, 1000}}, 10, 3, {"B@0", "A@20", "A@30"}},
      {{{"A", 0, IIdleTask::kEndOfTime}}, 500, 4, {"A@0"}},
  };
  for (const Case& c : cases) {
    Log().clear();
    const int64 base = HostClock::NowMilliseconds();
    StartMs() = base;
    std::vector<InterfacePtr<IIdleTask>> tasks;
    for (const TaskSpec& t : c.tasks) {
      tasks.push_back(NewTask(t.tag, t.interval));
      Mgr()->AddTask(tasks.back(), t.delay);
    }
    Mgr()->RunDueTasks(1000, IIdleTask::kNoFlags);
    for (int32 i = 0; i < c.turns; ++i) {
      fClock.AdvanceMilliseconds(c.step);
      Mgr()->RunDueTasks(1000, IIdleTask::kNoFlags);
    }
    EXPECT_EQ(Log(), c.ran) << c.tasks.front().tag << " step " << c.step;
    for (auto& t : tasks) Mgr()->RemoveTask(t);
  }
}

TEST_F(IdleTaskMgrTest, TheAllowanceEndsATurnAndEachTaskSeesWhatIsLeft) {
  // Three due tasks each taking 30 ms under a 70 ms allowance: the first sees 70, the second 40, the
  // third 10; with 50 ms the third waits for the next turn and runs first then.
  auto a = NewTask("A", 1000), b = NewTask("B", 1000), c = NewTask("C", 1000);
  for (IIdleTask* t : {a.get(), b.get(), c.get()}) {
    Test(t)->costMs = 30;
    Test(t)->logRemaining = true;
    Mgr()->AddTask(t, 0);
  }
  EXPECT_EQ(Mgr()->RunDueTasks(70, 0), 3);
  EXPECT_EQ(Log(), (Lines{"A@0 left 70", "B@30 left 40", "C@60 left 10"}));

  Log().clear();
  fClock.AdvanceMilliseconds(1000);
  EXPECT_EQ(Mgr()->RunDueTasks(50, 0), 2);
  EXPECT_EQ(Mgr()->RunDueTasks(50, 0), 1);
  EXPECT_EQ(Log(), (Lines{"A@1090 left 50", "B@1120 left 20", "C@1150 left 50"}));
}

TEST_F(IdleTaskMgrTest, AddingATaskTwiceKeepsOneEntryWithTheNewDelay) {
  // One entry; it is due after the second delay.
  auto a = NewTask("A", 100);
  Mgr()->AddTask(a, 0);
  Mgr()->AddTask(a, 300);
  EXPECT_EQ(Mgr()->GetTaskCount(), 1);
  EXPECT_EQ(Mgr()->GetNextDueTime() - HostClock::NowMilliseconds(), 300);
  fClock.AdvanceMilliseconds(299);
  EXPECT_EQ(Mgr()->RunDueTasks(50, 0), 0);
  fClock.AdvanceMilliseconds(1);
  EXPECT_EQ(Mgr()->RunDueTasks(50, 0), 1);
}

TEST_F(IdleTaskMgrTest, InstallingTwiceInstallsOnceAndUninstallingFirstDoesNothing) {
  // The task's own installed flag and the manager agree: one entry, then none.
  auto a = NewTask("A", 100);
  a->UninstallTask();
  EXPECT_EQ(Mgr()->GetTaskCount(), 0);
  a->InstallTask(0);
  a->InstallTask(0);
  EXPECT_EQ(Mgr()->GetTaskCount(), 1);
  EXPECT_TRUE(Mgr()->IsInstalled(a));
  a->UninstallTask();
  EXPECT_EQ(Mgr()->GetTaskCount(), 0);
  EXPECT_FALSE(Mgr()->IsInstalled(a));
}

TEST_F(IdleTaskMgrTest, TasksMayRemoveThemselvesAndOthersWhileTheyRun) {
  // A removes itself and B (due in the same turn, after it): B never runs; C still does.
  auto a = NewTask("A", 10), b = NewTask("B", 10), c = NewTask("C", 10);
  for (IIdleTask* t : {a.get(), b.get(), c.get()}) Mgr()->AddTask(t, 0);
  Test(a)->onRun = [&](TestTask& self) {
    Mgr()->RemoveTask(&self);
    Mgr()->RemoveTask(b);
  };
  Mgr()->RunDueTasks(100, 0);
  fClock.AdvanceMilliseconds(10);
  Mgr()->RunDueTasks(100, 0);
  EXPECT_EQ(Log(), (Lines{"A@0", "C@0", "C@10"}));
  EXPECT_EQ(Mgr()->GetTaskCount(), 1);
}

TEST_F(IdleTaskMgrTest, TheManagerKeepsItsTasksAliveUntilItRemovesThem) {
  // The task outlives its creator's reference while installed and goes when removed.
  IIdleTask* raw;
  {
    auto a = NewTask("A", 10);
    raw = a.get();
    Mgr()->AddTask(a, 0);
  }
  EXPECT_EQ(DestroyedTasks(), 0);
  EXPECT_EQ(Mgr()->RunDueTasks(10, 0), 1);
  Mgr()->RemoveTask(raw);
  EXPECT_EQ(DestroyedTasks(), 1);
}

TEST_F(IdleTaskMgrTest, WithoutTasksNothingIsDue) {
  // No entry: the next due time is -1 and a turn runs nothing; nil is ignored.
  Mgr()->AddTask(nullptr, 0);
  EXPECT_EQ(Mgr()->GetNextDueTime(), -1);
  EXPECT_EQ(Mgr()->RunDueTasks(50, 0), 0);
}

}  // namespace
}  // namespace idletest
