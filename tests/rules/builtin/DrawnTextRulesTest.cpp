// The drawn text rules over document fragments drawn into artwork: fonts by technology, protection
// and design axes (installed fonts and a placed PDF's fonts, read from their files), glyphs the font
// lacks, unequally scaled type with and without justification's widening, and text below a minimum
// size; their rule data and their reports.
#include <gtest/gtest.h>

#include "ArtworkRuleTestSupport.h"
#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/ITextComposer.h"
#include "host/TextIDs.h"
#include "text/TextCommands.h"

namespace builtintest {
namespace {

using Data = RuleDataList;
using Case = MarkCase;

struct Text {
  std::string font = "DejaVu Sans";
  std::string style;                             // the face's style when not the regular one
  std::string content = "Hello";                 // as in a JSON string
  std::string attributes;                        // more character attributes, each followed by a comma
  std::string paragraph;                         // paragraph attributes of the whole text
  std::string transform = "[1, 0, 0, 1, 0, 0]";  // of the text frame
  std::string fonts;                             // the document's font list
};

// The UTF-16 length of text written as in a JSON string (each \uXXXX escape one unit).
size_t JsonTextLength(const std::string& json) {
  size_t units = WideString(std::string_view(json)).Units().size();
  for (size_t at = json.find("\\u"); at != std::string::npos; at = json.find("\\u", at + 6)) units -= 5;
  return units;
}

// One page with a text frame (UID 20) holding one story in one font.
std::string Fragment(const Text& t) {
  const std::string length = std::to_string(JsonTextLength(t.content));
  return R"("swatches": [{"name": "K", "model": "cmyk", "values": [0, 0, 0, 100]},
                         {"name": "Rich", "model": "cmyk", "values": [60, 40, 40, 100]}],
    )" + (t.fonts.empty() ? std::string() : R"("fonts": )" + t.fonts + ",") +
         R"("stories": [{"id": "s", "text": ")" + t.content + R"(",
      "paragraphs": [{"start": 0, "length": )" +
         length + R"(, "attributes": {)" + t.paragraph + R"(}}],
      "characters": [{"start": 0, "length": )" +
         length + R"(, "attributes": {)" + t.attributes + R"("font": {"family": ")" + t.font +
         // DejaVu Sans named without a style is the defaults' DejaVu Sans Book: one face.
         (t.style.empty() ? std::string() : R"(", "style": ")" + t.style) + R"("}}}]}],
    "spreads": [{"pages": [{}], "items": [
      {"uid": 20, "kind": "textFrame", "bounds": [36, 36, 336, 136], "transform": )" +
         t.transform + R"(, "story": "s", "strokeWeight": 0}]}])";
}

using DrawnTextRulesTest = ArtworkRuleTest;

void ExpectNear(const std::vector<RecordFacts>& got, const std::vector<RecordFacts>& expected) {
  ExpectRecordsNear(got, expected, 1e-4);
}

const ScriptData kOn = ScriptData::Boolean(true);

TEST_F(DrawnTextRulesTest, FontsByTechnologyProtectionAndAxes) {
  // The faces are the test fonts' (tests/support/fonts.conf): DejaVu Sans is TrueType, Nimbus Sans
  // OpenType CFF, Terminus a bitmap font, Inter a TrueType font with design axes, Quill Guard Mono a
  // TrueType face whose embedding is restricted.
  const Case cases[] = {
      {"defaults, an unrestricted font", Fragment({}), {}, {}},
      {"TrueType refused", Fragment({}), {{"no_TrueType", kOn}}, {{80385, {2}, "DejaVu Sans"}}},
      {"OpenType CFF refused",
       Fragment({.font = "Nimbus Sans"}),
       {{"no_OpenTypeCFF", kOn}},
       {{80385, {6}, "NimbusSans-Regular"}}},
      {"OpenType CFF is no Type 1", Fragment({.font = "Nimbus Sans"}), {{"no_Type1", kOn}}, {}},
      {"bitmap refused",
       Fragment({.font = "Terminus", .style = "Medium"}),
       {{"no_Bitmap", kOn}},
       {{80385, {5}, "Terminus Medium"}}},
      {"design axes refused",
       Fragment({.font = "Inter"}),
       {{"no_MultipleMaster", kOn}},
       {{80385, {80424}, "Inter"}}},
      {"design axes allowed", Fragment({.font = "Inter"}), {}, {}},
      {"a protected font, by default",
       Fragment({.font = "Quill Guard Mono"}),
       {},
       {{80385, {80423}, "Quill Guard Mono"}}},
      {"protected fonts allowed",
       Fragment({.font = "Quill Guard Mono"}),
       {{"no_protected", ScriptData::Boolean(false)}},
       {}},
      {"protected and TrueType",
       Fragment({.font = "Quill Guard Mono"}),
       {{"no_TrueType", kOn}},
       {{80385, {2}, "Quill Guard Mono"}, {80385, {80423}, "Quill Guard Mono"}}},
      // A font the document cannot find is the missing-fonts rule's.
      {"a missing font", Fragment({.font = "No Such Family"}), {{"no_TrueType", kOn}}, {}},
      {"a font the document marks missing",
       Fragment({.fonts = R"([{"family": "DejaVu Sans", "style": "Book", "missing": true}])"}),
       {{"no_TrueType", kOn}},
       {}},
      // Type 3 is only refused while an obsolete key says so.
      {"no Type 3 key", Fragment({}), {{"no_Type3", kOn}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(Run("TRVO_FontUsage", c.fragment, c.data), c.expected);
  }
}

TEST_F(DrawnTextRulesTest, FontsOfAPlacedPDF) {
  // The placed-files example's PDF sets text in its embedded TrueType subset of DejaVu Sans and in
  // Helvetica, which it does not carry: only the embedded one is judged.
  IDocument* doc = OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/placed/placed.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_FontUsage");
  SetData(rule.get(), "no_TrueType", kOn);
  const std::vector<RecordFacts> found = VisitAll(rule.get(), Marks(doc));
  EXPECT_EQ(found, (std::vector<RecordFacts>{{80385, {2}, "DejaVuSans"}}));
  const std::string tree = Aggregate(rule.get(), doc, Marks(doc));
  EXPECT_NE(tree.find("Font types not allowed\n  DejaVuSans\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("| Problem: The font is TrueType. | Fix: "), std::string::npos) << tree;
}

TEST_F(DrawnTextRulesTest, FontUsageReportListsTheCodesInOrder) {
  // The records of one mark merged into one (a protected multiple-master Type 1 font with all three
  // keys on): its codes are listed in ascending order, each as its text.
  IDocument* doc = OpenFragment(Fragment({}));
  ASSERT_TRUE(doc);
  const std::vector<PreflightObjectID> marks = Marks(doc);
  ASSERT_FALSE(marks.empty());
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_FontUsage");
  const std::string tree =
      AggregateRecords(rule.get(), doc, {{marks.front(), kSubpartNone, {80424, 1, 80423}, "Serif MM"}});
  EXPECT_EQ(
      WithoutObjectNames(tree),
      "Font types not allowed\n"
      "  Serif MM\n"
      "    * | Problem: The font is Type 1, protected, a multiple master font. | Fix: Set the text in an "
      "allowed font.\n");
}

TEST_F(DrawnTextRulesTest, MissingGlyphs) {
  // DejaVu Sans has no ideographs: each one is a record of its own, merged into one node.
  const Case cases[] = {
      {"every glyph there", Fragment({.content = "Hello"}), {}, {}},
      {"one ideograph", Fragment({.content = "Hi \\u4e00"}), {}, {{80385, {}, ""}}},
      {"two ideographs", Fragment({.content = "\\u4e00 \\u4e8c"}), {}, {{80385, {}, ""}, {80385, {}, ""}}},
      {"in a font the document marks missing",
       Fragment({.content = "\\u4e00",
                 .fonts = R"([{"family": "DejaVu Sans", "style": "Book", "missing": true}])"}),
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run("TRVO_MissingGlyph", c.fragment, c.data), c.expected);
  }
  std::string tree;
  Run("TRVO_MissingGlyph", Fragment({.content = "\\u4e00 \\u4e8c"}), {}, &tree);
  // Both records lie on the one mark; the merge of a process puts them onto one node of its run.
  const std::string line =
      "  * | Problem: The font has no glyph for a character of the text; it prints as the font's blank box. "
      "| "
      "Fix: Set the character in a font that has it, or remove it.\n";
  EXPECT_EQ(WithoutObjectNames(tree), "Missing glyphs\n" + line + line);
}

TEST_F(DrawnTextRulesTest, ScaledType) {
  const Data strict = {{"ignore_justification", ScriptData::Boolean(false)}};
  const Case cases[] = {
      {"proportional", Fragment({}), {}, {}},
      {"120 percent wide",
       Fragment({.attributes = R"("horizontalScale": 120,)"}),
       {},
       {{80385, {0.8333}, ""}}},
      {"120 percent wide, 120 allowed",
       Fragment({.attributes = R"("horizontalScale": 120,)"}),
       {{"max_scale", ScriptData::Real(120)}},
       {}},
      {"150 percent high", Fragment({.attributes = R"("verticalScale": 150,)"}), {}, {{80385, {1.5}, ""}}},
      {"100.4 percent is within the default",
       Fragment({.attributes = R"("horizontalScale": 100.4,)"}),
       {},
       {}},
      {"a frame stretched twice as high",
       Fragment({.transform = "[1, 0, 0, 2, 0, 0]"}),
       {},
       {{80385, {2}, ""}}},
      {"a frame scaled equally", Fragment({.transform = "[3, 0, 0, 3, 0, 0]"}), {}, {}},
      // Squeezed to nothing: no ratio, no record.
      {"a degenerate frame", Fragment({.transform = "[1e-9, 0, 0, 1, 0, 0]"}), {}, {}},
      // One word set across a wide frame: justification widens its glyphs up to 120 percent.
      {"widened by justification only",
       Fragment({.content = "Wide", .paragraph = R"("alignment": "justifyAll", "maxGlyphScaling": 120)"}),
       {},
       {}},
      {"the same, justification counted",
       Fragment({.content = "Wide", .paragraph = R"("alignment": "justifyAll", "maxGlyphScaling": 120)"}),
       strict,
       {{80385, {0.8333}, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(Run("TRVO_ScaledType", c.fragment, c.data), c.expected);
  }
  std::string tree;
  Run("TRVO_ScaledType", Fragment({.attributes = R"("horizontalScale": 120,)"}), {}, &tree);
  EXPECT_EQ(
      WithoutObjectNames(tree),
      "Non-proportional type scaling\n"
      "  * | Problem: The type is scaled unequally in width and height. | Stretched: 120.0 percent "
      "(horizontally) | Fix: Set the type's horizontal and vertical scale alike, and scale its frame by the "
      "same amount in width and height.\n");
}

TEST_F(DrawnTextRulesTest, ScaledTypeAfterAnEditOfGlyphScaling) {
  // The rule keeps, for each story, whether justification may widen its glyphs at all; an edit of
  // the paragraphs' glyph scaling, and its undo, must show in the next check by the same rule.
  IDocument* doc = OpenFragment(
      Fragment({.content = "Wide", .paragraph = R"("alignment": "justifyAll", "maxGlyphScaling": 100)"}));
  ASSERT_TRUE(doc);
  IDataBase* db = ::GetDataBase(doc);
  const UIDRef story = FirstStory(doc);
  ASSERT_FALSE(story.IsNull());
  InterfacePtr<ITextComposer> composer(doc, kTextComposerIID);
  ASSERT_TRUE(composer);
  InterfacePtr<IPreflightRuleInfo> lenient = MakeRule("TRVO_ScaledType");
  InterfacePtr<IPreflightRuleInfo> strict = MakeRule("TRVO_ScaledType");
  ASSERT_TRUE(lenient && strict);
  SetData(strict.get(), "ignore_justification", ScriptData::Boolean(false));
  const auto check = [&](IPreflightRuleInfo* rule) {
    composer->ComposeDocument();
    return VisitAll(rule, Marks(doc));
  };
  const std::vector<RecordFacts> widened = {{80385, {0.8333}, ""}};
  EXPECT_EQ(check(lenient.get()), std::vector<RecordFacts>{}) << "no glyph scaling";
  EXPECT_EQ(check(strict.get()), std::vector<RecordFacts>{}) << "no glyph scaling, strict";
  hosttext::AttrSet scaling;
  scaling.Set(kParaAttrMaxGlyphScale, 120.0);
  ASSERT_EQ(hosttext::ApplyParagraphAttributes(story, 0, 4, scaling), kSuccess);
  // The strict rule shows that the edit widened the glyphs; the other leaves the widening out.
  ExpectNear(check(strict.get()), widened);
  EXPECT_EQ(check(lenient.get()), std::vector<RecordFacts>{}) << "after the edit";
  ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
  EXPECT_EQ(check(strict.get()), std::vector<RecordFacts>{}) << "after the undo, strict";
  EXPECT_EQ(check(lenient.get()), std::vector<RecordFacts>{}) << "after the undo";
  ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
  ExpectNear(check(strict.get()), widened);
  EXPECT_EQ(check(lenient.get()), std::vector<RecordFacts>{}) << "after the redo";
}

TEST_F(DrawnTextRulesTest, SmallText) {
  const Data trapSafe = {{"minSize_trap_safe_only", ScriptData::Boolean(true)}};
  const Case cases[] = {
      {"12 pt", Fragment({}), {}, {}},
      {"exactly 4 pt", Fragment({.attributes = R"("pointSize": 4,)"}), {}, {}},
      {"3.99 pt", Fragment({.attributes = R"("pointSize": 3.99,)"}), {}, {{80385, {3.99}, ""}}},
      {"6 pt in a frame scaled to half",
       Fragment({.attributes = R"("pointSize": 6,)", .transform = "[0.5, 0, 0, 0.5, 0, 0]"}),
       {},
       {{80385, {3}, ""}}},
      {"a higher minimum",
       Fragment({.attributes = R"("pointSize": 6,)"}),
       {{"minSize", ScriptData::Real(7)}},
       {{80385, {6}, ""}}},
      {"black, all checked",
       Fragment({.attributes = R"("pointSize": 3, "fillColor": "K",)"}),
       {},
       {{80385, {3}, ""}}},
      {"black, trap-safe text spared",
       Fragment({.attributes = R"("pointSize": 3, "fillColor": "K",)"}),
       trapSafe,
       {}},
      {"four inks, trap-safe text spared",
       Fragment({.attributes = R"("pointSize": 3, "fillColor": "Rich",)"}),
       trapSafe,
       {{80385, {3}, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(Run("TRVO_SmallText", c.fragment, c.data), c.expected);
  }
  std::string tree;
  Run("TRVO_SmallText", Fragment({.attributes = R"("pointSize": 3,)"}), {}, &tree);
  EXPECT_EQ(tree.substr(0, tree.find('\n')), "Text too small");
  EXPECT_NE(tree.find("| Minimum size: 4"), std::string::npos) << tree;
  EXPECT_NE(tree.find("| Size: 3"), std::string::npos) << tree;
  EXPECT_NE(tree.find("| Fix: Set the text larger, or do not scale its frame down.\n"), std::string::npos)
      << tree;
}

TEST_F(DrawnTextRulesTest, DefaultsAndValidation) {
  struct VCase {
    const char* rule;
    const char* key;
    ScriptData value;
    ErrorCode expected;
  };
  const VCase cases[] = {
      {"TRVO_SmallText", "minSize", ScriptData::Real(0.1), 0},
      {"TRVO_SmallText", "minSize", ScriptData::Real(0.05), 30481},
      {"TRVO_SmallText", "minSize", ScriptData::Real(2000), 30481},
      {"TRVO_SmallText", "minSize", ScriptData::Int32(4), 30477},
      {"TRVO_SmallText", "minSize_trap_safe_only", ScriptData::Int32(4), 0},
      {"TRVO_SmallText", "min_size_trap_safe", ScriptData::Boolean(true), 30477},
      {"TRVO_ScaledType", "max_scale", ScriptData::Int32(4), 0},
      {"TRVO_ScaledType", "min_scale", ScriptData::Real(4), 30477},
      {"TRVO_FontUsage", "no_KTC", ScriptData::Boolean(true), 0},
      {"TRVO_FontUsage", "no_SVG", ScriptData::Boolean(true), 30477},
      {"TRVO_MissingGlyph", "anything", ScriptData::Boolean(true), 0},
  };
  for (const VCase& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + c.key);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(c.rule);
    ASSERT_TRUE(rule);
    EXPECT_EQ(
        Visitor(rule.get())->ValidateRuleData(QRString(c.key, QRString::TranslateDuringCall::kNo), c.value),
        c.expected);
  }
  const std::pair<const char*, size_t> keyCounts[] = {
      {"TRVO_FontUsage", 10}, {"TRVO_ScaledType", 2}, {"TRVO_SmallText", 2}, {"TRVO_MissingGlyph", 0}};
  for (auto [id, count] : keyCounts) {
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(id);
    InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
    std::vector<QRString> keys;
    data->GetDataKeys(keys);
    EXPECT_EQ(keys.size(), count) << id;
  }
}

}  // namespace
}  // namespace builtintest
