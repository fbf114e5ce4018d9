// A document's font family: its styles, face names, fonts by style, and its stream form.
#include "font/FontFamily.h"
#include "host/MemoryStream.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

class FontFamilyTest : public FontFixture {
 protected:
  InterfacePtr<IFontFamily> SansFamily() {
    IDataBase* db = NewDocument({{"DejaVu Sans", "Regular", false}, {"DejaVu Sans", "Bold", true}});
    InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
    return At<IFontFamily>(db, list->FindFamilyUID(QRString("DejaVu Sans")));
  }
};

struct StyleCase {
  const char* style;
  int32 index;
  const char* face;
  IQRFont::Status status;
};

TEST_F(FontFamilyTest, StylesFacesAndFonts) {
  // Styles are found exactly, then ignoring case, then as the regular face; a style the document
  // marks missing is missing although installed, and one it does not list is looked up.
  InterfacePtr<IFontFamily> family = SansFamily();
  ASSERT_TRUE(family);
  ASSERT_EQ(family->GetNumFaces(), 2);
  const StyleCase cases[] = {
      {"Regular", 0, "DejaVu Sans", IQRFont::kFontInstalled},
      {"", 0, "DejaVu Sans", IQRFont::kFontInstalled},
      {"Book", 0, "DejaVu Sans", IQRFont::kFontInstalled},
      {"bold", 1, "DejaVu Sans bold", IQRFont::kFontNotAvailable},
      {"Bold", 1, "DejaVu Sans Bold", IQRFont::kFontNotAvailable},
      {"Black", -1, "DejaVu Sans Black", IQRFont::kFontStyleSubstituted},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(family->GetStyleIndex(QRString(c.style)), c.index);
    QRString name;
    family->GetFontName(QRString(c.style), &name);
    EXPECT_EQ(name.GetUTF8String(), c.face);
    EXPECT_FALSE(name.IsTranslatable());
    InterfacePtr<IQRFont> font(family->QueryFace(QRString(c.style), nullptr, nullptr));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetStatus(), c.status);
    EXPECT_EQ(font->GetFamilyName().GetUTF8String(), "DejaVu Sans");
  }
  EXPECT_EQ(family->GetNthStyleName(1).GetUTF8String(), "Bold");
  EXPECT_TRUE(family->GetNthStyleName(2).IsEmpty());
}

TEST_F(FontFamilyTest, StreamRoundTripsAndRefusesDamage) {
  // The family reads back what it wrote; a stream claiming too many styles is refused untouched.
  InterfacePtr<IFontFamily> family = SansFamily();
  auto* impl = static_cast<hostfont::FontFamily*>(family.get());
  MemoryWriteStream out;
  impl->ReadWrite(&out, hostfont::kFontFamilyImpl);
  impl->Set("Other", {});
  MemoryReadStream in(out.GetBytes());
  impl->ReadWrite(&in, hostfont::kFontFamilyImpl);
  ASSERT_TRUE(in.IsOk()) << in.GetFailureMessage();
  EXPECT_EQ(family->GetFamilyName().GetUTF8String(), "DejaVu Sans");
  ASSERT_EQ(impl->Styles().size(), 2u);
  EXPECT_FALSE(impl->Styles()[0].forcedMissing);
  EXPECT_TRUE(impl->Styles()[1].forcedMissing);

  std::vector<uint8> bad = out.GetBytes();
  // version (1) + family length (4) + "DejaVu Sans" (11), then the style count.
  bad[16] = 0xFF;
  bad[17] = 0xFF;
  MemoryReadStream badIn(bad);
  impl->ReadWrite(&badIn, hostfont::kFontFamilyImpl);
  EXPECT_FALSE(badIn.IsOk());
  EXPECT_EQ(impl->Styles().size(), 2u);
}

}  // namespace
}  // namespace fonttest
