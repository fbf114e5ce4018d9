// The object rules' example document: it embeds the "Every rule" profile, and each image, artwork,
// drawn text, colour, overprint and blending rule finds its problem on the object made to show it;
// the clean copy gives these rules nothing to report.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ArtworkRuleTestSupport.h"
#include "ColourRuleTestSupport.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"

namespace builtintest {
namespace {

using Findings = std::map<std::string, std::vector<RecordFacts>>;

class ObjectsExampleTest : public ArtworkRuleTest {
 protected:
  // The records of the embedded profile's image, artwork and drawn text rules: the artwork rules over
  // every drawn mark, the others over the placed image (UID 101), the plate (21) and the PDF (104).
  Findings Find(const std::string& file) {
    Findings found;
    IDocument* doc = OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/objects/" + file);
    EXPECT_TRUE(doc);
    if (!doc) return found;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightProfileManager> profiles(hub->QueryProfileManager(doc->GetDocDataBase()));
    const int32 index = profiles ? profiles->FindProfileByName(QRString("Every rule")) : -1;
    EXPECT_GE(index, 0);
    if (index < 0) return found;
    InterfacePtr<IPreflightProfile> profile(profiles->QueryNthProfile(index));
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    const std::vector<PreflightObjectID> marks = Marks(doc);
    const std::vector<PreflightObjectID> placed = {ID(doc, kOTImage, 21), ID(doc, kOTImage, 101),
                                                   ID(doc, kOTPDF, 104)};
    for (const char* id : {"TRVO_ImageResolution", "TRVO_StrokeRequirements", "TRVO_ImageColorManagement",
                           "TRVO_LayerVisibility", "TRVO_FontUsage", "TRVO_MissingGlyph", "TRVO_ScaledType",
                           "TRVO_SmallText"}) {
      InterfacePtr<IPreflightRuleInfo> rule(rules ? rules->QueryRuleByID(WideString(id)) : nullptr);
      EXPECT_TRUE(rule) << id << " is not in the embedded profile";
      if (!rule) continue;
      EXPECT_EQ(rule->GetRuleState(), 3) << id;
      const bool artwork =
          Visitor(rule.get())->GetObjectTypesToVisit() == ZorpVector<ClassID>{kOTArtworkMark};
      for (RecordFacts& r : VisitAll(rule.get(), artwork ? marks : placed)) {
        for (double& v : r.reals) v = std::round(v * 10000) / 10000;
        found[id].push_back(r);
      }
    }
    return found;
  }
};

TEST_F(ObjectsExampleTest, EachRuleFindsItsProblemOnce) {
  // A 72 ppi photo, a 0.1 pt stroke, a PDF that honours its CMYK profiles and has its "Notes" layer
  // turned on, text in a face of restricted embedding, a tea ideograph DejaVu Sans lacks, type at 120
  // percent width and 3 pt text.
  EXPECT_EQ(Find("objects.qdoc"), (Findings{
                                      {"TRVO_ImageResolution", {{80401, {72}, ""}}},
                                      {"TRVO_StrokeRequirements", {{80385, {0.1}, ""}}},
                                      {"TRVO_ImageColorManagement", {{80400, {}, ""}}},
                                      {"TRVO_LayerVisibility", {{80385, {1}, ""}}},
                                      {"TRVO_FontUsage", {{80385, {80423}, "Quill Guard Mono"}}},
                                      {"TRVO_MissingGlyph", {{80385, {}, ""}}},
                                      {"TRVO_ScaledType", {{80385, {0.8333}, ""}}},
                                      {"TRVO_SmallText", {{80385, {3}, ""}}},
                                  }));
}

TEST_F(ObjectsExampleTest, TheCleanCopyFindsNothing) { EXPECT_EQ(Find("objects-clean.qdoc"), Findings{}); }

// The colour, overprint and blending rules of the embedded profile, with its data, over the
// document expanded as a process does; each rule's part of the results, by rule ID.
class ObjectsExampleColourTest : public ColourRuleTest {
 protected:
  std::map<std::string, std::string> Reports(const std::string& file) {
    std::map<std::string, std::string> reports;
    IDocument* doc = OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/objects/" + file);
    EXPECT_TRUE(doc);
    if (!doc) return reports;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightProfileManager> profiles(hub->QueryProfileManager(doc->GetDocDataBase()));
    const int32 index = profiles ? profiles->FindProfileByName(QRString("Every rule")) : -1;
    EXPECT_GE(index, 0);
    if (index < 0) return reports;
    InterfacePtr<IPreflightProfile> profile(profiles->QueryNthProfile(index));
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    for (const char* id :
         {"TRVO_TransparencyBlending", "TRVO_CMYPlates", "TRVO_Colorspace", "TRVO_SpotColorSetup",
          "TRVO_Overprint", "TRVO_WhiteOverprint", "TRVO_Registration"}) {
      InterfacePtr<IPreflightRuleInfo> rule(rules ? rules->QueryRuleByID(WideString(id)) : nullptr);
      EXPECT_TRUE(rule) << id << " is not in the embedded profile";
      if (!rule) continue;
      EXPECT_EQ(rule->GetRuleState(), 3) << id;
      const std::string report = Report(rule.get(), doc);
      if (!report.empty()) reports[id] = report;
    }
    return reports;
  }
};

TEST_F(ObjectsExampleColourTest, EachRuleFindsItsProblem) {
  // RGB blending; white text set to overprint (also overprint applied on text); the registration
  // mark; two spot inks where one is allowed; a Lab swatch where the profile forbids Lab. The CMY
  // plates rule, on by default in a profile with every rule, reports every object in colour: the
  // Lab swatch, the CMYK plate and the RGB photo.
  const std::map<std::string, std::string> reports = Reports("objects.qdoc");
  EXPECT_EQ(
      reports,
      (std::map<std::string, std::string>{
          {"TRVO_TransparencyBlending",
           "Transparency blending space | Required: CMYK | Blending space: RGB | Fix: Change the document's "
           "transparency blending space.\n"},
          {"TRVO_CMYPlates",
           "Cyan, Magenta, or Yellow plate\n"
           "  plate-cmyk.tif | Problem: Content mark generates Cyan, Magenta, or Yellow plate. | Fix: "
           "Convert "
           "the placed file's colours to black or spot inks in the program that made it, then update the "
           "link.\n"
           "  photo-72ppi.jpg | Problem: Content mark generates Cyan, Magenta, or Yellow plate. | Fix: "
           "Convert "
           "the placed file's colours to black or spot inks in the program that made it, then update the "
           "link.\n"
           "  Sand swatch | Problem: Fill generates Cyan, Magenta, or Yellow plate. | Fix: Apply a colour "
           "that uses only black or spot inks.\n"},
          {"TRVO_Colorspace",
           "Color space not allowed\n"
           "  Sand swatch | Problem: Fill uses Lab | Required: Color spaces not allowed: Lab | Fix: Apply a "
           "swatch of an allowed colour space.\n"},
          {"TRVO_SpotColorSetup",
           "Too many spot inks | Spot inks used: 2 | Required: At most 1 spot inks | Fix: Convert spot "
           "swatches to process colours, or map spot inks onto one another, until few enough are left.\n"},
          {"TRVO_Overprint",
           "Overprint applied\n"
           "  Text \u201cNote \u201d (5 characters) | Problem: Overprint on: Whole object fill | Fix: Switch "
           "overprint off unless it is meant, for trapping or to print one ink over another.\n"},
          {"TRVO_WhiteOverprint",
           "White or paper colour set to overprint\n"
           "  Text \u201cNote \u201d (5 characters) | Problem: White overprints in Text and will not print. "
           "| "
           "Fix: Switch overprint off for the white fill or stroke.\n"},
          {"TRVO_Registration",
           "Registration color not allowed.\n"
           "  Registration mark | Problem: Fill: Registration is applied. | Fix: Apply another swatch in "
           "place "
           "of the registration colour.\n"},
      }));
}

TEST_F(ObjectsExampleColourTest, TheCleanCopyFindsNothing) {
  // Its plate is gray, it blends in CMYK and holds none of the items above.
  EXPECT_EQ(Reports("objects-clean.qdoc"), (std::map<std::string, std::string>{}));
}

}  // namespace
}  // namespace builtintest
