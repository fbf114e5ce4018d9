// A font object answers from the installed face it was found as, and neutrally when none is.
#include "font/Font.h"
#include "host/IQRFont.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

// Adds nothing to the fixture. It is here for the session the fixture opens, and these tests make
// no document, since their fonts come straight from lookups.
class FontTest : public FontFixture {};

struct FontCase {
  const char* family;
  const char* style;
  IQRFont::Status status;
  const char* nativeName;
  // Differs from nativeName where the file names itself otherwise: Nimbus Sans gives
  // "NimbusSans-Regular" here and "Nimbus Sans" there.
  const char* fullName;  // as the file gives it (the native name when not installed)
  const char* postScriptName;
  IQRFont::Technology technology;
  // Numbered as the engine types are: 1 for TrueType, 4 for bitmap, 5 for OpenType CFF, and -1
  // when no installed face answers.
  int32 type;
  std::vector<const char*> files;
  // Not the raw fsType: Nimbus Sans lists 2 beside the word 0x07, while an fsType of 2 would give
  // the word 0x06. Empty when no installed face answers, yet the word is then 0x1F, which counts
  // as unrestricted.
  std::vector<int32> permissions;
  uint32 permissionWord;
  bool designAxes;
};

TEST_F(FontTest, AnswersFromTheInstalledFace) {
  // Names, technology, type, files and permissions come from the file of an installed face; a
  // style-substituted or missing font has the native name and neutral facts.
  const FontCase cases[] = {
      {"DejaVu Sans",
       "Bold",
       IQRFont::kFontInstalled,
       "DejaVu Sans Bold",
       "DejaVu Sans Bold",
       "DejaVuSans-Bold",
       IQRFont::kTechTrueType,
       1,
       {"DejaVuSans-Bold.ttf"},
       {0},
       0x1F,
       false},
      {"Nimbus Sans",
       "Regular",
       IQRFont::kFontInstalled,
       "Nimbus Sans",
       "NimbusSans-Regular",
       "NimbusSans-Regular",
       IQRFont::kTechOpenTypeType1,
       5,
       {"NimbusSans-Regular.otf"},
       {2},
       0x07,
       false},
      {"Inter",
       "",
       IQRFont::kFontInstalled,
       "Inter",
       "Inter",
       "Inter",
       IQRFont::kTechTrueType,
       1,
       {"Inter-roman.var.ttf"},
       {0},
       0x1F,
       true},
      {"Terminus",
       "Medium",
       IQRFont::kFontInstalled,
       "Terminus Medium",
       "Terminus Medium",
       "TerminusMedium",
       IQRFont::kTechUnknown,
       4,
       {"terminus-normal.otb"},
       {0},
       0x1F,
       false},
      {"DejaVu Sans",
       "Black",
       IQRFont::kFontStyleSubstituted,
       "DejaVu Sans Black",
       "DejaVu Sans Black",
       "",
       IQRFont::kTechUnknown,
       -1,
       {},
       {},
       0x1F,
       false},
      {"Lost Sans",
       "Bold",
       IQRFont::kFontNotAvailable,
       "Lost Sans Bold",
       "Lost Sans Bold",
       "",
       IQRFont::kTechUnknown,
       -1,
       {},
       {},
       0x1F,
       false},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + c.style);
    InterfacePtr<IQRFont> font(hostfont::MakeFont(hostfont::FindFont(c.family, c.style)));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetStatus(), c.status);
    EXPECT_EQ(font->GetFontName(IQRFont::kNativeName).GetUTF8String(), c.nativeName);
    EXPECT_EQ(font->GetFullName(IQRFont::kFontFileName).GetUTF8String(), c.fullName);
    EXPECT_EQ(font->GetFullName(IQRFont::kNativeName).GetUTF8String(), c.nativeName);
    EXPECT_EQ(font->GetAltFullName().GetUTF8String(), c.fullName);
    EXPECT_EQ(font->GetPostScriptName().GetUTF8String(), c.postScriptName);
    EXPECT_EQ(font->GetTechnology(), c.technology);
    EXPECT_EQ(font->GetFontType(), c.type);
    std::vector<QLFile> files;
    font->GetFontFiles(&files);
    std::vector<std::string> names;
    // Only file names are compared, so the table does not depend on the folders the fonts are
    // installed in.
    for (const QLFile& f : files) names.push_back(f.GetFileName());
    EXPECT_EQ(names, std::vector<std::string>(c.files.begin(), c.files.end()));
    // The 99 shows that the call replaces what the vector held: it must be gone even when the font
    // has no permissions to list.
    std::vector<int32> permissions{99};
    font->GetPermissions(&permissions);
    EXPECT_EQ(permissions, c.permissions);
    EXPECT_EQ(font->GetPermissionWord(), c.permissionWord);
    EXPECT_EQ(font->GetNumDesignAxes() > 0, c.designAxes);
    // False for the missing font too, so this alone does not permit a copy; the font manager's
    // MayCopyFont refuses a missing font as well.
    EXPECT_FALSE(font->ForbidsCopy());
    EXPECT_FALSE(font->IsSubscriptionFont());
    EXPECT_TRUE(font->HasSelfContainedFiles());
    EXPECT_EQ(font->GetScriptValue(), 0x40000000u);
    ASSERT_TRUE(hostfont::LookupOf(font.get()));
    // The cast holds because the font's status values and the lookup's are the same numbers.
    EXPECT_EQ(hostfont::LookupOf(font.get())->status, int32(c.status));
  }
  EXPECT_FALSE(hostfont::LookupOf(nullptr));
}

TEST_F(FontTest, AType1FontListsItsMetricsFile) {
  // The .t1 file and the .afm beside it are the font's files; the .afm brings its kerning.
  hostfont::FontLookup found = hostfont::FindFont("Nimbus Sans", "");
  // Swapping the face keeps the lookup's installed status and names, so the font answers from the
  // .t1 file whichever Nimbus Sans file the lookup chose.
  found.face = hostfont::FaceOfFile(kNimbusSansT1, 0);
  InterfacePtr<IQRFont> font(hostfont::MakeFont(found));
  std::vector<QLFile> files;
  font->GetFontFiles(&files);
  // Stops the test here on a wrong count, since both entries are indexed next; the outline file
  // comes first, its metrics second.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].GetPath(), kNimbusSansT1);
  EXPECT_EQ(files[1].GetFileName(), "NimbusSans-Regular.afm");
  EXPECT_EQ(font->GetTechnology(), IQRFont::kTechType1);
  EXPECT_TRUE(found.face->Facts().kerning);
  std::vector<int32> permissions{99};
  font->GetPermissions(&permissions);
  // A Type 1 file has no OS/2 table to take permissions from, so the list is empty rather than
  // {0}.
  EXPECT_TRUE(permissions.empty());
}

}  // namespace
}  // namespace fonttest
