// What the document file says of overprint and colour handling, as the host's interfaces answer it:
// the fill, stroke and gap overprint of items through the utilities, the transparency blending space
// and the spot colours' Lab setting on the workspace; a saved copy keeps them, and a file that
// leaves them out takes the defaults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DocumentTestSupport.h"
#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "host/IItemAttributes.h"
#include "host/INonPrintUtils.h"
#include "host/ISpotColorPrefs.h"
#include "host/ITransparencyPrefs.h"
#include "host/PreferenceUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSet = R"({"format": "quill-document", "version": 1,
  "preferences": {"blendingSpace": "rgb", "spotLabValues": true},
  "swatches": [{"name": "Cyan", "model": "cmyk", "values": [100, 0, 0, 0]}],
  "spreads": [{"pages": [{}], "items": [
    {"uid": 10, "kind": "rectangle", "bounds": [0, 0, 10, 10], "fill": "Cyan", "overprintFill": true},
    {"uid": 11, "kind": "rectangle", "bounds": [0, 0, 10, 10], "stroke": "Cyan", "overprintStroke": true,
     "overprintGap": true},
    {"uid": 12, "kind": "oval", "bounds": [0, 0, 10, 10]}]}]})";
constexpr const char* kUnset = R"({"format": "quill-document", "version": 1, "spreads": [{"pages": [{}]}]})";

class ColourSettingsTest : public testing::Test {
 protected:
  void TearDown() override {
    fDocs.clear();
    hostdoc::CloseAllDocuments();
    std::error_code ignored;
    for (const fs::path& p : fPaths) fs::remove(p, ignored);
  }
  fs::path Path(const std::string& name) {
    fPaths.push_back(fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()) + ".qdoc"));
    return fPaths.back();
  }
  IDocument* Open(const fs::path& path) {
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(path.string()), hostdoc::OpenMode::kNormal, &raw);
    EXPECT_TRUE(st.ok()) << st.message;
    if (raw) fDocs.emplace_back(raw);
    return raw;
  }
  IDocument* OpenText(const std::string& name, const char* text) {
    const fs::path path = Path(name);
    std::ofstream(path) << text;
    return Open(path);
  }
  static int32 BlendingSpace(IDocument* doc) {
    InterfacePtr<ITransparencyPrefs> prefs(
        static_cast<ITransparencyPrefs*>(QueryPreferences(kTransparencyPrefsIID, doc)));
    return prefs ? prefs->GetBlendingSpace() : -1;
  }
  static int32 SpotMode(IDocument* doc) {
    InterfacePtr<ISpotColorPrefs> prefs(
        static_cast<ISpotColorPrefs*>(QueryPreferences(kSpotColorPrefsIID, doc)));
    return prefs ? prefs->GetSpotColorMode() : -1;
  }
  // Fill, stroke and gap overprint of an item, each "1", "0" or "error".
  static std::string Overprints(IDocument* doc, uint32 uid) {
    InterfacePtr<INonPrintUtils> utils(UtilsBoss::QueryUtils<INonPrintUtils>());
    InterfacePtr<IItemAttributes> attributes(
        static_cast<IItemAttributes*>(doc->GetDocDataBase()->Instantiate(UID(uid), kItemAttributesIID)));
    std::string out;
    for (auto query : {&INonPrintUtils::GetFillOverprint, &INonPrintUtils::GetStrokeOverprint,
                       &INonPrintUtils::GetGapOverprint}) {
      bool16 value = 7;
      const ErrorCode e = (utils.get()->*query)(&value, attributes.get());
      out += e != kSuccess ? (value == 7 ? "error " : "error-and-written ") : value ? "1 " : "0 ";
    }
    return out;
  }

  hostkernel::ScopedSession fSession;
  std::vector<fs::path> fPaths;
  std::vector<InterfacePtr<IDocument>> fDocs;
};

TEST_F(ColourSettingsTest, TheFileSetsThemAndASavedCopyKeepsThem) {
  // Each item's own overprint settings, RGB blending and Lab spots, in the file and in its copy.
  IDocument* doc = OpenText("colour-set", kSet);
  ASSERT_TRUE(doc);
  const fs::path copy = Path("colour-set-copy");
  ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(copy.string())).ok());
  IDocument* again = Open(copy);
  ASSERT_TRUE(again);
  for (IDocument* d : {doc, again}) {
    EXPECT_EQ(BlendingSpace(d), ITransparencyPrefs::kBlendRGB);
    EXPECT_EQ(SpotMode(d), ISpotColorPrefs::kSpotsUseLabValues);
    EXPECT_EQ(Overprints(d, 10), "1 0 0 ");
    EXPECT_EQ(Overprints(d, 11), "0 1 1 ");
    EXPECT_EQ(Overprints(d, 12), "0 0 0 ");
  }
  const std::string saved = doctest::ReadText(copy);
  EXPECT_NE(saved.find("\"blendingSpace\": \"rgb\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"overprintGap\": true"), std::string::npos) << saved;
}

TEST_F(ColourSettingsTest, DefaultsAndQuestionsWithoutAnItem) {
  // CMYK blending and spots by their swatches' own colours; the overprint questions refuse
  // attributes that are no item's and a missing answer place, and write nothing then.
  IDocument* doc = OpenText("colour-unset", kUnset);
  ASSERT_TRUE(doc);
  EXPECT_EQ(BlendingSpace(doc), ITransparencyPrefs::kBlendCMYK);
  EXPECT_EQ(SpotMode(doc), ISpotColorPrefs::kSpotsUseAlternateValues);
  EXPECT_EQ(Overprints(doc, 1), "error error error ");
  InterfacePtr<INonPrintUtils> utils(UtilsBoss::QueryUtils<INonPrintUtils>());
  EXPECT_EQ(utils->GetFillOverprint(nullptr, nullptr), kInvalidParameterError);
}

TEST_F(ColourSettingsTest, AnUnknownBlendingSpaceIsRefused) {
  // The file names the place of the fault.
  const fs::path path = Path("colour-bad");
  std::ofstream(path)
      << R"({"format": "quill-document", "version": 1, "preferences": {"blendingSpace": "lab"},
    "spreads": [{"pages": [{}]}]})";
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(path.string()), hostdoc::OpenMode::kNormal, &raw);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.message.find("/preferences/blendingSpace"), std::string::npos) << st.message;
}

}  // namespace
