// Font records of Type 1 fonts as Debian installs them (a .t1 outline file with its .afm metrics):
// of the host's fixed form, so complete while both files are there, with both named as the font's
// files; incomplete once the metrics file is gone. The process sees only these fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include "PackageTestSession.h"
#include "host/IDocFontList.h"
#include "host/IFontFamily.h"
#include "host/IQRFont.h"
#include "package/PreflightData.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

const fs::path kDebianType1 = "/usr/share/fonts/type1/urw-base35";
// The faces the folder gets a copy of, outline and metrics.
const char* const kFaces[] = {"C059-Roman", "P052-Roman"};

fs::path FontFolder() { return fs::temp_directory_path() / ("quill-type1-" + std::to_string(::getpid())); }

// Before any test looks a font up: a folder of copies and a fontconfig file that lists only it.
class Type1Fonts : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::create_directories(FontFolder());
    for (const char* face : kFaces)
      for (const char* ext : {".t1", ".afm"})
        fs::copy_file(kDebianType1 / (std::string(face) + ext), FontFolder() / (std::string(face) + ext),
                      fs::copy_options::overwrite_existing);
    const fs::path conf = FontFolder() / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                        << "<fontconfig><dir>" << FontFolder().string()
                        << "</dir><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(FontFolder()); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Type1Fonts);

std::string FreeTypeFormat(const fs::path& file) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  std::string format;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    format = FT_Get_Font_Format(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return format;
}

std::string FontconfigFile(const char* family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* match = FcFontMatch(config, p, &result);
  FcChar8* f = nullptr;
  std::string file;
  if (match && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch) file = reinterpret_cast<char*>(f);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(p);
  FcConfigDestroy(config);
  return file;
}

class Type1FontRecordTest : public PackageTest {
 protected:
  package::PackageFontRecord* Record(IDocument* doc, const char* family, const char* style) {
    InterfacePtr<IDocFontList> list(static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(kDocFontListIID)));
    const UID uid = list->FindFamilyUID(QRString(std::string_view(family)));
    InterfacePtr<IFontFamily> f(static_cast<IFontFamily*>(doc->GetDocDataBase()->Instantiate(uid, kFontFamilyIID)));
    if (!f) return nullptr;
    InterfacePtr<IQRFont> font(f->QueryFace(QRString(std::string_view(style)), nullptr, nullptr));
    InterfacePtr<package::PreflightData> data = package::InventoryOf(doc);
    data->Clear();
    data->AddFontRecord(uid, QRString(std::string_view(style)), font, kInvalidUID);
    return data->GetFontRecord(0);
  }
  IDocument* Doc() {
    return Build(R"({"format": "quill-document", "version": 1, "spreads": [{"pages": [{}]}],
        "fonts": [{"family": "C059", "style": "Roman"}, {"family": "P052", "style": "Roman"}]})");
  }
};

TEST_F(Type1FontRecordTest, ADebianType1FontIsCompleteWithItsOutlineAndMetricsFiles) {
  // Type 1 by FreeType, found by fontconfig: status installed, type 1, both files named.
  IDocument* doc = Doc();
  package::PackageFontRecord* r = Record(doc, "C059", "Roman");
  ASSERT_NE(r, nullptr);
  const fs::path outline = FontFolder() / "C059-Roman.t1";
  EXPECT_EQ(FontconfigFile("C059:style=Roman"), outline.string());
  EXPECT_EQ(FreeTypeFormat(outline), "Type 1");
  EXPECT_EQ(r->GetStatus(), package::kFontInstalled);
  EXPECT_EQ(r->GetType(), package::kFontTypeType1);
  const std::vector<QLFile> files = r->GetPackageFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].GetPath(), outline);
  EXPECT_EQ(files[1].GetPath(), FontFolder() / "C059-Roman.afm");
  EXPECT_TRUE(r->IsEmbeddable()) << "Type 1 fonts carry no permissions";
}

TEST_F(Type1FontRecordTest, AFontWhoseMetricsFileIsGoneIsIncomplete) {
  // The face was read with its metrics; the .afm is then removed: the font counts as incomplete.
  IDocument* doc = Doc();
  ASSERT_EQ(Record(doc, "P052", "Roman")->GetStatus(), package::kFontInstalled);
  const fs::path metrics = FontFolder() / "P052-Roman.afm";
  const fs::path kept = FontFolder() / "P052-Roman.afm.kept";
  fs::rename(metrics, kept);
  package::PackageFontRecord* r = Record(doc, "P052", "Roman");
  fs::rename(kept, metrics);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetStatus(), package::kFontIncomplete);
  InterfacePtr<package::PreflightData> data = package::InventoryOf(doc);
  EXPECT_EQ(data->GetIncompleteFonts(), 1u);
  EXPECT_FALSE(data->GetFontsOK());
}

}  // namespace
}  // namespace packagetest
