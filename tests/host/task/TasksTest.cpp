// Background tasks: real threads, states, completion, alert messages, cancellation through the
// global error code, and handles that outlive their tasks.
#include "task/Tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

QRString Text(const char* s) { return QRString(std::string_view(s)); }

// Spins (with short sleeps) until `done` holds; fails the test after a generous time.
template <class F>
bool Eventually(F done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

TEST(TasksTest, ATaskRunsOnItsOwnThreadAndEndsCompleted) {
  // The body runs on another thread with the global error code cleared; its completion and alerts
  // are seen through the handle, which stays valid after the end.
  ErrorUtils::QRSetGlobalErrorCode(kFailure);
  std::thread::id bodyThread;
  ErrorCode codeAtStart = -1;
  TaskInfo task = hosttask::StartTask(Text("Export"), [&](hosttask::TaskContext& ctx) {
    bodyThread = std::this_thread::get_id();
    codeAtStart = ErrorUtils::QRGetGlobalErrorCode();
    ctx.SetCompletion(0.5);
    ctx.PostAlert(TaskAlertType::kWarning, Text("a font is substituted"));
    ctx.PostAlert(TaskAlertType::kInformation, Text("done"));
  });
  ASSERT_NE(task.GetID(), kInvalidTaskID);
  hosttask::WaitFor(task);
  EXPECT_NE(bodyThread, std::this_thread::get_id());
  EXPECT_EQ(codeAtStart, kSuccess);
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kFailure) << "the caller's code is its own";
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  EXPECT_EQ(task.GetCurrentState(), int32(TaskState::kCompleted));
  EXPECT_DOUBLE_EQ(task.GetTaskCompletionPercentage(), 1.0);
  const std::vector<TaskAlertMessage> alerts = task.GetAlertMessages();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].type, 2);
  EXPECT_EQ(alerts[0].text.GetUTF8String(), "a font is substituted");
  task.ClearAlertMessages();
  EXPECT_TRUE(task.GetAlertMessages().empty());
  EXPECT_EQ(TaskMonitor::Instance().GetTaskInfo(task.GetID()).GetName().GetUTF8String(), "Export");
}

TEST(TasksTest, ACancelledTaskIsCancellingUntilItStopsThenCancelled) {
  // Cancel moves a running task to 6; its body sees the request and the global error code kCancel;
  // the task ends in 5, and a later Cancel changes nothing.
  std::atomic<bool> started{false};
  ErrorCode codeSeen = kSuccess;
  TaskInfo task = hosttask::StartTask(Text("Long"), [&](hosttask::TaskContext& ctx) {
    started = true;
    while (!ctx.WasCancelled()) std::this_thread::sleep_for(1ms);
    codeSeen = ErrorUtils::QRGetGlobalErrorCode();
  });
  ASSERT_TRUE(Eventually([&] { return started.load(); }));
  EXPECT_EQ(task.GetCurrentState(), int32(TaskState::kRunning));
  EXPECT_TRUE(IsTaskRunning(task.GetCurrentState()));
  task.Cancel();
  const int32 afterCancel = task.GetCurrentState();
  EXPECT_TRUE(afterCancel == int32(TaskState::kCancelling) || afterCancel == int32(TaskState::kCancelled));
  hosttask::WaitFor(task);
  EXPECT_EQ(codeSeen, kCancel);
  EXPECT_EQ(task.GetCurrentState(), int32(TaskState::kCancelled));
  EXPECT_FALSE(IsTaskRunning(task.GetCurrentState()));
  task.Cancel();
  EXPECT_EQ(task.GetCurrentState(), int32(TaskState::kCancelled));
}

TEST(TasksTest, TheEndStateFollowsTheBodysGlobalErrorCode) {
  // Table: what the body leaves -> the task's final state.
  struct Case {
    const char* name;
    std::function<void(hosttask::TaskContext&)> body;
    TaskState expected;
    bool errorAlert;
  };
  const Case cases[] = {
      {"nothing", [](hosttask::TaskContext&) {}, TaskState::kCompleted, false},
      {"failure code", [](hosttask::TaskContext&) { ErrorUtils::QRSetGlobalErrorCode(kFileWriteError); },
       TaskState::kFailed, false},
      {"cancel code", [](hosttask::TaskContext&) { ErrorUtils::QRSetGlobalErrorCode(kCancel); },
       TaskState::kCancelled, false},
      {"throws", [](hosttask::TaskContext&) { throw std::runtime_error("disk full"); }, TaskState::kFailed,
       true},
  };
  for (const Case& c : cases) {
    TaskInfo task = hosttask::StartTask(Text(c.name), c.body);
    hosttask::WaitFor(task);
    EXPECT_EQ(task.GetCurrentState(), int32(c.expected)) << c.name;
    const auto alerts = task.GetAlertMessages();
    EXPECT_EQ(!alerts.empty() && alerts.back().type == int32(TaskAlertType::kError), c.errorAlert) << c.name;
  }
}

TEST(TasksTest, EmptyBodiesAndUnknownIDsGiveTheEmptyHandle) {
  // No body, no task: ID -1; an unknown ID's handle is empty too, and waiting on it returns.
  TaskInfo none = hosttask::StartTask(Text("none"), nullptr);
  EXPECT_EQ(none.GetID(), kInvalidTaskID);
  TaskInfo unknown = TaskMonitor::Instance().GetTaskInfo(987654321);
  EXPECT_EQ(unknown.GetID(), kInvalidTaskID);
  EXPECT_FALSE(IsTaskRunning(unknown.GetCurrentState()));
  hosttask::WaitFor(unknown);
  unknown.Cancel();
}

TEST(TasksTest, CompletionIsClampedAndNotANumberCountsAsNothing) {
  // 1.5 reads 1.0, -1 reads 0.0, NaN reads 0.0, while the task runs.
  std::atomic<int> step{0};
  std::atomic<int> seen{0};
  TaskInfo task = hosttask::StartTask(Text("steps"), [&](hosttask::TaskContext& ctx) {
    const double values[] = {1.5, -1.0, std::nan("")};
    for (int i = 0; i < 3; ++i) {
      ctx.SetCompletion(values[i]);
      step = i + 1;
      while (seen.load() <= i) std::this_thread::sleep_for(1ms);
    }
  });
  const double expected[] = {1.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Eventually([&] { return step.load() == i + 1; }));
    EXPECT_DOUBLE_EQ(task.GetTaskCompletionPercentage(), expected[i]) << i;
    seen = i + 1;
  }
  hosttask::WaitFor(task);
}

}  // namespace
