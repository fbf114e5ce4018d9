// The overset text rule: frames, footnotes and table cells that overflow, with the count of
// characters left over; a count that never wraps.
#include "TextRuleTestSupport.h"
#include "rules/builtin/OversetCount.h"

namespace builtintest {
namespace {

constexpr uint32 kFrameCode = 80415, kFootnoteCode = 80416, kCellCode = 80417;

class OversetTextRuleTest : public TextRuleTest {};

TEST_F(OversetTextRuleTest, OversetFramesFootnotesAndCellsWithTheirCounts) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_OversetText");
  struct Case {
    const char* what;
    PreflightObjectID object;
    std::vector<RecordFacts> records;
  } cases[] = {
      {"a frame too small for its story", Content(20), {{kFrameCode, {375}, ""}}},
      {"a frame its text fits", Content(22), {}},
      {"a footnote too long for its frame", ID(fDoc, kOTTextFootnote, 206), {{kFootnoteCode, {0}, ""}}},
      {"a cell of a fixed short row", TableFrameCell(211, 1, 0), {{kCellCode, {0}, ""}}},
      {"a cell its text fits", TableFrameCell(211, 0, 0), {}},
      {"a type the rule does not judge", ID(fDoc, kOTPageItem, 20), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RecordFacts> got = VisitAll(rule, {c.object});
    // Footnote and cell counts depend on the composer's lines; only their presence is fixed here.
    if (!c.records.empty() && c.records[0].code != kFrameCode && got.size() == 1) {
      EXPECT_GT(got[0].reals.at(0), 0);
      got[0].reals = {0};
    }
    EXPECT_EQ(got, c.records);
  }
}

TEST_F(OversetTextRuleTest, ReportNamesTheCountAndTheFixOfEachCase) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_OversetText");
  EXPECT_EQ(Aggregate(rule, fDoc, {Content(20), Content(22)}),
            "Overset text\n"
            "  Text frame | Problem: 375 characters of text do not fit. | Fix: Enlarge the text frame, "
            "thread it to "
            "another frame, or cut the text so that it fits.\n");
  const std::string cells =
      Aggregate(rule, fDoc, {TableFrameCell(211, 1, 0), ID(fDoc, kOTTextFootnote, 206)});
  EXPECT_NE(cells.find("Fix: Enlarge the row or the column of the cell"), std::string::npos) << cells;
  EXPECT_NE(cells.find("Fix: Make room for the footnote on its page"), std::string::npos) << cells;
}

TEST(OversetCountTest, CountsToTheThreadsEndAndNeverWraps) {
  // start + span - 1 - first, in arithmetic that cannot wrap to about 4.29e9.
  struct Case {
    uint32 first;
    int32 start, span;
    uint32 count;
  } cases[] = {
      {10, 0, 20, 9},          // indexes 10 to 18; the closing paragraph end at 19 is not counted
      {19, 0, 20, 0},          // only the closing paragraph end is overset
      {25, 0, 20, 0},          // the first overset index lies past the thread
      {5, 0, 0, 0},            // a thread of no span
      {0xFFFFFFFF, 0, 20, 0},  // nothing overset
      {3, 10, 20, 19},         // an index before the thread counts from its start
      {105, 100, 10, 4},       // a thread that starts later in the story
  };
  for (const Case& c : cases)
    EXPECT_EQ(preflight::builtin::OversetCharacterCount(c.first, c.start, c.span), c.count)
        << c.first << " " << c.start << " " << c.span;
}

}  // namespace
}  // namespace builtintest
