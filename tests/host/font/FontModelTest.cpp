// Giving a document its fonts: refusals, families in order, descriptions, and each face looked up.
#include "font/FontModel.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

using hostfont::DocumentFontSpec;

class FontModelTest : public FontFixture {};

struct RefusalCase {
  const char* name;
  std::vector<DocumentFontSpec> fonts;
  const char* message;
};

TEST_F(FontModelTest, RefusesBadListsWithThePlaceAndTheFault) {
  // An empty family, a NUL or the same face twice is refused with one message, and nothing is made.
  const RefusalCase cases[] = {
      {"empty family",
       {{"Serif", "Bold", false}, {"", "Bold", false}},
       "fonts[1].family: a font needs a family name"},
      {"twice",
       {{"Serif", "Bold", false}, {"Serif", "Bold", true}},
       "fonts[1]: \"Serif Bold\" is listed twice (first at fonts[0])"},
      {"regular twice",
       {{"Serif", "", false}, {"Serif", "Regular", false}},
       "fonts[1]: \"Serif\" is listed twice (first at fonts[0])"},
      {"nul", {{std::string("Se\0rif", 6), "", false}}, "fonts[0]: contains a NUL character"},
  };
  auto db = hostdb::DataBase::Create(kTestFontDocBoss, "bad.qdoc");
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostfont::ValidateDocumentFonts(c.fonts, "fonts"), c.message);
    size_t before = db->GetAllUIDs().size();
    hostfont::FontResult r = hostfont::CreateDocumentFonts(db.get(), c.fonts, "fonts");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(db->GetAllUIDs().size(), before);
  }
  hostfont::ForgetDocumentFonts(db.get());
}

TEST_F(FontModelTest, FamiliesInFirstAppearanceOrder) {
  // One family boss per family, in the order families first appear; describing gives the fonts back
  // grouped by family, styles in their order, with the document's marks.
  IDataBase* db = NewDocument({{"Serif", "Bold", false}, {"Sans", "", false}, {"Serif", "Italic", true}});
  InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
  ASSERT_EQ(list->GetFamilyCount(), 2);
  EXPECT_EQ(At<IFontFamily>(db, list->GetNthFamilyUID(0))->GetFamilyName().GetUTF8String(), "Serif");
  EXPECT_EQ(At<IFontFamily>(db, list->GetNthFamilyUID(1))->GetFamilyName().GetUTF8String(), "Sans");
  EXPECT_EQ(list->GetNthFamilyUID(2), kInvalidUID);
  EXPECT_EQ(hostfont::DescribeDocumentFonts(db),
            (std::vector<DocumentFontSpec>{
                {"Serif", "Bold", false}, {"Serif", "Italic", true}, {"Sans", "", false}}));
}

struct DocumentFontCase {
  DocumentFontSpec spec;
  int32 status;
  const char* file;  // the face that draws it; "" for none
};

TEST_F(FontModelTest, EachFaceIsLookedUpAndTheMarkForcesMissing) {
  // The installed fonts decide; a face the document marks missing is missing whatever is
  // installed, and keeps the face that would have drawn it as its stand-in.
  const DocumentFontCase cases[] = {
      {{"DejaVu Sans", "Book", false}, fontnum::kFontStatusInstalled, "DejaVuSans.ttf"},
      {{"DejaVu Sans", "Bold", true}, fontnum::kFontStatusMissing, "DejaVuSans-Bold.ttf"},
      {{"Nimbus Sans", "Regular", false}, fontnum::kFontStatusInstalled, "NimbusSans-Regular.otf"},
      {{"DejaVu Serif", "Italic", false}, fontnum::kFontStatusStyleSubstituted, "DejaVuSerif.ttf"},
  };
  std::vector<DocumentFontSpec> specs;
  for (const DocumentFontCase& c : cases) specs.push_back(c.spec);
  IDataBase* db = NewDocument(specs);
  std::vector<hostfont::DocumentFont> fonts = hostfont::DocumentFonts(db);
  ASSERT_EQ(fonts.size(), std::size(cases));
  for (size_t i = 0; i < fonts.size(); ++i) {
    SCOPED_TRACE(cases[i].spec.family + " " + cases[i].spec.style);
    EXPECT_EQ(fonts[i].spec, cases[i].spec);
    EXPECT_TRUE(fonts[i].familyUID.IsValid());
    EXPECT_EQ(fonts[i].lookup.status, cases[i].status);
    ASSERT_TRUE(fonts[i].lookup.face);
    EXPECT_EQ(fonts[i].lookup.face->Facts().file.filename(), cases[i].file);
  }
}

TEST_F(FontModelTest, TheSessionKnowsWhichFontsOpenDocumentsName) {
  // Open documents' faces are found by face name until their document is forgotten.
  IDataBase* a = NewDocument({{"DejaVu Sans", "Bold", false}});
  NewDocument({{"Lost Sans", "", true}});
  EXPECT_TRUE(hostfont::IsFontDeclared(nullptr, "DejaVu Sans", "Bold"));
  EXPECT_TRUE(hostfont::IsFontDeclared(a, "DejaVu Sans", "Bold"));
  EXPECT_FALSE(hostfont::IsFontDeclared(a, "Lost Sans", "Regular"));
  EXPECT_TRUE(hostfont::IsFontDeclared(nullptr, "Lost Sans", "Regular"));
  ASSERT_TRUE(hostfont::FindDeclaredFace(nullptr, "DejaVu Sans Bold"));
  EXPECT_EQ(hostfont::FindDeclaredFace(nullptr, "DejaVu Sans")->style, "");
  hostfont::ForgetDocumentFonts(a);
  EXPECT_FALSE(hostfont::IsFontDeclared(nullptr, "DejaVu Sans", "Bold"));
  EXPECT_FALSE(hostfont::FindDeclaredFace(nullptr, "DejaVu Sans Bold"));
}

struct FaceCase {
  const char* family;
  const char* style;
  const char* face;
  bool regular;
};

TEST(FontNamesTest, FaceNamesAndRegularStyles) {
  // A regular style adds nothing to the family's name; any other style follows it after a space.
  const FaceCase cases[] = {
      {"Serif", "", "Serif", true},
      {"Serif", "Regular", "Serif", true},
      {"Serif", "roman", "Serif", true},
      {"Serif", "Book", "Serif", true},
      {"Serif", "Medium", "Serif Medium", false},
      {"Serif", "Bold", "Serif Bold", false},
      {"Serif", "Bold Italic", "Serif Bold Italic", false},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(hostfont::FaceName(c.family, c.style), c.face);
    EXPECT_EQ(hostfont::IsRegularStyleName(c.style), c.regular);
  }
}

}  // namespace
}  // namespace fonttest
