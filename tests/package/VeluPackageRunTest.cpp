// Judging the ended export tasks: their alerts give the run's code as the table of results says, and
// an export that failed or was cancelled without a word still fails or cancels the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "PackageTestSession.h"
#include "host/ErrorCode.h"
#include "package/IPackageData.h"
#include "package/IVeluPackage.h"
#include "package/VeluPackageRun.h"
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

TEST_F(VeluPackageRunTest, FontFilesOfOneNameBothReachThePackageAndASharedFileIsCopiedOnce) {
  // Two different fonts whose files are both "Sans.ttf": the second becomes "Sans 1.ttf"; the first
  // again (a second record naming it) is not copied twice; a link of the next name is passed over;
  // what is recorded is what was written.
  char name[] = "/tmp/velu-fonts-XXXXXX";
  ASSERT_NE(::mkdtemp(name), nullptr);
  const std::filesystem::path dir = name;
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  std::filesystem::create_directories(dir / "fonts");
  std::ofstream(dir / "a" / "Sans.ttf") << "font a";
  std::ofstream(dir / "b" / "Sans.ttf") << "font b";
  std::ofstream(dir / "c.ttf") << "font c";
  std::filesystem::create_symlink(dir / "c.ttf", dir / "fonts" / "Sans 1.ttf");
  IDocument* doc = Open(FixturePath("plain.qdoc"));
  InterfacePtr<IPackageData> packaged(doc, kPackageDataIID);
  ASSERT_TRUE(packaged);
  package::CopiedFonts copied;
  const QLFile folder(dir / "fonts");
  for (const char* source : {"a/Sans.ttf", "b/Sans.ttf", "a/Sans.ttf"})
    EXPECT_TRUE(package::CopyFontFile(QLFile(dir / source), folder, &copied, packaged.get())) << source;
  std::vector<std::string> recorded;
  for (const QLFile& f : packaged->GetFonts()) recorded.push_back(f.GetPath().filename().string());
  EXPECT_EQ(recorded, (std::vector<std::string>{"Sans.ttf", "Sans 2.ttf"}));
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(dir / "fonts" / "Sans.ttf"), "font a");
  EXPECT_EQ(read(dir / "fonts" / "Sans 2.ttf"), "font b");
  EXPECT_EQ(read(dir / "c.ttf"), "font c");
  // A later pass finds the same bytes there already: nothing is copied or recorded.
  packaged->ClearAll();
  package::CopiedFonts fresh;
  EXPECT_TRUE(package::CopyFontFile(QLFile(dir / "a" / "Sans.ttf"), folder, &fresh, packaged.get()));
  EXPECT_TRUE(packaged->GetFonts().empty());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace packagetest
