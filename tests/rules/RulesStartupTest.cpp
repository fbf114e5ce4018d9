// The built plug-in module at start-up: the session's default profile exists and the first profile
// has been given its rules by the rule manager, with the real hub and preflight manager.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/Binder.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleManager.h"

namespace {

TEST(RulesStartupTest, TheSessionStartsWithItsDefaultProfile) {
  // After start-up the session workspace lists one profile, named and described by the default keys,
  // holding every rule the module knows; the rule manager answers on the session.
  ZIBTesting::Reset();
  const std::filesystem::path module = std::filesystem::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
  ASSERT_TRUE(std::filesystem::exists(module)) << module;
  {
    hostkernel::ScopedSession session(hostkernel::ScopedSession::Startup::kLeaveOpen);
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    const hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(module);
    ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
    const hostkernel::Status started = hostkernel::FinishStartup();
    ASSERT_TRUE(started.ok()) << started.message;

    InterfacePtr<IQRUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<IPreflightProfileManager> profiles(workspace, kPreflightProfileManagerIID);
    ASSERT_TRUE(profiles);
    ASSERT_EQ(profiles->GetProfileCount(), 1);
    InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
    EXPECT_EQ(first->GetName().GetUTF8String(), "kDefaultProfileName");
    EXPECT_EQ(first->GetDescription().GetUTF8String(), "kDefaultProfileDescription");
    InterfacePtr<IPreflightRuleManager> rules(static_cast<IPreflightRuleManager*>(
        GetExecutionContextSession()->QueryInterface(kPreflightRuleManagerIID)));
    ASSERT_TRUE(rules);
    InterfacePtr<IPreflightProfileRules> list(first.get(), kPreflightProfileRulesIID);
    EXPECT_EQ(list->GetRuleCount(), int32(rules->GetRuleIDs().size()));
  }
  ZIBTesting::Reset();
}

}  // namespace
