// The colour space rule over drawn document fragments: which forbidden space each mark is reported
// for, its node texts and its rule data.
#include <gtest/gtest.h>

#include <algorithm>

#include "ColourRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_Colorspace";
constexpr uint32 kCode = 80388;

class ColorspaceRuleTest : public ColourRuleTest {};

const std::string kSwatches = R"({"name": "Red", "model": "rgb", "values": [255, 0, 0]},
    {"name": "Cyan", "model": "cmyk", "values": [100, 0, 0, 0]},
    {"name": "Grey", "model": "gray", "values": [40]},
    {"name": "Sand", "model": "lab", "values": [80, 5, 20]},
    {"name": "Orange", "model": "cmyk", "values": [0, 50, 100, 0], "spot": true},
    {"name": "Mixed", "kind": "mixedInk", "values": [20, 0, 0, 0], "inks": [{"name": "Orange", "tint": 50}]})";

std::string PlacedPDF() {
  return Page(PlacedFrame("pdf", "p"), "", R"("links": [)" + FixtureLink("p", "inks.pdf") + "]");
}

TEST_F(ColorspaceRuleTest, EachForbiddenSpaceOfAMarkIsOneRecord) {
  // Nothing is forbidden by default. Each process space is reported under its own key; a mark with
  // spot colorants gives a spot record besides the one of its process space. The placed PDF's
  // separation and DeviceN spaces name no process plate (the host takes every colorant a DeviceN
  // space names without defining it for a spot), so only its two indexed spaces count as CMYK, by
  // their base; three of its spaces name spots.
  const RecordFacts rgb{kCode, {0.0}, ""}, cmyk{kCode, {1.0}, ""}, gray{kCode, {2.0}, ""},
      lab{kCode, {3.0}, ""}, spot{kCode, {4.0}, ""};
  const std::vector<RuleDataValue> all = {{"no_rgb", ScriptData::Boolean(true)},
                                          {"no_cmyk", ScriptData::Boolean(true)},
                                          {"no_gray", ScriptData::Boolean(true)},
                                          {"no_lab", ScriptData::Boolean(true)},
                                          {"no_spot", ScriptData::Boolean(true)}};
  RunCases(
      kRule,
      {
          {"nothing forbidden", Page(FilledRect("Red"), kSwatches), {}, {}},
          {"RGB", Page(FilledRect("Red"), kSwatches), all, {rgb}},
          {"CMYK", Page(FilledRect("Cyan"), kSwatches), all, {cmyk}},
          {"gray", Page(FilledRect("Grey"), kSwatches), all, {gray}},
          {"Lab", Page(FilledRect("Sand"), kSwatches), all, {lab}},
          {"RGB allowed", Page(FilledRect("Red"), kSwatches), {{"no_cmyk", ScriptData::Boolean(true)}}, {}},
          {"a mixed ink: its spot and its CMYK", Page(FilledRect("Mixed"), kSwatches), all, {spot, cmyk}},
          {"a mixed ink, spots allowed",
           Page(FilledRect("Mixed"), kSwatches),
           {{"no_rgb", ScriptData::Boolean(true)}, {"no_cmyk", ScriptData::Boolean(true)}},
           {cmyk}},
          {"the placed PDF, CMYK forbidden",
           PlacedPDF(),
           {{"no_cmyk", ScriptData::Boolean(true)}},
           {cmyk, cmyk}},
          {"the placed PDF, spots forbidden",
           PlacedPDF(),
           {{"no_spot", ScriptData::Boolean(true)}},
           {spot, spot, spot}},
      });
}

TEST_F(ColorspaceRuleTest, TheNodeNamesTheSpacesUsedAndThoseNotAllowed) {
  // The mixed ink's two records, merged onto its rectangle's fill, name both spaces in code order;
  // the required line lists the forbidden spaces in the order RGB, CMYK, gray, Lab, spot.
  EXPECT_EQ(Report(kRule, Page(FilledRect("Mixed", R"("name": "Box")"), kSwatches),
                   {{"no_spot", ScriptData::Boolean(true)},
                    {"no_lab", ScriptData::Boolean(true)},
                    {"no_cmyk", ScriptData::Boolean(true)}}),
            "Color space not allowed\n"
            "  Box | Problem: Fill uses CMYK, Spot colour | Required: Color spaces not "
            "allowed: CMYK, Lab, Spot colour | Fix: Apply a swatch of an allowed colour space.\n");
}

TEST_F(ColorspaceRuleTest, TheMarksOfAProxyAreNotJudged) {
  // A placed EPS without a preview is drawn as its gray proxy, which stands in for content that
  // prints as the file says: with gray forbidden only the gray rectangle beside it is reported.
  IDocument* doc = OpenFragment(Page(PlacedFrame("eps", "e") + ", " + FilledRect("Grey"), kSwatches,
                                     R"("links": [)" + FixtureLink("e", "proxy.eps") + "]"));
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRuleWith(kRule, {{"no_gray", ScriptData::Boolean(true)}});
  ExpandedSource source = Expand(doc);
  const auto& objects = source.Tree().objects;
  EXPECT_EQ(std::count_if(objects.begin(), objects.end(),
                          [](const PreflightObjectID& id) { return id.GetClassID() == kOTArtworkMark; }),
            2);
  EXPECT_EQ(VisitTree(rule.get(), &source), (std::vector<RecordFacts>{{kCode, {2.0}, ""}}));
}

TEST_F(ColorspaceRuleTest, DefaultsAndValidation) {
  // Five switches, all off (the data lists its keys in name order); any value is taken under them,
  // any other key refused.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  std::vector<std::string> names;
  for (const QRString& k : keys) names.push_back(k.GetUTF8String());
  EXPECT_EQ(names, (std::vector<std::string>{"no_cmyk", "no_gray", "no_lab", "no_rgb", "no_spot"}));
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->ValidateRuleData(QRString("no_lab"), ScriptData::Int32(9)), 0);
  EXPECT_EQ(visitor->ValidateRuleData(QRString("no_pantone"), ScriptData::Boolean(true)), 30477);
}

}  // namespace
}  // namespace builtintest
