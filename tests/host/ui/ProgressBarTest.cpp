// Progress bars: nesting, the shared cancel state, positions and what the sink is told.
#include "host/ProgressBar.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ProgressBarTest : public ::testing::Test {
 protected:
  ~ProgressBarTest() override { ProgressRecorder::SetSink({}); }
};

TEST_F(ProgressBarTest, NestedBarsShareTheCancelState) {
  // Cancelling while a nested bar is open cancels both; a bar of a later run starts uncancelled.
  {
    TaskProgressBar outer(QRString("VuPackageDocument"), 100, kTrue, kTrue);
    TaskProgressBar inner(QRString("VuPackageFonts"), 3, kFalse, kTrue);
    EXPECT_FALSE(inner.WasCancelled(kTrue));
    ProgressRecorder::RequestCancel();
    EXPECT_TRUE(inner.WasCancelled(kTrue));
    EXPECT_TRUE(outer.WasCancelled(kFalse));
    EXPECT_TRUE(ProgressRecorder::GetState().cancelled);
  }
  TaskProgressBar later(QRString("VuPackageDocument"), 4);
  EXPECT_FALSE(later.WasCancelled(kTrue));
}

TEST_F(ProgressBarTest, ANestWithoutACancellableBarCannotBeCancelled) {
  // Only bars that allow cancelling can be cancelled.
  RangeProgressBar bar(QRString("Saving"), 0, 10, kFalse);
  ProgressRecorder::RequestCancel();
  EXPECT_FALSE(bar.WasCancelled(kTrue));
}

TEST_F(ProgressBarTest, TheUsersCancelIsAskedForThroughTheSinksPoll) {
  // WasCancelled(true) asks the poll; WasCancelled(false) does not.
  int32 asked = 0;
  ProgressRecorder::SetSink({}, [&] {
    ++asked;
    return true;
  });
  TaskProgressBar bar(QRString("VuPreflightDocument"), 4);
  EXPECT_FALSE(bar.WasCancelled(kFalse));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(bar.WasCancelled(kTrue));
  EXPECT_EQ(asked, 1);
}

TEST_F(ProgressBarTest, ANestedBarMovesWithinTheOuterBarsCurrentTask) {
  // Table of steps -> overall fraction: 4 tasks outside, a 0..10 range inside the second task.
  auto outer = std::make_unique<TaskProgressBar>(QRString("VuPackageDocument"), 4);
  EXPECT_DOUBLE_EQ(ProgressRecorder::GetState().fraction, 0.0);
  outer->DoTask(QRString("VuPackageFonts"));
  outer->DoTask(QRString("VuPackageLinks"));
  EXPECT_DOUBLE_EQ(ProgressRecorder::GetState().fraction, 0.25);
  {
    RangeProgressBar inner(QRString(""), 0, 10);
    inner.SetPosition(5);
    EXPECT_DOUBLE_EQ(ProgressRecorder::GetState().fraction, 0.375);
    EXPECT_EQ(ProgressRecorder::GetState().depth, 2);
    inner.SetPosition(40);  // clamped to the end
    EXPECT_EQ(inner.GetPosition(), 10);
    EXPECT_DOUBLE_EQ(ProgressRecorder::GetState().fraction, 0.5);
  }
  EXPECT_DOUBLE_EQ(ProgressRecorder::GetState().fraction, 0.25);
  EXPECT_EQ(ProgressRecorder::GetState().depth, 1);
  outer.reset();
  EXPECT_EQ(ProgressRecorder::GetState().depth, 0);
}

TEST_F(ProgressBarTest, TheSinkIsToldTheTitleAndTheInnermostTaskText) {
  // Every change reaches the sink; the title is the outermost bar's, the text the innermost's.
  std::vector<ProgressRecorder::State> seen;
  ProgressRecorder::SetSink([&](const ProgressRecorder::State& s) { seen.push_back(s); });
  {
    TaskProgressBar bar(QRString("Packaging"), 2);
    bar.DoTask(QRString("Creating PDF"));
    TaskProgressBar inner(QRString("Fonts"), 1);
    inner.DoTask(QRString("Copying fonts"));
  }
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[1].title, "Packaging");
  EXPECT_EQ(seen[1].taskText, "Creating PDF");
  EXPECT_EQ(seen[3].taskText, "Copying fonts");
  EXPECT_EQ(seen[3].depth, 2);
  EXPECT_EQ(seen.back().depth, 0);
}

TEST_F(ProgressBarTest, AnAbortedBarChangesNothingMore) {
  // After Abort the bar leaves the nest; DoTask and SetPosition do nothing.
  TaskProgressBar bar(QRString("Packaging"), 3);
  bar.DoTask(QRString("one"));
  bar.Abort();
  EXPECT_TRUE(bar.IsAborted());
  EXPECT_EQ(ProgressRecorder::GetState().depth, 0);
  bar.DoTask(QRString("two"));
  EXPECT_EQ(bar.GetCurrentTask(), 1);
}

}  // namespace
