// A document's font family: its styles, face names, fonts by style, and its stream form.
#include "font/FontFamily.h"
#include "host/MemoryStream.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

class FontFamilyTest : public FontFixture {
 protected:
  InterfacePtr<IFontFamily> SerifFamily() {
    IDataBase* db = NewDocument({{"Serif", "Regular", true}, {"Serif", "Bold", false}});
    InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
    return At<IFontFamily>(db, list->FindFamilyUID(QRString("Serif")));
  }
};

struct StyleCase {
  const char* style;
  int32 index;
  const char* face;
  IQRFont::Status status;
};

TEST_F(FontFamilyTest, StylesFacesAndFonts) {
  // Styles are found exactly, then ignoring case, then as the regular face; a style the document does
  // not list is not available.
  InterfacePtr<IFontFamily> family = SerifFamily();
  ASSERT_TRUE(family);
  ASSERT_EQ(family->GetNumFaces(), 2);
  const StyleCase cases[] = {
      {"Regular", 0, "Serif", IQRFont::kFontInstalled},
      {"", 0, "Serif", IQRFont::kFontInstalled},
      {"bold", 1, "Serif bold", IQRFont::kFontNotAvailable},
      {"Bold", 1, "Serif Bold", IQRFont::kFontNotAvailable},
      {"Black", -1, "Serif Black", IQRFont::kFontNotAvailable},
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
    EXPECT_EQ(font->GetFamilyName().GetUTF8String(), "Serif");
  }
  EXPECT_EQ(family->GetNthStyleName(1).GetUTF8String(), "Bold");
  EXPECT_TRUE(family->GetNthStyleName(2).IsEmpty());
}

TEST_F(FontFamilyTest, StreamRoundTripsAndRefusesDamage) {
  // The family reads back what it wrote; a stream claiming too many styles is refused untouched.
  InterfacePtr<IFontFamily> family = SerifFamily();
  auto* impl = static_cast<hostfont::FontFamily*>(family.get());
  MemoryWriteStream out;
  impl->ReadWrite(&out, hostfont::kFontFamilyImpl);
  impl->Set("Other", {});
  MemoryReadStream in(out.GetBytes());
  impl->ReadWrite(&in, hostfont::kFontFamilyImpl);
  ASSERT_TRUE(in.IsOk()) << in.GetFailureMessage();
  EXPECT_EQ(family->GetFamilyName().GetUTF8String(), "Serif");
  ASSERT_EQ(impl->Styles().size(), 2u);
  EXPECT_FALSE(impl->Styles()[1].installed);

  std::vector<uint8> bad = out.GetBytes();
  // version (1) + family length (4) + "Serif" (5), then the style count.
  bad[10] = 0xFF;
  bad[11] = 0xFF;
  MemoryReadStream badIn(bad);
  impl->ReadWrite(&badIn, hostfont::kFontFamilyImpl);
  EXPECT_FALSE(badIn.IsOk());
  EXPECT_EQ(impl->Styles().size(), 2u);
}

}  // namespace
}  // namespace fonttest
