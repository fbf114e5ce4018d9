// Tests of the built-in rule table and of the registration of built rules.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "RulesTestSession.h"
#include "rules/BuiltInRuleTable.h"

namespace {

using namespace preflight::rules;

TEST(BuiltInRuleTableTest, HoldsThirtySevenRowsWithUniqueIDsAndClasses) {
  // 37 rows; IDs and boss classes are unique; every row has a category from the five.
  const auto table = BuiltInRuleTable();
  ASSERT_EQ(table.size(), 37u);
  std::set<std::string_view> ids;
  std::set<uint32> classes;
  std::map<std::string_view, int> perCategory;
  for (const BuiltInRuleRow& row : table) {
    ids.insert(row.ruleID);
    classes.insert(row.bossClass.Get());
    ++perCategory[row.categoryKey];
  }
  EXPECT_EQ(ids.size(), 37u);
  EXPECT_EQ(classes.size(), 37u);
  const std::map<std::string_view, int> expected = {{"kColorRuleCategory", 7},
                                                    {"kDocumentRuleCategory", 5},
                                                    {"kLinksRuleCategory", 3},
                                                    {"kObjectsRuleCategory", 9},
                                                    {"kTextRuleCategory", 13}};
  EXPECT_EQ(perCategory, expected);
}

TEST(BuiltInRuleTableTest, RowsCarryTheirOwnTexts) {
  // A few rows as the table gives them, including the two odd ones (name key ending in "Desc",
  // ordering "Rk").
  struct Case {
    const char* id;
    uint32 cls;
    const char* name;
    const char* category;
    const char* ordering;
  };
  const Case cases[] = {
      {"TRVO_MissingModifiedGraphics", 80487, "kMissingModifiedGraphicsRuleDescription", "kLinksRuleCategory",
       "RA"},
      {"TRVO_UnresolvedCaption", 80528, "kUnresolvedCaptionVariableDesc", "kTextRuleCategory", "RL"},
      {"TRVO_TrackedChange", 80526, "kTrackedChangeRuleDescription", "kTextRuleCategory", "Rk"},
      {"TRVO_MultiPageSizes", 80529, "kMultiPageSizesRuleDescription", "kDocumentRuleCategory", "RE"},
  };
  for (const Case& c : cases) {
    const BuiltInRuleRow* row = FindBuiltInRuleRow(WideString(c.id));
    ASSERT_TRUE(row) << c.id;
    EXPECT_EQ(row->bossClass.Get(), c.cls) << c.id;
    EXPECT_EQ(row->nameKey, c.name) << c.id;
    EXPECT_EQ(row->categoryKey, c.category) << c.id;
    EXPECT_EQ(row->ordering, c.ordering) << c.id;
  }
  EXPECT_FALSE(FindBuiltInRuleRow(WideString("TRVO_Nothing")));
}

TEST(BuiltInRuleTableTest, OnlyRegisteredRulesAreOfferedInTableOrder) {
  // This binary registers three test rules; they come back in table order, the others are not built.
  std::vector<std::string_view> ids;
  for (const BuiltInRuleRow* row : RegisteredBuiltInRules()) ids.push_back(row->ruleID);
  EXPECT_EQ(ids, (std::vector<std::string_view>{"TRVO_OversetText", "TRVO_MissingFonts", "TRVO_PageCount"}));
  EXPECT_TRUE(IsBuiltInRuleRegistered(WideString("TRVO_PageCount")));
  EXPECT_FALSE(IsBuiltInRuleRegistered(WideString("TRVO_BleedSlug")));
}

}  // namespace
