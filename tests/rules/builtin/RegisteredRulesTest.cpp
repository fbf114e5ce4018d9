// Every row of the built-in rule table has its rule registered and made by the native rule service,
// except the rules named as not built yet; building one of those fails this test until its name
// leaves the list.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "RuleTestSession.h"
#include "rules/BuiltInRuleTable.h"

namespace builtintest {
namespace {

// The rules on drawn artwork that are not built yet. Empty once every rule is built.
const std::set<std::string> kNotBuiltYet = {
    "TRVO_ImageResolution", "TRVO_ImageColorManagement",
    "TRVO_LayerVisibility", "TRVO_StrokeRequirements",
    "TRVO_MissingGlyph",    "TRVO_FontUsage",
    "TRVO_ScaledType",      "TRVO_SmallText",
};

class RegisteredRulesTest : public RuleTest {};

TEST_F(RegisteredRulesTest, EveryTableRowHasItsRule) {
  // A built row is registered, the native rule service makes a rule of it whose boss answers the
  // visitor, and the rule names its row's ID; a row on the not-built list is not registered.
  std::set<std::string> rows;
  for (const preflight::rules::BuiltInRuleRow& row : preflight::rules::BuiltInRuleTable()) {
    const std::string id(row.ruleID);
    SCOPED_TRACE(id);
    rows.insert(id);
    const bool registered = preflight::rules::IsBuiltInRuleRegistered(WideString(row.ruleID));
    if (kNotBuiltYet.count(id)) {
      EXPECT_FALSE(registered) << "built now: take it off the not-built list";
      continue;
    }
    ASSERT_TRUE(registered) << "no rule is registered for this row";
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(id.c_str());
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->GetRuleID().GetUTF8String(), id);
    EXPECT_TRUE(Visitor(rule.get()));
  }
  for (const std::string& id : kNotBuiltYet) EXPECT_TRUE(rows.count(id)) << id << " is no row of the table";
}

}  // namespace
}  // namespace builtintest
