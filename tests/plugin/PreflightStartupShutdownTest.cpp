// Start-up and shut-down of the preflight machinery through the host's start-up service.
#include <gtest/gtest.h>

#include <optional>

#include "FakeManagers.h"
#include "PlugInTestSession.h"

namespace {

using preflighttest::Fake;
using Strings = std::vector<std::string>;

// Each row chooses which fake managers a session gets and which calls they should record. The test
// opens a session, installs the fakes, finishes start-up, ends the session, and compares the one
// shared call log after each of the two phases.
struct Case {
  const char* what;
  uint32 fakes;
  Strings afterStartup;
  // The log is not cleared between the phases, so this list repeats the start-up calls: "manager
  // only" expects manager.Startup, then manager.Shutdown.
  Strings afterShutdown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class PreflightStartupShutdownTest : public ::testing::TestWithParam<Case> {};

TEST_P(PreflightStartupShutdownTest, CallsTheManagersInOrderAndSkipsMissingOnes) {
  // Start-up: the preflight manager's Startup, then the script-rule manager's Initialize; shut-down:
  // the manager's Shutdown, then the script-rule manager's; a manager the session lacks is skipped.
  const Case& c = GetParam();
  // Held in an optional so that the test can end the session itself and still check the log
  // afterwards.
  std::optional<preflighttest::PlugInTestSession> session;
  // Start-up is left open so that the fakes are in place before FinishStartup runs the start-up
  // services.
  session.emplace(hostkernel::ScopedSession::Startup::kLeaveOpen);
  ASSERT_TRUE(session->status().ok()) << session->status().message;
  std::string error;
  ASSERT_TRUE(preflighttest::InstallFakes(c.fakes, &error)) << error;

  ASSERT_TRUE(hostkernel::FinishStartup().ok());
  EXPECT_EQ(preflighttest::RecordedCalls(), c.afterStartup);
  // Destroying the session is what triggers the shut-down calls.
  session.reset();
  EXPECT_EQ(preflighttest::RecordedCalls(), c.afterShutdown);
}

INSTANTIATE_TEST_SUITE_P(Managers, PreflightStartupShutdownTest,
                         ::testing::Values(Case{"both",
                                                Fake::kPreflightManager | Fake::kScriptRuleManager,
                                                {"manager.Startup", "scriptRules.Initialize"},
                                                {"manager.Startup", "scriptRules.Initialize",
                                                 "manager.Shutdown", "scriptRules.Shutdown"}},
                                           Case{"manager only",
                                                uint32(Fake::kPreflightManager),
                                                {"manager.Startup"},
                                                {"manager.Startup", "manager.Shutdown"}},
                                           Case{"script rules only",
                                                uint32(Fake::kScriptRuleManager),
                                                {"scriptRules.Initialize"},
                                                {"scriptRules.Initialize", "scriptRules.Shutdown"}},
                                           Case{"neither", 0, {}, {}}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "script rules only" becomes "script_rules_only"; the
                           // results must also be unique.
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
