// Application scripting: the available rules, the object types rules visit and the rule categories,
// read-only lists on the application.
#include <algorithm>

#include "ScriptingTestSupport.h"
#include "engine/IPreflightObjectModel.h"
#include "host/IProfileQLXUtils.h"
#include "rules/IPreflightRuleManager.h"

namespace scriptingtest {
namespace {

using PreflightApplicationScriptProviderTest = ScriptingTest;

// Looks for an entry whose UTF-8 text equals the given text exactly, so a translated name and its
// stored key count as different entries.
bool Holds(const ScriptData& list, const char* text) {
  const ScriptData::List& items = list.GetList();
  return std::any_of(items.begin(), items.end(),
                     [&](const ScriptData& d) { return d.GetQRString().GetUTF8String() == text; });
}

TEST_F(PreflightApplicationScriptProviderTest, TheListsNameRulesTypesAndCategories) {
  const ScriptResult rules = fClient.Get(App(), codes::kAvailableRules);
  ASSERT_TRUE(rules.ok()) << rules.message;
  // Every rule the rule manager knows, in its order.
  std::vector<WideString> ids;
  InterfacePtr<IPreflightRuleManager>(Hub()->QueryRuleManager())->GetRuleIDs(ids);
  // With no rules at all, the size check and the loop below could pass without comparing anything.
  ASSERT_FALSE(ids.empty());
  // This must stop the test on a mismatch, because the loop indexes the script's list by positions
  // in ids.
  ASSERT_EQ(rules.value.GetList().size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(rules.value.GetList()[i].GetQRString().Units(), ids[i].Units()) << i;
  EXPECT_TRUE(Holds(rules.value, "TRVO_MissingModifiedGraphics"));
  const ScriptResult types = fClient.Get(App(), codes::kObjectTypeNames);
  ASSERT_TRUE(types.ok());
  EXPECT_TRUE(Holds(types.value, "OTPage"));
  EXPECT_TRUE(Holds(types.value, "OTDocument"));
  std::vector<ClassID> registered;
  InterfacePtr<IPreflightObjectModel>(Hub()->QueryObjectModel())->GetObjectTypes(&registered);
  // The object model hands out class IDs while the script list holds names, so only the counts are
  // compared here; the two names above are spot checks.
  EXPECT_EQ(types.value.GetList().size(), registered.size());
  const ScriptResult categories = fClient.Get(App(), codes::kRuleCategories);
  ASSERT_TRUE(categories.ok());
  EXPECT_TRUE(Holds(categories.value, "Links"));
  // Outside an interchange the category reads as "Links", so its key must be absent.
  EXPECT_FALSE(Holds(categories.value, "kLinksRuleCategory"));
  {
    // Keys as stored while an interchange file is read or written.
    InterchangeScope interchange;
    // The list is fetched again because the scope affects the read, not a result already held.
    EXPECT_TRUE(Holds(fClient.Get(App(), codes::kRuleCategories).value, "kLinksRuleCategory"));
  }
}

TEST_F(PreflightApplicationScriptProviderTest, TheListsCannotBeSet) {
  const size_t before = fClient.Get(App(), codes::kAvailableRules).value.GetList().size();
  for (ScriptID code : {codes::kAvailableRules, codes::kObjectTypeNames, codes::kRuleCategories})
    EXPECT_EQ(fClient.Set(App(), code, ScriptData::ListOf({})).code, kReadOnlyScriptPropertyError);
  // An unchanged count shows that the refused empty list did not clear the rules.
  EXPECT_EQ(fClient.Get(App(), codes::kAvailableRules).value.GetList().size(), before);
}

}  // namespace
}  // namespace scriptingtest
