// The font engine through its tables: a text's glyphs, matrices and box, and the font dictionary of
// real fonts read with FreeType (DejaVu Sans, Nimbus Sans OpenType CFF), of a style the family lacks
// and of a family that is missing; counted references and the full name's length.
#include "graphics/FontEngine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsTestSupport.h"
#include "graphics/Image.h"
#include "graphics/Path.h"
#include "host/WideString.h"
#include "host/QGMClient.h"
#include "host/ZTProcs.h"

namespace {

using namespace qgm;
using qgmclient::Call;
using qgmclient::GraphicsRef;

class FontEngineTest : public gfxtest::GraphicsTest {
 protected:
  // The fonts the engine keeps for the process go before the base checks that nothing is left.
  ~FontEngineTest() override { ForgetFonts(); }
};

struct Dict {
  int32 type = -1, technology = -1, status = -1, cff = -1, kerning = -1, outlines = -1, embedded = -1, axes = -1;
  uint32 permissions = 0;
  std::string psName, fullName, asked;
};

// The text a text path draws, bound to its procedure table as a client sees it; `matrix` gets the
// path's text matrix.
GraphicsRef BoundTextOf(const Ref<Path>& path, const float** matrix = nullptr) {
  ZIBRef raw = nullptr;
  const float* pathMatrix = nullptr;
  float width = 0;
  uint32 flags = 0;
  Call(&QGMPathProcs::GetPathText, ToHandle(path.get()), &raw, &pathMatrix, &width, &flags);
  if (matrix) *matrix = pathMatrix;
  return qgmclient::New(&ZTNewTextProcs::New, raw);
}

Dict Read(ZIBRef font) {
  Dict d;
  Call(&ZTFontDictProcs::GetFontType, font, &d.type);
  Call(&ZTFontDictProcs::GetFontTechnology, font, &d.technology);
  Call(&ZTFontDictProcs::GetFontStatus, font, &d.status);
  Call(&ZTFontDictProcs::GetPermissions, font, &d.permissions);
  Call(&ZTFontDictProcs::IsCFF, font, &d.cff);
  Call(&ZTFontDictProcs::IsKRNE, font, &d.kerning);
  Call(&ZTFontDictProcs::HasOutlines, font, &d.outlines);
  Call(&ZTFontDictProcs::WasEmbedded, font, &d.embedded);
  Call(&ZTFontDictProcs::GetNumDesignAxes, font, &d.axes);
  ZIBRef atom = nullptr;
  const char* text = nullptr;
  Call(&ZTFontDictProcs::GetFontName, font, &atom);
  if (atom) Call(&QIMAtomProcs::GetString, atom, &text), d.psName = text;
  int32 kind = 0;
  float scale = 0;
  Call(&ZTFontDictProcs::GetSubstituteData, font, &atom, &kind, &scale);
  if (atom) Call(&QIMAtomProcs::GetString, atom, &text), d.asked = text;
  char16_t buffer[1024];
  int32 count = 1024;
  Call(&ZTFontDictProcs::GetFullName, font, buffer, &count);
  d.fullName = WideString(std::u16string(buffer, size_t(count))).GetUTF8String();
  return d;
}

TEST_F(FontEngineTest, TheFontDictionaryAnswersFromTheFontFiles) {
  // Table: family, style -> what the dictionary answers.
  const struct {
    const char* family;
    const char* style;
    int32 type, technology, status, cff;
    const char* psName;
    const char* asked;
  } cases[] = {
      {"DejaVu Sans", "Book", 1, 1, 0, 0, "DejaVuSans", ""},
      {"Nimbus Sans", "Regular", 5, 0, 0, 1, "NimbusSans-Regular", ""},
      {"DejaVu Sans", "Ultra Light", 1, 1, 1, 0, "DejaVuSans", "DejaVu Sans Ultra Light"},
      {"No Such Family", "Regular", -2, -2, 2, -2, nullptr, "No Such Family"},
  };
  for (const auto& c : cases) {
    Ref<Font> font = FontOfLookup(hostfont::FindFont(c.family, c.style));
    ASSERT_TRUE(font) << c.family;
    const Dict d = Read(ToHandle(font.get()));
    EXPECT_EQ(d.status, c.status) << c.family << " " << c.style;
    EXPECT_EQ(d.asked, c.asked) << c.family << " " << c.style;
    if (c.type != -2) {
      EXPECT_EQ(d.type, c.type) << c.family;
      EXPECT_EQ(d.technology, c.technology) << c.family;
      EXPECT_EQ(d.cff, c.cff) << c.family;
      EXPECT_EQ(d.psName, c.psName) << c.family;
      EXPECT_EQ(d.outlines, 1);
      EXPECT_EQ(d.embedded, 0);
    }
  }
  // The same face and name give the same font.
  EXPECT_EQ(FontOfLookup(hostfont::FindFont("DejaVu Sans", "Book")).get(),
            FontOfLookup(hostfont::FindFont("DejaVu Sans", "Book")).get());
}

TEST_F(FontEngineTest, TheFullNamesLengthComesBackWholeButOnlyTheBufferIsWritten) {
  Ref<Font> font = FontOfLookup(hostfont::FindFont("DejaVu Sans", "Book"));
  char16_t small[4] = {u'#', u'#', u'#', u'#'};
  int32 count = 3;
  Call(&ZTFontDictProcs::GetFullName, ToHandle(font.get()), small, &count);
  EXPECT_EQ(count, 11);  // "DejaVu Sans"
  EXPECT_EQ(std::u16string(small, 4), u"Dej#");
}

TEST_F(FontEngineTest, ATextAnswersItsGlyphsMatricesAndBoxThroughTheTextInterface) {
  const hostfont::FontLookup lookup = hostfont::FindFont("DejaVu Sans", "Book");
  ASSERT_TRUE(lookup.face);
  const uint32 h = lookup.face->GlyphOf(U'H'), i = lookup.face->GlyphOf(U'i');
  // "Hi" and a glyph the font lacks, at 12 points, 90% wide.
  Ref<Text> text = Text::Make(FontOfLookup(lookup), QGMMatrix{10.8f, 0, 0, 12, 0, 0},
                              {{h, 0, 0}, {i, 8, 0}, {0, 12, 0}}, {false, false, true});
  Ref<Path> path = Path::MakeText(Ref<Object>::Share(text.get()), QGMMatrix{1, 0, 0, 1, 100, 200}, 0, 0);
  const float* matrix = nullptr;
  GraphicsRef bound = BoundTextOf(path, &matrix);
  uint32 n = 0;
  Call(&ZTTextProcs::GetNumGlyphs, bound.get(), &n);
  EXPECT_EQ(n, 3u);
  float cm[6];
  Call(&ZTTextProcs::GetCharMatrix, bound.get(), cm);
  EXPECT_FLOAT_EQ(cm[0], 10.8f);
  ZIBRef records = nullptr, advances = nullptr, lacks = nullptr;
  Call(&ZTTextProcs::GetGlyphs, bound.get(), &records, &advances, &lacks);
  uint8* data = nullptr;
  uint64 size = 0;
  Call(&ZIBSharedBuffProcs::GetData, records, &data, &size);
  ASSERT_EQ(size, 36u);
  uint32 second = 0;
  float x = 0;
  std::memcpy(&second, data + 12, 4);
  std::memcpy(&x, data + 16, 4);
  EXPECT_EQ(second, i);
  EXPECT_FLOAT_EQ(x, 8);
  Call(&ZIBSharedBuffProcs::GetData, lacks, &data, &size);
  uint32 lack = 0;
  std::memcpy(&lack, data + 8, 4);
  EXPECT_EQ(lack, 1u);
  for (ZIBRef b : {records, advances, lacks}) Call(&ZIBContainerProcs::Release, b);
  // The box spans the three advances at 10.8 per em, from the ascent to the descent at 12 points.
  float box[4], m[6];
  Call(&ZTTextProcs::GetOrientedBBox, bound.get(), matrix, box, m);
  EXPECT_FLOAT_EQ(box[0], 0);
  EXPECT_LT(box[1], -8);
  EXPECT_GT(box[3], 2);
  EXPECT_FLOAT_EQ(m[4], 100);
  ZIBRef font = nullptr;
  Call(&ZTTextProcs::GetFont, bound.get(), &font);
  int32 count = 0;
  Call(&ZIBContainerProcs::GetRefCount, font, &count);
  EXPECT_GE(count, 3);  // the cache, the text and this reference
  Call(&ZTBaseProcs::Release, font);
}

TEST_F(FontEngineTest, TheGlyphsAdvancesAreEachGlyphsAdvanceAlongTheCharacterMatrix) {
  // Through the text interface, each glyph's advance is its advance of the font through the
  // character matrix's x axis, however the matrix turns, slants or mirrors it.
  const hostfont::FontLookup lookup = hostfont::FindFont("DejaVu Sans", "Book");
  ASSERT_TRUE(lookup.face);
  const uint32 w = lookup.face->GlyphOf(U'W'), i = lookup.face->GlyphOf(U'i');
  const float em = float(lookup.face->Advance(w)) / float(lookup.face->Facts().unitsPerEm);
  const struct {
    const char* name;
    QGMMatrix m;
    float xAxis;  // the length of the matrix's x axis
  } cases[] = {
      {"scaled", QGMMatrix{10.8f, 0, 0, 12, 0, 0}, 10.8f},
      {"turned", QGMMatrix{6, 8, -8, 6, 0, 0}, 10},
      {"slanted", QGMMatrix{12, 0, 3, 12, 0, 0}, 12},
      {"mirrored", QGMMatrix{-9, 0, 0, 9, 0, 0}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<Text> text =
        Text::Make(FontOfLookup(lookup), c.m, {{w, 0, 0}, {i, 8, 0}, {w, 12, 0}, {0, 20, 0}}, {});
    Ref<Path> path = Path::MakeText(Ref<Object>::Share(text.get()), QGMMatrix{}, 0, 0);
    GraphicsRef bound = BoundTextOf(path);
    ZIBRef records = nullptr, advances = nullptr, lacks = nullptr;
    Call(&ZTTextProcs::GetGlyphs, bound.get(), &records, &advances, &lacks);
    uint8* data = nullptr;
    uint64 size = 0;
    Call(&ZIBSharedBuffProcs::GetData, advances, &data, &size);
    ASSERT_EQ(size, 16u);
    float got[4];
    std::memcpy(got, data, sizeof got);
    for (size_t g = 0; g < 4; ++g) EXPECT_EQ(got[g], float(text->AdvanceOf(g))) << "glyph " << g;
    EXPECT_FLOAT_EQ(got[0], em * c.xAxis);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_LT(got[1], got[0]);
    for (ZIBRef b : {records, advances, lacks}) Call(&ZIBContainerProcs::Release, b);
  }
}

}  // namespace
