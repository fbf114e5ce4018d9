// The idle loop: turns, waiting for the next due task on a manual clock, timeouts.
#include "host/IdleDriver.h"

#include "IdleTestSupport.h"

namespace idletest {
namespace {

using Lines = std::vector<std::string>;

class IdleDriverTest : public IdleFixture {};

TEST_F(IdleDriverTest, RunUntilMovesTheManualClockToEachDueTask) {
  // A task every 500 ms: the third run is reached at 1000 ms of host time, without sleeping.
  auto a = NewTask("A", 500);
  a->InstallTask(0);
  int32 runs = 0;
  Test(a)->onRun = [&](TestTask&) { ++runs; };
  EXPECT_TRUE(IdleDriver::RunUntil([&] { return runs >= 3; }, 10000));
  EXPECT_EQ(Log(), (Lines{"A@0", "A@500", "A@1000"}));
  EXPECT_EQ(Elapsed(), 1000);
  a->UninstallTask();
}

TEST_F(IdleDriverTest, RunUntilGivesUpAtItsTimeout) {
  // Table: (task interval, timeout) -> answer and host time spent; a task that always wants to run
  // again cannot hold the loop past its timeout.
  struct Case {
    uint32 interval;
    uint32 timeout;
    int64 elapsed;
  };
  const Case cases[] = {{700, 2000, 2000}, {0, 5, 5}};
  for (const Case& c : cases) {
    const int64 before = HostClock::NowMilliseconds();
    auto a = NewTask("A", c.interval);
    a->InstallTask(0);
    EXPECT_FALSE(IdleDriver::RunUntil([] { return false; }, c.timeout));
    EXPECT_EQ(HostClock::NowMilliseconds() - before, c.elapsed) << c.interval;
    a->UninstallTask();
  }
}

TEST_F(IdleDriverTest, OnABatchClockWaitingCostsNoTimeOfItsBase) {
  // A batch clock over the fixture's clock, which nobody moves: the loop skips every wait, so the
  // tasks run at the same host times and in the same order as if it had waited (A every 500 ms, B
  // once after its 2000 ms delay, after A at the tie), and the base clock has not moved at all.
  BatchClock batch(&fClock);
  ScopedClock use(&batch);
  auto a = NewTask("A", 500);
  auto b = NewTask("B", IIdleTask::kEndOfTime);
  a->InstallTask(0);
  b->InstallTask(2000);
  bool bRan = false;
  Test(b)->onRun = [&](TestTask&) { bRan = true; };
  EXPECT_TRUE(IdleDriver::RunUntil([&] { return bRan; }, 10000));
  EXPECT_EQ(Log(), (Lines{"A@0", "A@500", "A@1000", "A@1500", "A@2000", "B@2000"}));
  EXPECT_EQ(batch.SkippedNanoseconds(), int64(2000) * 1000000);
  EXPECT_EQ(fClock.NowNanoseconds() / 1000000, fStart);
  a->UninstallTask();
  b->UninstallTask();
}

TEST_F(IdleDriverTest, TheWallLimitStopsARunThatNeverReachesItsHostTimeout) {
  // A task that always wants to run again moves the manual clock a millisecond a turn: the host
  // timeout (weeks) is out of reach, and the real-time guard ends the run.
  auto a = NewTask("A", 0);
  a->InstallTask(0);
  IdleDriver::RunLimits limits;
  limits.timeoutMs = 0xFFFFFFFFu;
  limits.wallLimitMs = 30;
  EXPECT_FALSE(IdleDriver::RunUntil([] { return false; }, limits));
  EXPECT_LT(Elapsed(), int64(limits.timeoutMs));
  a->UninstallTask();
}

TEST_F(IdleDriverTest, TimeUntilNextTaskFollowsTheDueTimes) {
  // -1 with nothing installed, the delay of the first due task, 0 once it is due.
  EXPECT_EQ(IdleDriver::TimeUntilNextTask(), -1);
  auto a = NewTask("A", 100);
  a->InstallTask(250);
  EXPECT_EQ(IdleDriver::TimeUntilNextTask(), 250);
  fClock.AdvanceMilliseconds(300);
  EXPECT_EQ(IdleDriver::TimeUntilNextTask(), 0);
  EXPECT_EQ(IdleDriver::RunOnce(), 1);
  EXPECT_EQ(IdleDriver::TimeUntilNextTask(), 100);
  a->UninstallTask();
}

TEST(IdleDriverWithoutSessionTest, ATurnWithoutASessionDoesNothing) {
  // No session: nothing runs and nothing is due.
  EXPECT_EQ(IdleDriver::RunOnce(), 0);
  EXPECT_EQ(IdleDriver::TimeUntilNextTask(), -1);
}

}  // namespace
}  // namespace idletest
