// The text overrides rule: paragraph and character overrides of runs, the ignored attribute
// classes, the report on the overridden text itself, and a walk that always moves on.
#include "TextRuleTestSupport.h"
#include "host/AttributeBossList.h"
#include "rules/builtin/TextOverridesScan.h"

namespace builtintest {
namespace {

constexpr uint32 kBoth = 80409, kParagraph = 80410, kCharacter = 80411;

class TextOverridesRuleTest : public TextRuleTest {};

TEST_F(TextOverridesRuleTest, OverridesByKindWithTheirStylesAndOffsets) {
  // Story 203: a root paragraph with local spacing (0-40), "Body" with local spacing (41-75), "Body"
  // with three bold words (97-112), a root paragraph with "Emphasis" overridden (144-151), "Body"
  // with "Emphasis" overridden (175-182), "Body" with one red word (219-221). Offsets are within
  // the run that holds the text.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_TextOverrides");
  std::vector<RecordFacts> got = VisitAll(rule, Runs(203));
  ASSERT_EQ(got.size(), 5u) << ::testing::PrintToString(got);
  EXPECT_EQ(got[0].code, kParagraph);
  EXPECT_EQ(got[0].detail, "Body");
  EXPECT_EQ(got[1], (RecordFacts{kParagraph, {0, 16}, "Body"}));
  EXPECT_EQ(got[2], (RecordFacts{kCharacter, {0, 8}, "Emphasis"}));
  EXPECT_EQ(got[3], (RecordFacts{kBoth, {0, 8}, ""}));
  EXPECT_EQ(got[4], (RecordFacts{kParagraph, {0, 3}, "Body"}));
}

TEST_F(TextOverridesRuleTest, IgnoredClassesDoNotCount) {
  struct Case {
    const char* key;
    size_t records;
  } cases[] = {
      {"ignore_color_overrides", 4},  // the red word alone is gone
      {"ignore_font_overrides", 2},   // the bold words and both emphasis runs are gone
      {"ignore_language_overrides", 5},
      {"ignore_kerning_tracking_overrides", 5},
  };
  for (const Case& c : cases) {
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_TextOverrides");
    SetData(rule, c.key, ScriptData::Boolean(true));
    EXPECT_EQ(VisitAll(rule, Runs(203)).size(), c.records) << c.key;
  }
}

TEST_F(TextOverridesRuleTest, ReportLiesOnTheOverriddenTextOnly) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_TextOverrides");
  const std::string report = Aggregate(rule, fDoc, {RunAt(203, 97)});
  EXPECT_EQ(report,
            "Style overrides\n"
            "  Text \u201cthree words here\u201d (16 characters) | Problem: The text is formatted locally, "
            "apart from its "
            "styles. | Styles: Paragraph style Body | Fix: Clear the paragraph's overrides, or redefine its "
            "paragraph "
            "style.\n");
  const std::string both = Aggregate(rule, fDoc, {RunAt(203, 175)});
  EXPECT_NE(both.find("Styles: Paragraph style Body, character style Emphasis"), std::string::npos) << both;
}

// Strands of any shape, for the walk.
class FakeSource final : public preflight::builtin::OverrideSource {
 public:
  struct Run {
    int32 start, length;
    bool overridden;
  };
  std::vector<Run> runs;
  mutable int calls = 0;
  UID ParagraphStyle(int32, AttributeBossList*) const override { return UID(5); }
  bool IsRootParagraphStyle(UID style) const override { return style == UID(5); }
  UID CharacterRun(int32 at, AttributeBossList*, int32* start, int32* length) const override {
    ++calls;
    for (const Run& r : runs) {
      if (at >= r.start && at < r.start + std::max(r.length, 1)) {
        *start = r.start;
        *length = r.length;
        return UID(7);
      }
    }
    *start = at;
    *length = 0;
    return UID(7);
  }
  void ResolveStyle(UID, AttributeBossList*) const override {}
};

TEST(TextOverridesScanTest, AWalkOverZeroLengthAndBackwardRunsEnds) {
  // Zero-length runs and runs that report a start far before the position must not hold the walk
  // in place nor send it below the run's start.
  FakeSource source;
  source.runs = {{0, 0, false}, {1, 0, false}, {-50, 10, false}, {4, 0, false}};
  const std::vector<preflight::builtin::OverrideFinding> found =
      preflight::builtin::ScanOverrides(source, 2, 9, {});
  EXPECT_TRUE(found.empty());
  EXPECT_LE(source.calls, 20);
}

}  // namespace
}  // namespace builtintest
