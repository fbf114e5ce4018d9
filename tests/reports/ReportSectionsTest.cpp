// The sections of the package report over a small fixture: the summary's hidden-content line, the
// problems-only lines, a missing font's block, the links' blocks and the colour-management line.
#include <gtest/gtest.h>

#include <algorithm>

#include "ReportTestSession.h"
#include "host/MemoryStream.h"
#include "package/IVeluPreflight.h"
#include "package/PreflightData.h"
#include "reports/ReportSections.h"

namespace {

using namespace reportstest;
namespace rep = reports::report;

// Writes single sections of the package report into memory and checks their lines, without going
// through the report writer or a file. SetUp takes one inventory of the fixture and switches to
// marker texts, so expected lines show keys instead of wording. The tests then change the view
// options on the shared facade just before writing, which is how one inventory gives different
// output.
class ReportSectionsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    UseMarkerTable();
    fDoc = Open(FixturePath("sections.qdoc"));
    // A fatal failure in SetUp keeps the test body from running, so the tests can use fDoc and
    // fFacade without checking them.
    ASSERT_TRUE(fDoc);
    fFacade.reset(static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    fFacade->Init(fDoc);
    fFacade->Preflight();
  }
  // Takes any callable, so the tests can pass generic lambdas that call one section function or
  // another. The stream is declared before the line writer because the writer is given its
  // address.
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

TEST_F(ReportSectionsTest, TheSummaryOpensWithTheHiddenContentLineOnlyWhenItIsIncluded) {
  fFacade->SetIncludeHidden(kTrue);
  std::vector<std::string> lines = Lines([&](auto& w) { rep::WriteReportSummary(fFacade, w); });
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[VuHiddenLayers]");
  EXPECT_EQ(lines[1], "");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // the counts later in the line do not matter.
  EXPECT_EQ(lines[2].rfind("[VuFonts]", 0), 0u);
  EXPECT_EQ(lines.back(), "[VeluCMSON]") << "the summary ends with a colour-management line";
  fFacade->SetIncludeHidden(kFalse);
  lines = Lines([&](auto& w) { rep::WriteReportSummary(fFacade, w); });
  ASSERT_FALSE(lines.empty());
  // Without the hidden-content line and its blank line, the fonts line moves up from index 2 to
  // index 0.
  EXPECT_EQ(lines[0].rfind("[VuFonts]", 0), 0u);
  // The links line has ", " before the inaccessible count, unlike the instructions file.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "[VuLinksAndImages]4 [VuLinksFound]; 0 [VuOutOfDate], 1 [VuMissing], 1 [VuInaccessible]"),
      lines.end());
}

TEST_F(ReportSectionsTest, AMissingFontsBlock) {
  // No files: "not installed", and its protection is unknown; its first use is on no page.
  InterfacePtr<package::PreflightData> data(fDoc, kPreflightDataIID);
  // Drops the fonts the inventory found, so that the name added next is the only one and the exact
  // line count below holds.
  data->ClearFontRecords();
  data->RecordMissingName(QRString("Lost Sans"), kInvalidUID);
  fFacade->SetFontsProblemsOnly(kTrue);
  const std::vector<std::string> lines = Lines([&](auto& w) { rep::WriteReportFonts(fFacade, w); });
  // Put back before the first ASSERT, because a failed one leaves the test at once and would skip
  // the reset.
  fFacade->SetFontsProblemsOnly(kFalse);
  // Nine is three lines ahead of the list plus six for the single font: its name line, four detail
  // lines and the closing blank.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "[VuProblemsOnly]");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"- [VuName]Lost Sans; [VuType][VeluType 1], [VuStatus][VuMissing]",
                                      "[VuFileName][VuNotInstalled]", "[VuFullName]Lost Sans",
                                      "[VuFirstUsed][VuNotAvail]", "[VuProtect][Vu???]", ""}));
}

// The name lines of a links section, in order; each block is checked to have its nine lines.
std::vector<std::string> LinkBlockHeads(const std::vector<std::string>& lines) {
  std::vector<std::string> heads;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only a block's name line starts with a dash and a space, so detail and blank lines are
    // passed over.
    if (lines[i].rfind("- ", 0) != 0) continue;
    heads.push_back(lines[i]);
    // A block that starts at i fills i to i + 8, so i + 9 may equal the line count but not exceed
    // it. With 9 lines and i = 0, 9 is below 10 and the block just fits.
    EXPECT_LT(i + 9, lines.size() + 1) << lines[i];
    // EXPECT only records a failure and carries on, so this break is what keeps the reads up to i
    // + 8 inside the vector.
    if (i + 9 > lines.size()) break;
    EXPECT_EQ(lines[i + 1].rfind("[VuFileName]", 0), 0u) << lines[i + 1];
    EXPECT_EQ(lines[i + 8].rfind("[VuOnpage] ", 0), 0u) << lines[i + 8];
    // For a block that ends exactly at the last line there is no further element to look at, hence
    // the bound.
    if (i + 9 < lines.size()) EXPECT_EQ(lines[i + 9], "") << "a blank line ends the block";
  }
  return heads;
}

TEST_F(ReportSectionsTest, LinkBlocksReadTheirStatusFromTheKindAndTheLinkState) {
  // Every link the facade lists gets its block: an embedded graphic reads embedded, the others by
  // their state; with problems only, the facade's problems alone, and the section says so.
  std::vector<std::string> lines = Lines([&](auto& w) { rep::WriteReportLinks(fFacade, w); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("[VuLinksAndImages]", 0), 0u);
  // Blocks are written per link, not per file: cover-rgb.png is linked twice and appears twice.
  EXPECT_EQ(
      LinkBlockHeads(lines),
      (std::vector<std::string>{
          "- [VuName]([VuEmbedded]); [VuType]; [VuStatus][VuEmbedded]",
          "- [VuName]cover-rgb.png; [VuType]PNG[VuRGB]; [VuStatus][VuLinked]",
          "- [VuName]cover-rgb.png; [VuType]PNG[VuRGB]; [VuStatus][VuLinked]",
          "- [VuName]gone.jpg; [VuType]JPEG; [VuStatus][VuMissing]",
          "- [VuName]https://example.org/far.png; [VuType]PNG; [VuStatus][VuInaccessible]",
          "- [VuName]spot-layers.pdf; [VuType]Portable Document Format[VuCMYKWithSpot]; [VuStatus][VuLinked]",
      }));
  EXPECT_EQ(lines.back(), "") << "nothing after the last block's blank line";
  fFacade->SetLinksProblemsOnly(kTrue);
  lines = Lines([&](auto& w) { rep::WriteReportLinks(fFacade, w); });
  fFacade->SetLinksProblemsOnly(kFalse);
  ASSERT_FALSE(lines.empty());
  // The problems-only marker now takes the first line, where the unfiltered section had its links
  // count.
  EXPECT_EQ(lines[0], "[VuProblemsOnly]");
  EXPECT_EQ(LinkBlockHeads(lines),
            (std::vector<std::string>{
                "- [VuName]cover-rgb.png; [VuType]PNG[VuRGB]; [VuStatus][VuLinked]",
                "- [VuName]cover-rgb.png; [VuType]PNG[VuRGB]; [VuStatus][VuLinked]",
                "- [VuName]gone.jpg; [VuType]JPEG; [VuStatus][VuMissing]",
                "- [VuName]https://example.org/far.png; [VuType]PNG; [VuStatus][VuInaccessible]",
            }))
      << "the RGB images count as problems; the embedded graphic and the CMYK PDF do not";
}

TEST_F(ReportSectionsTest, InksWithoutAColourManagementLineWhenItIsOnAndNothingIsMissing) {
  const std::vector<std::string> lines = Lines([&](auto& w) { rep::WriteReportInks(fFacade, w); });
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "- [VuNameAndType][kProcessCyan]; [VuAngle]15; [VuLinesPerInch]150");
  // The last line is the ink itself, with no closing blank. The instructions file's ink section
  // ends the same list with two empty lines.
  EXPECT_EQ(lines.back(), "- [VuNameAndType]Hidden Ink; [VuAngle]45; [VuLinesPerInch]150")
      << "nothing after the last ink";
}

}  // namespace
