// The missing fonts rule: runs, kenten, ruby and bullets set in fonts the document cannot find,
// grouped by font; kenten and ruby compared by family alone.
#include "TextRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr uint32 kNone = 80385;

class MissingFontsRuleTest : public TextRuleTest {};

TEST_F(MissingFontsRuleTest, RunsAndAdornmentsInMissingFonts) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  EXPECT_EQ(VisitAll(rule, Runs(202, true)),
            (std::vector<RecordFacts>{{kNone, {}, "Lost Serif Italic"},
                                      {kNone, {}, "Missing Kenten"},
                                      {kNone, {}, "Missing Ruby"},
                                      {kNone, {}, "Gone Dingbats"}}));
}

TEST_F(MissingFontsRuleTest, KentenAndRubyAreComparedByFamilyOnly) {
  // The kenten asks for a style DejaVu Sans lacks, so the document lists (DejaVu Sans, Nonexistent)
  // as missing; the ruby's DejaVu Sans Book is installed, but its family is the listed one, and
  // stored results rely on that counting as missing too.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  const std::vector<RecordFacts> got = VisitAll(rule, Runs(205, true));
  ASSERT_EQ(got.size(), 2u) << ::testing::PrintToString(got);
  EXPECT_EQ(got[1].detail, "DejaVu Sans");
}

TEST_F(MissingFontsRuleTest, ADocumentWithoutMissingFontsReportsNothing) {
  IDocument* clean = Open("text-clean.qdoc");
  ASSERT_NE(clean, nullptr);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  std::vector<PreflightObjectID> runs;
  InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  for (int32 i = 0; i < 60; ++i) {
    PreflightObjectID run;
    utils->MakeWaxRunObjectID(run, UIDRef(::GetDataBase(clean), UID(300)), i);
    if (!run.IsNil()) runs.push_back(run);
  }
  ASSERT_FALSE(runs.empty());
  EXPECT_TRUE(VisitAll(rule, runs).empty());
}

TEST_F(MissingFontsRuleTest, ReportGroupsByFont) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  const std::string fix = " | Problem: The font is not installed or cannot be read; the text is set in a substitute font. | "
                          "Fix: Install the font, or apply a font that is installed.\n";
  EXPECT_EQ(Aggregate(rule, fDoc, Runs(202, true)),
            "Missing fonts\n"
            "  Gone Dingbats\n    Bullets and Numbering" + fix +
            "  Lost Serif Italic\n    Text \u201cLost\u201d (4 characters)" + fix +
            "  Missing Kenten\n    Kenten" + fix +
            "  Missing Ruby\n    Ruby" + fix);
}

}  // namespace
}  // namespace builtintest
