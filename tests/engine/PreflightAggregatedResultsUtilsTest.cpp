// Tests of the aggregated-results utilities: copies, filters and groups of record tables, the node
// makers, placed-content questions and the number, length and subpart-name texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultsTestSupport.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IUnitPrefs.h"
#include "host/StringTable.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using resultstest::ResultsTestSession;
using RecordPtr = InterfacePtr<IPreflightResultRecord>;
using TablePtr = InterfacePtr<IPreflightResultRecordTable>;

class PreflightAggregatedResultsUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.problem(), "");
    utils = ResultsTestSession::Utils();
    ASSERT_TRUE(utils);
    session.fakes().rules.service.sortKeys = {{"RULE_A", "RA"}};
    auto& facts = session.fakes().model.facts;
    facts[item1] = {QRString("OCL80390:1"), QRString("Rectangle"), QRString("2"), true, {}, {}};
    facts[item2] = {QRString("OCL80390:2"), QRString("Image"), QRString("10"), true, {}, {}};
    session.fakes().model.subpartNames = {{kSubpartStroke.Get(), "kSubpartStroke"},
                                          {kSubpartFill.Get(), "kSubpartFill"}};
    // The object model owns the subpart names; the test gives them texts of its own.
    StringTable::AddEntry("kSubpartStroke", "Stroke");
    StringTable::AddEntry("kSubpartFill", "Fill");
  }
  static RecordPtr Record(const PreflightObjectID& o, ClassID subpart = {}, const std::string& detail = "") {
    return ResultsTestSession::NewRecord(o, subpart, detail);
  }
  static std::vector<IPreflightResultRecord*> Records(const IPreflightResultRecordTable* t) {
    std::vector<IPreflightResultRecord*> out;
    for (int32 i = 0; i < t->GetCount(); ++i) {
      RecordPtr r(t->QueryRecord(i));
      out.push_back(r.get());
    }
    return out;
  }

  ResultsTestSession session;
  InterfacePtr<IPreflightAggregatedResultsUtils> utils;
  const PreflightObjectID item1 = resultstest::UIDObjectID(kOTPageItem, 1);
  const PreflightObjectID item2 = resultstest::UIDObjectID(kOTPageItem, 2);
};

TEST_F(PreflightAggregatedResultsUtilsTest, GroupRecordsByDetailKeepsTableOrder) {
  // Details "b", "a", "b" give two groups, "a" first; the second holds the first and third records.
  RecordPtr b1 = Record(item1, {}, "b"), a = Record(item1, {}, "a"), b2 = Record(item2, {}, "b");
  TablePtr table = ResultsTestSession::NewTable({b1, a, b2});
  PreflightRecordGroups groups{ResultsTestSession::NewTable()};
  utils->GroupRecordsByDetail(table, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Records(groups[0]), (std::vector<IPreflightResultRecord*>{a.get()}));
  EXPECT_EQ(Records(groups[1]), (std::vector<IPreflightResultRecord*>{b1.get(), b2.get()}));
  utils->GroupRecordsByDetail(nullptr, groups);
  EXPECT_TRUE(groups.empty());
}

TEST_F(PreflightAggregatedResultsUtilsTest, GroupRecordsBySubpartAndObject) {
  // Subparts group in ascending code order, objects in identifier order.
  RecordPtr fill = Record(item2, kSubpartFill), stroke = Record(item1, kSubpartStroke),
            fill2 = Record(item1, kSubpartFill);
  TablePtr table = ResultsTestSession::NewTable({fill, stroke, fill2});
  PreflightRecordGroups groups;
  utils->GroupRecordsBySubpart(table, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Records(groups[0]), (std::vector<IPreflightResultRecord*>{stroke.get()}));
  EXPECT_EQ(Records(groups[1]), (std::vector<IPreflightResultRecord*>{fill.get(), fill2.get()}));
  utils->GroupRecordsByObject(table, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Records(groups[0]), (std::vector<IPreflightResultRecord*>{stroke.get(), fill2.get()}));
  EXPECT_EQ(Records(groups[1]), (std::vector<IPreflightResultRecord*>{fill.get()}));
}

TEST_F(PreflightAggregatedResultsUtilsTest, FilterAndCollectAnswerNilForNothing) {
  // Filtering keeps the matching (or, excluding, the other) records in order and answers nil when
  // none is left; collecting answers nil for an empty list and skips positions outside the table.
  RecordPtr fill = Record(item1, kSubpartFill), stroke = Record(item1, kSubpartStroke),
            fill2 = Record(item2, kSubpartFill);
  TablePtr table = ResultsTestSession::NewTable({fill, stroke, fill2});
  TablePtr fills(utils->FilterResultsByValue(table, kSubpartFill, false));
  ASSERT_TRUE(fills);
  EXPECT_EQ(Records(fills), (std::vector<IPreflightResultRecord*>{fill.get(), fill2.get()}));
  TablePtr others(utils->FilterResultsByValue(table, kSubpartFill, true));
  ASSERT_TRUE(others);
  EXPECT_EQ(Records(others), (std::vector<IPreflightResultRecord*>{stroke.get()}));
  EXPECT_EQ(utils->FilterResultsByValue(table, kSubpartNone, false), nullptr);
  TablePtr empty = ResultsTestSession::NewTable();
  EXPECT_EQ(utils->FilterResultsByValue(empty, kSubpartNone, true), nullptr);
  EXPECT_EQ(utils->FilterResultsByValue(nullptr, kSubpartNone, true), nullptr);

  EXPECT_EQ(utils->CollectResultsByIndex(table, {}), nullptr);
  TablePtr picked(utils->CollectResultsByIndex(table, {2, 0, 2, 7}));
  ASSERT_TRUE(picked);
  EXPECT_EQ(Records(picked), (std::vector<IPreflightResultRecord*>{fill2.get(), fill.get(), fill2.get()}));
}

TEST_F(PreflightAggregatedResultsUtilsTest, CopySelectedResults) {
  // The records of each listed rule-result node are copied in list order; other nodes add nothing,
  // and an empty list still gives a table.
  resultstest::FakeProcess process;
  RecordPtr a = Record(item1), b = Record(item2), c = Record(item1, kSubpartFill);
  TablePtr t1 = ResultsTestSession::NewTable({a, b});
  TablePtr t2 = ResultsTestSession::NewTable({c});
  process.AddResultNode(10, t1);
  process.AddResultNode(11, t2);
  process.AddObjectNode(12, item1);
  TablePtr copied(utils->CopySelectedResults(&process, {11, 12, 10}));
  ASSERT_TRUE(copied);
  EXPECT_EQ(Records(copied), (std::vector<IPreflightResultRecord*>{c.get(), a.get(), b.get()}));
  TablePtr none(utils->CopySelectedResults(&process, {}));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetCount(), 0);
}

TEST_F(PreflightAggregatedResultsUtilsTest, NodeMakers) {
  // Named nodes take the rule's sort key; record nodes have no location and sort by page and
  // identifier; rule nodes add the rule's sort key; criteria nodes are kind 2 under their parent.
  InterfacePtr<IPreflightResultNodeInfo> named(
      utils->CreateNamedNode(QRString("links"), WideString("RULE_A")));
  EXPECT_EQ(named->GetKind(), 1u);
  EXPECT_EQ(named->GetDisplayName().GetUTF8String(), "RA:links");

  InterfacePtr<IPreflightResultNodeInfo> record(utils->CreateRecordNode(item2));
  EXPECT_EQ(record->GetKind(), 4u);
  EXPECT_EQ(record->GetName().GetUTF8String(), "Image");
  EXPECT_EQ(record->GetDetail().GetUTF8String(), "10");
  EXPECT_EQ(record->GetDisplayName().GetUTF8String(), ":10:OCL80390:2");

  InterfacePtr<IPreflightResultNodeInfo> rule(
      utils->CreateRuleNode(item1, QRString("Frame"), WideString("RULE_A")));
  EXPECT_EQ(rule->GetName().GetUTF8String(), "Frame");
  EXPECT_EQ(rule->GetDisplayName().GetUTF8String(), "RA:2:OCL80390:1");

  InterfacePtr<IPreflightAggregatedResults> tree(utils->CreateAggregatedResults());
  const uint32 crit =
      utils->AddCriteriaNode(tree, tree->GetRootNode(), QRString("Small text"), WideString("RULE_A"));
  ASSERT_NE(crit, 0u);
  InterfacePtr<IPreflightResultNodeInfo> critNode(tree->QueryNodeObject(crit));
  EXPECT_EQ(critNode->GetKind(), 2u);
  EXPECT_EQ(critNode->GetDisplayName().GetUTF8String(), "RA:Small text");
  EXPECT_EQ(utils->AddCriteriaNode(tree, 99, QRString("x"), WideString()), 0u);
  EXPECT_EQ(utils->AttachNode(tree, 99, record), 0u);
  EXPECT_EQ(utils->AttachNode(tree, crit, record), 3u);
  EXPECT_EQ(utils->AttachNode(nullptr, crit, record), 0u);
}

TEST_F(PreflightAggregatedResultsUtilsTest, MissingLinkProblemHasOneNodePerObject) {
  // One object node per object of the table, each with the problem and fix lines, under a criteria
  // node that is there even for an empty table.
  RecordPtr a = Record(item2), b = Record(item1), c = Record(item2, kSubpartFill);
  TablePtr table = ResultsTestSession::NewTable({a, b, c});
  InterfacePtr<IPreflightAggregatedResults> tree(utils->CreateAggregatedResults());
  const uint32 root = tree->GetRootNode();
  utils->MakeMissingLinkProblem(tree, root, table, QRString("Missing links"), WideString("RULE_A"));
  const uint32 crit = tree->GetFirstChild(root);
  ASSERT_NE(crit, 0u);
  ASSERT_EQ(tree->GetChildCount(crit), 2u);
  const uint32 first = tree->GetFirstChild(crit);
  InterfacePtr<IPreflightResultNodeInfo> node(tree->QueryNodeObject(first));
  EXPECT_EQ(node->GetDisplayName().GetUTF8String(), ":2:OCL80390:1");
  EXPECT_EQ(node->GetInfoText().GetUTF8String(),
            "Problem: The object's link is missing or out of date, so its content could not be checked.\n"
            "Fix: Relink the missing file or update the modified link, then preflight again.");
  utils->MakeMissingLinkProblem(tree, root, ResultsTestSession::NewTable(), QRString("Other"), WideString());
  EXPECT_EQ(tree->GetChildCount(root), 2u);
}

TEST_F(PreflightAggregatedResultsUtilsTest, NumbersAreWholeAndNotTranslatable) {
  // Numbers are written rounded to whole ones; " ppi" follows for resolutions.
  const struct {
    double value;
    const char* number;
    const char* ppi;
  } cases[] = {
      {300.0, "300", "300 ppi"}, {71.6, "72", "72 ppi"}, {0.4, "0", "0 ppi"}, {-2.5, "-3", "-3 ppi"}};
  for (const auto& c : cases) {
    QRString out("old");
    EXPECT_EQ(utils->FormatNumber(out, c.value).GetUTF8String(), c.number);
    EXPECT_FALSE(out.IsTranslatable());
    EXPECT_EQ(utils->FormatPPI(out, c.value).GetUTF8String(), c.ppi);
    EXPECT_FALSE(out.IsTranslatable());
  }
}

TEST_F(PreflightAggregatedResultsUtilsTest, LengthsInUnits) {
  // A length is written in the unit of the index; an index the unit list does not have gives an
  // empty text. Without a document the session's units apply, and text sizes and strokes are points.
  const struct {
    int16 unit;
    double points;
    const char* text;
  } cases[] = {{0, 36.0, "36 pt"}, {2, 72.0, "1 in"}, {3, 72.0, "25.4 mm"}, {9, 72.0, ""}, {-1, 72.0, ""}};
  for (const auto& c : cases) {
    QRString out("old");
    EXPECT_EQ(utils->FormatInUnit(out, c.points, c.unit).GetUTF8String(), c.text) << c.unit;
    EXPECT_FALSE(out.IsTranslatable());
  }
  QRString out;
  EXPECT_EQ(utils->FormatTextSize(out, nullptr, 6.5).GetUTF8String(), "6.5 pt");
  EXPECT_EQ(utils->FormatStrokeWeight(out, nullptr, 0.25).GetUTF8String(), "0.25 pt");
}

TEST_F(PreflightAggregatedResultsUtilsTest, LengthsInTheDocumentsUnits) {
  // The four formatters take the document's four unit settings in order (horizontal, vertical, text
  // size, stroke weight); a source whose document is not open writes in the session's units (points
  // here).
  session.fakes().documentID = 3;
  session.fakes().documentWorkspace = UIDRef(session.WorkspaceDataBase(), UID(1));
  session.fakes().horizontalUnit = IUnitPrefs::kMillimeters;
  session.fakes().verticalUnit = IUnitPrefs::kInches;
  session.fakes().textSizeUnit = IUnitPrefs::kMillimeters;
  session.fakes().strokeUnit = IUnitPrefs::kPicas;
  resultstest::FakeProcess open;
  open.documentID = 3;
  resultstest::FakeProcess closed;
  closed.documentID = 4;
  QRString out;
  EXPECT_EQ(utils->FormatMeasurement(out, &open, 72.0).GetUTF8String(), "25.4 mm");
  EXPECT_EQ(utils->FormatSecondMeasurement(out, &open, 36.0).GetUTF8String(), "0.5 in");
  EXPECT_EQ(utils->FormatTextSize(out, &open, 9.0).GetUTF8String(), "3.175 mm");
  EXPECT_EQ(utils->FormatStrokeWeight(out, &open, 18.0).GetUTF8String(), "1p6");
  EXPECT_EQ(utils->FormatTextSize(out, &closed, 9.0).GetUTF8String(), "9 pt");
  EXPECT_EQ(utils->FormatMeasurement(out, &closed, 72.0).GetUTF8String(), "72 pt");
  EXPECT_EQ(utils->FormatMeasurement(out, nullptr, 72.0).GetUTF8String(), "72 pt");
}

TEST_F(PreflightAggregatedResultsUtilsTest, JoinSubpartNames) {
  // Two named subparts are joined by ", " and not translatable; one name stays translatable; values
  // without a name are skipped.
  RecordPtr both = Record(item1);
  both->AddIntValue(kSubpartFill.Get());
  both->AddIntValue(kSubpartStroke.Get());
  both->AddIntValue(12345);
  QRString out;
  utils->JoinSubpartNames(out, both, true);
  EXPECT_EQ(out.GetUTF8String(), "Stroke, Fill");
  EXPECT_FALSE(out.IsTranslatable());
  RecordPtr one = Record(item1);
  one->AddIntValue(kSubpartFill.Get());
  utils->JoinSubpartNames(out, one, true);
  EXPECT_EQ(out.GetUTF8String(), "Fill");
  EXPECT_TRUE(out.IsTranslatable());
  utils->JoinSubpartNames(out, one, false);
  EXPECT_EQ(out.GetUTF8String(), "kSubpartFill");
  utils->JoinSubpartNames(out, nullptr, true);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(PreflightAggregatedResultsUtilsTest, IsPlacedContent) {
  // Placed types answer true without asking the host; other objects need a page item that is a
  // graphic; nil and objects that name no page item answer false.
  for (ClassID type : {kOTImage, kOTPDF, kOTEPS, kOTQLDD})
    EXPECT_TRUE(utils->IsPlacedContent(Record(resultstest::UIDObjectID(type, 5)))) << type.Get();
  EXPECT_FALSE(utils->IsPlacedContent(nullptr));
  EXPECT_FALSE(utils->IsPlacedContent(Record(resultstest::UIDObjectID(kOTPageItem, 99))));
  // The test's page items are no graphics to the host's page-item utilities.
  const PreflightObjectID frame = resultstest::UIDObjectID(kOTGraphicFrame, 1);
  session.fakes().model.facts[frame].ref = UIDRef(session.PageItemDataBase(), UID(1));
  EXPECT_FALSE(utils->IsPlacedContent(Record(frame)));
}

}  // namespace
