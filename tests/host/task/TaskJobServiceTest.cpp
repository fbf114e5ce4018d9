// The session's task service: jobs on their own threads, waits for tasks and jobs, the counts, the
// cancel a job polls, the session's end, and a progress bar moved from a job's thread.
#include "host/ITaskJobService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "host/ProgressBar.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "task/Tasks.h"

namespace {

using namespace std::chrono_literals;

QRString Text(const char* s) { return QRString(std::string_view(s)); }

InterfacePtr<ITaskJobService> Service() {
  return InterfacePtr<ITaskJobService>(GetExecutionContextSession(), kTaskJobServiceIID);
}

class TaskJobServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fSession.status().ok()) << fSession.status().message; }
  ~TaskJobServiceTest() override { ProgressRecorder::SetSink({}); }
  hostkernel::ScopedSession fSession;
};

TEST_F(TaskJobServiceTest, APostedJobRunsOnAnotherThreadAndIsWaitedFor) {
  // PostJob answers the job's ID at once; the job is a task the monitor finds by that ID, under the
  // specification's name, and WaitForTask returns once it has run.
  InterfacePtr<ITaskJobService> service = Service();
  ASSERT_TRUE(service);
  std::atomic<bool> release{false};
  std::thread::id jobThread;
  TaskInfo out;
  const int64 id = service->PostJob(
      [&] {
        jobThread = std::this_thread::get_id();
        while (!release) std::this_thread::sleep_for(1ms);
      },
      AsyncWorkPacketJobSpec(Text("Packaging Progress bar")), 0, 0, &out);
  ASSERT_NE(id, kInvalidTaskID);
  EXPECT_EQ(out.GetID(), id);
  TaskInfo info = TaskMonitor::Instance().GetTaskInfo(id);
  EXPECT_EQ(info.GetName().GetUTF8String(), "Packaging Progress bar");
  EXPECT_TRUE(IsTaskRunning(info.GetCurrentState()));
  EXPECT_GE(service->QueryTaskCounts(2).running, 1);
  release = true;
  service->WaitForTask(id, kTrue);
  EXPECT_EQ(info.GetCurrentState(), int32(TaskState::kCompleted));
  EXPECT_NE(jobThread, std::this_thread::get_id());
  EXPECT_NE(jobThread, std::thread::id());
}

TEST_F(TaskJobServiceTest, WaitForTasksWaitsForEveryListedOneAndPassesOverUnknownIDs) {
  // Three tasks of different lengths and a -1 in the list: all three have ended when it returns.
  InterfacePtr<ITaskJobService> service = Service();
  std::vector<int64> ids{kInvalidTaskID};
  std::vector<TaskInfo> tasks;
  for (int ms : {30, 1, 15}) {
    tasks.push_back(hosttask::StartTask(Text("t"), [ms](hosttask::TaskContext&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }));
    ids.push_back(tasks.back().GetID());
  }
  ids.push_back(123456789);
  service->WaitForTasks(ids, kTrue);
  for (const TaskInfo& t : tasks) EXPECT_EQ(t.GetCurrentState(), int32(TaskState::kCompleted));
  service->WaitForTask(kInvalidTaskID, kTrue);
}

TEST_F(TaskJobServiceTest, AnEmptyJobIsNotPostedAndCountsAreSane) {
  // An empty function answers -1; the counts give at least one concurrent task and grow by posting.
  InterfacePtr<ITaskJobService> service = Service();
  const TaskCounts before = service->QueryTaskCounts(2);
  EXPECT_EQ(service->PostJob(boost::function<void()>(), AsyncWorkPacketJobSpec(Text("x")), 0, 0, nullptr),
            kInvalidTaskID);
  EXPECT_GE(before.concurrency, 1);
  const int64 id = service->PostJob([] {}, AsyncWorkPacketJobSpec(Text("x")), 0, 0, nullptr);
  service->WaitForTask(id, kTrue);
  EXPECT_GT(service->QueryTaskCounts(2).posted, before.posted);
}

TEST_F(TaskJobServiceTest, ACancelledJobSeesItThroughTheMonitorAndEndsCancelled) {
  // The job polls IsCurrentTaskCancelled; outside any job the answer is false.
  InterfacePtr<ITaskJobService> service = Service();
  EXPECT_FALSE(TaskMonitor::IsCurrentTaskCancelled());
  std::atomic<bool> started{false};
  const int64 id = service->PostJob(
      [&] {
        started = true;
        while (!TaskMonitor::IsCurrentTaskCancelled()) std::this_thread::sleep_for(1ms);
      },
      AsyncWorkPacketJobSpec(Text("poller")), 0, 0, nullptr);
  while (!started) std::this_thread::sleep_for(1ms);
  TaskInfo job = TaskMonitor::Instance().GetTaskInfo(id);
  job.Cancel();
  service->WaitForTask(id, kTrue);
  EXPECT_EQ(job.GetCurrentState(), int32(TaskState::kCancelled));
}

TEST(TaskJobServiceSessionTest, TheSessionsEndCancelsAndWaitsForRunningJobs) {
  // A job that runs until it is cancelled has ended, cancelled, once the session is gone.
  std::atomic<bool> started{false};
  TaskInfo job;
  {
    hostkernel::ScopedSession session;
    ASSERT_TRUE(session.status().ok());
    InterfacePtr<ITaskJobService> service = Service();
    service->PostJob(
        [&] {
          started = true;
          while (!TaskMonitor::IsCurrentTaskCancelled()) std::this_thread::sleep_for(1ms);
        },
        AsyncWorkPacketJobSpec(Text("endless")), 0, 0, &job);
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(job.GetCurrentState(), int32(TaskState::kCancelled));
}

TEST_F(TaskJobServiceTest, ABarMovedFromTwoThreadsIsToldOneChangeAtATime) {
  // The run's thread and a job move one bar at once. The sink is never called by both at the same
  // time (it would mix their lines on standard error), and the last state it is told is the bar's.
  std::atomic<int32> inside{0};
  std::atomic<bool> overlapped{false};
  std::mutex m;
  ProgressRecorder::State lastTold;
  ProgressRecorder::SetSink([&](const ProgressRecorder::State& st) {
    if (inside.fetch_add(1) != 0) overlapped = true;
    std::this_thread::sleep_for(20us);
    {
      std::lock_guard lock(m);
      lastTold = st;
    }
    inside.fetch_sub(1);
  });
  RangeProgressBar bar(Text("Packaging"), 0, 1000);
  InterfacePtr<ITaskJobService> service = Service();
  auto move = [&bar](int32 from) {
    for (int32 p = from; p < 1000; p += 2) bar.SetPosition(p);
  };
  const int64 id = service->PostJob([&] { move(1); }, AsyncWorkPacketJobSpec(Text("mover")), 0, 0, nullptr);
  move(0);
  service->WaitForTask(id, kTrue);
  EXPECT_FALSE(overlapped.load());
  std::lock_guard lock(m);
  EXPECT_DOUBLE_EQ(lastTold.fraction, ProgressRecorder::GetState().fraction);
  EXPECT_EQ(lastTold.depth, 1);
}

}  // namespace
