// quill's part of scripting: script folders, opening files, and report export.
#include "Scripting.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "engine/IPreflightAggregatedResults.h"
#include "host/IFolderLocator.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "script/ScriptFiles.h"
#include "script/ScriptInternals.h"
#include "scripting/IPreflightAggregatedResultsExport.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

ErrorCode RecordOpen(const fs::path& record, const fs::path& file) {
  // Append mode keeps the lines of earlier openings, so one record file can collect a whole run.
  std::ofstream out(record, std::ios::app);
  out << file.string() << '\n';
  // A file that could not be opened leaves the stream failed, so this one test covers the opening
  // as well as the write.
  return out ? kSuccess : kFileWriteError;
}

}  // namespace

void SetUpScripting(const Host& host) {
  InterfacePtr<IFolderLocator> locator(GetExecutionContextSession(), kFolderLocatorIID);
  const char* user = std::getenv("QUILL_USER_SCRIPTS");
  // An empty variable counts as unset. The default folder is set only under an absolute home, so
  // it does not depend on the current directory.
  if (locator && (!user || !*user) && !host.HomeFolder().empty() && host.HomeFolder().is_absolute())
    (void)locator->SetFolder(QRString(FolderKeys::kUserScripts), QLFile(host.HomeFolder() / "scripts"));
  const char* record = std::getenv("QUILL_RECORD_OPEN");
  if (record && *record) {
    // The path is copied and captured by value, because the opener is called after this function
    // has returned and must not rely on the environment's buffer.
    const fs::path into = record;
    hostscript::SetFileOpener([into](const fs::path& file, std::string* why) {
      const ErrorCode e = RecordOpen(into, file);
      if (e != kSuccess) *why = into.string() + ": the opening of a file cannot be recorded";
      return e;
    });
    // Returning here keeps the launcher below from replacing the recorder.
    return;
  }
  hostscript::SetFileOpener(&hostscript::LaunchDefaultApplication);
}

bool CheckReportFile(const Invocation& call, const fs::path& report) {
  // A bare name such as "report.html" has no parent path, so the current folder is checked in its
  // place.
  const fs::path folder = report.has_parent_path() ? report.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(call.err, "quill: %s: the report's folder does not exist\n", Shown(report.string()).c_str());
    return false;
  }
  // lstat does not follow links, so a symbolic link is refused even when it leads to a regular
  // file. When nothing exists at the path the call fails, and the report may be created there.
  struct stat st {};
  if (::lstat(report.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    std::fprintf(call.err, "quill: %s: is not a regular file; no report is written there\n",
                 Shown(report.string()).c_str());
    return false;
  }
  return true;
}

int ExportReport(const Invocation& call, IPreflightAggregatedResults* tree, const QRString& name, bool isBook,
                 const QRString& profileName, const fs::path& report) {
  InterfacePtr<IPreflightAggregatedResultsExport> exporter(tree, kPreflightProcessResultsIID);
  if (!exporter) {
    std::fprintf(call.err, "quill: the preflight plug-in cannot export reports\n");
    return kExitInput;
  }
  std::error_code ec;
  // If the absolute path cannot be formed, the path is passed on as given; the messages below show
  // the user's own spelling either way.
  const fs::path absolute = fs::absolute(report, ec);
  const ErrorCode e = exporter->ExportResults(name, isBook ? kTrue : kFalse, profileName,
                                              QLFile(ec ? report : absolute), kFalse);
  if (e != kSuccess) {
    std::fprintf(call.err, "quill: %s: the report was not written: error %d: %s\n",
                 Shown(report.string()).c_str(), int(e), ShownMessage(hostscript::ErrorText(e)).c_str());
    return kExitInput;
  }
  return kExitOk;
}

}  // namespace quill
