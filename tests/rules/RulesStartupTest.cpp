// The built plug-in module at start-up: the session's default profile exists and the first profile
// has been given its rules by the rule manager, with the real hub and preflight manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/Binder.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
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

TEST(RulesStartupTest, AWorkspacesSixRuleDefaultProfileGainsTheNewerRules) {
  // A workspace saved while six rules were built holds a default profile of those six; the next
  // start-up adds every rule the module has since gained, with its default state and data, and
  // leaves the six as they were.
  ZIBTesting::Reset();
  const std::filesystem::path module = std::filesystem::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
  {
    hostkernel::ScopedSession session(hostkernel::ScopedSession::Startup::kLeaveOpen);
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    ASSERT_TRUE(hostkernel::LoadPlugIn(module).status.ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    InterfacePtr<IQRUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<IPreflightProfileManager> profiles(workspace, kPreflightProfileManagerIID);
    ASSERT_TRUE(profiles);
    InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
    InterfacePtr<IPreflightProfileRules> list(first.get(), kPreflightProfileRulesIID);
    const std::set<std::string> six = {"TRVO_MissingModifiedGraphics", "TRVO_InaccessibleUrlLinks",
                                       "TRVO_OversetText",             "TRVO_UnresolvedCaption",
                                       "TRVO_PageCount",               "TRVO_BlankPages"};
    for (int32 i = list->GetRuleCount() - 1; i >= 0; --i) {
      InterfacePtr<IPreflightRuleInfo> rule(list->QueryRule(i));
      if (!six.count(rule->GetRuleID().GetUTF8String())) list->RemoveRule(i, true);
    }
    ASSERT_EQ(list->GetRuleCount(), 6);
    InterfacePtr<IPreflightRuleInfo> pageCount(list->QueryRuleByID(WideString("TRVO_PageCount")));
    pageCount->SetRuleState(3);

    InterfacePtr<IPreflightRuleManager> rules(static_cast<IPreflightRuleManager*>(
        GetExecutionContextSession()->QueryInterface(kPreflightRuleManagerIID)));
    ASSERT_TRUE(rules);
    rules->Startup();
    // Only the built-in table's rules are added: rules of scripts stay for the user to choose.
    int32 builtIn = 0;
    for (const WideString& id : rules->GetRuleIDs()) builtIn += id.GetUTF8String().starts_with("TRVO_");
    EXPECT_EQ(list->GetRuleCount(), builtIn);
    EXPECT_EQ(pageCount->GetRuleState(), 3);
    InterfacePtr<IPreflightRuleInfo> fonts(list->QueryRuleByID(WideString("TRVO_MissingFonts")));
    ASSERT_TRUE(fonts);
    EXPECT_EQ(fonts->GetRuleState(), 3);
    InterfacePtr<IPreflightRuleInfo> bleed(list->QueryRuleByID(WideString("TRVO_BleedSlug")));
    ASSERT_TRUE(bleed);
    EXPECT_EQ(bleed->GetRuleState(), 0);
    InterfacePtr<IPreflightRuleData> data(bleed.get(), kPreflightRuleDataIID);
    ASSERT_TRUE(data);
    ScriptData enabled;
    data->GetData(QRString("bleed_enabled", QRString::TranslateDuringCall::kNo), ScriptData(), &enabled, nullptr);
    EXPECT_EQ(enabled, ScriptData::Boolean(true));
  }
  ZIBTesting::Reset();
}

}  // namespace
