// Tests of the built-in rule service and its service declaration: the built rules in table order,
// their categories and ordering strings, and rules made from table rows.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/IServiceRegistry.h"
#include "host/Session.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleService.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using namespace rulestest;

class PreflightNativeRuleServiceTest : public RulesTest {
 protected:
  InterfacePtr<IPreflightRuleService> Service() {
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
    return InterfacePtr<IPreflightRuleService>(
        static_cast<IPreflightRuleService*>(registry->QueryServiceProviderByClassID(
            kPreflightRuleService, kPreflightNativeRuleServiceBoss, kPreflightRuleServiceIID)));
  }
};

TEST_F(PreflightNativeRuleServiceTest, IsDeclaredAsTheRuleServiceUnderItsName) {
  // The service registry lists the native service's boss among the providers of 80393, named
  // "PreflightRuleSP".
  bool found = false;
  for (const hostkernel::ServiceInfo& s : hostkernel::ListServices())
    if (s.service == kPreflightRuleService && s.provider == kPreflightNativeRuleServiceBoss) {
      found = true;
      EXPECT_EQ(s.name.GetUTF8String(), "PreflightRuleSP");
    }
  EXPECT_TRUE(found);
}

TEST_F(PreflightNativeRuleServiceTest, OffersTheBuiltRulesInTableOrder) {
  // The three built rules in table order, with the category and ordering of their rows; an ID the
  // service lacks (a row whose rule is not built) gives empty texts and no rule.
  InterfacePtr<IPreflightRuleService> service = Service();
  ASSERT_TRUE(service);
  std::vector<WideString> ids;
  service->GetRuleIDs(ids);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0].GetUTF8String(), "TRVO_OversetText");
  EXPECT_EQ(ids[1].GetUTF8String(), "TRVO_MissingFonts");
  EXPECT_EQ(ids[2].GetUTF8String(), "TRVO_PageCount");
  EXPECT_EQ(service->GetRuleCategory(WideString(kPageCountRule)).GetUTF8String(), "kDocumentRuleCategory");
  EXPECT_EQ(service->GetRuleSortKey(WideString(kMissingFontsRule)).GetUTF8String(), "RC");
  EXPECT_TRUE(service->GetRuleCategory(WideString("TRVO_BleedSlug")).IsEmpty());
  EXPECT_FALSE(service->CreateRule(WideString("TRVO_BleedSlug"), nullptr));
}

TEST_F(PreflightNativeRuleServiceTest, MakesARuleOfTheRowsClassWithItsDefaults) {
  // In a database: the row's class, the rule's texts, state 0, and data given its defaults.
  InterfacePtr<IPreflightRuleInfo> rule(Service()->CreateRule(WideString(kPageCountRule), SessionDataBase()));
  ASSERT_TRUE(rule);
  EXPECT_EQ(::GetClass(rule), ClassID{80493});
  EXPECT_EQ(::GetDataBase(rule), SessionDataBase());
  EXPECT_EQ(rule->GetName().GetUTF8String(), "kPageCountRuleDescription");
  EXPECT_EQ(rule->GetRuleState(), 0);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  EXPECT_EQ(data->GetFirstKey().GetUTF8String(), "enabled");
}

}  // namespace
