// Starting and stopping the session that quill runs the plug-in in.
#include "Host.h"

#include <cstdlib>
#include <system_error>

#include "kernel/Kernel.h"

namespace quill {
namespace {

constexpr const char* kPlugInFileName = "libpreflight.so";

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
  if (std::filesystem::path p = EnvPath("HOME"); !p.empty() && p.is_absolute()) return p / ".config" / "quill";
  return {};
}

std::unique_ptr<Host> Host::Start(const HostOptions& options, std::string* error) {
  std::unique_ptr<Host> host(new Host());
  host->fPlugIn = options.plugIn;
  host->fHome = options.home;

  if (options.plugIn.empty()) {
    *error = "cannot tell where the plug-in is: set QUILL_PLUGIN to the path of " + std::string(kPlugInFileName);
    return nullptr;
  }
  if (hostkernel::Status s = hostkernel::StartSession(); !s.ok()) {
    *error = "cannot start the session: " + s.message;
    return nullptr;
  }
  host->fSessionStarted = true;

  hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(options.plugIn);
  if (!loaded.status.ok()) {
    *error = loaded.status.message;
    return nullptr;
  }
  host->fPlugInID = loaded.plugin;

  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) {
    *error = "cannot finish start-up: " + s.message;
    return nullptr;
  }
  return host;
}

Host::~Host() {
  if (fSessionStarted) hostkernel::ShutdownSession();
}

}  // namespace quill
