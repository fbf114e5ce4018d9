// Tests of the built-in rule table and of the registration of built rules.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "RulesTestSession.h"
#include "rules/BuiltInRuleTable.h"

namespace {

using namespace preflight::rules;

// Pins down the built-in rule table, the lookup of a row by its ID and the subset of rules
// registered in this binary. The first test checks totals and uniqueness, the second compares each
// field of each row, and the third checks which rows are offered and in what order. Row order is
// part of what is tested, so moving a row fails the second test even when its content is
// unchanged.
TEST(BuiltInRuleTableTest, HoldsThirtySevenRowsWithUniqueIDsAndClasses) {
  // 37 rows; IDs and boss classes are unique; every row has a category from the five.
  const auto table = BuiltInRuleTable();
  // Stops the test on a wrong size, since the counts below would then only repeat the same
  // failure.
  ASSERT_EQ(table.size(), 37u);
  std::set<std::string_view> ids;
  std::set<uint32> classes;
  std::map<std::string_view, int> perCategory;
  for (const BuiltInRuleRow& row : table) {
    ids.insert(row.ruleID);
    classes.insert(row.bossClass.Get());
    // A category seen for the first time starts at 0, so no list of categories is needed
    // beforehand.
    ++perCategory[row.categoryKey];
  }
  // Sets drop repeats, so a single duplicated ID among the 37 rows would leave 36 here.
  EXPECT_EQ(ids.size(), 37u);
  EXPECT_EQ(classes.size(), 37u);
  // The counts add up to the table size: 7 + 5 + 3 + 9 + 13 = 37. Comparing whole maps also fails
  // on a sixth category or a misspelt key, which would appear as an extra entry.
  const std::map<std::string_view, int> expected = {{"kColorRuleCategory", 7},
                                                    {"kDocumentRuleCategory", 5},
                                                    {"kLinksRuleCategory", 3},
                                                    {"kObjectsRuleCategory", 9},
                                                    {"kTextRuleCategory", 13}};
  EXPECT_EQ(perCategory, expected);
}

TEST(BuiltInRuleTableTest, EveryRowAsTheRuleTableGivesIt) {
  // All 37 rows in table order: rule ID, boss class, name key, category key and ordering, including
  // the two odd ones (row 30's name key ending in "Desc", row 29's ordering "Rk").
  struct Row {
    const char* id;
    uint32 cls;
    const char* name;
    const char* category;
    // Starts again at "RA" in each category and moves on one letter per row. The comparison is
    // case-sensitive, and in byte order "Rk" would come after "RL" and "RM", so the sequence in
    // the table cannot be rebuilt by a plain sort of this field.
    const char* ordering;
  };
  // A row added to, removed from or moved within the table has to be mirrored here at the same
  // index. Adding or removing one also changes the totals and the category count in the test
  // above.
  const Row expected[] = {
      {"TRVO_MissingModifiedGraphics", 80487, "kMissingModifiedGraphicsRuleDescription", "kLinksRuleCategory", "RA"},
      {"TRVO_InaccessibleUrlLinks", 80527, "kInaccessibleUrlLinksRuleDescription", "kLinksRuleCategory", "RB"},
      {"TRVO_OPI", 80502, "kOPIRuleDescription", "kLinksRuleCategory", "RC"},
      {"TRVO_TransparencyBlending", 80510, "kTransparencyBlendingRuleDescription", "kColorRuleCategory", "RA"},
      {"TRVO_CMYPlates", 80507, "kCMYPlatesRuleDescription", "kColorRuleCategory", "RB"},
      {"TRVO_Colorspace", 80494, "kColorspaceRuleDescription", "kColorRuleCategory", "RC"},
      {"TRVO_SpotColorSetup", 80495, "kSpotColorSetupRuleDescription", "kColorRuleCategory", "RD"},
      {"TRVO_Overprint", 80518, "kOverprintRuleDescription", "kColorRuleCategory", "RE"},
      {"TRVO_WhiteOverprint", 80485, "kWhiteOverprintRuleDescription", "kColorRuleCategory", "RF"},
      {"TRVO_Registration", 80519, "kRegistrationRuleDescription", "kColorRuleCategory", "RG"},
      {"TRVO_ImageResolution", 80484, "kImageResolutionRuleDescription", "kObjectsRuleCategory", "RA"},
      {"TRVO_ScaledGraphics", 80523, "kScaledGraphicsRuleDescription", "kObjectsRuleCategory", "RB"},
      {"TRVO_TransparencyUsage", 80499, "kTransparencyUsageRuleDescription", "kObjectsRuleCategory", "RC"},
      {"TRVO_ImageColorManagement", 80500, "kImageColorManagementRuleDescription", "kObjectsRuleCategory", "RD"},
      {"TRVO_LayerVisibility", 80520, "kLayerVisibilityRuleDescription", "kObjectsRuleCategory", "RE"},
      {"TRVO_StrokeRequirements", 80488, "kStrokeRequirementsRuleDescription", "kObjectsRuleCategory", "RF"},
      {"TRVO_InteractiveContent", 80503, "kInteractiveContentRuleDescription", "kObjectsRuleCategory", "RG"},
      {"TRVO_BleedTrimHazard", 80514, "kBleedTrimHazardRuleDescription", "kObjectsRuleCategory", "RH"},
      {"TRVO_HiddenPageItem", 80525, "kHiddenPageItemRuleDescription", "kObjectsRuleCategory", "RI"},
      {"TRVO_OversetText", 80486, "kOversetTextRuleDescription", "kTextRuleCategory", "RA"},
      {"TRVO_TextOverrides", 80516, "kTextOverridesRuleDescription", "kTextRuleCategory", "RB"},
      {"TRVO_MissingFonts", 80512, "kMissingFontsRuleDescription", "kTextRuleCategory", "RC"},
      {"TRVO_MissingGlyph", 80522, "kMissingGlyphRuleDescription", "kTextRuleCategory", "RD"},
      {"TRVO_SpellCheck", 80524, "kSpellCheckRuleDescription", "kTextRuleCategory", "RE"},
      {"TRVO_FontUsage", 80496, "kFontUsageRuleDescription", "kTextRuleCategory", "RF"},
      {"TRVO_ScaledType", 80498, "kScaledTypeRuleDescription", "kTextRuleCategory", "RG"},
      {"TRVO_SmallText", 80489, "kSmallTextRuleDescription", "kTextRuleCategory", "RH"},
      {"TRVO_CrossReferences", 80517, "kCrossReferencesRuleDescription", "kTextRuleCategory", "RI"},
      {"TRVO_ConditionIndicators", 80515, "kConditionIndicatorsRuleDescription", "kTextRuleCategory", "RJ"},
      {"TRVO_TrackedChange", 80526, "kTrackedChangeRuleDescription", "kTextRuleCategory", "Rk"},
      {"TRVO_UnresolvedCaption", 80528, "kUnresolvedCaptionVariableDesc", "kTextRuleCategory", "RL"},
      {"TRVO_SpanColumns", 80530, "kSpanColumnsRuleDescription", "kTextRuleCategory", "RM"},
      {"TRVO_PageSizeOrientation", 80492, "kPageSizeOrientationRuleDescription", "kDocumentRuleCategory", "RA"},
      {"TRVO_PageCount", 80493, "kPageCountRuleDescription", "kDocumentRuleCategory", "RB"},
      {"TRVO_BlankPages", 80511, "kBlankPagesRuleDescription", "kDocumentRuleCategory", "RC"},
      {"TRVO_BleedSlug", 80491, "kBleedSlugRuleDescription", "kDocumentRuleCategory", "RD"},
      {"TRVO_MultiPageSizes", 80529, "kMultiPageSizesRuleDescription", "kDocumentRuleCategory", "RE"},
  };
  const auto table = BuiltInRuleTable();
  // Must be an ASSERT: the loop runs to table.size() and would read past the end of expected if
  // the table were longer.
  ASSERT_EQ(table.size(), std::size(expected));
  for (size_t i = 0; i < table.size(); ++i) {
    // Adds the zero-based index to any failure in this pass, the same numbering as "row 30" and
    // "row 29" above.
    SCOPED_TRACE("row " + std::to_string(i));
    const Row& e = expected[i];
    EXPECT_EQ(table[i].ruleID, e.id);
    EXPECT_EQ(table[i].bossClass.Get(), e.cls);
    EXPECT_EQ(table[i].nameKey, e.name);
    EXPECT_EQ(table[i].categoryKey, e.category);
    EXPECT_EQ(table[i].ordering, e.ordering);
    // Compares addresses, not contents: the lookup must return a pointer into the very rows that
    // BuiltInRuleTable exposes, so a copy with equal fields would fail.
    EXPECT_EQ(FindBuiltInRuleRow(WideString(e.id)), &table[i]);
  }
  // An ID that is not in the table gives a null result, not some default row.
  EXPECT_FALSE(FindBuiltInRuleRow(WideString("TRVO_Nothing")));
}

TEST(BuiltInRuleTableTest, OnlyRegisteredRulesAreOfferedInTableOrder) {
  // This binary registers three test rules; they come back in table order, the others are not built.
  std::vector<std::string_view> ids;
  for (const BuiltInRuleRow* row : RegisteredBuiltInRules()) ids.push_back(row->ruleID);
  // These are rows 19, 21 and 33 of the table. The whole vector is compared, so an extra rule, a
  // missing one or a different order fails.
  EXPECT_EQ(ids, (std::vector<std::string_view>{"TRVO_OversetText", "TRVO_MissingFonts", "TRVO_PageCount"}));
  EXPECT_TRUE(IsBuiltInRuleRegistered(WideString("TRVO_PageCount")));
  // TRVO_BleedSlug has a row in the table, at index 35, but is not among the registered three.
  // Having a row is therefore not enough to count as registered.
  EXPECT_FALSE(IsBuiltInRuleRegistered(WideString("TRVO_BleedSlug")));
}

}  // namespace
