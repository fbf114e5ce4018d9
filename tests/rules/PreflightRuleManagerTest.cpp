// Tests of the rule manager: registries built from the rule services, categories, rule creation, and
// the seeding of the first session profile at start-up.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/CmdUtils.h"
#include "plugin/PreflightGlobals.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleService.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using namespace rulestest;

std::vector<std::string> Utf8(const std::vector<WideString>& ids) {
  std::vector<std::string> out;
  for (const WideString& id : ids) out.push_back(id.GetUTF8String());
  return out;
}

class PreflightRuleManagerTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    RuleManager()->Startup();
  }
};

TEST_F(PreflightRuleManagerTest, KnowsTheBuiltRulesInIDOrder) {
  // The rule IDs come sorted by WideString compare, not in table order.
  EXPECT_EQ(Utf8(RuleManager()->GetRuleIDs()),
            (std::vector<std::string>{"TRVO_MissingFonts", "TRVO_OversetText", "TRVO_PageCount"}));
  std::vector<WideString> viaOut;
  RuleManager()->GetRuleIDs(viaOut);
  EXPECT_EQ(viaOut.size(), 3u);
}

TEST_F(PreflightRuleManagerTest, CategoriesListOnlyNonEmptyKeysInOrder) {
  // Two categories among the test rules, ordered by the string's less-than; rules per category in
  // set order; an unknown category or rule gives nothing.
  std::vector<QRString> categories;
  RuleManager()->GetCategories(categories);
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0].GetUTF8String(), "kDocumentRuleCategory");
  EXPECT_EQ(categories[1].GetUTF8String(), "kTextRuleCategory");
  std::vector<WideString> text;
  RuleManager()->GetRulesInCategory(QRString("kTextRuleCategory"), text);
  EXPECT_EQ(Utf8(text), (std::vector<std::string>{"TRVO_MissingFonts", "TRVO_OversetText"}));
  RuleManager()->GetRulesInCategory(QRString("kNoCategory"), text);
  EXPECT_TRUE(text.empty());
  QRString category;
  RuleManager()->GetRuleCategory(&category, WideString(kPageCountRule));
  EXPECT_EQ(category.GetUTF8String(), "kDocumentRuleCategory");
  RuleManager()->GetRuleCategory(&category, WideString("TRVO_BleedSlug"));
  EXPECT_TRUE(category.IsEmpty());
}

TEST_F(PreflightRuleManagerTest, CreatesRulesThroughTheirServiceWithDefaultData) {
  // A known ID gives a rule with its default data; an unknown one gives nil and no service.
  InterfacePtr<IPreflightRuleInfo> rule(
      RuleManager()->CreateRule(WideString(kOversetRule), SessionDataBase()));
  ASSERT_TRUE(rule);
  EXPECT_EQ(::GetDataBase(rule), SessionDataBase());
  EXPECT_EQ(::GetClass(rule), ClassID{80486});
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  EXPECT_EQ(data->GetDataType(QRString("max_count")), ScriptData::kInt32);
  EXPECT_FALSE(RuleManager()->CreateRule(WideString("TRVO_BleedSlug"), nullptr));
  EXPECT_FALSE(
      InterfacePtr<IPreflightRuleService>(RuleManager()->QueryRuleService(WideString("TRVO_BleedSlug"))));
  InterfacePtr<IPreflightRuleService> service(RuleManager()->QueryRuleService(WideString(kOversetRule)));
  ASSERT_TRUE(service);
  EXPECT_EQ(service->GetRuleSortKey(WideString(kOversetRule)).GetUTF8String(), "RA");
  EXPECT_TRUE(service->GetRuleSortKey(WideString("TRVO_BleedSlug")).IsEmpty());
}

TEST_F(PreflightRuleManagerTest, RegisteringAServiceAgainAddsItsRules) {
  // After a shut-down the services are gone; registering the native service's class brings them
  // back; an unknown class registers nothing.
  RuleManager()->Shutdown();
  EXPECT_FALSE(
      InterfacePtr<IPreflightRuleInfo>(RuleManager()->CreateRule(WideString(kOversetRule), nullptr)));
  EXPECT_EQ(RuleManager()->GetRuleIDs().size(), 3u);
  EXPECT_FALSE(RuleManager()->RegisterRuleService(ClassID{0x7F000099}, WideString()));
  EXPECT_TRUE(RuleManager()->RegisterRuleService(kPreflightNativeRuleServiceBoss, WideString(kOversetRule)));
  EXPECT_TRUE(InterfacePtr<IPreflightRuleInfo>(RuleManager()->CreateRule(WideString(kOversetRule), nullptr)));
  EXPECT_FALSE(
      InterfacePtr<IPreflightRuleInfo>(RuleManager()->CreateRule(WideString(kPageCountRule), nullptr)));
  EXPECT_TRUE(RuleManager()->RegisterRuleService(kPreflightNativeRuleServiceBoss, WideString()));
  EXPECT_TRUE(
      InterfacePtr<IPreflightRuleInfo>(RuleManager()->CreateRule(WideString(kPageCountRule), nullptr)));
}

class RuleManagerSeedingTest : public RulesTest {};

TEST_F(RuleManagerSeedingTest, AFirstProfileWithoutRulesGetsEveryRuleWithTheDefaultFewOn) {
  // The default profile made at start-up gets every known rule; of those, the seeded IDs are on (3),
  // the rest off; name and description are the default keys.
  InterfacePtr<IPreflightProfileManager> profiles = SessionProfiles();
  profiles->EnsureDefaultProfile();
  ASSERT_EQ(profiles->GetProfileCount(), 1);
  RuleManager()->Startup();
  InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
  EXPECT_EQ(first->GetName(), preflight::DefaultProfileNameKey());
  EXPECT_TRUE(first->GetName().IsTranslatable());
  EXPECT_EQ(first->GetDescription(), preflight::DefaultProfileDescriptionKey());
  InterfacePtr<IPreflightProfileRules> rules(first.get(), kPreflightProfileRulesIID);
  ASSERT_EQ(rules->GetRuleCount(), 3);
  struct Expect {
    const char* id;
    int32 state;
  };
  for (const Expect& e :
       {Expect{"TRVO_MissingFonts", 3}, Expect{"TRVO_OversetText", 3}, Expect{"TRVO_PageCount", 0}}) {
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRuleByID(WideString(e.id)));
    ASSERT_TRUE(rule) << e.id;
    EXPECT_EQ(rule->GetRuleState(), e.state) << e.id;
    EXPECT_EQ(::GetDataBase(rule), SessionDataBase()) << e.id;
    EXPECT_EQ(InterfacePtr<IPreflightProfile>(rule->QueryProfile()).get(), first.get()) << e.id;
  }
  // The seeding makes no undo step of its own: the one step is the default profile's creation.
  EXPECT_EQ(CmdUtils::GetUndoStepCount(SessionDataBase()), 1);
}

TEST_F(RuleManagerSeedingTest, AFirstProfileWithRulesOrNoProfileIsLeftAlone) {
  // With no profile nothing happens; a first profile holding one rule keeps just that rule.
  RuleManager()->Startup();
  EXPECT_EQ(SessionProfiles()->GetProfileCount(), 0);
  InterfacePtr<IPreflightProfile> mine = MakeProfile(SessionDataBase(), "Mine", {kPageCountRule});
  SessionProfiles()->AddProfile(mine, 0);
  RuleManager()->Startup();
  InterfacePtr<IPreflightProfileRules> rules(mine.get(), kPreflightProfileRulesIID);
  EXPECT_EQ(rules->GetRuleCount(), 1);
  EXPECT_EQ(mine->GetName().GetUTF8String(), "Mine");
}

TEST_F(RuleManagerSeedingTest, TheDefaultProfileGainsTheRulesItLacks) {
  // A default profile saved while fewer rules were built gains each missing rule once, with its
  // default data and the default state (the seeded rules on); the rule it held keeps its state and
  // data. A first profile under another name gains nothing.
  InterfacePtr<IPreflightProfile> saved = MakeProfile(SessionDataBase(), "x", {kPageCountRule});
  saved->SetName(preflight::DefaultProfileNameKey());
  SessionProfiles()->AddProfile(saved, 0);
  InterfacePtr<IPreflightProfileRules> rules(saved.get(), kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleInfo> kept(rules->QueryRuleByID(WideString(kPageCountRule)));
  kept->SetRuleState(2);
  InterfacePtr<IPreflightRuleData>(kept.get(), kPreflightRuleDataIID)
      ->SetData(QRString("comparison_value", QRString::TranslateDuringCall::kNo), ScriptData::Int32(7));
  RuleManager()->Startup();
  ASSERT_EQ(rules->GetRuleCount(), 3);
  EXPECT_EQ(kept->GetRuleState(), 2);
  ScriptData value;
  InterfacePtr<IPreflightRuleData>(kept.get(), kPreflightRuleDataIID)
      ->GetData(QRString("comparison_value", QRString::TranslateDuringCall::kNo), ScriptData(), &value, nullptr);
  EXPECT_EQ(value, ScriptData::Int32(7));
  for (const char* id : {"TRVO_MissingFonts", "TRVO_OversetText"}) {
    InterfacePtr<IPreflightRuleInfo> added(rules->QueryRuleByID(WideString(id)));
    ASSERT_TRUE(added) << id;
    EXPECT_EQ(added->GetRuleState(), 3) << id;
    EXPECT_EQ(::GetDataBase(added), SessionDataBase()) << id;
  }
  RuleManager()->Startup();
  EXPECT_EQ(rules->GetRuleCount(), 3);

  InterfacePtr<IPreflightProfile> mine = MakeProfile(SessionDataBase(), "Mine", {kPageCountRule});
  SessionProfiles()->AddProfile(mine, 0);
  RuleManager()->Startup();
  EXPECT_EQ(InterfacePtr<IPreflightProfileRules>(mine.get(), kPreflightProfileRulesIID)->GetRuleCount(), 1);
}

}  // namespace
