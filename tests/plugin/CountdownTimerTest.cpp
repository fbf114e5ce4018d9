// The countdown timer and the plug-in clock, under a clock that moves only when told to.
#include <gtest/gtest.h>

#include "host/IClock.h"
#include "plugin/CountdownTimer.h"

namespace {

// A manual clock that counts how often it is read.
class CountingClock final : public IClock {
 public:
  int64 NowNanoseconds() const override {
    ++fReads;
    return fNow;
  }
  bool IsManual() const override { return true; }
  void AdvanceNanoseconds(int64 ns) override { fNow += ns; }
  void AdvanceMicroseconds(int64 us) { fNow += us * 1000; }
  int Reads() const { return fReads; }

 private:
  int64 fNow = 5'000'000'000;  // 5 s
  mutable int fReads = 0;
};

class CountdownTimerTest : public ::testing::Test {
 protected:
  CountingClock fClock;
  ScopedClock fInstalled{&fClock};
};

TEST_F(CountdownTimerTest, ClockIsTheCounterInSeconds) {
  // Now is the host counter over its frequency: 5 s, then 5.25 s.
  EXPECT_DOUBLE_EQ(PreflightClock::NowSeconds(), 5.0);
  fClock.AdvanceMicroseconds(250'000);
  EXPECT_DOUBLE_EQ(PreflightClock::NowSeconds(), 5.25);
}

TEST_F(CountdownTimerTest, ZeroSecondsAnswersZeroAtOnce) {
  // A timer made with 0 seconds answers 0 at its first query.
  CountdownTimer timer(0.0);
  EXPECT_EQ(timer.RemainingTime(), 0u);
}

TEST_F(CountdownTimerTest, AnswersWholeMillisecondsLeft) {
  // Milliseconds left, truncated toward zero, as time moves on.
  CountdownTimer timer(0.5);
  struct Step {
    int64 advanceUs;
    uint32 left;
  };
  const Step steps[] = {{0, 500}, {100'000, 400}, {250'500, 149}, {148'600, 0}};
  for (const Step& s : steps) {
    fClock.AdvanceMicroseconds(s.advanceUs);
    EXPECT_EQ(timer.RemainingTime(), s.left) << s.advanceUs;
  }
}

TEST_F(CountdownTimerTest, LessThanAMillisecondLeftAnswersZeroWithoutExpiring) {
  // 0.4 ms before the deadline the answer is 0 but the timer still reads the clock; once the
  // deadline has passed it expires and stops reading it.
  CountdownTimer timer(0.25);
  fClock.AdvanceMicroseconds(249'600);
  EXPECT_EQ(timer.RemainingTime(), 0u);
  int reads = fClock.Reads();
  EXPECT_EQ(timer.RemainingTime(), 0u);
  EXPECT_GT(fClock.Reads(), reads);
  fClock.AdvanceMicroseconds(1'000);
  EXPECT_EQ(timer.RemainingTime(), 0u);
  reads = fClock.Reads();
  EXPECT_EQ(timer.RemainingTime(), 0u);
  EXPECT_EQ(fClock.Reads(), reads);
}

TEST_F(CountdownTimerTest, StaysExpiredWithoutReadingTheClock) {
  // Once expired it answers 0 without reading the clock, even much later.
  CountdownTimer timer(0.01);
  fClock.AdvanceMicroseconds(20'000);
  EXPECT_EQ(timer.RemainingTime(), 0u);
  const int reads = fClock.Reads();
  fClock.AdvanceMicroseconds(60'000'000);
  EXPECT_EQ(timer.RemainingTime(), 0u);
  EXPECT_EQ(timer.RemainingTime(), 0u);
  EXPECT_EQ(fClock.Reads(), reads);
}

TEST_F(CountdownTimerTest, IntervalIsTakenAtSinglePrecision) {
  // 0.7 s rounds to the float 0.699999988..., so 699 ms are left at the start and the timer has
  // expired at exactly 700 ms (it answers without reading the clock afterwards).
  CountdownTimer timer(0.7);
  EXPECT_EQ(timer.RemainingTime(), 699u);
  fClock.AdvanceMicroseconds(700'000);
  EXPECT_EQ(timer.RemainingTime(), 0u);
  const int reads = fClock.Reads();
  EXPECT_EQ(timer.RemainingTime(), 0u);
  EXPECT_EQ(fClock.Reads(), reads);
}

}  // namespace
