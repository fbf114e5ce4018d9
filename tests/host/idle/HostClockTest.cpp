// The host clock and the host's idle timer.
#include "host/IClock.h"

#include <gtest/gtest.h>

#include "host/IdleTimer.h"

namespace {

TEST(HostClockTest, AnInstalledClockIsReadUntilItIsTakenAway) {
  // The manual clock is what every reading gives while installed; the system clock comes back after.
  ManualClock clock;
  {
    ScopedClock use(&clock);
    EXPECT_EQ(HostClock::Get(), &clock);
    EXPECT_EQ(HostClock::NowMilliseconds(), 1000);
    clock.AdvanceMilliseconds(250);
    EXPECT_EQ(HostClock::NowMilliseconds(), 1250);
    EXPECT_DOUBLE_EQ(HostClock::NowSeconds(), 1.25);
    EXPECT_EQ(HostClock::CounterFrequency(), 1000000000);
    EXPECT_EQ(HostClock::Counter(), 1250000000);
    clock.AdvanceNanoseconds(-5);  // never backwards
    EXPECT_EQ(HostClock::NowNanoseconds(), 1250000000);
  }
  EXPECT_NE(HostClock::Get(), &clock);
  EXPECT_FALSE(HostClock::Get()->IsManual());
}

TEST(HostClockTest, ABatchClockRunsWithItsBaseAndAddsTheWaitsItSkipped) {
  // The batch clock reads its base plus what it was moved on; moving it on leaves the base alone,
  // and it never goes backwards.
  ManualClock base;
  BatchClock clock(&base);
  EXPECT_TRUE(clock.SkipsWaits());
  EXPECT_FALSE(clock.IsManual());
  EXPECT_EQ(clock.NowNanoseconds(), 1000000000);
  base.AdvanceMilliseconds(10);
  EXPECT_EQ(clock.NowNanoseconds(), 1010000000);
  clock.AdvanceNanoseconds(2000000000);
  clock.AdvanceNanoseconds(-5);
  EXPECT_EQ(clock.NowNanoseconds(), 3010000000);
  EXPECT_EQ(clock.SkippedNanoseconds(), 2000000000);
  EXPECT_EQ(base.NowNanoseconds(), 1010000000);
  // Over the system clock it is ahead of the system clock by what it skipped.
  BatchClock overSystem;
  overSystem.AdvanceNanoseconds(int64(3600) * 1000000000);
  EXPECT_GE(overSystem.NowNanoseconds() - HostClock::Get()->NowNanoseconds(), int64(3600) * 1000000000 - 1000000000);
  EXPECT_FALSE(HostClock::Get()->SkipsWaits());
}

TEST(HostClockTest, TheIdleTimerAnswersTheWholeMillisecondsLeft) {
  // Table: nanoseconds advanced since a 50 ms timer was made -> milliseconds left (truncated).
  struct Case {
    int64 advancedNs;
    uint32 left;
  };
  const Case cases[] = {{0, 50}, {20000000, 30}, {49500000, 0}, {50000000, 0}, {90000000, 0}};
  for (const Case& c : cases) {
    ManualClock clock;
    ScopedClock use(&clock);
    HostIdleTimer timer(50);
    clock.AdvanceNanoseconds(c.advancedNs);
    EXPECT_EQ(timer.RemainingTime(), c.left) << c.advancedNs;
  }
}

}  // namespace
