// Starting and stopping the session that quill runs the plug-in in.
#include "Host.h"

#include <cstdlib>
#include <system_error>

#include "database/DataBaseManager.h"
#include "document/PlugInDataConversion.h"
#include "host/FileReader.h"
#include "host/IClock.h"
#include "host/IdleDriver.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace quill {
namespace {

constexpr const char* kPlugInFileName = "libpreflight.so";
constexpr const char* kWorkspaceFileName = "workspace.qdb";

// quill runs each command to completion with no user editing: the session's clock skips the idle
// loop's waits, so hold-backs and intervals keep their order and effect but cost no wall time. It is
// installed before the session starts and stays until the session is gone, so time never runs back.
BatchClock& SessionClock() {
  static BatchClock clock;
  return clock;
}

std::filesystem::path EnvPath(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  return std::filesystem::path(value);
}

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path();
}

}  // namespace

std::filesystem::path FindPlugInLibrary() {
  if (std::filesystem::path p = EnvPath("QUILL_PLUGIN"); !p.empty()) return std::filesystem::absolute(p);
  std::filesystem::path folder = ExecutableFolder();
  if (folder.empty()) return {};
  return (folder / ".." / "plugins" / kPlugInFileName).lexically_normal();
}

std::filesystem::path FindHomeFolder() {
  if (std::filesystem::path p = EnvPath("QUILL_HOME"); !p.empty()) return std::filesystem::absolute(p);
  if (std::filesystem::path p = EnvPath("XDG_CONFIG_HOME"); !p.empty() && p.is_absolute()) return p / "quill";
  if (std::filesystem::path p = EnvPath("HOME"); !p.empty() && p.is_absolute())
    return p / ".config" / "quill";
  return {};
}

std::unique_ptr<Host> Host::Start(const HostOptions& options, std::string* error) {
  std::unique_ptr<Host> host(new Host());
  host->fPlugIn = options.plugIn;
  host->fHome = options.home;

  const std::string noPlugIn =
      "cannot tell where the plug-in is: set QUILL_PLUGIN to the path of " + std::string(kPlugInFileName);
  if (options.plugIn.empty() && !options.plugInOptional) {
    *error = noPlugIn;
    return nullptr;
  }
  if (!options.home.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.home, ec);
    if (ec) {
      *error = FileReader::EscapeForDisplay(options.home.string()) + ": cannot make the workspace folder: " +
               ec.message();
      return nullptr;
    }
    host->fWorkspaceFile = options.home / kWorkspaceFileName;
  }
  // The session database is read at start-up and written at shut-down (through a temporary file
  // renamed over the old one, so a failed save keeps it).
  std::error_code existsError;
  const bool workspaceOnDisk =
      !host->fWorkspaceFile.empty() && std::filesystem::exists(host->fWorkspaceFile, existsError);
  HostClock::Install(&SessionClock());
  hostdb::SetSessionDataBaseFile(host->fWorkspaceFile.empty()
                                     ? std::nullopt
                                     : std::optional<std::filesystem::path>(host->fWorkspaceFile));
  if (hostkernel::Status s = hostkernel::StartSession(); !s.ok()) {
    *error = "cannot start the session: " + s.message;
    return nullptr;
  }
  host->fSessionStarted = true;

  std::string plugInProblem = noPlugIn;
  if (!options.plugIn.empty()) {
    hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(options.plugIn);
    host->fPlugInID = loaded.plugin;
    plugInProblem = loaded.status.ok() ? std::string() : loaded.status.message;
  }
  if (!plugInProblem.empty()) {
    if (!options.plugInOptional) {
      *error = plugInProblem;
      return nullptr;
    }
    // The workspace may hold the plug-in's objects: without the plug-in it is left as it is.
    host->fPlugInID = PluginID();
    host->fWorkspaceFile.clear();
    hostdb::SetSessionDataBaseFile(std::nullopt);
    host->fStartupWarning = plugInProblem +
                            " (going on without the plug-in: a document's plug-in data is kept as it is, and "
                            "the session workspace is not used)";
  }

  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) {
    *error = "cannot finish start-up: " + s.message;
    return nullptr;
  }
  host->fStartupProblem = hostdb::GetSessionDataBaseProblem();
  // Without the plug-in the workspace was never looked at: its warning says so already.
  if (!host->HasPlugIn()) return host;
  // A workspace read from its file holds the plug-in's data as the version that saved it wrote it.
  if (ISession* session = GetExecutionContextSession())
    hostdoc::ConvertPlugInData(session->GetWorkspaceDataBase(),
                               workspaceOnDisk && host->fStartupProblem.empty());
  if (host->fWorkspaceFile.empty())
    host->fStartupWarning = "no folder for the session workspace (set QUILL_HOME): nothing of it is kept";
  else if (!host->fStartupProblem.empty())
    host->fStartupWarning = host->fStartupProblem +
                            " (the session starts with an empty workspace, saves nothing of it and leaves the "
                            "file as it is; move the file away to start afresh)";
  return host;
}

std::vector<std::string> Host::Shutdown() {
  if (!fSessionStarted) return {};
  fSessionStarted = false;
  std::vector<std::string> problems = hostkernel::ShutdownSession();
  if (HostClock::Get() == &SessionClock()) HostClock::Install(nullptr);
  // The problem kept from start-up is already told; a new one is the save failing.
  if (std::string problem = hostdb::GetSessionDataBaseProblem();
      !problem.empty() && problem != fStartupProblem)
    problems.push_back(problem);
  return problems;
}

bool Host::RunIdleUntil(const std::function<bool()>& done, uint32 timeoutMs) {
  if (!fSessionStarted) return false;
  // The time-out counts the session's clock, skipped waits included; real time gets the same
  // budget as a guard against a run that really hangs.
  IdleDriver::RunLimits limits;
  limits.timeoutMs = timeoutMs;
  limits.wallLimitMs = timeoutMs;
  return IdleDriver::RunUntil(done, limits);
}

Host::~Host() { Shutdown(); }

}  // namespace quill
