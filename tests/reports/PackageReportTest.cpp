// The printing-instructions writer: the whole file of the example against golden files (marker form
// and English), the file list from what the run recorded, the options put back, the end signal and
// no file when a text cannot be converted, the form's name kept inside the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ReportTestSession.h"
#include "host/IDocument.h"
#include "host/ISaveUtils.h"
#include "host/ISignalMgr.h"
#include "host/StringTable.h"
#include "package/IJobTicket.h"
#include "package/IPackageData.h"
#include "package/IVeluPackage.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/PreflightData.h"
#include "reports/IPackageReport.h"

namespace {

// What the file-version utility was asked since the last look.
std::vector<std::string> VersionCalls() {
  InterfacePtr<ISaveUtils> utils(UtilsBoss::QueryUtils<ISaveUtils>());
  return utils ? utils->TakeRecordedCalls() : std::vector<std::string>();
}

namespace fs = std::filesystem;
using namespace reportstest;

class PackageReportTest : public ReportTest {
 protected:
  // The example packaged by the packaging engine into "pkg" of the test's folder: the copy of the
  // document, its installed font, its links, no exports.
  IDocument* PackagedExample() {
    for (const char* folder : {"brochure", "images", "art"})
      fs::copy(ExamplePath(folder), TempFolder() / folder, fs::copy_options::recursive);
    IDocument* doc = Open(TempFolder() / "brochure" / "brochure.qdoc");
    if (!doc) return nullptr;
    fEngine.reset(static_cast<IVeluPackage*>(CreateObject(kVeluPackageBoss, kVeluPackageIID)));
    if (!fEngine) return nullptr;
    fEngine->SetDocument(doc);
    fEngine->SetPackageFolder(QLFile(Package()));
    fEngine->SetCopyFonts(kTrue);
    fEngine->SetCopyLinkedGraphics(kTrue);
    fEngine->SetIncludeQLML(kFalse);
    fEngine->SetIncludePDF(kFalse);
    if (fEngine->Package() != package::kPackageSuccess) return nullptr;
    InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
    form->SetCompanyName(QRString("Harbour Print"));
    form->SetContact(QRString("Ada Fenn"));
    form->SetAddressLine1(QRString("4 Quay Street"));
    form->SetAddressLine2(QRString("Portsea"));
    form->SetPhone(QRString("+44 1 2345"));
    form->SetEmail(QRString("ada@example.org"));
    form->SetInstructions1(QRString("Proof before the run, please."));
    return doc;
  }
  fs::path Package() { return TempFolder() / "pkg"; }
  IPackageData* Data() {
    InterfacePtr<IPackageData> d(fEngine->GetDocument(), kPackageDataIID);
    return d.get();
  }
  InterfacePtr<IPackageReport> Writer() {
    return InterfacePtr<IPackageReport>(
        static_cast<IPackageReport*>(CreateObject(kPackageReportBoss, kPackageReportIID)));
  }
  std::vector<std::string> WrittenLines(const fs::path& file) {
    return Masked(SplitCrLfLines(ReadBytes(file)));
  }
  void ExpectGolden(const fs::path& file, const std::string& golden) {
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::vector<std::string> lines = WrittenLines(file);
    if (std::getenv("QUILL_UPDATE_GOLDEN")) {
      std::ofstream out(GoldenPath(golden));
      for (const std::string& l : lines) out << l << '\n';
    }
    EXPECT_EQ(lines, GoldenLines(golden));
  }

  InterfacePtr<IVeluPackage> fEngine;
};

TEST_F(PackageReportTest, TheExamplesInstructionsInMarkerForm) {
  UseMarkerTable();
  ASSERT_TRUE(PackagedExample());
  (void)VersionCalls();
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(fEngine.get(), nullptr, kFalse));
  // The default file name is a key too: in the marker form it reads "[Instructions.txt]".
  ExpectGolden(Package() / "[Instructions.txt]", "brochure-instructions.marker.txt");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
  // The finished file is handed to the file-version utility.
  EXPECT_EQ(VersionCalls(),
            (std::vector<std::string>{"VersionFile " + (Package() / "[Instructions.txt]").string() +
                                      " Package version. 2"}));
}

TEST_F(PackageReportTest, TheExamplesInstructionsInEnglish) {
  ASSERT_TRUE(PackagedExample());
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(fEngine.get(), nullptr, kFalse));
  ExpectGolden(Package() / "Instructions.txt", "brochure-instructions.en.txt");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
}

TEST_F(PackageReportTest, TheFileListNamesWhatTheRunWroteInOrder) {
  // The exports under the names the run gave them (after unique naming), then fonts, links and
  // profiles; a missing file shows its size as not available.
  UseMarkerTable();
  IDocument* doc = PackagedExample();
  ASSERT_TRUE(doc);
  Data()->AddItem(QLFile(Package() / "brochure.qlml"), IPackageData::kQLML);
  Data()->AddItem(QLFile(Package() / "brochure.pdf1.pdf"), IPackageData::kPDF);
  std::ofstream(Package() / "brochure.pdf1.pdf") << std::string(3000, 'x');
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(fEngine.get(), nullptr, kFalse));
  std::vector<std::string> lines = SplitCrLfLines(ReadBytes(Package() / "[Instructions.txt]"));
  auto list = std::find(lines.begin(), lines.end(), "[VuPackageFileList]");
  ASSERT_NE(list, lines.end());
  std::vector<std::string> files(list + 2, lines.end());
  const std::string qdocSize = std::to_string(fs::file_size(Package() / "brochure.qdoc") / 1024) + "K";
  const std::string fontSize =
      std::to_string(fs::file_size(Package() / "Document fonts" / "DejaVuSans.ttf") / 1024) + "K";
  EXPECT_EQ(files, (std::vector<std::string>{
                       "1. brochure.qdoc; [VuFileType][VuIsZorpPub]; [VuFileSize]" + qdocSize,
                       "2. brochure.qlml; [VuFileType][VuIsQLML]; [VuFileSize][VuNotAvail]",
                       "3. brochure.pdf1.pdf; [VuFileType][VuIsPDF]; [VuFileSize]2K",
                       "4. DejaVuSans.ttf; [VuFileType][VuIsFont]; [VuFileSize]" + fontSize,
                   }));
}

TEST_F(PackageReportTest, TheFormsNameStaysOneNameInsideThePackage) {
  // A name that would leave the folder, or one the package's publication copy takes, never replaces
  // anything outside or inside the package.
  ASSERT_TRUE(PackagedExample());
  InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
  form->SetFileName(QRString("../outside.txt"));
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(fEngine.get(), nullptr, kFalse));
  EXPECT_TRUE(fs::exists(Package() / "Instructions.txt"));
  EXPECT_FALSE(fs::exists(TempFolder() / "outside.txt"));
  const std::string before = ReadBytes(Package() / "brochure.qdoc");
  form->SetFileName(QRString("brochure.qdoc"));
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(fEngine.get(), nullptr, kFalse));
  EXPECT_EQ(ReadBytes(Package() / "brochure.qdoc"), before) << "the publication's copy is kept";
  EXPECT_TRUE(fs::exists(Package() / "brochure.txt"));
}

TEST_F(PackageReportTest, ATextThatCannotBeConvertedLeavesNoFileAndPutsTheOptionsBack) {
  // A font name with a lone surrogate stops the writing inside the sections: the call answers
  // false, no file is left, the three view options read as before and the end signal was sent.
  IDocument* doc = PackagedExample();
  ASSERT_TRUE(doc);
  InterfacePtr<package::PreflightData> data(doc, kPreflightDataIID);
  ASSERT_TRUE(data);
  data->RecordMissingName(QRString(std::u16string(u"Bad\xD800"
                                                  u"Face")),
                          kInvalidUID);
  InterfacePtr<IVeluPrefs> prefs = OnWorkspace<IVeluPrefs>();
  prefs->SetPreflightIncludeHidden(kFalse);
  prefs->SetPreflightFontsProblemsOnly(kTrue);
  prefs->SetPreflightLinksProblemsOnly(kTrue);
  fEngine->SetIncludeHiddenContent(kTrue);
  InterfacePtr<IPackageReport> writer = Writer();
  EXPECT_FALSE(writer->WriteDocumentInstructions(fEngine.get(), nullptr, kFalse));
  EXPECT_FALSE(fs::exists(Package() / "Instructions.txt"));
  for (const auto& e : fs::directory_iterator(Package()))
    EXPECT_EQ(e.path().filename().string().find("Instructions"), std::string::npos) << e.path();
  EXPECT_FALSE(prefs->GetPreflightIncludeHidden());
  EXPECT_TRUE(prefs->GetPreflightFontsProblemsOnly());
  EXPECT_TRUE(prefs->GetPreflightLinksProblemsOnly());
  InterfacePtr<ISignalMgr> signals(writer, kSignalMgrIID);
  ASSERT_TRUE(signals);
  EXPECT_EQ(signals->GetSignal(), kAfterWriteDocumentInstructionsSignal);
}

TEST_F(PackageReportTest, AFolderThatTakesNoFileAnswersFalseAfterTheEndSignal) {
  ASSERT_TRUE(PackagedExample());
  const QLFile gone(TempFolder() / "no-such-folder");
  InterfacePtr<IPackageReport> writer = Writer();
  EXPECT_FALSE(writer->WriteDocumentInstructions(fEngine.get(), &gone, kFalse));
  InterfacePtr<ISignalMgr> signals(writer, kSignalMgrIID);
  EXPECT_EQ(signals->GetSignal(), kAfterWriteDocumentInstructionsSignal);
  EXPECT_FALSE(Writer()->WriteDocumentInstructions(nullptr, nullptr, kFalse)) << "no engine";
}

}  // namespace
