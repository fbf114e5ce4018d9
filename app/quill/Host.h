// The host that quill runs: a session with the plug-in loaded and started, shut down in reverse
// order when the object goes away.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/IDs.h"
#include "host/Types.h"

namespace quill {

struct HostOptions {
  // The plug-in library to load.
  std::filesystem::path plugIn;
  // The folder of the session workspace's database, made when missing; empty keeps the workspace
  // in memory only.
  std::filesystem::path home;
  // When the plug-in cannot be loaded, start the session without it (with the workspace in memory
  // only, so that a workspace holding the plug-in's objects is neither refused nor replaced) and say
  // so in StartupWarning, instead of failing.
  bool plugInOptional = false;
};

// Where quill looks for the plug-in: $QUILL_PLUGIN when set, else ../plugins/libpreflight.so beside
// the quill executable.
std::filesystem::path FindPlugInLibrary();

// The folder of the session workspace: $QUILL_HOME when set, else $XDG_CONFIG_HOME/quill, else
// ~/.config/quill. Relative XDG_CONFIG_HOME values are ignored, as the base-directory rules ask.
// Empty when none of them can be found.
std::filesystem::path FindHomeFolder();

class Host {
 public:
  // Starts the session, loads the plug-in (its registrations and boss definitions), opens the session
  // workspace and calls the start-up services. Nil on failure, with a message that names the cause.
  static std::unique_ptr<Host> Start(const HostOptions& options, std::string* error);
  // Shuts the session down: start-up services, workspace (saved), plug-in, in that order. Answers
  // what went wrong (the workspace could not be saved, objects were left alive); empty when nothing
  // did. A second call does nothing.
  std::vector<std::string> Shutdown();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Turns the host's idle loop (idle tasks, posted events, lazy notifications) until `done` answers
  // true or `timeoutMs` of host time have passed; answers whether `done` was reached.
  bool RunIdleUntil(const std::function<bool()>& done, uint32 timeoutMs);

  const std::filesystem::path& PlugInLibrary() const { return fPlugIn; }
  // The loaded plug-in; invalid when it could not be loaded (plugInOptional).
  PluginID PlugIn() const { return fPlugInID; }
  bool HasPlugIn() const { return fPlugInID.IsValid(); }
  const std::filesystem::path& HomeFolder() const { return fHome; }
  // The file of the session workspace's database; empty when the workspace lives in memory only.
  const std::filesystem::path& WorkspaceFile() const { return fWorkspaceFile; }
  // What start-up could not do but went on without (a workspace file that could not be read, the
  // plug-in when it was optional).
  const std::string& StartupWarning() const { return fStartupWarning; }

 private:
  Host() = default;

  std::filesystem::path fPlugIn;
  std::filesystem::path fHome;
  std::filesystem::path fWorkspaceFile;
  std::string fStartupProblem;
  std::string fStartupWarning;
  PluginID fPlugInID;
  bool fSessionStarted = false;
};

}  // namespace quill
