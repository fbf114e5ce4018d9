// The multiple page sizes rule over pages of the document's size, turned, of another size, and of
// the same size computed two ways.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_MultiPageSizes";

class MultiPageSizesRuleTest : public RuleTest {};

TEST_F(MultiPageSizesRuleTest, RecordsOfPagesThatDiffer) {
  // In a 792 by 612 document: a page of its size gives nothing; a 612 by 792 page the detail
  // "Portrait"; a 500 by 500 page the host's description of its size; a page a few ten-thousandths
  // off gives nothing.
  struct Case {
    uint32 page;
    std::vector<RecordFacts> expected;
  };
  const Case cases[] = {
      {11, {}},
      {21, {{80385, {}, "Portrait"}}},
      {31, {{80385, {}, "500 x 500 pt"}}},
      {41, {}},
  };
  IDocument* doc = Open("mixed-sizes.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(VisitAll(rule.get(), {ID(doc, kOTPage, c.page)}), c.expected);
  }
}

TEST_F(MultiPageSizesRuleTest, SizesComputedTwoWaysCompareEqual) {
  // A4 typed as 595.276 by 841.89 in the page set-up and as 210 by 297 mm on the pages (595.27559...
  // by 841.88976...) is one size: no page reports, single or in a spread.
  IDocument* doc = Open("a4-two-ways.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_TRUE(VisitAll(rule.get(), PageIDs(doc)).empty());
}

TEST_F(MultiPageSizesRuleTest, NodesNameThePageAndItsSize) {
  // One criteria node; each page node carries the document's size (described as a standard size
  // either way up) in its problem and the page's own size or orientation in its name.
  IDocument* doc = Open("mixed-sizes.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Aggregate(rule.get(), doc, PageIDs(doc)),
            "Pages of another size or orientation\n"
            "  Page 2 (Portrait) | Problem: The document's pages are Letter, Landscape."
            " | Fix: Give the page the document's page size and orientation, or change the document's page "
            "set-up.\n"
            "  Page 3 (500 x 500 pt) | Problem: The document's pages are Letter, Landscape."
            " | Fix: Give the page the document's page size and orientation, or change the document's page "
            "set-up.\n"
            "  Page 5 (Portrait) | Problem: The document's pages are Letter, Landscape."
            " | Fix: Give the page the document's page size and orientation, or change the document's page "
            "set-up.\n");
}

TEST_F(MultiPageSizesRuleTest, NoRuleData) {
  // The rule visits pages, keeps no data and accepts every key and value.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(Visitor(rule.get())->GetObjectTypesToVisit(), ZorpVector<ClassID>{ClassID{80388}});
  EXPECT_EQ(Visitor(rule.get())->ValidateRuleData(QRString("anything"), ScriptData::Int32(1)), 0);
}

}  // namespace
}  // namespace builtintest
