// The spot colour setup rule over drawn document fragments: one record per spot colorant of a mark,
// the count of distinct inks on the document's node, the Lab setting of the document, and the
// rule data's checks.
#include <gtest/gtest.h>

#include "ColourRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_SpotColorSetup";
constexpr uint32 kLabCode = 80418;

class SpotColorSetupRuleTest : public ColourRuleTest {};

const std::string kInks = R"({"name": "A", "model": "cmyk", "values": [0, 50, 100, 0], "spot": true},
    {"name": "B", "model": "cmyk", "values": [100, 0, 50, 0], "spot": true},
    {"name": "AB", "kind": "mixedInk", "values": [10, 0, 0, 0], "inks": [{"name": "A"}, {"name": "B", "tint": 30}]})";

// Three rectangles filled with A, B, A.
std::string ThreeMarks(const std::string& more = "") {
  return Page(FilledRect("A") + ", " + FilledRect("B") + ", " + FilledRect("A"), kInks, more);
}

TEST_F(SpotColorSetupRuleTest, EverySpotColorantOfAMarkAndTheDocumentsLabSetting) {
  // A mark's spot colorants, one record each, named; a mixed ink names each of its spots; process
  // colours and registration none. The Lab check is off by default; on, a document that differs
  // from the required state gives one record, 1.0 when it uses Lab values. With the count off the
  // marks are not visited at all.
  const auto spot = [](const char* name) { return RecordFacts{kSubpartNone.Get(), {}, name}; };
  const std::vector<RuleDataValue> labOn = {{"lab_spots_enabled", ScriptData::Boolean(true)}};
  RunCases(
      kRule,
      {
          {"A, B, A", ThreeMarks(), {}, {spot("A"), spot("B"), spot("A")}},
          {"a mixed ink", Page(FilledRect("AB"), kInks), {}, {spot("A"), spot("B")}},
          {"process and registration", Page(FilledRect("Black") + ", " + FilledRect("Registration")), {}, {}},
          {"count off", ThreeMarks(), {{"max_spots_enabled", ScriptData::Boolean(false)}}, {}},
          {"Lab required, not used", Page(""), labOn, {{kLabCode, {0.0}, ""}}},
          {"Lab required and used", Page("", "", R"("preferences": {"spotLabValues": true})"), labOn, {}},
          {"Lab refused, used",
           Page("", "", R"("preferences": {"spotLabValues": true})"),
           {{"lab_spots_enabled", ScriptData::Boolean(true)}, {"lab_spots", ScriptData::Boolean(false)}},
           {{kLabCode, {1.0}, ""}}},
          {"Lab check off",
           Page("", "", R"("preferences": {"spotLabValues": true})"),
           {{"lab_spots", ScriptData::Boolean(false)}},
           {}},
      });
}

TEST_F(SpotColorSetupRuleTest, TheDocumentsNodesCountDistinctInks) {
  // A, B, A are two inks: over the one allowed, the document's node gives both numbers; with two
  // allowed there is no node. The Lab node says what is required.
  EXPECT_EQ(
      Report(kRule, ThreeMarks()),
      "Too many spot inks | Spot inks used: 2 | Required: At most 1 spot inks | Fix: Convert spot swatches "
      "to process colours, or map spot inks onto one another, until few enough are left.\n");
  EXPECT_EQ(Report(kRule, ThreeMarks(), {{"max_spots", ScriptData::Int32(2)}}), "");
  EXPECT_EQ(
      Report(kRule, Page(""), {{"lab_spots_enabled", ScriptData::Boolean(true)}}),
      "Spot colour Lab values setting | Required: Spot colours use their standard Lab values | Fix: Change "
      "the document's setting for the Lab values of spot colours.\n");
}

TEST_F(SpotColorSetupRuleTest, DefaultsVisitTypesAndValidation) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), (ZorpVector<ClassID>{kOTDocument, kOTArtworkMark}));
  SetData(rule.get(), "max_spots_enabled", ScriptData::Boolean(false));
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), (ZorpVector<ClassID>{kOTDocument}));
  struct Case {
    const char* key;
    ScriptData value;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"max_spots", ScriptData::Int32(32), 0},     {"max_spots", ScriptData::Int32(0), 0},
      {"max_spots", ScriptData::Int32(33), 30481}, {"max_spots", ScriptData::Int32(-1), 30481},
      {"max_spots", ScriptData::Real(2), 30477},   {"lab_spots", ScriptData::Int32(7), 0},
      {"max_inks", ScriptData::Int32(1), 30477},
  };
  for (const Case& c : cases)
    EXPECT_EQ(visitor->ValidateRuleData(QRString(c.key), c.value), c.expected) << c.key;
  ScriptData v;
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  data->GetData(QRString("max_spots"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(1));
  data->GetData(QRString("lab_spots"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Boolean(true));
}

}  // namespace
}  // namespace builtintest
