// Font look-ups by name on the session, a document's missing fonts and its font list.
#include "host/IQRFont.h"
#include "host/Session.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

class DocFontsTest : public FontFixture {
 protected:
  InterfacePtr<IDocFontUsage> SessionFonts() {
    return InterfacePtr<IDocFontUsage>(static_cast<IDocFontUsage*>(
        GetExecutionContextSession()->QueryInterface(IDocFontUsage::kDefaultIID)));
  }
};

struct LookupCase {
  const char* name;
  const char* style;  // nullptr: none given
  const char* family;
  const char* faceStyle;
  IQRFont::Status status;
};

TEST_F(DocFontsTest, SessionLooksFontsUpByName) {
  // A name is found as a declared face or family; a font nobody declares installed is not available.
  NewDocument({{"Serif", "Bold", true}, {"Serif", "", true}, {"Script", "Italic", false}});
  const LookupCase cases[] = {
      {"Serif Bold", nullptr, "Serif", "Bold", IQRFont::kFontInstalled},
      {"Serif", nullptr, "Serif", "", IQRFont::kFontInstalled},
      {"Serif", "Bold", "Serif", "Bold", IQRFont::kFontInstalled},
      {"Serif", "Regular", "Serif", "Regular", IQRFont::kFontInstalled},
      {"Script Italic", nullptr, "Script", "Italic", IQRFont::kFontNotAvailable},
      {"Nowhere Sans", nullptr, "Nowhere Sans", "", IQRFont::kFontNotAvailable},
  };
  InterfacePtr<IDocFontUsage> fonts = SessionFonts();
  ASSERT_TRUE(fonts);
  const QRReal fuzz = 0.7;
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    QRString style(c.style ? c.style : "");
    InterfacePtr<IQRFont> font(
        fonts->QueryFont(QRString(c.name), c.style ? &style : nullptr, 0x40000000, &fuzz, 0));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFamilyName().GetUTF8String(), c.family);
    EXPECT_EQ(font->GetStyleName().GetUTF8String(), c.faceStyle);
    EXPECT_EQ(font->GetStatus(), c.status);
    std::vector<QLFile> files;
    font->GetFontFiles(&files);
    EXPECT_TRUE(files.empty());
  }
  EXPECT_FALSE(fonts->QueryFont(QRString(""), nullptr, 0x40000000, &fuzz, 0));
}

TEST_F(DocFontsTest, MissingFontsAreTheDocumentsOwn) {
  // A document's missing fonts are those it declares not installed, in its order, even when another
  // open document declares the same font installed.
  NewDocument({{"Serif", "Bold", true}});
  IDataBase* db = NewDocument({{"Serif", "Bold", false}, {"Sans", "", true}, {"Mono", "Oblique", false}});
  InterfacePtr<IMissingFontList> missing = Root<IMissingFontList>(db);
  ASSERT_TRUE(missing);
  ASSERT_EQ(missing->GetMissingFontCount(0), 2);
  QRString family, style;
  ASSERT_TRUE(missing->GetMissingFont(1, &family, &style));
  EXPECT_EQ(family.GetUTF8String(), "Mono");
  EXPECT_EQ(style.GetUTF8String(), "Oblique");
  EXPECT_FALSE(missing->GetMissingFont(2, &family, &style));
  EXPECT_EQ(family.GetUTF8String(), "Mono");

  InterfacePtr<IDocFontUsage> docFonts = Root<IDocFontUsage>(db);
  InterfacePtr<IQRFont> sans(docFonts->QueryFont(QRString("Sans"), nullptr, 0x40000000, nullptr, 0));
  InterfacePtr<IQRFont> other(docFonts->QueryFont(QRString("Other"), nullptr, 0x40000000, nullptr, 0));
  EXPECT_TRUE(docFonts->IsFontUsed(sans.get()));
  EXPECT_FALSE(docFonts->IsFontUsed(other.get()));

  IDataBase* clean = NewDocument({{"Sans", "", true}});
  EXPECT_EQ(Root<IMissingFontList>(clean)->GetMissingFontCount(0), 0);
  EXPECT_FALSE(Root<IDocFontUsage>(clean)->IsFontUsed(nullptr));
}

TEST_F(DocFontsTest, FontListFindsFamiliesOfFonts) {
  // The font list answers a family's UID for its name or for a font of it, and none for others.
  IDataBase* db = NewDocument({{"Serif", "Bold", true}});
  InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
  UID serif = list->FindFamilyUID(QRString("Serif"));
  ASSERT_TRUE(serif.IsValid());
  InterfacePtr<IQRFont> font(SessionFonts()->QueryFont(QRString("Serif Bold"), nullptr, 0, nullptr, 0));
  EXPECT_EQ(list->GetFontFamilyUID(font.get()), serif);
  EXPECT_EQ(list->FindFamilyUID(QRString("serif")), kInvalidUID);
  EXPECT_EQ(list->GetFontFamilyUID(nullptr), kInvalidUID);
}

}  // namespace
}  // namespace fonttest

#include "document/DocumentModel.h"
#include "host/IDocument.h"

namespace fonttest {
namespace {

TEST_F(DocFontsTest, ARealDocumentCarriesTheFontInterfaces) {
  // An opened document answers its missing fonts, and its workspace its font families.
  IDocument* opened = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(
      QLFile(std::filesystem::path(QUILL_SOURCE_DIR) / "examples/brochure/brochure.qdoc"),
      hostdoc::OpenMode::kNormal, &opened);
  ASSERT_TRUE(st.ok()) << st.message;
  InterfacePtr<IDocument> doc(opened);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<IMissingFontList> missing = Root<IMissingFontList>(db);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->GetMissingFontCount(0), 1);
  InterfacePtr<IDocFontList> list(
      static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(IDocFontList::kDefaultIID)));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetFamilyCount(), 2);
  EXPECT_TRUE(list->FindFamilyUID(QRString("Brochure Script")).IsValid());
  EXPECT_TRUE(Root<IDocFontUsage>(db));
  doc.reset();
  hostdoc::CloseAllDocuments();
}

}  // namespace
}  // namespace fonttest
