// The CMY plates rule over drawn document fragments: which paints put ink on the cyan, magenta or
// yellow plate, the proxy and white exceptions, and its node per object.
#include <gtest/gtest.h>

#include "ColourRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_CMYPlates";
constexpr uint32 kCode = 80390;

class CMYPlatesRuleTest : public ColourRuleTest {};

TEST_F(CMYPlatesRuleTest, PaintsThatMakeTheCMYPlates) {
  // RGB makes the plates unless it is white; a CMYK colour needs more than a tenth of a percent of
  // cyan, magenta or yellow; gray and a spot ink never do; a mixed ink with cyan does. An image
  // counts by its space alone (an indexed one over RGB too), a shading by its rendered pixels. An indexed
  // space counts by its entries: of the placed PDF's six marks only the indexed one with a yellow entry is
  // reported (its registration, spot and DeviceN marks name no process plate, its other indexed space holds
  // black only).
  const std::string swatches = R"({"name": "White", "model": "rgb", "values": [255, 255, 255]},
    {"name": "Light", "model": "rgb", "values": [252.45, 252.45, 252.45]},
    {"name": "Tenth", "model": "cmyk", "values": [0, 0, 0.1, 100]},
    {"name": "More", "model": "cmyk", "values": [0, 0, 0.11, 100]},
    {"name": "Grey", "model": "gray", "values": [40]},
    {"name": "Orange", "model": "cmyk", "values": [0, 50, 100, 0], "spot": true},
    {"name": "Mixed", "kind": "mixedInk", "values": [20, 0, 0, 0], "inks": [{"name": "Orange", "tint": 50}]},
    {"name": "Greys", "kind": "gradient", "stops": [{"swatch": "Black", "position": 0},
                                                  {"swatch": "Paper", "position": 100}]},
    {"name": "Cyan", "model": "cmyk", "values": [100, 0, 0, 0]},
    {"name": "CyanToPaper", "kind": "gradient", "stops": [{"swatch": "Cyan", "position": 0},
                                                        {"swatch": "Paper", "position": 100}]})";
  const RecordFacts plate{kCode, {}, ""};
  RunCases(kRule,
           {
               {"white RGB", Page(FilledRect("White"), swatches), {}, {}},
               {"RGB at 0.99", Page(FilledRect("Light"), swatches), {}, {plate}},
               {"CMYK with 0.001 yellow", Page(FilledRect("Tenth"), swatches), {}, {}},
               {"CMYK with 0.0011 yellow", Page(FilledRect("More"), swatches), {}, {plate}},
               {"gray", Page(FilledRect("Grey"), swatches), {}, {}},
               {"a spot ink", Page(FilledRect("Orange"), swatches), {}, {}},
               {"a mixed ink with cyan", Page(FilledRect("Mixed"), swatches), {}, {plate}},
               {"a black shading", Page(FilledRect("Greys"), swatches), {}, {}},
               {"a cyan shading", Page(FilledRect("CyanToPaper"), swatches), {}, {plate}},
               {"a CMYK image",
                Page(PlacedFrame("image", "i"), "", R"("links": [)" + FixtureLink("i", "cmyk.tif") + "]"),
                {},
                {plate}},
               {"an RGB image",
                Page(PlacedFrame("image", "i"), "", R"("links": [)" + FixtureLink("i", "rgb.png") + "]"),
                {},
                {plate}},
               {"an indexed image over RGB",
                Page(PlacedFrame("image", "i"), "", R"("links": [)" + FixtureLink("i", "palette.png") + "]"),
                {},
                {plate}},
               {"the marks of the placed PDF",
                Page(PlacedFrame("pdf", "p"), "", R"("links": [)" + FixtureLink("p", "inks.pdf") + "]"),
                {},
                {plate}},
           });
}

}  // namespace
}  // namespace builtintest
