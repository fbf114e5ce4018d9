// Every row of the built-in rule table has its rule registered and made by the native rule service.
#include <gtest/gtest.h>

#include <string>

#include "RuleTestSession.h"
#include "rules/BuiltInRuleTable.h"

namespace builtintest {
namespace {

class RegisteredRulesTest : public RuleTest {};

TEST_F(RegisteredRulesTest, EveryTableRowHasItsRule) {
  // Each row is registered, the native rule service makes a rule of it whose boss answers the
  // visitor, and the rule names its row's ID.
  for (const preflight::rules::BuiltInRuleRow& row : preflight::rules::BuiltInRuleTable()) {
    const std::string id(row.ruleID);
    SCOPED_TRACE(id);
    ASSERT_TRUE(preflight::rules::IsBuiltInRuleRegistered(WideString(row.ruleID)))
        << "no rule is registered for this row";
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(id.c_str());
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->GetRuleID().GetUTF8String(), id);
    EXPECT_TRUE(Visitor(rule.get()));
  }
}

}  // namespace
}  // namespace builtintest
