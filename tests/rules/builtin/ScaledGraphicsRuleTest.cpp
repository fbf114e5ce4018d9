// The scaled graphics rule: placed graphics scaled unequally, and the degenerate scales it leaves
// alone.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

class ScaledGraphicsRuleTest : public RuleTest {};

// One placed image (UID 20) in a frame, with the image's transform given.
std::string Graphic(const std::string& transform) {
  return R"("links": [{"id": "pic", "path": "pic.png"}],
    "spreads": [{"pages": [{}], "items": [
      {"uid": 10, "kind": "graphicFrame", "bounds": [0, 0, 100, 100], "children": [
        {"uid": 20, "kind": "image", "bounds": [0, 0, 100, 100], "link": "pic", "transform": )" +
         transform + "}]}]}]";
}

TEST_F(ScaledGraphicsRuleTest, UnequalScalesAgainstTheLimit) {
  // The record's real is the vertical over the horizontal scale; equal scales (even 200 percent) and
  // a ratio within 100.5 percent give none; a flipped graphic is measured by its magnitudes; a scale
  // below 1e-8 in either direction has no ratio and is skipped.
  struct Case {
    const char* transform;
    double maxScale;
    std::vector<RecordFacts> expected;
  };
  const Case cases[] = {
      {"[1, 0, 0, 1, 0, 0]", 100.5, {}},
      {"[2, 0, 0, 2, 0, 0]", 100.5, {}},
      {"[1, 0, 0, 1.004, 0, 0]", 100.5, {}},
      {"[1, 0, 0, 1.01, 0, 0]", 100.5, {{80385, {1.01}, ""}}},
      {"[1.01, 0, 0, 1, 0, 0]", 100.5, {{80385, {1 / 1.01}, ""}}},
      {"[-1, 0, 0, 1.5, 0, 0]", 100.5, {{80385, {1.5}, ""}}},
      {"[1, 0, 0, 1.5, 0, 0]", 150, {}},
      {"[1e-9, 0, 0, 1, 0, 0]", 100.5, {}},
      {"[1, 0, 0, 1e-9, 0, 0]", 100.5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transform);
    IDocument* doc = OpenFragment(Graphic(c.transform));
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_ScaledGraphics");
    ASSERT_TRUE(rule);
    SetData(rule.get(), "max_scale", ScriptData::Real(c.maxScale));
    const auto records = VisitAll(rule.get(), {ID(doc, kOTGraphic, 20)});
    ASSERT_EQ(records.size(), c.expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].code, c.expected[i].code);
      ASSERT_EQ(records[i].reals.size(), 1u);
      EXPECT_NEAR(records[i].reals[0], c.expected[i].reals[0], 1e-12);
    }
  }
}

TEST_F(ScaledGraphicsRuleTest, ActualLineSaysWhichWayTheGraphicIsStretched) {
  // 101 percent high gives "101.0 percent (vertically)"; 101 percent wide "101.0 percent
  // (horizontally)".
  const std::pair<const char*, const char*> cases[] = {
      {"[1, 0, 0, 1.01, 0, 0]", "101.0 percent (vertically)"},
      {"[1.01, 0, 0, 1, 0, 0]", "101.0 percent (horizontally)"},
  };
  for (auto [transform, actual] : cases) {
    SCOPED_TRACE(transform);
    IDocument* doc = OpenFragment(Graphic(transform));
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_ScaledGraphics");
    ASSERT_TRUE(rule);
    EXPECT_EQ(Aggregate(rule.get(), doc, {ID(doc, kOTGraphic, 20)}),
              std::string("Non-proportionally scaled graphics\n  pic.png | Problem: The graphic is scaled unequally in "
                          "width and height. | Stretched: ") +
                  actual + " | Fix: Scale the graphic by the same amount in width and height.\n");
  }
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_ScaledGraphics");
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), ZorpVector<ClassID>{kOTGraphic});
  EXPECT_EQ(visitor->ValidateRuleData(QRString("max_scale", QRString::TranslateDuringCall::kNo), ScriptData::Int32(3)),
            0);
  EXPECT_EQ(visitor->ValidateRuleData(QRString("min_scale", QRString::TranslateDuringCall::kNo), ScriptData::Real(3)),
            30477);
}

}  // namespace
}  // namespace builtintest
