// Font look-ups by name on the session and a document, a document's missing fonts and its font list.
#include "font/FontFamily.h"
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
  const char* file;  // the installed face's file name; "" when none
};

TEST_F(DocFontsTest, SessionLooksFontsUpByName) {
  // A name is a face an open document names, an installed face's PostScript, full or face name, or a
  // family; the document's own mark does not make the session's answer missing.
  NewDocument(
      {{"DejaVu Sans", "Bold", false}, {"Nimbus Sans", "Regular", true}, {"Lost Script", "Italic", false}});
  const LookupCase cases[] = {
      {"DejaVu Sans Bold", nullptr, "DejaVu Sans", "Bold", IQRFont::kFontInstalled, "DejaVuSans-Bold.ttf"},
      {"DejaVu Sans", nullptr, "DejaVu Sans", "", IQRFont::kFontInstalled, "DejaVuSans.ttf"},
      {"DejaVu Sans", "Bold", "DejaVu Sans", "Bold", IQRFont::kFontInstalled, "DejaVuSans-Bold.ttf"},
      {"DejaVuSans-Bold", nullptr, "DejaVu Sans", "Bold", IQRFont::kFontInstalled, "DejaVuSans-Bold.ttf"},
      {"NimbusSans-Regular", nullptr, "Nimbus Sans", "Regular", IQRFont::kFontInstalled,
       "NimbusSans-Regular.otf"},
      {"Nimbus Sans", nullptr, "Nimbus Sans", "Regular", IQRFont::kFontInstalled, "NimbusSans-Regular.otf"},
      {"DejaVu Sans", "Black", "DejaVu Sans", "Black", IQRFont::kFontStyleSubstituted, ""},
      {"Lost Script Italic", nullptr, "Lost Script", "Italic", IQRFont::kFontNotAvailable, ""},
      {"Nowhere Sans", nullptr, "Nowhere Sans", "", IQRFont::kFontNotAvailable, ""},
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
    EXPECT_EQ(font->GetStatusReason().IsEmpty(), c.status == IQRFont::kFontInstalled);
    std::vector<QLFile> files;
    font->GetFontFiles(&files);
    EXPECT_EQ(files.empty() ? std::string() : files[0].GetFileName(), c.file);
  }
  EXPECT_FALSE(fonts->QueryFont(QRString(""), nullptr, 0x40000000, &fuzz, 0));

  // The session's "used" is any open document's.
  InterfacePtr<IQRFont> used(fonts->QueryFont(QRString("DejaVu Sans Bold"), nullptr, 0x40000000, &fuzz, 0));
  InterfacePtr<IQRFont> unused(fonts->QueryFont(QRString("DejaVu Serif"), nullptr, 0x40000000, &fuzz, 0));
  EXPECT_TRUE(fonts->IsFontUsed(used.get()));
  EXPECT_FALSE(fonts->IsFontUsed(unused.get()));
}

TEST_F(DocFontsTest, MissingFontsAreTheDocumentsOwn) {
  // A document's missing fonts are those not installed as it names them and those it marks
  // missing, in its order, with their family UID, status and reason.
  IDataBase* db = NewDocument({{"DejaVu Sans", "Bold", true},
                               {"DejaVu Sans", "", false},
                               {"Lost Sans", "Oblique", false},
                               {"DejaVu Serif", "Heavy Italic", false}});
  InterfacePtr<IMissingFontList> missing = Root<IMissingFontList>(db);
  ASSERT_TRUE(missing);
  ASSERT_EQ(missing->GetMissingFontCount(0), 3);
  EXPECT_EQ(missing->GetMissingFontCount(fontnum::kFontStatusMissing), 2);
  EXPECT_EQ(missing->GetMissingFontCount(fontnum::kFontStatusSubstituted), 1);
  InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
  struct Expected {
    UID family;
    const char* style;
    int32 status;
    const char* reason;
  } expected[] = {
      {list->FindFamilyUID(QRString("DejaVu Sans")), "Bold", fontnum::kFontStatusMissing,
       "the document marks \"DejaVu Sans Bold\" missing"},
      {list->FindFamilyUID(QRString("Lost Sans")), "Oblique", fontnum::kFontStatusMissing,
       "no installed font of the family \"Lost Sans\""},
      {list->FindFamilyUID(QRString("DejaVu Serif")), "Heavy Italic", fontnum::kFontStatusStyleSubstituted,
       "the family \"DejaVu Serif\" has no style \"Heavy Italic\" (its \"Bold\" stands in)"},
  };
  for (int32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    UID family;
    QRString style, reason;
    int32 status = 0;
    ASSERT_TRUE(missing->GetMissingFont(i, &family, &style, &status, &reason));
    EXPECT_EQ(family, expected[i].family);
    EXPECT_TRUE(family.IsValid());
    EXPECT_EQ(style.GetUTF8String(), expected[i].style);
    EXPECT_EQ(status, expected[i].status);
    EXPECT_EQ(reason.GetUTF8String(), expected[i].reason);
  }
  QRString style("unchanged");
  EXPECT_FALSE(missing->GetMissingFont(3, nullptr, &style, nullptr, nullptr));
  EXPECT_EQ(style.GetUTF8String(), "unchanged");

  // The document's own look-up keeps its mark; the session's does not.
  InterfacePtr<IDocFontUsage> docFonts = Root<IDocFontUsage>(db);
  InterfacePtr<IQRFont> marked(
      docFonts->QueryFont(QRString("DejaVu Sans Bold"), nullptr, 0x40000000, nullptr, 0));
  EXPECT_EQ(marked->GetStatus(), IQRFont::kFontNotAvailable);
  InterfacePtr<IQRFont> session(
      SessionFonts()->QueryFont(QRString("DejaVu Sans Bold"), nullptr, 0x40000000, nullptr, 0));
  EXPECT_EQ(session->GetStatus(), IQRFont::kFontInstalled);
  InterfacePtr<IQRFont> other(docFonts->QueryFont(QRString("Other"), nullptr, 0x40000000, nullptr, 0));
  EXPECT_TRUE(docFonts->IsFontUsed(marked.get()));
  EXPECT_FALSE(docFonts->IsFontUsed(other.get()));

  IDataBase* clean = NewDocument({{"DejaVu Sans", "Book", false}, {"Nimbus Sans", "Regular", false}});
  EXPECT_EQ(Root<IMissingFontList>(clean)->GetMissingFontCount(0), 0);
  EXPECT_FALSE(Root<IDocFontUsage>(clean)->IsFontUsed(nullptr));
}

TEST_F(DocFontsTest, MissingFontsFollowEditsRollbackAndNewFonts) {
  // Asked again after a family changes, after that change is rolled back and after a font folder
  // brings a missing family, the answer is the document's as it stands then.
  IDataBase* db = NewDocument({{"DejaVu Sans", "Bold", false}, {"Quill Later", "", false}});
  InterfacePtr<IMissingFontList> missing = Root<IMissingFontList>(db);
  InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
  ASSERT_TRUE(missing && list);
  const UID dejaVu = list->FindFamilyUID(QRString("DejaVu Sans"));
  const UID later = list->FindFamilyUID(QRString("Quill Later"));
  // The families the missing fonts belong to, in order, as the count and the list give them.
  auto families = [&] {
    std::vector<UID> out;
    UID family;
    for (int32 i = 0; missing->GetMissingFont(i, &family, nullptr, nullptr, nullptr); ++i)
      out.push_back(family);
    EXPECT_EQ(missing->GetMissingFontCount(0), int32(out.size()));
    return out;
  };
  EXPECT_EQ(families(), std::vector<UID>{later});
  EXPECT_EQ(families(), std::vector<UID>{later});

  InterfacePtr<IFontFamily> family = At<IFontFamily>(db, dejaVu);
  ASSERT_TRUE(family);
  db->BeginTransaction();
  static_cast<hostfont::FontFamily*>(family.get())->Set("DejaVu Sans", {{"Bold", true}});
  EXPECT_EQ(families(), (std::vector<UID>{dejaVu, later}));
  EXPECT_EQ(missing->GetMissingFontCount(fontnum::kFontStatusMissing), 2);
  db->AbortTransaction();
  EXPECT_EQ(families(), std::vector<UID>{later});

  ScratchFolder folder("quill-doc-fonts");
  RenamedCopy(folder, "later.ttf", "Quill Later");
  std::string error;
  ASSERT_TRUE(hostfont::AddFontFolder(folder.Path(), &error)) << error;
  EXPECT_EQ(families(), std::vector<UID>{});
  EXPECT_EQ(missing->GetMissingFontCount(0), 0);
}

TEST_F(DocFontsTest, FontListFindsFamiliesOfFonts) {
  // The font list answers a family's UID for its name or for a font of it, and none for others.
  IDataBase* db = NewDocument({{"DejaVu Sans", "Bold", false}});
  InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
  UID family = list->FindFamilyUID(QRString("DejaVu Sans"));
  ASSERT_TRUE(family.IsValid());
  InterfacePtr<IQRFont> font(SessionFonts()->QueryFont(QRString("DejaVu Sans Bold"), nullptr, 0, nullptr, 0));
  EXPECT_EQ(list->GetFontFamilyUID(font.get()), family);
  EXPECT_EQ(list->FindFamilyUID(QRString("dejavu sans")), kInvalidUID);
  EXPECT_EQ(list->GetFontFamilyUID(nullptr), kInvalidUID);
}

}  // namespace
}  // namespace fonttest

#include "document/DocumentModel.h"
#include "host/IDocument.h"

namespace fonttest {
namespace {

TEST_F(DocFontsTest, ARealDocumentCarriesTheFontInterfaces) {
  // The brochure's DejaVu Sans faces are installed; its "Brochure Script" is missing.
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
  UID family;
  ASSERT_TRUE(missing->GetMissingFont(0, &family, nullptr, nullptr, nullptr));
  EXPECT_EQ(family, list->FindFamilyUID(QRString("Brochure Script")));
  EXPECT_TRUE(Root<IDocFontUsage>(db));
  doc.reset();
  hostdoc::CloseAllDocuments();
}

}  // namespace
}  // namespace fonttest
