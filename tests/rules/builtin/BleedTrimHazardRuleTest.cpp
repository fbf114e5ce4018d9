// The bleed and trim hazard rule over document fragments: edges in the zones of single pages and of
// facing spreads, the binding zone, clipping, exempt content and the rule data.
#include <gtest/gtest.h>

#include "RuleTestSession.h"
#include "host/IDataBase.h"
#include "host/IRelatedObjects.h"
#include "rules/PreflightVisitInfo.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_BleedTrimHazard";

class BleedTrimHazardRuleTest : public RuleTest {};

// One letter page with a bleed of 9 pt and one rectangle (UID 10) with the given bounds.
std::string SinglePage(const std::string& bounds) {
  return R"("preferences": {"bleed": {"top": 9, "bottom": 9, "inside": 9, "outside": 9}},
    "spreads": [{"pages": [{}], "items": [{"uid": 10, "kind": "rectangle", "bounds": )" +
         bounds + R"(, "strokeWeight": 0}]}])";
}

// Facing pages: a first spread of one right page, then a spread of two pages (612 pt each) holding
// the rectangle, with the inside and outside bleeds given.
std::string Facing(const std::string& bounds, int inside = 9, int outside = 9) {
  return R"("preferences": {"facingPages": true, "bleed": {"top": 9, "bottom": 9, "inside": )" +
         std::to_string(inside) + R"(, "outside": )" + std::to_string(outside) + R"(}},
    "spreads": [{"pages": [{}]}, {"pages": [{}, {}], "items": [
      {"uid": 10, "kind": "rectangle", "bounds": )" +
         bounds + R"(, "strokeWeight": 0}]}])";
}

struct Case {
  const char* name;
  std::string fragment;
  std::vector<std::pair<const char*, ScriptData>> data;
  std::vector<double> edges;  // empty: no record
};

TEST_F(BleedTrimHazardRuleTest, EdgesInTheZones) {
  const Case cases[] = {
      // Single letter page, defaults (18 pt live margins, tolerance 0.01).
      {"left edge 10 pt inside", SinglePage("[10, 100, 300, 300]"), {}, {0.0}},
      {"left edge 20 pt inside", SinglePage("[20, 100, 300, 300]"), {}, {}},
      {"left edge exactly 18 pt inside", SinglePage("[18, 100, 300, 300]"), {}, {}},
      {"5 to 607: both edges", SinglePage("[5, 100, 607, 300]"), {}, {0.0, 1.0}},
      {"on the bleed edges", SinglePage("[-9, -9, 621, 801]"), {}, {}},
      {"top and bottom", SinglePage("[100, 4, 300, 790]"), {}, {2.0, 3.0}},
      {"beyond the bleed on the pasteboard", SinglePage("[-300, 100, -100, 300]"), {}, {}},
      {"wider live margin", SinglePage("[20, 100, 300, 300]"), {{"live_l", ScriptData::Real(30)}}, {0.0}},
      // A facing spread 1224 pt wide, bound at 612.
      {"binding zone off", Facing("[617, 100, 900, 300]"), {}, {}},
      {"binding zone on, 5 pt right of the binding", Facing("[617, 100, 900, 300]"),
       {{"binding_enabled", ScriptData::Boolean(true)}}, {0.0}},
      {"binding zone on, within the binding width", Facing("[612.5, 100, 900, 300]"),
       {{"binding_enabled", ScriptData::Boolean(true)}}, {}},
      {"binding zone on, left of the binding", Facing("[300, 100, 607, 300]"),
       {{"binding_enabled", ScriptData::Boolean(true)}}, {1.0}},
      {"outer right edge", Facing("[900, 100, 1220, 300]"), {}, {1.0}},
      // The outer left edge of a facing spread takes the outside bleed: with inside 3 and outside
      // 20, an edge 15 pt outside the trim lies in the zone; with the inside bleed it would lie
      // beyond the page area grown by the bleed and be ignored.
      {"outer left edge in the outside bleed", Facing("[-15, 100, 300, 300]", 3, 20), {}, {0.0}},
      {"outer left edge beyond the outside bleed", Facing("[-25, 100, -21, 300]", 3, 20), {}, {}},
      {"outer left edge just inside the trim", Facing("[2, 100, 300, 300]", 20, 3), {}, {0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDocument* doc = OpenFragment(c.fragment);
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
    ASSERT_TRUE(rule);
    for (const auto& [key, value] : c.data) SetData(rule.get(), key, value);
    std::vector<RecordFacts> expected;
    if (!c.edges.empty()) expected.push_back({80385, c.edges, ""});
    EXPECT_EQ(VisitAll(rule.get(), {ID(doc, kOTPageItem, 10)}), expected);
  }
}

TEST_F(BleedTrimHazardRuleTest, ItemsOfSeveralSpreadsInOnePass) {
  // Visits of one pass that go from spread to spread and back judge each item by its own spread, as
  // visits of passes of their own do (item 20's left edge, 10 pt beyond its single page's bleed of
  // 3 pt, would lie in the binding zone if judged by the facing spread); the rule's data changed
  // between passes is read anew.
  IDocument* doc = OpenFragment(R"("preferences": {"facingPages": true,
      "bleed": {"top": 9, "bottom": 9, "inside": 3, "outside": 20}},
    "spreads": [{"pages": [{}], "items": [
      {"uid": 20, "kind": "rectangle", "bounds": [-10, 100, 300, 300], "strokeWeight": 0}]},
      {"pages": [{}, {}], "items": [
      {"uid": 10, "kind": "rectangle", "bounds": [617, 100, 900, 300], "strokeWeight": 0},
      {"uid": 11, "kind": "rectangle", "bounds": [-15, 100, 300, 300], "strokeWeight": 0}]}])");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  SetData(rule.get(), "binding_enabled", ScriptData::Boolean(true));
  const std::vector<PreflightObjectID> order = {ID(doc, kOTPageItem, 10), ID(doc, kOTPageItem, 20),
                                                ID(doc, kOTPageItem, 11), ID(doc, kOTPageItem, 10)};
  std::vector<RecordFacts> alone;
  for (const PreflightObjectID& id : order) {
    std::vector<RecordFacts> one = VisitAll(rule.get(), {id});
    alone.insert(alone.end(), one.begin(), one.end());
  }
  const std::vector<RecordFacts> expected(3, RecordFacts{80385, {0.0}, ""});
  EXPECT_EQ(alone, expected);
  EXPECT_EQ(VisitAll(rule.get(), order, nullptr, nullptr, PreflightVisitInfo::NewVisitPass()), expected);

  // With the binding zone off, item 10 is no longer in a zone; the next pass sees it.
  SetData(rule.get(), "binding_enabled", ScriptData::Boolean(false));
  const std::vector<RecordFacts> withoutBinding(1, RecordFacts{80385, {0.0}, ""});
  EXPECT_EQ(VisitAll(rule.get(), order, nullptr, nullptr, PreflightVisitInfo::NewVisitPass()), withoutBinding);
}

TEST_F(BleedTrimHazardRuleTest, ClippedAndExemptItems) {
  // An image cropped by its frame is judged by the frame's bounds: the image reaches 5 pt from the
  // trim but the frame stops at 40. A text frame is judged, its text content is not. An image wholly
  // cut away by its frame has no visible bounds.
  IDocument* doc = OpenFragment(R"("links": [{"id": "pic", "path": "pic.png"}, {"id": "pic2", "path": "pic2.png"}],
    "stories": [{"id": "s", "text": "Hello"}],
    "spreads": [{"pages": [{}], "items": [
      {"uid": 10, "kind": "graphicFrame", "bounds": [40, 40, 300, 300], "strokeWeight": 0, "children": [
        {"uid": 11, "kind": "image", "bounds": [5, 5, 500, 500], "link": "pic", "strokeWeight": 0}]},
      {"uid": 20, "kind": "textFrame", "bounds": [10, 400, 300, 500], "story": "s", "strokeWeight": 0},
      {"uid": 30, "kind": "graphicFrame", "bounds": [400, 400, 500, 500], "strokeWeight": 0, "children": [
        {"uid": 31, "kind": "image", "bounds": [5, 5, 50, 50], "transform": [1, 0, 0, 1, -300, 0],
         "link": "pic2", "strokeWeight": 0}]}]}])");
  ASSERT_TRUE(doc);
  InterfacePtr<IRelatedObjects> frame(static_cast<IRelatedObjects*>(
      doc->GetDocDataBase()->Instantiate(UID(20), kRelatedObjectsIID)));
  ASSERT_TRUE(frame);
  ASSERT_GT(frame->GetChildCount(), 0);
  const uint32 textContent = frame->GetChildUID(frame->GetChildCount() - 1).Get();
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  const std::pair<uint32, std::vector<RecordFacts>> cases[] = {
      {11, {}},
      {20, {{80385, {0.0}, ""}}},
      {textContent, {}},
      {31, {}},
  };
  for (const auto& [uid, expected] : cases) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(VisitAll(rule.get(), {ID(doc, kOTPageItem, uid)}), expected);
  }
  EXPECT_EQ(Aggregate(rule.get(), doc, {ID(doc, kOTPageItem, 20)}),
            "Bleed/Trim Hazard\n  Text frame | Problem: An edge of the item lies between the bleed edge and the "
            "live area, where trimming may cut it. | Fix: Move the item inside the live area, or extend it to the "
            "bleed edge.\n");
}

TEST_F(BleedTrimHazardRuleTest, DefaultsAndValidation) {
  // Seven keys; live margins are reals from 0 to 432, the other keys take anything, unknown keys are
  // refused.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  EXPECT_EQ(keys.size(), 7u);
  struct VCase {
    const char* key;
    ScriptData value;
    ErrorCode expected;
  };
  const VCase cases[] = {
      {"live_l", ScriptData::Real(432), 0},      {"live_t", ScriptData::Real(432.5), 30481},
      {"live_b", ScriptData::Int32(18), 30477},  {"live_r", ScriptData::Real(-1), 30481},
      {"binding_width", ScriptData::Int32(-5), 0}, {"tolerance", ScriptData::Boolean(true), 0},
      {"live_x", ScriptData::Real(1), 30477},
  };
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  for (const VCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(visitor->ValidateRuleData(QRString(c.key, QRString::TranslateDuringCall::kNo), c.value), c.expected);
  }
}

}  // namespace
}  // namespace builtintest
