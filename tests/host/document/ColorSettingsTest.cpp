// The colour settings of documents and of the session: source profiles as profile objects with their
// kinds, files and names (read with lcms2), colour management off, and relative profile paths that
// follow a document saved elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentModel.h"
#include "host/IColorProfile.h"
#include "host/IColorSettings.h"
#include "host/IDocument.h"
#include "host/IInk.h"
#include "host/IInkList.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "placed/WorkingProfiles.h"

namespace {

namespace fs = std::filesystem;

class ColorSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok());
    fDir = fs::temp_directory_path() / ("qdoc-color-" + std::to_string(::getpid()));
    fs::create_directories(fDir / "profiles");
    const auto& bytes = hostplaced::DefaultCmykProfileBytes();
    std::ofstream(fDir / "profiles" / "press.icc", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    fs::remove_all(fDir);
  }
  IDocument* OpenWith(const std::string& colorSettings, const std::string& extra = "") {
    // Each document a file of its own: opening a file already open answers its document again.
    const fs::path file = fDir / ("doc-" + std::to_string(fOpen.size()) + ".qdoc");
    std::ofstream(file) << R"({"format": "quill-document", "version": 1, "spreads": [{"pages": [{}]}])" << extra
                        << (colorSettings.empty() ? "" : ", \"colorSettings\": " + colorSettings) << "}";
    IDocument* doc = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &doc);
    EXPECT_TRUE(st.ok()) << st.message;
    fOpen.emplace_back(doc);
    return doc;
  }
  InterfacePtr<IColorSettings> Settings(IDocument* doc) {
    return InterfacePtr<IColorSettings>(static_cast<IColorSettings*>(doc->GetDocWorkSpace().Instantiate(kColorSettingsIID)));
  }
  static InterfacePtr<IColorProfile> Profile(const UIDRef& ref) {
    return InterfacePtr<IColorProfile>(static_cast<IColorProfile*>(ref.Instantiate(kColorProfileIID)));
  }

  hostkernel::ScopedSession fSession;
  fs::path fDir;
  std::vector<InterfacePtr<IDocument>> fOpen;
};

TEST_F(ColorSettingsTest, BuiltInProfilesByDefault) {
  // Both positions hold the host's working profiles, named as their profiles say; management is on.
  IDocument* doc = OpenWith("");
  InterfacePtr<IColorSettings> settings = Settings(doc);
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->IsColorManagementOn());
  ASSERT_EQ(settings->GetProfilePosition(0), 0);
  ASSERT_EQ(settings->GetProfilePosition(1), 1);
  EXPECT_EQ(settings->GetProfilePosition(2), -1);
  InterfacePtr<IColorProfile> rgb = Profile(settings->GetProfileRef(0));
  InterfacePtr<IColorProfile> cmyk = Profile(settings->GetProfileRef(1));
  ASSERT_TRUE(rgb && cmyk);
  EXPECT_EQ(rgb->GetProfileKind(), IColorProfile::kBuiltInRGB);
  EXPECT_EQ(cmyk->GetProfileKind(), IColorProfile::kBuiltInCMYK);
  EXPECT_NE(rgb->GetProfileName().GetUTF8String().find("sRGB"), std::string::npos) << rgb->GetProfileName().GetUTF8String();
  EXPECT_EQ(cmyk->GetProfileName().GetUTF8String(), hostplaced::kDefaultCmykDescription);
  EXPECT_TRUE(rgb->GetProfilePath().IsEmpty());
  InterfacePtr<IInkUtils> inks(UtilsBoss::QueryUtils<IInkUtils>());
  EXPECT_FALSE(inks->IsColorManagementOff(doc->GetDocDataBase()));
}

TEST_F(ColorSettingsTest, FileProfilesResolveAgainstTheDocumentAndMayBeGone) {
  // A relative file profile is found beside the document and named from the file; one whose file is
  // gone keeps its path and is named by its file name; "none" has no position.
  IDocument* doc = OpenWith(R"({"rgbProfile": {"file": "profiles/gone.icc"}, "cmykProfile": {"file": "profiles/press.icc"}})");
  InterfacePtr<IColorSettings> settings = Settings(doc);
  InterfacePtr<IColorProfile> rgb = Profile(settings->GetProfileRef(0));
  InterfacePtr<IColorProfile> cmyk = Profile(settings->GetProfileRef(1));
  EXPECT_EQ(cmyk->GetProfileKind(), IColorProfile::kFileProfile);
  EXPECT_EQ(fs::path(cmyk->GetProfilePath().GetUTF8String()), fDir / "profiles" / "press.icc");
  EXPECT_EQ(cmyk->GetProfileName().GetUTF8String(), hostplaced::kDefaultCmykDescription);
  EXPECT_EQ(fs::path(rgb->GetProfilePath().GetUTF8String()), fDir / "profiles" / "gone.icc");
  EXPECT_EQ(rgb->GetProfileName().GetUTF8String(), "gone.icc");

  IDocument* none = OpenWith(R"({"management": false, "cmykProfile": "none"})");
  InterfacePtr<IColorSettings> noneSettings = Settings(none);
  EXPECT_EQ(noneSettings->GetProfilePosition(1), -1);
  EXPECT_FALSE(noneSettings->GetProfileRef(1).GetUID().IsValid());
  InterfacePtr<IInkUtils> inks(UtilsBoss::QueryUtils<IInkUtils>());
  EXPECT_TRUE(inks->IsColorManagementOff(none->GetDocDataBase()));
}

TEST_F(ColorSettingsTest, TheSessionHasBuiltInProfilesMadeOnceOnFirstUse) {
  // Asked twice, the session's settings give the same profile objects.
  InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
  InterfacePtr<IColorSettings> settings(ws.get(), kColorSettingsIID);
  ASSERT_TRUE(settings);
  const UIDRef first = settings->GetProfileRef(1);
  EXPECT_TRUE(first.GetUID().IsValid());
  EXPECT_EQ(settings->GetProfileRef(1), first);
  EXPECT_EQ(Profile(first)->GetProfileKind(), IColorProfile::kBuiltInCMYK);
  InterfacePtr<IInkUtils> inks(UtilsBoss::QueryUtils<IInkUtils>());
  EXPECT_FALSE(inks->IsColorManagementOff(nullptr));
}

TEST_F(ColorSettingsTest, SavedElsewhereARelativeProfileStillReachesItsFile) {
  // Saving as into a subfolder rewrites the relative path so that reopening finds the same file.
  IDocument* doc = OpenWith(R"({"cmykProfile": {"file": "profiles/press.icc"}})");
  fs::create_directories(fDir / "copies" / "deep");
  const fs::path copy = fDir / "copies" / "deep" / "copy.qdoc";
  ASSERT_TRUE(hostdoc::SaveACopy(doc, QLFile(copy)).ok());
  IDocument* reopened = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(copy), hostdoc::OpenMode::kNormal, &reopened).ok());
  fOpen.emplace_back(reopened);
  InterfacePtr<IColorProfile> cmyk = Profile(Settings(reopened)->GetProfileRef(1));
  EXPECT_EQ(fs::path(cmyk->GetProfilePath().GetUTF8String()), fDir / "profiles" / "press.icc");
}

TEST_F(ColorSettingsTest, InksPrintAsThePrintSettingsSay) {
  // An ink the settings list prints as listed; the process inks keep their usual angles otherwise.
  IDocument* doc = OpenWith("", R"(, "inks": ["Varnish"], "printSettings": {"inks": [{"name": "Varnish", "print": false,
      "angle": 22.5, "frequency": 120, "neutralDensity": 0.1, "toProcess": true, "trapSequence": 9}]})");
  InterfacePtr<IInkList> list(static_cast<IInkList*>(doc->GetDocWorkSpace().Instantiate(kInkListIID)));
  IDataBase* db = doc->GetDocDataBase();
  auto ink = [&](const char* name) {
    return InterfacePtr<IInk>(static_cast<IInk*>(db->Instantiate(list->FindInk(QRString(std::string_view(name))), kInkIID)));
  };
  InterfacePtr<IInk> varnish = ink("Varnish");
  ASSERT_TRUE(varnish);
  EXPECT_FALSE(varnish->IsPrinting());
  EXPECT_EQ(varnish->GetScreenAngle(), 22.5);
  EXPECT_EQ(varnish->GetScreenFrequency(), 120);
  EXPECT_EQ(varnish->GetNeutralDensity(), 0.1);
  EXPECT_TRUE(varnish->IsConvertedToProcess());
  EXPECT_EQ(varnish->GetTrapSequence(), 9);
  InterfacePtr<IInk> magenta = ink("Process Magenta");
  EXPECT_TRUE(magenta->IsPrinting());
  EXPECT_EQ(magenta->GetScreenAngle(), 75);
  EXPECT_EQ(magenta->GetScreenFrequency(), 150);
  EXPECT_EQ(ink("Process Black")->GetScreenAngle(), 45);
}

}  // namespace
