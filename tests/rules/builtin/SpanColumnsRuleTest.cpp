// The span columns rule: runs of a paragraph whose span setting cannot be applied (in a table cell),
// reported on the text of the run.
#include "TextRuleTestSupport.h"

namespace builtintest {
namespace {

class SpanColumnsRuleTest : public TextRuleTest {};

TEST_F(SpanColumnsRuleTest, ASpanningParagraphInACell) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_SpanColumns");
  // The cell's text is the story's from the cell thread's start; its paragraph end is not examined.
  const std::vector<RecordFacts> got = VisitAll(rule, Runs(204));
  ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(got);
  EXPECT_EQ(got[0], (RecordFacts{80434, {0, 18}, ""}));
  const std::string report = Aggregate(rule, fDoc, Runs(204));
  EXPECT_NE(report.find("Text \u201cSpanning cell text\u201d (18 characters) | Problem: The paragraph's span or split "
                        "columns setting cannot be applied where it stands. | Fix: Give the frame enough columns, or "
                        "change the paragraph's span setting."),
            std::string::npos)
      << report;
  // Runs of paragraphs without a span setting give nothing.
  EXPECT_TRUE(VisitAll(rule, Runs(203)).empty());
}

}  // namespace
}  // namespace builtintest
