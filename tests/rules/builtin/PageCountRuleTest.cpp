// The page count rule over a seven-page document: the comparisons, the record's value, the document
// node and the rule-data updates and checks.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_PageCount";

class PageCountRuleTest : public RuleTest {};

struct CountCase {
  int32 type, value, aux;
  bool reports;
};

TEST_F(PageCountRuleTest, ComparisonsOfSevenPages) {
  // Seven pages against each comparison; a problem is one record with kSubpartNone and the real 7.
  const CountCase cases[] = {
      {1, 7, 1, false}, {1, 6, 1, true},  {2, 7, 1, false},  {2, 8, 1, true},
      {3, 7, 1, false}, {3, 6, 1, true},  {4, 2, 1, true},   {4, 7, 1, false},
      {4, 1, 1, false}, {4, 0, 1, false}, {4, -2, 1, false}, {5, 2, 6, true},
      {5, 7, 7, false}, {5, 8, 9, true},  {0, 9, 9, false},  {6, 9, 9, false},
  };
  IDocument* doc = Open("seven-pages.qdoc");
  ASSERT_TRUE(doc);
  for (const CountCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " value " + std::to_string(c.value) + " aux " +
                 std::to_string(c.aux));
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    ASSERT_TRUE(rule);
    SetData(rule.get(), "comparison_type", ScriptData::Int32(c.type));
    SetData(rule.get(), "comparison_value", ScriptData::Int32(c.value));
    SetData(rule.get(), "comparison_value_aux", ScriptData::Int32(c.aux));
    const std::vector<RecordFacts> expected =
        c.reports ? std::vector<RecordFacts>{{80385, {7.0}, ""}} : std::vector<RecordFacts>{};
    EXPECT_EQ(VisitAll(rule.get(), {DocumentID(doc)}), expected);
  }
}

TEST_F(PageCountRuleTest, DefaultsWantAtLeastOnePage) {
  // With the defaults (minimum 1) a document of one page and one of seven give no record.
  for (const char* fixture : {"letter.qdoc", "seven-pages.qdoc"}) {
    IDocument* doc = Open(fixture);
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    ASSERT_TRUE(rule);
    EXPECT_TRUE(VisitAll(rule.get(), {DocumentID(doc)}).empty()) << fixture;
  }
}

TEST_F(PageCountRuleTest, DocumentNodeByComparison) {
  // The node is named by the comparison; the required line counts the pages wanted, the current line
  // the pages found, with "1 page" for one.
  struct Case {
    int32 type, value, aux;
    std::string tree;
  };
  const Case cases[] = {
      {1, 1, 1,
       "Page count must be exact | Required: Exactly 1 page | Current: 7 pages"
       " | Fix: Add or remove pages until the document has the required number.\n"},
      {2, 8, 1,
       "Too few pages | Required: At least 8 pages | Current: 7 pages"
       " | Fix: Add pages until the document has at least the required number.\n"},
      {3, 6, 1,
       "Too many pages | Required: At most 6 pages | Current: 7 pages"
       " | Fix: Remove pages until the document has at most the required number.\n"},
      {4, 4, 1,
       "Page count must be a multiple | Required: A multiple of 4 pages | Current: 7 pages"
       " | Fix: Add or remove pages until the page count is a multiple of the required number.\n"},
      {5, 1, 6,
       "Page count out of range | Required: From 1 page to 6 pages | Current: 7 pages"
       " | Fix: Add or remove pages until the page count lies in the required range.\n"},
  };
  IDocument* doc = Open("seven-pages.qdoc");
  ASSERT_TRUE(doc);
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    ASSERT_TRUE(rule);
    SetData(rule.get(), "comparison_type", ScriptData::Int32(c.type));
    SetData(rule.get(), "comparison_value", ScriptData::Int32(c.value));
    SetData(rule.get(), "comparison_value_aux", ScriptData::Int32(c.aux));
    EXPECT_EQ(Aggregate(rule.get(), doc, {DocumentID(doc)}), c.tree);
  }
}

TEST_F(PageCountRuleTest, UpdateKeepsUserValuesAndDropsObsoleteKeys) {
  // A user's integer survives, a value of the wrong type is replaced by the default, and the keys of
  // the rule's earlier form disappear; a second update changes nothing.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  SetData(rule.get(), "comparison_value", ScriptData::Int32(12));
  SetData(rule.get(), "comparison_type", ScriptData::Real(3.0));
  SetData(rule.get(), "min_enabled", ScriptData::Boolean(true));
  SetData(rule.get(), "multiple_pages", ScriptData::Int32(4));
  Visitor(rule.get())->UpdateRuleData();
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  EXPECT_EQ(keys, (std::vector<QRString>{QRString("comparison_type"), QRString("comparison_value"),
                                         QRString("comparison_value_aux")}));
  ScriptData v;
  data->GetData(QRString("comparison_value"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(12));
  data->GetData(QRString("comparison_type"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(2));
  InterfacePtr<IPreflightRuleInfo> copy = MakeRule(kRule);
  InterfacePtr<IPreflightRuleData> before(copy.get(), kPreflightRuleDataIID);
  before->CopyFrom(data.get());
  Visitor(rule.get())->UpdateRuleData();
  EXPECT_TRUE(data->IsEqual(before.get()));
}

TEST_F(PageCountRuleTest, Validation) {
  // The rule visits the document. Counts from 1 to 9999, comparison types 1 to 5; only 32-bit integers are
  // checked; keys the data does not hold are refused.
  struct Case {
    const char* key;
    ScriptData value;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"comparison_value", ScriptData::Int32(0), 30481},
      {"comparison_value", ScriptData::Int32(10000), 30481},
      {"comparison_value", ScriptData::Int32(9999), 0},
      {"comparison_value_aux", ScriptData::Int32(1), 0},
      {"comparison_value_aux", ScriptData::Int32(-1), 30481},
      {"comparison_type", ScriptData::Int32(6), 30477},
      {"comparison_type", ScriptData::Int32(5), 0},
      {"comparison_value", ScriptData::Real(0.5), 0},
      {"min_pages", ScriptData::Int32(2), 30477},
  };
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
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
