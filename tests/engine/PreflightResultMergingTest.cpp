// Tests of record merging: artwork records onto their owners, touching and nested text ranges, and
// adjacent table cells along rows and columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultsTestSupport.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "engine/PreflightResultMerging.h"
#include "objectmodel/artwork/IPreflightArtworkTextContext.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using resultstest::ResultsTestSession;
using resultstest::TableAreaID;
using resultstest::TextRangeID;
using RecordPtr = InterfacePtr<IPreflightResultRecord>;
using TablePtr = InterfacePtr<IPreflightResultRecordTable>;

constexpr uint32 kStory = 40;
constexpr uint32 kTable = 50;
constexpr uint32 kFrame = 51;

class PreflightResultMergingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.problem(), "");
    utils = ResultsTestSession::Utils();
    ASSERT_TRUE(utils);
  }
  static RecordPtr Record(const PreflightObjectID& o, std::vector<uint32> ints = {},
                          std::vector<double> reals = {}, const std::string& detail = "",
                          ClassID subpart = kSubpartNone) {
    RecordPtr r = ResultsTestSession::NewRecord(o, subpart, detail);
    for (uint32 v : ints) r->AddIntValue(v);
    for (double v : reals) r->AddRealValue(v);
    return r;
  }
  static RecordPtr Range(int32 start, int32 length, std::vector<uint32> ints = {},
                         const std::string& detail = "") {
    return Record(TextRangeID(kOTTextRange, kStory, start, length), std::move(ints), {}, detail);
  }
  static RecordPtr Cell(int32 row, int32 col, std::vector<uint32> ints = {}) {
    return Record(TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{row, col, row + 1, col + 1}),
                  std::move(ints));
  }
  static std::vector<IPreflightResultRecord*> Records(const IPreflightResultRecordTable* t) {
    std::vector<IPreflightResultRecord*> out;
    for (int32 i = 0; i < t->GetCount(); ++i) {
      RecordPtr r(t->QueryRecord(i));
      out.push_back(r.get());
    }
    return out;
  }
  static RecordPtr At(const IPreflightResultRecordTable* t, int32 i) { return RecordPtr(t->QueryRecord(i)); }
  static std::vector<uint32> Ints(const IPreflightResultRecord* r) {
    ZorpVector<uint32> v;
    r->GetIntValues(v);
    return std::vector<uint32>(v.begin(), v.end());
  }

  ResultsTestSession session;
  InterfacePtr<IPreflightAggregatedResultsUtils> utils;
};

TEST_F(PreflightResultMergingTest, TableWithoutMergeableRecordsComesBackItself) {
  // Records on page items pass every stage: the answer is the input table, with a new reference.
  RecordPtr a = Record(resultstest::UIDObjectID(kOTPageItem, 1));
  RecordPtr b = Record(resultstest::UIDObjectID(kOTPage, 2));
  TablePtr table = ResultsTestSession::NewTable({a, b});
  resultstest::FakeProcess process;
  TablePtr out(utils->BuildAggregatedResults(&process, table, 0));
  EXPECT_EQ(out.get(), table.get());
  for (uint32 flags : {0u, 8u}) {
    TablePtr again(utils->BuildAggregatedResults(nullptr, table, flags));
    EXPECT_EQ(again.get(), table.get());
  }
  EXPECT_EQ(utils->BuildAggregatedResults(&process, nullptr, 0), nullptr);
  EXPECT_EQ(utils->GroupResultsStage2(nullptr, 0), nullptr);
  EXPECT_EQ(utils->GroupResultsStage3(nullptr, true, 0), nullptr);
  TablePtr four(utils->GroupResultsStage4(table, 0));
  EXPECT_EQ(four.get(), table.get());
}

TEST_F(PreflightResultMergingTest, TouchingRangesBecomeOneRange) {
  // [10,15) and [15,20) with equal keys become one record on [10,20) with both records' values,
  // first in the answer; [30,35) after a gap is left as it was.
  RecordPtr a = Range(10, 5, {1}), b = Range(15, 5, {1}), c = Range(30, 5, {1});
  // Two real values each: no single value, so the reals do not part them.
  a->AddRealValues({2.0, 2.5});
  b->AddRealValues({3.0, 3.5});
  TablePtr table = ResultsTestSession::NewTable({c, b, a});
  TablePtr out(utils->GroupResultsStage2(table, 0));
  ASSERT_EQ(out->GetCount(), 2);
  RecordPtr merged = At(out, 0);
  EXPECT_EQ(merged->GetObjectID(), TextRangeID(kOTTextRange, kStory, 10, 10));
  EXPECT_EQ(Ints(merged), (std::vector<uint32>{1}));
  ZorpVector<double> reals;
  merged->GetRealValues(reals);
  EXPECT_EQ(reals, (ZorpVector<double>{2.0, 2.5, 3.0, 3.5}));
  EXPECT_EQ(merged->GetObjectNode(), 0u);
  EXPECT_EQ(At(out, 1).get(), c.get());
  // The input table is untouched.
  EXPECT_EQ(Records(table), (std::vector<IPreflightResultRecord*>{c.get(), b.get(), a.get()}));
}

TEST_F(PreflightResultMergingTest, RangesApartByKeyStayApart) {
  // Different details, different integer values, or a gap keep ranges apart.
  const struct {
    const char* name;
    RecordPtr first, second;
  } cases[] = {
      {"detail", Range(0, 5, {}, "a"), Range(0, 5, {}, "b")},
      {"integer value", Range(0, 5, {1}), Range(5, 5, {2})},
      {"gap", Range(0, 5), Range(6, 5)},
  };
  for (const auto& c : cases) {
    TablePtr table = ResultsTestSession::NewTable({c.first, c.second});
    TablePtr out(utils->GroupResultsStage2(table, 0));
    EXPECT_EQ(out.get(), table.get()) << c.name;
  }
}

TEST_F(PreflightResultMergingTest, RealValueJoinsTheKeyUnlessFlagged) {
  // Ranges whose single real values differ stay apart, unless flag bit 1 leaves reals out of the key.
  RecordPtr a = Range(0, 5), b = Range(5, 5);
  a->AddRealValue(1.0);
  b->AddRealValue(2.0);
  TablePtr table = ResultsTestSession::NewTable({a, b});
  TablePtr apart(utils->GroupResultsStage2(table, 0));
  EXPECT_EQ(apart.get(), table.get());
  TablePtr joined(utils->GroupResultsStage2(table, AggregationFlags::kTextIgnoresRealValue));
  ASSERT_EQ(joined->GetCount(), 1);
  EXPECT_EQ(At(joined, 0)->GetObjectID(), TextRangeID(kOTTextRange, kStory, 0, 10));
}

TEST_F(PreflightResultMergingTest, NestedRangesJoinIntoTheUnion) {
  // A range inside an earlier, longer one does not cut the run short: [0,20), [5,3) and [18,4) give
  // [0,22); a range inside the first but apart from its neighbour joins the run too.
  RecordPtr outer = Range(0, 20), inner = Range(5, 3), tail = Range(18, 4);
  TablePtr table = ResultsTestSession::NewTable({outer, inner, tail});
  TablePtr out(utils->GroupResultsStage2(table, 0));
  ASSERT_EQ(out->GetCount(), 1);
  EXPECT_EQ(At(out, 0)->GetObjectID(), TextRangeID(kOTTextRange, kStory, 0, 22));

  // Sorted [0,20), [2,2), [10,2): the third does not touch the second but lies inside the first.
  RecordPtr big = Range(0, 20), small = Range(2, 2), later = Range(10, 2);
  TablePtr nested = ResultsTestSession::NewTable({big, small, later});
  TablePtr joined(utils->GroupResultsStage2(nested, 0));
  ASSERT_EQ(joined->GetCount(), 1);
  EXPECT_EQ(At(joined, 0)->GetObjectID(), TextRangeID(kOTTextRange, kStory, 0, 20));
}

TEST_F(PreflightResultMergingTest, WaxRunsJoinWithRanges) {
  // Composed runs are text ranges of their story too.
  RecordPtr run = Record(TextRangeID(kOTWaxRun, kStory, 0, 4));
  RecordPtr range = Range(4, 4);
  TablePtr table = ResultsTestSession::NewTable({run, range});
  TablePtr out(utils->GroupResultsStage2(table, 0));
  ASSERT_EQ(out->GetCount(), 1);
  EXPECT_EQ(At(out, 0)->GetObjectID(), TextRangeID(kOTTextRange, kStory, 0, 8));
}

TEST_F(PreflightResultMergingTest, FourCellsBecomeStripsThenOneArea) {
  // Cells (0,0), (0,1), (1,0), (1,1) become two row strips by rows and one 2 by 2 area by columns.
  // Row 1's cells hold two values each, so they share a key (no single value) and their union is kept.
  TablePtr table = ResultsTestSession::NewTable(
      {Cell(1, 1, {8, 10}), Cell(0, 0, {7}), Cell(1, 0, {8, 9}), Cell(0, 1, {7})});
  TablePtr rows(utils->GroupResultsStage3(table, true, 0));
  ASSERT_EQ(rows->GetCount(), 2);
  EXPECT_EQ(At(rows, 0)->GetObjectID(), TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{0, 0, 1, 2}));
  EXPECT_EQ(At(rows, 1)->GetObjectID(), TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{1, 0, 2, 2}));
  EXPECT_EQ(Ints(At(rows, 0)), (std::vector<uint32>{7}));
  EXPECT_EQ(Ints(At(rows, 1)), (std::vector<uint32>{8, 9, 10}));
  // The strips differ in their values: give them equal ones for the column pass.
  TablePtr strips = ResultsTestSession::NewTable(
      {Record(At(rows, 0)->GetObjectID(), {7}), Record(At(rows, 1)->GetObjectID(), {7})});
  TablePtr area(utils->GroupResultsStage3(strips, false, 0));
  ASSERT_EQ(area->GetCount(), 1);
  EXPECT_EQ(At(area, 0)->GetObjectID(), TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{0, 0, 2, 2}));

  TablePtr whole(utils->BuildAggregatedResults(
      nullptr, ResultsTestSession::NewTable({Cell(0, 0), Cell(0, 1), Cell(1, 0), Cell(1, 1)}), 0));
  ASSERT_EQ(whole->GetCount(), 1);
  EXPECT_EQ(At(whole, 0)->GetObjectID(),
            TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{0, 0, 2, 2}));
}

TEST_F(PreflightResultMergingTest, CellsJoinAgainstTheJoinedArea) {
  // A wide area [0,4) followed by [1,2) and then [3,5) in the same row: the last touches the joined
  // area though not its neighbour, so one record covers columns 0 to 5; a cell past the end stays.
  auto area = [](int32 c1, int32 c2) {
    return Record(TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{0, c1, 1, c2}));
  };
  RecordPtr apart = area(6, 7);
  TablePtr table = ResultsTestSession::NewTable({area(0, 4), area(1, 2), area(3, 5), apart});
  TablePtr out(utils->GroupResultsStage3(table, true, 0));
  ASSERT_EQ(out->GetCount(), 2);
  EXPECT_EQ(At(out, 0)->GetObjectID(), TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{0, 0, 1, 5}));
  EXPECT_EQ(At(out, 1).get(), apart.get());
}

TEST_F(PreflightResultMergingTest, CellRealValuesJoinTheKeyUnlessFlagged) {
  // Side-by-side cells whose single real values differ stay apart, unless flag bit 2 leaves reals
  // out of the cells' key; the text flag does not.
  RecordPtr a = Cell(0, 0), b = Cell(0, 1);
  a->AddRealValue(1.0);
  b->AddRealValue(2.0);
  TablePtr table = ResultsTestSession::NewTable({a, b});
  for (uint32 flags : {0u, AggregationFlags::kTextIgnoresRealValue}) {
    TablePtr apart(utils->GroupResultsStage3(table, true, flags));
    EXPECT_EQ(apart.get(), table.get()) << flags;
  }
  TablePtr joined(utils->GroupResultsStage3(table, true, AggregationFlags::kCellsIgnoreRealValue));
  ASSERT_EQ(joined->GetCount(), 1);
  EXPECT_EQ(At(joined, 0)->GetObjectID(),
            TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{0, 0, 1, 2}));
  ZorpVector<double> reals;
  At(joined, 0)->GetRealValues(reals);
  EXPECT_EQ(reals, (ZorpVector<double>{1.0, 2.0}));
}

class PreflightResultMergingArtworkTest : public PreflightResultMergingTest {
 protected:
  void SetUp() override {
    PreflightResultMergingTest::SetUp();
    db = session.PageItemDataBase();
    ASSERT_TRUE(db);
  }
  // A context object the fake object model knows, at `node` of the process, above `parents`.
  PreflightObjectID Context(uint32 node, const resultstest::ContextFacts& facts,
                            std::vector<uint32> parents = {}) {
    const PreflightObjectID id = resultstest::UIDObjectID(kOTArtworkContext, 1000 + node);
    session.fakes().model.facts[id].context = facts;
    process.AddObjectNode(node, id, std::move(parents));
    return id;
  }
  RecordPtr Mark(uint32 node, std::vector<uint32> parents, ClassID subpart = kSubpartNone,
                 std::vector<uint32> ints = {}) {
    const PreflightObjectID id = resultstest::UIDObjectID(kOTArtworkMark, 2000 + node);
    process.AddObjectNode(node, id, std::move(parents));
    RecordPtr r = Record(id, std::move(ints), {}, "", subpart);
    r->SetObjectNode(node);
    return r;
  }
  resultstest::ContextFacts Shape(ClassID subpart) {
    resultstest::ContextFacts f;
    f.kind = resultstest::ContextFacts::Kind::kShape;
    f.pageItem = UIDRef(db, UID(1));
    f.subpart = subpart;
    return f;
  }

  IDataBase* db = nullptr;
  resultstest::FakeProcess process;
};

TEST_F(PreflightResultMergingArtworkTest, MarksMoveToTheirPageItem) {
  // A mark under a whole-item shape context is filed with the content-mark subpart, one under a
  // stroke context with the stroke subpart: two records on the page item, or one with flag bit 0
  // whose integer values are {80391, 80393}.
  Context(1, Shape(kSubpartNone));
  Context(2, Shape(kSubpartStroke));
  RecordPtr inWhole = Mark(10, {1}, kSubpartNone, {555});
  RecordPtr inStroke = Mark(11, {2});
  inWhole->AddRealValue(4.0);
  TablePtr table = ResultsTestSession::NewTable({inWhole, inStroke});
  const PreflightObjectID item = resultstest::UIDObjectID(kOTPageItem, 1);

  TablePtr apart(utils->GroupResultsStage1(&process, table, 0));
  ASSERT_EQ(apart->GetCount(), 2);
  std::vector<std::vector<uint32>> found;
  for (int32 i = 0; i < 2; ++i) {
    EXPECT_EQ(At(apart, i)->GetObjectID(), item);
    found.push_back(Ints(At(apart, i)));
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::vector<uint32>>{{80391}, {80393}}));

  TablePtr together(utils->GroupResultsStage1(&process, table, AggregationFlags::kIgnoreFoundSubpart));
  ASSERT_EQ(together->GetCount(), 1);
  RecordPtr merged = At(together, 0);
  EXPECT_EQ(merged->GetObjectID(), item);
  // The found subparts replace the records' own integer values; the reals are kept.
  EXPECT_EQ(Ints(merged), (std::vector<uint32>{80391, 80393}));
  double real = 0;
  EXPECT_TRUE(merged->GetSingleRealValue(&real));
  EXPECT_EQ(real, 4.0);
}

TEST_F(PreflightResultMergingArtworkTest, UnderlinedRunMovesToItsWaxRun) {
  // A mark drawn for an underline of a text run moves to the run at the context's text index, with
  // the underline subpart; a kenten adornment moves to the adornment and keeps the found subpart.
  resultstest::ContextFacts underline;
  underline.kind = resultstest::ContextFacts::Kind::kText;
  underline.story = UIDRef(db, UID(kStory));
  underline.textIndex = 12;
  underline.adornment = kUnderlineAdornmentClass;
  Context(1, underline);
  resultstest::ContextFacts kenten = underline;
  kenten.adornment = kKentenAdornmentClass;
  Context(2, kenten);
  TablePtr table = ResultsTestSession::NewTable({Mark(10, {1}), Mark(11, {2})});
  TablePtr out(utils->GroupResultsStage1(&process, table, 0));
  ASSERT_EQ(out->GetCount(), 2);
  std::map<PreflightObjectID, std::vector<uint32>> byOwner;
  for (int32 i = 0; i < 2; ++i) byOwner[At(out, i)->GetObjectID()] = Ints(At(out, i));
  EXPECT_EQ(byOwner[TextRangeID(kOTWaxRun, kStory, 12, 0)], (std::vector<uint32>{80398}));
  EXPECT_EQ(byOwner[TextRangeID(kOTWaxRunAdornment, kStory, 12, int32(kKentenAdornmentClass.Get()))],
            (std::vector<uint32>{80393}));
}

TEST_F(PreflightResultMergingArtworkTest, SearchClimbsPastFailingNodes) {
  // A mark inside a group inside a table context reaches the table cell; a mark whose climb finds no
  // owner, or whose context names a page item that does not exist, keeps its place.
  resultstest::ContextFacts cell;
  cell.kind = resultstest::ContextFacts::Kind::kTable;
  cell.table = UIDRef(db, UID(kTable));
  cell.frame = UIDRef(db, UID(kFrame));
  cell.area = GridArea{2, 3, 3, 4};
  Context(1, cell);
  process.AddObjectNode(2, resultstest::UIDObjectID(kOTArtworkGroup, 3000), {1});
  RecordPtr inCell = Mark(10, {2});
  RecordPtr orphan = Mark(11, {});
  resultstest::ContextFacts gone = Shape(kSubpartFill);
  gone.pageItem = UIDRef(db, UID(77));
  Context(3, gone);
  RecordPtr underGone = Mark(12, {3});
  TablePtr table = ResultsTestSession::NewTable({orphan, inCell, underGone});
  TablePtr out(utils->GroupResultsStage1(&process, table, 0));
  EXPECT_EQ(Records(out).size(), 3u);
  EXPECT_EQ(At(out, 0)->GetObjectID(), TableAreaID(kOTTableFrameArea, kTable, kFrame, GridArea{2, 3, 3, 4}));
  EXPECT_EQ(At(out, 1).get(), orphan.get());
  EXPECT_EQ(At(out, 2).get(), underGone.get());
}

TEST_F(PreflightResultMergingArtworkTest, LinkCyclesEnd) {
  // A database whose links form a cycle ends the owner search without an owner.
  process.AddObjectNode(1, resultstest::UIDObjectID(kOTArtworkGroup, 3001), {2});
  process.AddObjectNode(2, resultstest::UIDObjectID(kOTArtworkGroup, 3002), {1});
  RecordPtr mark = Mark(10, {1});
  TablePtr table = ResultsTestSession::NewTable({mark});
  TablePtr out(utils->GroupResultsStage1(&process, table, 0));
  EXPECT_EQ(out.get(), table.get());
}

}  // namespace
