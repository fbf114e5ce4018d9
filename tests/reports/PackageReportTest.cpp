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

// An engine after its run: the document, the folder and the fonts it copied; its options are the
// session's, as the real engine's are.
class RunEngine final : public IVeluPackage {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  ErrorCode SetDocument(IDocument* d) override {
    fDocument = d;
    return kSuccess;
  }
  IDocument* GetDocument() override { return fDocument; }
  bool16 GetCopyFonts() override { return Prefs()->GetCopyFonts(); }
  void SetCopyFonts(bool16 on) override { Prefs()->SetCopyFonts(on); }
  bool16 GetCopyLinkedGraphics() override { return Prefs()->GetCopyLinkedGraphics(); }
  void SetCopyLinkedGraphics(bool16 on) override { Prefs()->SetCopyLinkedGraphics(on); }
  bool16 GetUpdateGraphicLinks() override { return Prefs()->GetUpdateGraphicLinks(); }
  void SetUpdateGraphicLinks(bool16 on) override { Prefs()->SetUpdateGraphicLinks(on); }
  bool16 GetIncludeHiddenContent() override { return Prefs()->GetIncludeHiddenContent(); }
  void SetIncludeHiddenContent(bool16 on) override { Prefs()->SetIncludeHiddenContent(on); }
  bool16 GetViewReport() override { return Prefs()->GetViewReport(); }
  void SetViewReport(bool16 on) override { Prefs()->SetViewReport(on); }
  bool16 GetIncludeQLML() override { return Prefs()->GetIncludeQLML(); }
  void SetIncludeQLML(bool16 on) override { Prefs()->SetIncludeQLML(on); }
  bool16 GetIncludePDF() override { return Prefs()->GetIncludePDF(); }
  void SetIncludePDF(bool16 on) override { Prefs()->SetIncludePDF(on); }
  bool16 GetOverrideHostPreference() override { return Prefs()->GetOverrideHostPreference(); }
  void SetOverrideHostPreference(bool16 on) override { Prefs()->SetOverrideHostPreference(on); }
  const QLFile& GetPackageFolder() override { return fFolder; }
  void SetPackageFolder(const QLFile& f) override { fFolder = f; }
  int32 Package() override { return 0; }
  void ShowReport() override {}
  const IPackageData::FileList& GetPackagedFonts() override { return Data()->GetFonts(); }
  const IPackageData::FileList& GetPackagedLinks() override { return Data()->GetLinks(); }
  const IPackageData::FileList& GetPackagedProfiles() override { return Data()->GetProfiles(); }

  IPackageData* Data() {
    InterfacePtr<IPackageData> d(fDocument, kPackageDataIID);
    return d.get();
  }

 private:
  InterfacePtr<IVeluPrefs> Prefs() {
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    return InterfacePtr<IVeluPrefs>(ws.get(), kVeluPrefsIID);
  }
  IDocument* fDocument = nullptr;
  QLFile fFolder;
};

class PackageReportTest : public ReportTest {
 protected:
  // The example packaged into the test's folder as a run would leave it: the copy of the document,
  // its one installed font copied, no exports.
  IDocument* PackagedExample() {
    IDocument* doc = Open(ExamplePath("brochure/brochure.qdoc"));
    if (!doc) return nullptr;
    InterfacePtr<IVeluPreflight> facade(
        static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    facade->Init(doc);
    facade->Preflight();
    fEngine.SetDocument(doc);
    fEngine.SetPackageFolder(QLFile(TempFolder()));
    fEngine.SetIncludeQLML(kFalse);
    fEngine.SetIncludePDF(kFalse);
    fs::copy_file(ExamplePath("brochure/brochure.qdoc"), TempFolder() / "brochure.qdoc");
    fs::create_directories(TempFolder() / "Document fonts");
    const fs::path font = TempFolder() / "Document fonts" / "DejaVuSans.ttf";
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font);
    fEngine.Data()->ClearAll();
    fEngine.Data()->AddItem(QLFile(TempFolder() / "brochure.qdoc"), IPackageData::kPublication);
    fEngine.Data()->AddItem(QLFile(font), IPackageData::kFonts);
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

  RunEngine fEngine;
};

TEST_F(PackageReportTest, TheExamplesInstructionsInMarkerForm) {
  UseMarkerTable();
  ASSERT_TRUE(PackagedExample());
  (void)VersionCalls();
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(&fEngine, nullptr, kFalse));
  // The default file name is a key too: in the marker form it reads "[Instructions.txt]".
  ExpectGolden(TempFolder() / "[Instructions.txt]", "brochure-instructions.marker.txt");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
  // The finished file is handed to the file-version utility.
  EXPECT_EQ(VersionCalls(),
            (std::vector<std::string>{"VersionFile " + (TempFolder() / "[Instructions.txt]").string() +
                                      " Package version. 2"}));
}

TEST_F(PackageReportTest, TheExamplesInstructionsInEnglish) {
  ASSERT_TRUE(PackagedExample());
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(&fEngine, nullptr, kFalse));
  ExpectGolden(TempFolder() / "Instructions.txt", "brochure-instructions.en.txt");
  EXPECT_TRUE(StringTable::GetMissedKeys().empty());
}

TEST_F(PackageReportTest, TheFileListNamesWhatTheRunWroteInOrder) {
  // The exports under the names the run gave them (after unique naming), then fonts, links and
  // profiles; a missing file shows its size as not available.
  UseMarkerTable();
  IDocument* doc = PackagedExample();
  ASSERT_TRUE(doc);
  fEngine.Data()->AddItem(QLFile(TempFolder() / "brochure.qlml"), IPackageData::kQLML);
  fEngine.Data()->AddItem(QLFile(TempFolder() / "brochure.pdf1.pdf"), IPackageData::kPDF);
  std::ofstream(TempFolder() / "brochure.pdf1.pdf") << std::string(3000, 'x');
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(&fEngine, nullptr, kFalse));
  std::vector<std::string> lines = SplitCrLfLines(ReadBytes(TempFolder() / "[Instructions.txt]"));
  auto list = std::find(lines.begin(), lines.end(), "[VuPackageFileList]");
  ASSERT_NE(list, lines.end());
  std::vector<std::string> files(list + 2, lines.end());
  const std::string qdocSize =
      std::to_string(fs::file_size(ExamplePath("brochure/brochure.qdoc")) / 1024) + "K";
  const std::string fontSize =
      std::to_string(fs::file_size("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") / 1024) + "K";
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
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(&fEngine, nullptr, kFalse));
  EXPECT_TRUE(fs::exists(TempFolder() / "Instructions.txt"));
  EXPECT_FALSE(fs::exists(TempFolder().parent_path() / "outside.txt"));
  const std::string before = ReadBytes(TempFolder() / "brochure.qdoc");
  form->SetFileName(QRString("brochure.qdoc"));
  ASSERT_TRUE(Writer()->WriteDocumentInstructions(&fEngine, nullptr, kFalse));
  EXPECT_EQ(ReadBytes(TempFolder() / "brochure.qdoc"), before) << "the publication's copy is kept";
  EXPECT_TRUE(fs::exists(TempFolder() / "brochure.txt"));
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
  fEngine.SetIncludeHiddenContent(kTrue);
  InterfacePtr<IPackageReport> writer = Writer();
  EXPECT_FALSE(writer->WriteDocumentInstructions(&fEngine, nullptr, kFalse));
  EXPECT_FALSE(fs::exists(TempFolder() / "Instructions.txt"));
  for (const auto& e : fs::directory_iterator(TempFolder()))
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
  EXPECT_FALSE(writer->WriteDocumentInstructions(&fEngine, &gone, kFalse));
  InterfacePtr<ISignalMgr> signals(writer, kSignalMgrIID);
  EXPECT_EQ(signals->GetSignal(), kAfterWriteDocumentInstructionsSignal);
  EXPECT_FALSE(Writer()->WriteDocumentInstructions(nullptr, nullptr, kFalse)) << "no engine";
}

}  // namespace
