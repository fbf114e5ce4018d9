// The blank pages rule over a document whose pages hold ink, nothing, only master items, items off
// the page, items without ink, non-printing items, items on hidden or non-printing layers and hidden
// items.
#include <gtest/gtest.h>

#include <set>

#include "RuleTestSession.h"
#include "objectmodel/native/ObjectInstanceData.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_BlankPages";

class BlankPagesRuleTest : public RuleTest {
 protected:
  // The UIDs of the pages the rule reports; each report is one record with kSubpartNone.
  std::set<uint32> BlankPages(IDocument* doc, bool ignoreMaster, bool ignoreNonPrinting, int32 scope) {
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    if (!rule) return {};
    SetData(rule.get(), "ignore_master", ScriptData::Boolean(ignoreMaster));
    SetData(rule.get(), "ignore_nonprinting", ScriptData::Boolean(ignoreNonPrinting));
    InterfacePtr<IPreflightOptions> options = Options(scope);
    std::set<uint32> blank;
    for (const PreflightObjectID& page : PageIDs(doc)) {
      const std::vector<RecordFacts> records = VisitAll(rule.get(), {page}, nullptr, options.get());
      if (records.empty()) continue;
      EXPECT_EQ(records, (std::vector<RecordFacts>{{80385, {}, ""}}));
      blank.insert(objectinstance::ReadUID(page).Get());
    }
    return blank;
  }
};

TEST_F(BlankPagesRuleTest, PagesReportedBySettingsAndLayerScope) {
  // Pages: 11 and 12 share a spread whose one item lies on 12; 21 has only its master's item; 31's
  // item lies beside the page; 41's items mark nothing (no fill, paper fill); 51's item does not
  // print; 61's lies on a hidden layer, 71's on a non-printing layer; 81's item is hidden. Ignoring
  // non-printing items leaves out what the host's non-printing test counts: items marked so and
  // items on layers that do not print.
  struct Case {
    bool ignoreMaster, ignoreNonPrinting;
    int32 scope;
    std::set<uint32> blank;
  };
  const Case cases[] = {
      {true, true, 0, {11, 21, 31, 41, 51, 71, 81}},
      {false, true, 0, {11, 31, 41, 51, 71, 81}},
      {true, false, 0, {11, 21, 31, 41, 81}},
      {true, true, 1, {11, 21, 31, 41, 51, 61, 71, 81}},
      {true, true, 2, {11, 21, 31, 41, 51, 61, 71, 81}},
  };
  IDocument* doc = Open("blank-pages.qdoc");
  ASSERT_TRUE(doc);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ignore_master " << c.ignoreMaster << ", ignore_nonprinting "
                                      << c.ignoreNonPrinting << ", scope " << c.scope);
    EXPECT_EQ(BlankPages(doc, c.ignoreMaster, c.ignoreNonPrinting, c.scope), c.blank);
  }
}

TEST_F(BlankPagesRuleTest, SecondPageOfASpreadIsCheckedWhereItLies) {
  // An item on the right page of a two-page spread makes that page, not the left one, non-blank:
  // the page's bounds are taken in the spread's coordinates, where the items are drawn.
  IDocument* doc = Open("blank-pages.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(VisitAll(rule.get(), {ID(doc, kOTPage, 11)}).size(), 1u);
  EXPECT_TRUE(VisitAll(rule.get(), {ID(doc, kOTPage, 12)}).empty());
}

TEST_F(BlankPagesRuleTest, InkedPagesOfAFullDocumentGiveNothing) {
  // Every page of a document whose pages all carry ink is left alone.
  IDocument* doc = Open("seven-pages.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_TRUE(VisitAll(rule.get(), PageIDs(doc)).empty());
}

TEST_F(BlankPagesRuleTest, NodesUnderOneCriteria) {
  // The blank pages of one run stand under one "Blank Pages" node, each with the fix and no problem
  // line, named by the page.
  IDocument* doc = Open("blank-pages.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Aggregate(rule.get(), doc, {ID(doc, kOTPage, 11), ID(doc, kOTPage, 12), ID(doc, kOTPage, 31)}),
            "Blank Pages\n"
            "  Page 1 | Fix: Put content on the page or remove it from the document.\n"
            "  Page 4 | Fix: Put content on the page or remove it from the document.\n");
}

TEST_F(BlankPagesRuleTest, DefaultsAndValidation) {
  // The rule visits pages. Both keys default to true; validation accepts any value under the rule's keys
  // only.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  ScriptData v;
  data->GetData(QRString("ignore_master"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Boolean(true));
  data->GetData(QRString("ignore_nonprinting"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Boolean(true));
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), ZorpVector<ClassID>{ClassID{80388}});
  EXPECT_EQ(visitor->ValidateRuleData(QRString("ignore_master"), ScriptData::Real(3.5)), 0);
  EXPECT_EQ(visitor->ValidateRuleData(QRString("ignore_nonprinting"), ScriptData::String(QRString("x"))), 0);
  EXPECT_EQ(visitor->ValidateRuleData(QRString("ignore_guides"), ScriptData::Boolean(true)), 30477);
}

}  // namespace
}  // namespace builtintest
