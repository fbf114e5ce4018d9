// The white overprint rule over drawn document fragments: white that overprints is reported, on
// items and on text; white that knocks out and colour that overprints are not.
#include <gtest/gtest.h>

#include "ColourRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_WhiteOverprint";

class WhiteOverprintRuleTest : public ColourRuleTest {};

const std::string kSwatches = R"({"name": "White", "model": "rgb", "values": [255, 255, 255]},
    {"name": "Cyan", "model": "cmyk", "values": [100, 0, 0, 0]})";

std::string WhiteText(bool overprint) {
  return Page(R"({"kind": "textFrame", "bounds": [72, 72, 300, 200], "story": "s", "name": "Caption"})",
              kSwatches,
              std::string(R"("stories": [{"id": "s", "text": "White", "characters": [{"start": 0, "length": 5,
                 "attributes": {"fillColor": "Paper", "overprintFill": )") +
                  (overprint ? "true" : "false") + "}}]}]");
}

TEST_F(WhiteOverprintRuleTest, WhiteThatOverprints) {
  const RecordFacts white{kSubpartNone.Get(), {}, ""};
  RunCases(
      kRule,
      {
          {"paper fill, overprinting", Page(FilledRect("Paper", R"("overprintFill": true)")), {}, {white}},
          {"RGB white stroke, overprinting",
           Page(FilledRect("Cyan", R"("stroke": "White", "overprintStroke": true)"), kSwatches),
           {},
           {white}},
          {"paper fill, knocking out", Page(FilledRect("Paper")), {}, {}},
          {"cyan, overprinting", Page(FilledRect("Cyan", R"("overprintFill": true)"), kSwatches), {}, {}},
          {"white text, overprinting", WhiteText(true), {}, {white}},
          {"white text, knocking out", WhiteText(false), {}, {}},
      });
}

TEST_F(WhiteOverprintRuleTest, OneNodePerItem) {
  // The rectangle's fill overprints white; the node names the fill and gives the fix.
  EXPECT_EQ(Report(kRule, Page(FilledRect("Paper", R"("overprintFill": true, "name": "Knock")"))),
            "White or paper colour set to overprint\n"
            "  Knock | Problem: White overprints in Fill and will not print. | Fix: Switch overprint off for "
            "the white fill or stroke.\n");
}

}  // namespace
}  // namespace builtintest
