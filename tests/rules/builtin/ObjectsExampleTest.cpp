// The object rules' example document: it embeds the "Every rule" profile, and each image, artwork and
// drawn text rule finds its problem once, on the object made to show it; the clean copy gives these
// rules nothing to report.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ArtworkRuleTestSupport.h"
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

}  // namespace
}  // namespace builtintest
