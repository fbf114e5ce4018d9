// The sections of the instructions file over a small fixture: the fonts grouped by what the fonts
// pass copied, the process inks first, the links listed by the copy-linked-graphics option, the
// plug-ins and transparency lines, and counts that start at zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ReportTestSession.h"
#include "host/IDataBase.h"
#include "host/IDocFontList.h"
#include "host/IFontFamily.h"
#include "host/IQRFont.h"
#include "host/MemoryStream.h"
#include "package/IVeluPreflight.h"
#include "package/PreflightData.h"
#include "reports/InstructionsSections.h"

namespace {

using namespace reportstest;
namespace ins = reports::instructions;

class InstructionsSectionsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    UseMarkerTable();
    fDoc = Open(FixturePath("sections.qdoc"));
    ASSERT_TRUE(fDoc);
    fFacade.reset(static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    fFacade->Init(fDoc);
    fFacade->Preflight();
    fFacade->SetIncludeHidden(kTrue);
  }
  template <class F>
  std::vector<std::string> Lines(F write) {
    MemoryWriteStream s;
    reports::ReportLineWriter w(&s);
    write(w);
    return SplitCrLfLines(std::string(s.GetBytes().begin(), s.GetBytes().end()));
  }

  IDocument* fDoc = nullptr;
  InterfacePtr<IVeluPreflight> fFacade;
};

// The fixture's four faces as the walk of text using them would record them; the PDF's fonts go.
void RecordFaces(IDocument* doc) {
  InterfacePtr<package::PreflightData> data(doc, kPreflightDataIID);
  data->ClearFontRecords();
  InterfacePtr<IDocFontList> families(
      static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(kDocFontListIID)));
  for (auto [family, style] : {std::pair{"DejaVu Sans", "Book"}, std::pair{"DejaVu Sans", "Oblique"},
                               std::pair{"Nimbus Sans", "Regular"}, std::pair{"Missing Face", "Regular"}}) {
    const UID uid = families->FindFamilyUID(QRString(std::string_view(family)));
    InterfacePtr<IFontFamily> fam(
        static_cast<IFontFamily*>(doc->GetDocDataBase()->Instantiate(uid, kFontFamilyIID)));
    InterfacePtr<IQRFont> font(fam->QueryFace(QRString(std::string_view(style)), nullptr, nullptr));
    data->AddFontRecord(uid, QRString(std::string_view(style)), font, UID(20));
  }
}

TEST_F(InstructionsSectionsTest, FontsAreGroupedByWhatTheFontsPassCopied) {
  // Only the font whose file the pass copied is "packaged"; the missing faces (no files) never are,
  // and each change of group gets its heading.
  RecordFaces(fDoc);
  IPackageData::FileList copied;
  copied.push_back(QLFile("/pkg/Document fonts/DejaVuSans.ttf"));
  std::vector<std::string> lines = Lines([&](auto& w) { ins::WriteFontsSection(fFacade, w, copied); });
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[VuFontsHeading]");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 3, lines.end()),
      (std::vector<std::string>{
          "[VuFontsNotPackaged]", "- [VuName]DejaVu Sans Oblique; [VuType][Velu???], [VuStatus][VuMissing]",
          "- [VuName]Missing Face; [VuType][Velu???], [VuStatus][VuMissing]", "[VuPackagedFonts]",
          "- [VuName]DejaVu Sans; [VuType][VeluTrueType], [VuStatus][VuOK]", "[VuFontsNotPackaged]",
          "- [VuName]Nimbus Sans; [VuType][VeluOpenType Type 1], [VuStatus][VuOK]", "", ""}));
  // Nothing copied (fonts not copied, or a run that failed): one group.
  lines = Lines([&](auto& w) { ins::WriteFontsSection(fFacade, w, IPackageData::FileList()); });
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[VuFontsNotPackaged]"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[VuPackagedFonts]"), 0);
}

TEST_F(InstructionsSectionsTest, InksListTheProcessInksFirstThenTheOthersByName) {
  EXPECT_EQ(Lines([&](auto& w) { ins::WriteInksSection(fFacade, w); }),
            (std::vector<std::string>{
                "[VuColorsAndInksHeading]", "4 [VuProcessInks]; 2 [VuSpotInks], 2 [VuDuplicateSpots]", "",
                "- [VuNameAndType][kProcessCyan]; [VuAngle]15; [VuLinesPerInch]150",
                "- [VuNameAndType][kProcessMagenta]; [VuAngle]75; [VuLinesPerInch]150",
                "- [VuNameAndType][kProcessYellow]; [VuAngle]0; [VuLinesPerInch]150",
                "- [VuNameAndType][kProcessBlack]; [VuAngle]45; [VuLinesPerInch]150",
                "- [VuNameAndType]Gold; [VuAngle]45; [VuLinesPerInch]150",
                "- [VuNameAndType]Hidden Ink; [VuAngle]45; [VuLinesPerInch]150", "", ""}));
}

TEST_F(InstructionsSectionsTest, LinksAreListedByTheCopyLinkedGraphicsOption) {
  // With the option the embedded graphic and the missing image are listed (not the out-of-date or
  // inaccessible ones); without it, only missing placed text files would be, and the fixture has none.
  const std::vector<std::string> head = {
      "[VuLinksAndImagesHeading]", "[VuMissingEmbeddedLinks]",
      "[VuLinksAndImages]5 [VuLinksFound]; 0 [VuOutOfDate], 1 [VuMissing] 1 [VuInaccessible]",
      "[VuImages]1 [VuEmbedded], 2 [VuUseRGB]", ""};
  std::vector<std::string> on = head;
  on.insert(on.end(), {"- [VuName]([VuEmbedded]); [VuType]; [VuStatus][VuEmbedded]",
                       "- [VuName]gone.jpg; [VuType]JPEG; [VuStatus][VuMissing]", ""});
  EXPECT_EQ(Lines([&](auto& w) { ins::WriteLinksSection(fFacade, w, kTrue); }), on);
  std::vector<std::string> off = head;
  off.push_back("");
  EXPECT_EQ(Lines([&](auto& w) { ins::WriteLinksSection(fFacade, w, kFalse); }), off);
}

TEST_F(InstructionsSectionsTest, PlugInsAndTransparencyLines) {
  EXPECT_EQ(Lines([&](auto& w) { ins::WritePluginsSection(fFacade, w); }),
            (std::vector<std::string>{"[VuPlugins] 0"}));
  const std::vector<std::string> t = Lines([&](auto& w) { ins::WriteTransparencySection(fFacade, w); });
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].rfind("[VuNonOpaqueObjects]", 0), 0u);
  EXPECT_EQ(t[1], "");
}

TEST_F(InstructionsSectionsTest, CountsOfAnInventoryNotTakenStartAtZero) {
  // The facade of an inventory never taken writes no count: every count printed is 0, not whatever
  // the memory held.
  std::filesystem::copy_file(FixturePath("sections.qdoc"), TempFolder() / "untaken.qdoc");
  IDocument* other = Open(TempFolder() / "untaken.qdoc");
  ASSERT_TRUE(other);
  InterfacePtr<IVeluPreflight> untaken(
      static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  ASSERT_FALSE(untaken->Init(other));
  EXPECT_EQ(Lines([&](auto& w) { ins::WriteFontsSection(untaken, w, IPackageData::FileList()); }),
            (std::vector<std::string>{
                "[VuFontsHeading]",
                "0 [VuFontsUsed]; 0 [VuMissing], 0 [VuEmbedded], 0 [VuIncomplete], 0 [VuProtected]", ""}));
  const std::vector<std::string> inks = Lines([&](auto& w) { ins::WriteInksSection(untaken, w); });
  ASSERT_GE(inks.size(), 2u);
  EXPECT_EQ(inks[1], "0 [VuProcessInks]; 0 [VuSpotInks]");
}

}  // namespace
