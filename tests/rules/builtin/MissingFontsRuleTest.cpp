// The missing fonts rule: runs, kenten, ruby and bullets set in fonts the document cannot find,
// grouped by font; kenten and ruby compared by family alone; fonts placed files need and the session
// lacks.
#include <filesystem>
#include <fstream>
#include <random>

#include "TextRuleTestSupport.h"
#include "host/DocumentIDs.h"
#include "objectmodel/native/ObjectTypes.h"

namespace builtintest {
namespace {

constexpr uint32 kNone = 80385;

class MissingFontsRuleTest : public TextRuleTest {};

TEST_F(MissingFontsRuleTest, RunsAndAdornmentsInMissingFonts) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  EXPECT_EQ(VisitAll(rule, Runs(202, true)),
            (std::vector<RecordFacts>{{kNone, {}, "Lost Serif Italic"},
                                      {kNone, {}, "Missing Kenten"},
                                      {kNone, {}, "Missing Ruby"},
                                      {kNone, {}, "Gone Dingbats"}}));
}

TEST_F(MissingFontsRuleTest, KentenAndRubyAreComparedByFamilyOnly) {
  // The kenten asks for a style DejaVu Sans lacks, so the document lists (DejaVu Sans, Nonexistent)
  // as missing; the ruby's DejaVu Sans Book is installed, but its family is the listed one, and
  // stored results rely on that counting as missing too.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  const std::vector<RecordFacts> got = VisitAll(rule, Runs(205, true));
  ASSERT_EQ(got.size(), 2u) << ::testing::PrintToString(got);
  EXPECT_EQ(got[1].detail, "DejaVu Sans");
}

TEST_F(MissingFontsRuleTest, ADocumentWithoutMissingFontsReportsNothing) {
  IDocument* clean = Open("text-clean.qdoc");
  ASSERT_NE(clean, nullptr);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  std::vector<PreflightObjectID> runs;
  InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  for (int32 i = 0; i < 60; ++i) {
    PreflightObjectID run;
    utils->MakeWaxRunObjectID(run, UIDRef(::GetDataBase(clean), UID(300)), i);
    if (!run.IsNil()) runs.push_back(run);
  }
  ASSERT_FALSE(runs.empty());
  EXPECT_TRUE(VisitAll(rule, runs).empty());
}

TEST_F(MissingFontsRuleTest, ReportGroupsByFont) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  const std::string fix = " | Problem: The font is not installed or cannot be read; the text is set in a substitute font. | "
                          "Fix: Install the font, or apply a font that is installed.\n";
  EXPECT_EQ(Aggregate(rule, fDoc, Runs(202, true)),
            "Missing fonts\n"
            "  Gone Dingbats\n    Bullets and Numbering" + fix +
            "  Lost Serif Italic\n    Text \u201cLost\u201d (4 characters)" + fix +
            "  Missing Kenten\n    Kenten" + fix +
            "  Missing Ruby\n    Ruby" + fix);
}

TEST_F(MissingFontsRuleTest, FontsThatPlacedFilesNeedAndTheSessionLacks) {
  // Each font a placed PDF or EPS needs from the system and the test's fonts lack is one record of
  // the placed item, in the file's order; installed fonts, fonts the file carries (also when it
  // lists them as needed too) and images report nothing.
  std::random_device rd;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quill-missing-fonts-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  struct Remove {
    std::filesystem::path dir;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } remove{dir};
  const std::filesystem::path examples = std::filesystem::path(QUILL_SOURCE_DIR) / "examples" / "placed";
  for (const char* f : {"spot-layers.pdf", "plate-cmyk.tif"})
    std::filesystem::copy_file(examples / f, dir / f);
  std::ofstream(dir / "fonts.eps")
      << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
         "%%DocumentNeededResources: font LostSans-Bold DejaVuSans\n"
         "%%+ font CarriedSerif Gone-Italic\n"
         "%%DocumentSuppliedResources: font CarriedSerif\n%%EndComments\nshowpage\n%%EOF\n";
  std::ofstream(dir / "placed.qdoc")
      << R"({ "format": "quill-document", "version": 1, "spreads": [ { "pages": [ {} ], "items": [)"
         R"( { "kind": "graphicFrame", "bounds": [0, 0, 100, 100], "children": [ { "kind": "pdf", "bounds": [0, 0, 100, 100], "link": "ad" } ] },)"
         R"( { "kind": "graphicFrame", "bounds": [0, 200, 100, 300], "children": [ { "kind": "eps", "bounds": [0, 200, 100, 300], "link": "eps" } ] },)"
         R"( { "kind": "graphicFrame", "bounds": [0, 400, 100, 500], "children": [ { "kind": "image", "bounds": [0, 400, 100, 500], "link": "plate" } ] } ] } ],)"
         R"( "links": [ { "id": "ad", "path": "spot-layers.pdf" }, { "id": "eps", "path": "fonts.eps" }, { "id": "plate", "path": "plate-cmyk.tif" } ] })";
  IDocument* doc = OpenFile((dir / "placed.qdoc").string());
  ASSERT_NE(doc, nullptr);
  IDataBase* db = doc->GetDocDataBase();
  const std::vector<UID> pdfs = db->GetUIDsOfClass(kPDFItemBoss);
  const std::vector<UID> epss = db->GetUIDsOfClass(kEPSItemBoss);
  const std::vector<UID> images = db->GetUIDsOfClass(kImageItemBoss);
  ASSERT_EQ(pdfs.size(), 1u);
  ASSERT_EQ(epss.size(), 1u);
  ASSERT_EQ(images.size(), 1u);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_MissingFonts");
  // The PDF needs Helvetica (not embedded) and carries DejaVu Sans.
  EXPECT_EQ(VisitAll(rule, {ID(doc, kOTPDF, pdfs[0].Get())}),
            (std::vector<RecordFacts>{{kNone, {}, "Helvetica"}}));
  EXPECT_EQ(VisitAll(rule, {ID(doc, kOTEPS, epss[0].Get())}),
            (std::vector<RecordFacts>{{kNone, {}, "LostSans-Bold"}, {kNone, {}, "Gone-Italic"}}));
  EXPECT_TRUE(VisitAll(rule, {ID(doc, kOTImage, images[0].Get())}).empty());
  // Grouped by font, with the fix for placed content.
  const std::string aggregated =
      Aggregate(rule, doc, {ID(doc, kOTPDF, pdfs[0].Get()), ID(doc, kOTEPS, epss[0].Get())});
  EXPECT_NE(aggregated.find("  Helvetica\n"), std::string::npos) << aggregated;
  EXPECT_NE(aggregated.find("  LostSans-Bold\n"), std::string::npos) << aggregated;
  EXPECT_EQ(aggregated.find("DejaVuSans"), std::string::npos) << aggregated;
  EXPECT_EQ(aggregated.find("CarriedSerif"), std::string::npos) << aggregated;
  EXPECT_NE(aggregated.find("Fix: Install the font, or embed it in the placed file and update the link."),
            std::string::npos)
      << aggregated;
}

}  // namespace
}  // namespace builtintest
