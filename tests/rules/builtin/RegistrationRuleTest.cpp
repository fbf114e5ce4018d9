// The registration rule over drawn document fragments: the colour "All" is reported wherever it is
// drawn, a spot colour alone is not.
#include <gtest/gtest.h>

#include "ColourRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_Registration";

class RegistrationRuleTest : public ColourRuleTest {};

TEST_F(RegistrationRuleTest, TheColourAllIsReported) {
  // The registration swatch as fill and as stroke; a spot swatch; the placed PDF's separation of
  // "All" among its spot and process spaces.
  const std::string spot = R"({"name": "Orange", "model": "cmyk", "values": [0, 50, 100, 0], "spot": true})";
  const RecordFacts all{kSubpartNone.Get(), {}, ""};
  RunCases(kRule,
           {
               {"registration fill", Page(FilledRect("Registration")), {}, {all}},
               {"registration stroke", Page(FilledRect("Black", R"("stroke": "Registration")")), {}, {all}},
               {"a spot", Page(FilledRect("Orange"), spot), {}, {}},
               {"the placed PDF",
                Page(PlacedFrame("pdf", "p"), "", R"("links": [)" + FixtureLink("p", "inks.pdf") + "]"),
                {},
                {all}},
           });
}

TEST_F(RegistrationRuleTest, PlacedAndNativeContentHaveTheirOwnFix) {
  EXPECT_EQ(Report(kRule, Page(FilledRect("Registration", R"("name": "Mark")"))),
            "Registration color not allowed.\n"
            "  Mark | Problem: Fill: Registration is applied. | Fix: Apply another swatch in place of the "
            "registration colour.\n");
  const std::string placed =
      Report(kRule, Page(PlacedFrame("pdf", "p"), "", R"("links": [)" + FixtureLink("p", "inks.pdf") + "]"));
  EXPECT_NE(placed.find("Fix: Replace the registration colour in the placed file"), std::string::npos)
      << placed;
}

}  // namespace
}  // namespace builtintest
