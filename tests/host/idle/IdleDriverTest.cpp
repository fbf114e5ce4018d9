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
