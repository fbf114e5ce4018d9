// The font manager: which fonts may be copied, the regular-style test, and the anchored items the
// text model lists through it.
#include "font/Font.h"
#include "font/FontMgr.h"
#include "host/IFontMgr.h"
#include "host/Session.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

class FontMgrTest : public FontFixture {
 protected:
  void TearDown() override {
    hostfont::SetAnchoredItemsLister({});
    FontFixture::TearDown();
  }
  InterfacePtr<IFontMgr> Mgr() { return InterfacePtr<IFontMgr>(UtilsBoss::QueryUtils<IFontMgr>()); }
};

TEST_F(FontMgrTest, MayCopyInstalledFontsWhosePermissionsAllowIt) {
  // A restricted-licence copy of DejaVu Sans may not be copied; the installed file may; a missing
  // font and nil may not.
  ScratchFolder folder("quill-font-copy");
  std::ifstream in(kDejaVuSans, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // The OS/2 table's fsType, found from the table directory.
  for (size_t i = 0, n = size_t(uint8(bytes[4]) << 8 | uint8(bytes[5])); i < n; ++i) {
    const size_t rec = 12 + 16 * i;
    if (std::string(&bytes[rec], 4) != "OS/2") continue;
    const size_t at = size_t(uint8(bytes[rec + 8])) << 24 | size_t(uint8(bytes[rec + 9])) << 16 |
                      size_t(uint8(bytes[rec + 10])) << 8 | uint8(bytes[rec + 11]);
    bytes[at + 8] = 0, bytes[at + 9] = 0x02;
  }
  const fs::path restricted = folder.Write("restricted.ttf", bytes);

  hostfont::FontLookup open = hostfont::FindFont("DejaVu Sans", "");
  hostfont::FontLookup closed = open;
  closed.face = hostfont::FontFace::Read(restricted, 0);
  ASSERT_TRUE(closed.face->IsReadable()) << closed.face->Failure();
  InterfacePtr<IQRFont> openFont(hostfont::MakeFont(open)), closedFont(hostfont::MakeFont(closed));
  InterfacePtr<IQRFont> missing(hostfont::MakeFont(hostfont::FindFont("Lost Sans", "")));
  EXPECT_TRUE(Mgr()->MayCopyFont(openFont.get()));
  EXPECT_FALSE(Mgr()->MayCopyFont(closedFont.get()));
  EXPECT_TRUE(closedFont->ForbidsCopy());
  EXPECT_FALSE(Mgr()->MayCopyFont(missing.get()));
  EXPECT_FALSE(Mgr()->MayCopyFont(nullptr));
}

TEST_F(FontMgrTest, RegularStyles) {
  // The regular names, ignoring case; weights and slants are not regular.
  for (const char* regular : {"", "Regular", "roman", "NORMAL", "Book", "Plain"})
    EXPECT_TRUE(Mgr()->IsRegularStyle(QRString(regular))) << regular;
  for (const char* other : {"Medium", "Bold", "Italic", "Regular Italic"})
    EXPECT_FALSE(Mgr()->IsRegularStyle(QRString(other))) << other;
}

TEST_F(FontMgrTest, AnchoredItemsComeFromTheRegisteredLister) {
  // The text model's lister answers the range it is given; without one, or for an empty range or
  // a nil model, nothing is listed.
  const ITextModel* model = reinterpret_cast<const ITextModel*>(this);
  hostfont::SetAnchoredItemsLister({});  // the text model's own lister answers real models only
  UIDList out;
  Mgr()->GetAnchoredItems(model, 0, 10, &out, 0);
  EXPECT_TRUE(out.IsEmpty());
  hostfont::SetAnchoredItemsLister([&](const ITextModel* m, int32 start, int32 length, UIDList* list) {
    EXPECT_EQ(m, model);
    list->Append(UID(uint32(start)));
    list->Append(UID(uint32(start + length)));
  });
  Mgr()->GetAnchoredItems(model, 3, 4, &out, 0);
  EXPECT_EQ(out.UIDs(), (std::vector<UID>{UID(3), UID(7)}));
  Mgr()->GetAnchoredItems(model, 3, 0, &out, 0);
  Mgr()->GetAnchoredItems(nullptr, 3, 4, &out, 0);
  EXPECT_EQ(out.Length(), 2);
}

}  // namespace
}  // namespace fonttest
