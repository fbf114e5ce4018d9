// The page size and orientation rule over document fixtures: its codes, its document node and its
// rule-data checks.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_PageSizeOrientation";

class PageSizeOrientationRuleTest : public RuleTest {};

struct SizeCase {
  const char* fixture;
  double width, height;
  bool ignoreOrientation;
  std::vector<RecordFacts> expected;
};

TEST_F(PageSizeOrientationRuleTest, CodesByDocumentSizeAndRequiredSize) {
  // Same size within the tolerance: nothing; turned: 80395 (none when the orientation is ignored);
  // wrong size the required way up: 80396; wrong size the other way up: 80397.
  const SizeCase cases[] = {
      {"letter.qdoc", 612, 792, false, {}},
      {"letter-near.qdoc", 612, 792, false, {}},
      {"letter-wide.qdoc", 612, 792, false, {{80395, {}, ""}}},
      {"letter-wide.qdoc", 612, 792, true, {}},
      {"tall-600x800.qdoc", 612, 792, false, {{80396, {}, ""}}},
      {"wide-900x600.qdoc", 612, 792, false, {{80397, {}, ""}}},
      {"wide-900x600.qdoc", 612, 792, true, {{80397, {}, ""}}},
      {"letter.qdoc", 792, 612, false, {{80395, {}, ""}}},
      {"wide-900x600.qdoc", 900, 600, false, {}},
      {"wide-900x600.qdoc", 600, 900, true, {}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " against " + std::to_string(c.width) + " by " +
                 std::to_string(c.height));
    IDocument* doc = Open(c.fixture);
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    ASSERT_TRUE(rule);
    SetData(rule.get(), "width", ScriptData::Real(c.width));
    SetData(rule.get(), "height", ScriptData::Real(c.height));
    SetData(rule.get(), "ignore_orientation", ScriptData::Boolean(c.ignoreOrientation));
    EXPECT_EQ(VisitAll(rule.get(), {DocumentID(doc)}), c.expected);
  }
}

TEST_F(PageSizeOrientationRuleTest, ToleranceWidensTheMatch) {
  // A 600 by 800 document matches 612 by 792 once the tolerance reaches 12 points, not at 11.99.
  IDocument* doc = Open("tall-600x800.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  SetData(rule.get(), "tolerance", ScriptData::Real(11.99));
  EXPECT_EQ(VisitAll(rule.get(), {DocumentID(doc)}).size(), 1u);
  SetData(rule.get(), "tolerance", ScriptData::Real(12.0));
  EXPECT_TRUE(VisitAll(rule.get(), {DocumentID(doc)}).empty());
}

TEST_F(PageSizeOrientationRuleTest, DocumentNodeNamesRequiredAndCurrentValues) {
  // Each code gives one node directly under the parent with the required line, the current value and
  // the fix; for 80397 both lines join the size and the orientation with ", ".
  struct Case {
    const char* fixture;
    std::string tree;
  };
  const Case cases[] = {
      {"letter-wide.qdoc",
       "Incorrect page size or orientation | Required: Portrait orientation | Current: Landscape orientation"
       " | Fix: Turn the pages to the required orientation in the document's page set-up.\n"},
      {"tall-600x800.qdoc",
       "Incorrect page size or orientation | Required: 612 pt by 792 pt | Current: 600 pt by 800 pt"
       " | Fix: Set the page size to the required size in the document's page set-up.\n"},
      {"wide-900x600.qdoc",
       "Incorrect page size or orientation | Required: 612 pt by 792 pt, Portrait orientation"
       " | Current: 900 pt by 600 pt, Landscape orientation"
       " | Fix: Set the page size and orientation to the required ones in the document's page set-up.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    IDocument* doc = Open(c.fixture);
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    ASSERT_TRUE(rule);
    EXPECT_EQ(Aggregate(rule.get(), doc, {DocumentID(doc)}), c.tree);
  }
}

TEST_F(PageSizeOrientationRuleTest, DefaultsAndValidation) {
  // The rule visits the document. The defaults are a letter page within 0.01 pt either way up; width and
  // height must be reals from 1 to 15552; tolerance and ignore_orientation take anything; other keys are
  // refused.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  ASSERT_TRUE(data);
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  ASSERT_EQ(keys.size(), 4u);
  ScriptData v;
  data->GetData(QRString("tolerance"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(0.01));
  data->GetData(QRString("width"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(612.0));
  data->GetData(QRString("height"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(792.0));
  data->GetData(QRString("ignore_orientation"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Boolean(false));

  struct Case {
    const char* key;
    ScriptData value;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"width", ScriptData::Real(1.0), 0},
      {"width", ScriptData::Real(15552.0), 0},
      {"height", ScriptData::Real(0.99), 30481},
      {"height", ScriptData::Real(15552.5), 30481},
      {"width", ScriptData::Int32(612), 30477},
      {"tolerance", ScriptData::Int32(-3), 0},
      {"ignore_orientation", ScriptData::Real(2), 0},
      {"depth", ScriptData::Real(10), 30477},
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
