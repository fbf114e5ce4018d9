// Judging the ended export tasks: their alerts give the run's code as the table of results says, and
// an export that failed or was cancelled without a word still fails or cancels the run.
#include "package/VeluPackageRun.h"

#include <gtest/gtest.h>

#include <thread>

#include "PackageTestSession.h"
#include "host/ErrorCode.h"
#include "package/IVeluPackage.h"
#include "task/Tasks.h"

namespace packagetest {
namespace {

using package::JudgeExports;

enum class Ending { kClean, kWarning, kError, kSilentFailure, kCancelled };

TaskInfo Ended(Ending how) {
  TaskInfo task = hosttask::StartTask(QRString(std::string_view("export")), [how](hosttask::TaskContext& t) {
    switch (how) {
      case Ending::kClean:
        return;
      case Ending::kWarning:
        return t.PostAlert(TaskAlertType::kWarning, QRString(std::string_view("a font was replaced")));
      case Ending::kError:
        t.PostAlert(TaskAlertType::kError, QRString(std::string_view("cannot write")));
        return ErrorUtils::QRSetGlobalErrorCode(kFileWriteError);
      case Ending::kSilentFailure:
        return ErrorUtils::QRSetGlobalErrorCode(kFileWriteError);
      case Ending::kCancelled:
        while (!t.WasCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
  });
  if (how == Ending::kCancelled) task.Cancel();
  hosttask::WaitFor(task);
  return task;
}

class VeluPackageRunTest : public PackageTest {};

TEST_F(VeluPackageRunTest, ExportsAreJudgedByTheirAlertsAndTheirEndings) {
  const struct {
    std::optional<Ending> pdf, qlml;
    int32 code;
  } cases[] = {
      {std::nullopt, std::nullopt, package::kPackageSuccess},
      {Ending::kClean, Ending::kClean, package::kPackageSuccess},
      {Ending::kWarning, std::nullopt, package::kPackagePDFWarnings},
      {Ending::kError, Ending::kClean, package::kPackagePDFError},
      {std::nullopt, Ending::kError, package::kPackageQLMLError},
      {Ending::kWarning, Ending::kError, package::kPackageQLMLErrorPDFWarnings},
      {Ending::kError, Ending::kError, package::kPackageBothExportErrors},
      // QLML warnings are not the run's concern.
      {Ending::kClean, Ending::kWarning, package::kPackageSuccess},
      // Failed without an alert: still a failure of that export.
      {Ending::kSilentFailure, std::nullopt, package::kPackagePDFError},
      {Ending::kClean, Ending::kSilentFailure, package::kPackageQLMLError},
      // Cancelled: the run is cancelled.
      {Ending::kCancelled, Ending::kClean, package::kPackageCancelled},
      {std::nullopt, Ending::kCancelled, package::kPackageCancelled},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row++);
    const TaskInfo pdf = c.pdf ? Ended(*c.pdf) : TaskInfo();
    const TaskInfo qlml = c.qlml ? Ended(*c.qlml) : TaskInfo();
    EXPECT_EQ(JudgeExports(pdf, qlml), c.code);
  }
}

}  // namespace
}  // namespace packagetest
