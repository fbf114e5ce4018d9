// The package report: the example's report against golden files (marker form and English), no
// report without an inventory, the book entry's open document, and no file when a text cannot be
// converted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ReportTestSession.h"
#include "host/IDocument.h"
#include "host/StringTable.h"
#include "package/IVeluPreflight.h"
#include "package/PreflightData.h"
#include "reports/IPreflightReport.h"

namespace {

namespace fs = std::filesystem;
using namespace reportstest;

// Runs the package report writer on real documents and compares the text it leaves on disk. A test
// gets its document from Inventoried, or from plain Open when the lack of an inventory is the
// point, then calls WriteReport with a target in its temporary folder and looks at the file or its
// absence.
class PreflightReportTest : public ReportTest {
 protected:
  // The facade is released on return, so the writer, which is given only the document, has to
  // reach the inventory through it. Null means the file did not open, which callers assert on.
  IDocument* Inventoried(const fs::path& file) {
    IDocument* doc = Open(file);
    if (!doc) return nullptr;
    InterfacePtr<IVeluPreflight> facade(
        static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    facade->Init(doc);
    facade->Preflight();
    return doc;
  }
  InterfacePtr<IPreflightReport> Writer() {
    return InterfacePtr<IPreflightReport>(
        static_cast<IPreflightReport*>(CreateObject(kPackageReportBoss, kPreflightReportIID)));
  }
  void ExpectGolden(const fs::path& file, const std::string& golden) {
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::vector<std::string> lines = Masked(SplitCrLfLines(ReadBytes(file)));
    // With the variable set, the masked lines are stored as the new golden file before the
    // comparison. The stream closes at the end of this block, so the file is complete when it is
    // read back.
    if (std::getenv("QUILL_UPDATE_GOLDEN")) {
      std::ofstream out(GoldenPath(golden));
      for (const std::string& l : lines) out << l << '\n';
    }
    EXPECT_EQ(lines, GoldenLines(golden));
  }
};

TEST_F(PreflightReportTest, TheExamplesReportInMarkerFormAndInEnglish) {
  IDocument* doc = Inventoried(ExamplePath("brochure/brochure.qdoc"));
  ASSERT_TRUE(doc);
  const QLFile english(TempFolder() / "report.txt");
  ASSERT_TRUE(Writer()->WriteReport(&english, doc, kFalse));
  ExpectGolden(english.GetPath(), "brochure-report.en.txt");
  // The English report has to come first: from here on, texts resolve to their bracketed keys.
  // Both reports use the same inventory.
  UseMarkerTable();
  const QLFile marker(TempFolder() / "report-marker.txt");
  ASSERT_TRUE(Writer()->WriteReport(&marker, doc, kFalse));
  ExpectGolden(marker.GetPath(), "brochure-report.marker.txt");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
}

TEST_F(PreflightReportTest, WithoutAnInventoryThereIsNoReportAndNoFile) {
  IDocument* doc = Open(ExamplePath("brochure/brochure.qdoc"));
  ASSERT_TRUE(doc);
  const QLFile file(TempFolder() / "report.txt");
  EXPECT_FALSE(Writer()->WriteReport(&file, doc, kTrue));
  EXPECT_FALSE(fs::exists(file.GetPath()));
  EXPECT_FALSE(Writer()->WriteReport(&file, nullptr, kFalse));
  EXPECT_FALSE(Writer()->WriteReport(nullptr, doc, kFalse));
  EXPECT_FALSE(Writer()->WriteReportFor(&file, nullptr, kFalse)) << "no book";
}

TEST_F(PreflightReportTest, ATextThatCannotBeConvertedLeavesNoFile) {
  IDocument* doc = Inventoried(ExamplePath("brochure/brochure.qdoc"));
  ASSERT_TRUE(doc);
  InterfacePtr<package::PreflightData> data(doc, kPreflightDataIID);
  // The literal is split because F, a, c and e are hex digits and would be read as part of the
  // escape. A low surrogate on its own has no valid UTF-8 form.
  data->RecordMissingName(QRString(std::u16string(u"Bad\xDC00"
                                                  u"Face")),
                          kInvalidUID);
  const QLFile file(TempFolder() / "report.txt");
  EXPECT_FALSE(Writer()->WriteReport(&file, doc, kFalse));
  // Looking at the whole folder also catches a partial file left under another name.
  EXPECT_TRUE(fs::is_empty(TempFolder()));
}

TEST_F(PreflightReportTest, ADocumentNeverSavedHasNoFileDates) {
  // Its dates are not available (never a default date); the package date is now.
  IDocument* doc = Inventoried(FixturePath("sections.qdoc"));
  ASSERT_TRUE(doc);
  fs::copy_file(FixturePath("sections.qdoc"), TempFolder() / "gone.qdoc");
  IDocument* copy = Inventoried(TempFolder() / "gone.qdoc");
  ASSERT_TRUE(copy);
  // The document stays open while its file disappears, so there is nothing on disk to take the two
  // file dates from.
  fs::remove(TempFolder() / "gone.qdoc");
  UseMarkerTable();
  const QLFile file(TempFolder() / "report.txt");
  ASSERT_TRUE(Writer()->WriteReport(&file, copy, kFalse));
  const std::vector<std::string> lines = Masked(SplitCrLfLines(ReadBytes(file.GetPath())));
  ASSERT_GT(lines.size(), 7u);
  EXPECT_EQ(lines[4], "[VuPackageDate]<date>");
  EXPECT_EQ(lines[5], "[VuCreationDate][VuNotAvail]");
  EXPECT_EQ(lines[6], "[VuModDate][VuNotAvail]");
}

}  // namespace
