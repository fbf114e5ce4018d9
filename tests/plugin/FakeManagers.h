// Recording stand-ins for the engine's managers, put onto the test session as add-ins, so that the
// frame's start-up, shut-down and idle task can be watched without the engine.
#pragma once

#include <string>
#include <vector>

#include "host/Types.h"

namespace preflighttest {

// What the fakes were asked, in order: "manager.Startup", "scriptRules.Initialize", ...
std::vector<std::string>& RecordedCalls();

struct FakeProcessManagerSettings {
  int32 activeProcesses = 0;
  // What ProcessPendingWork stores as the next interval.
  uint32 intervalToSet = 500;
  int32 pendingWorkCalls = 0;
  bool lastForce = true;
  bool lastTimerWasGiven = false;
};
FakeProcessManagerSettings& FakeProcessManager();

enum class Fake : uint32 { kPreflightManager = 1, kScriptRuleManager = 2, kProcessManager = 4 };
constexpr uint32 operator|(Fake a, Fake b) { return uint32(a) | uint32(b); }

// Registers the fakes named in `which` (a mask of Fake) and adds them to the session class; clears
// the record and the process-manager settings. The session must be running.
bool InstallFakes(uint32 which, std::string* error);

}  // namespace preflighttest
