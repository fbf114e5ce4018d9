// The bleed and slug rule over document fragments: its comparisons and codes, its document node and
// its rule-data checks.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_BleedSlug";

class BleedSlugRuleTest : public RuleTest {};

// Preferences with the bleed and slug given as {top, bottom, inside, outside}; inside is the left.
std::string Prefs(const std::string& bleed, const std::string& slug = R"({"top": 0})") {
  return R"("preferences": {"bleed": )" + bleed + R"(, "slug": )" + slug + R"(}, "spreads": [{"pages": [{}]}])";
}

struct DataValue {
  const char* key;
  ScriptData value;
};

struct CompareCase {
  const char* name;
  std::string fragment;
  std::vector<DataValue> data;
  std::vector<RecordFacts> expected;
};

TEST_F(BleedSlugRuleTest, ComparisonsGiveOneRecordPerCodeNamingEverySideAtFault) {
  // At least 9 pt by default: 9 everywhere or 8.995 (within the tolerance) is in order; 8 on the left
  // and the bottom gives 80391 with 0 and 3. Exactly: too small then too large. Between: too large is
  // against the aux sizes. At most compares with the required sizes. Slug is off by default; a type
  // outside 1 to 4 checks nothing.
  const std::string all9 = R"({"top": 9, "bottom": 9, "inside": 9, "outside": 9})";
  const CompareCase cases[] = {
      {"defaults, 9 everywhere", Prefs(all9), {}, {}},
      {"within tolerance", Prefs(R"({"top": 9, "bottom": 9, "inside": 8.995, "outside": 9})"), {}, {}},
      {"left and bottom short", Prefs(R"({"top": 9, "bottom": 8, "inside": 8, "outside": 9})"), {},
       {{80391, {0.0, 3.0}, ""}}},
      {"exactly: small left, large right", Prefs(R"({"top": 9, "bottom": 9, "inside": 8, "outside": 12})"),
       {{"bleed_comparison_type", ScriptData::Int32(1)}},
       {{80391, {0.0}, ""}, {80392, {2.0}, ""}}},
      {"between: 20 on top over the aux 18", Prefs(R"({"top": 20, "bottom": 9, "inside": 9, "outside": 9})"),
       {{"bleed_comparison_type", ScriptData::Int32(4)}, {"bleed_t_aux", ScriptData::Real(18)}},
       {{80392, {1.0}, ""}}},
      {"between: 15 on top within the aux 18", Prefs(R"({"top": 15, "bottom": 9, "inside": 9, "outside": 9})"),
       {{"bleed_comparison_type", ScriptData::Int32(4)}, {"bleed_t_aux", ScriptData::Real(18)}},
       {}},
      {"at most: 20 on top over 9", Prefs(R"({"top": 20, "bottom": 9, "inside": 9, "outside": 9})"),
       {{"bleed_comparison_type", ScriptData::Int32(2)}},
       {{80392, {1.0}, ""}}},
      {"slug off by default", Prefs(all9, R"({"top": 2})"), {}, {}},
      {"slug on, at least 18", Prefs(all9, R"({"top": 2, "bottom": 18, "inside": 18, "outside": 30})"),
       {{"slug_enabled", ScriptData::Boolean(true)}},
       {{80393, {1.0}, ""}}},
      {"slug at most 18", Prefs(all9, R"({"top": 2, "bottom": 18, "inside": 18, "outside": 30})"),
       {{"slug_enabled", ScriptData::Boolean(true)}, {"slug_comparison_type", ScriptData::Int32(2)}},
       {{80394, {2.0}, ""}}},
      {"no comparison type", Prefs(R"({"top": 0})"), {{"bleed_comparison_type", ScriptData::Int32(7)}}, {}},
      {"bleed off", Prefs(R"({"top": 0})"), {{"bleed_enabled", ScriptData::Boolean(false)}}, {}},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    IDocument* doc = OpenFragment(c.fragment);
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    ASSERT_TRUE(rule);
    for (const DataValue& d : c.data) SetData(rule.get(), d.key, d.value);
    EXPECT_EQ(VisitAll(rule.get(), {DocumentID(doc)}), c.expected);
  }
}

TEST_F(BleedSlugRuleTest, DocumentNodeListsRequiredAndCurrentSidesInTheDocumentsUnit) {
  // One node "Bleed and slug" under the parent: the problem, the required line with the sides joined
  // by "; " (left first), the current values in the same order, the fix. With type 4 the too-large
  // line names the aux size. Lengths are written in the document's horizontal unit.
  IDocument* doc = OpenFragment(Prefs(R"({"top": 9, "bottom": 8, "inside": 8, "outside": 9})"));
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Aggregate(rule.get(), doc, {DocumentID(doc)}),
            "Bleed and slug | Problem: Bleed size too small | Required: Left bleed minimum 9 pt; Bottom bleed "
            "minimum 9 pt | Current values: Left bleed 8 pt; Bottom bleed 8 pt | Fix: Set the document's bleed "
            "to the required sizes in its page set-up.\n");

  IDocument* mm = OpenFragment(R"("units": {"horizontal": "millimeters", "vertical": "points"}, )" +
                               Prefs(R"({"top": 20, "bottom": 9, "inside": 9, "outside": 9})"));
  ASSERT_TRUE(mm);
  InterfacePtr<IPreflightRuleInfo> between = MakeRule(kRule);
  SetData(between.get(), "bleed_comparison_type", ScriptData::Int32(4));
  SetData(between.get(), "bleed_t_aux", ScriptData::Real(18));
  EXPECT_EQ(Aggregate(between.get(), mm, {DocumentID(mm)}),
            "Bleed and slug | Problem: Bleed size too large | Required: Top bleed maximum 6.35 mm | Current "
            "values: Top bleed 7.056 mm | Fix: Set the document's bleed to the required sizes in its page "
            "set-up.\n");
}

TEST_F(BleedSlugRuleTest, DefaultsAndValidation) {
  // 21 keys at their defaults, obsolete keys removed; sizes are reals from 0 to 432; the switches and
  // comparison types refuse an integer outside 1 to 4 and accept any other type; the tolerance takes
  // anything; unknown keys are refused.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  ASSERT_TRUE(data);
  data->SetData(QRString("bleed_min_l", QRString::TranslateDuringCall::kNo), ScriptData::Real(3));
  Visitor(rule.get())->UpdateRuleData();
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  EXPECT_EQ(keys.size(), 21u);
  EXPECT_FALSE(data->HasData(QRString("bleed_min_l", QRString::TranslateDuringCall::kNo)));
  ScriptData v;
  data->GetData(QRString("bleed_enabled"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Boolean(true));
  data->GetData(QRString("slug_comparison_type"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(3));
  data->GetData(QRString("slug_b_aux"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(18.0));

  struct Case {
    const char* key;
    ScriptData value;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"bleed_l", ScriptData::Real(500.0), 30481},   {"bleed_l", ScriptData::Int32(9), 30477},
      {"bleed_l", ScriptData::Real(432.0), 0},       {"slug_t_aux", ScriptData::Real(-0.5), 30481},
      {"bleed_comparison_type", ScriptData::Int32(0), 30477},
      {"bleed_comparison_type", ScriptData::Int32(5), 30477},
      {"slug_comparison_type", ScriptData::Int32(4), 0},
      {"bleed_enabled", ScriptData::Int32(2), 0},    {"slug_enabled", ScriptData::Int32(0), 30477},
      {"bleed_enabled", ScriptData::Boolean(false), 0},
      {"tolerance", ScriptData::Int32(-1), 0},       {"bleed_x", ScriptData::Real(1), 30477},
  };
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), ZorpVector<ClassID>{ClassID{80386}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(visitor->ValidateRuleData(QRString(c.key, QRString::TranslateDuringCall::kNo), c.value),
              c.expected);
  }
}

}  // namespace
}  // namespace builtintest
