// A session with the plug-in's implementations registered (as the static plug-in object of this test
// binary hands them over) and the frame's boss definitions from the source tree applied.
#pragma once

#include <filesystem>

#include "kernel/Kernel.h"

namespace preflighttest {

// The frame's boss definitions in the source tree.
std::filesystem::path PlugInBossDefinitionsFile();

class PlugInTestSession {
 public:
  // With kFinish, start-up ends too (the start-up services run); with kLeaveOpen the test adds its
  // own definitions first and calls hostkernel::FinishStartup itself.
  explicit PlugInTestSession(
      hostkernel::ScopedSession::Startup startup = hostkernel::ScopedSession::Startup::kFinish);
  // The status of every step; the first failure is kept.
  const hostkernel::Status& status() const { return fStatus; }

 private:
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  hostkernel::Status fStatus;
};

}  // namespace preflighttest
