// Text of drawn glyph runs in real fonts: type, technology, protection, availability and name of
// the font (an embedded font's subset prefix stripped), glyphs with their positions and whether the
// font has them, indexes past the glyphs; marks that are not text answer neutral values.
#include <gtest/gtest.h>

#include "ArtworkTestSession.h"
#include "graphics/Image.h"
#include "host/Binder.h"
#include "host/ZTProcs.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"
#include "objectmodel/native/ObjectTypes.h"

namespace artworktest {
namespace {

// Font-engine tables that misreport: a full name longer than the buffer it was given, no full name
// at all, and glyph records fewer than the glyphs the text counts.
const ZTFontDictProcs* gRealDict = nullptr;
const ZTTextProcs* gRealText = nullptr;
ZIBErr LongName(ZIBRef font, char16_t* buffer, int32* count) {
  const ZIBErr e = gRealDict->GetFullName(font, buffer, count);
  if (count) *count = 100000;
  return e;
}
ZIBErr NoFullName(ZIBRef, char16_t*, int32*) { return kZIBErrRange; }
qgmclient::GraphicsRef gPrefixed;
ZIBErr PrefixedName(ZIBRef, ZIBRef* atom) {
  *atom = gPrefixed.get();
  return kZIBNoError;
}
ZIBErr OneRecord(ZIBRef text, ZIBRef* records, ZIBRef* advances, ZIBRef* flags) {
  const ZIBErr e = gRealText->GetGlyphs(text, records, advances, flags);
  if (e != kZIBNoError) return e;
  qgmclient::GraphicsRef whole(*records);
  uint8* data = nullptr;
  uint64 size = 0;
  qgmclient::Call(&ZIBSharedBuffProcs::GetData, whole.get(), &data, &size);
  *records = qgm::Hand(qgm::SharedBuffer::Make(std::vector<uint8>(data, data + 12)));
  return e;
}

template <class T>
void Swap(const T* table) {
  ZIBUnregisterInterface(T::kName, T::kVersion);
  ZIBRegisterInterface(T::kName, T::kVersion, table);
}

class PreflightArtworkTextInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fOptions = fSession.NewOptions();
  }

  // The text infos of every text mark of the document's first spread, in drawing order.
  std::vector<InterfacePtr<IPreflightArtworkTextInfo>> TextMarks(const std::string& path) {
    std::vector<InterfacePtr<IPreflightArtworkTextInfo>> texts;
    IDocument* doc = fSession.Open(path);
    EXPECT_TRUE(doc) << fSession.problem();
    if (!doc) return texts;
    RecordingHelper helper(fSession.Service(), fOptions.get());
    const PreflightObjectID root = ExpandSpread(fSession.Service(), helper, fSession.SpreadID(doc, 0));
    const artwork::ArtworkTreeNode node = NodeOfObject(fSession.Service(), root);
    if (!node.tree) return texts;
    for (uint32 i = 4; i < node.tree->GetUsed(); i += 4) {
      if (node.tree->GetKind(i) != artwork::RecordKind::kMark) continue;
      InterfacePtr<IPreflightObject> object(artwork::CreateArtworkObject({node.tree, i}));
      InterfacePtr<IPreflightArtworkMarkInfo> mark(object.get(), kPreflightArtworkMarkInfoIID);
      if (InterfacePtr<IPreflightArtworkTextInfo> text(mark ? mark->QueryTextDetail() : nullptr); text)
        texts.push_back(text);
      else
        fOthers.push_back(
            InterfacePtr<IPreflightArtworkTextInfo>(object.get(), kPreflightArtworkTextInfoIID));
    }
    return texts;
  }

  ArtworkTestSession fSession;
  InterfacePtr<IPreflightOptions> fOptions;
  std::vector<InterfacePtr<IPreflightArtworkTextInfo>> fOthers;
};

TEST_F(PreflightArtworkTextInfoTest, GlyphRunsInAnInstalledTrueTypeFont) {
  // "Hi 一 " in black and "there" in red, DejaVu Sans 12 pt; the font lacks the ideograph.
  std::vector<InterfacePtr<IPreflightArtworkTextInfo>> texts =
      TextMarks(std::string(QUILL_SOURCE_DIR) + "/tests/host/draw/fixtures/glyphs.qdoc");
  ASSERT_EQ(texts.size(), 2u);
  IPreflightArtworkTextInfo* first = texts[0].get();
  EXPECT_EQ(first->GetNumGlyphs(), 4u);
  EXPECT_EQ(texts[1]->GetNumGlyphs(), 6u);
  EXPECT_EQ(first->GetFontType(), 2) << "TrueType";
  EXPECT_EQ(first->GetFontTechnology(), 2) << "TrueType outlines";
  EXPECT_FALSE(first->IsProtected());
  EXPECT_TRUE(first->IsFontAvailable());
  EXPECT_TRUE(first->HasOutlines());
  EXPECT_FALSE(first->WasEmbedded());
  EXPECT_FALSE(first->IsCFF());
  EXPECT_FALSE(first->HasDesignAxes());
  QRString name;
  first->GetFontName(&name);
  EXPECT_EQ(name.GetUTF8String(), "DejaVu Sans");
  EXPECT_FALSE(name.IsTranslatable());
  double at[2] = {-1, -1};
  bool present = false;
  EXPECT_NE(first->GetGlyph(0, at, &present), 0u);
  EXPECT_TRUE(present);
  double next[2] = {-1, -1};
  first->GetGlyph(1, next, nullptr);
  EXPECT_GT(next[0], at[0]) << "glyph origins advance along the run";
  first->GetGlyph(3, at, &present);
  EXPECT_FALSE(present) << "the notdef glyph the font draws for the ideograph";
  EXPECT_EQ(first->GetGlyph(4, at, &present), 0u);
  EXPECT_EQ(at[0], 0);
  EXPECT_EQ(at[1], 0);
  EXPECT_FALSE(present);
  QRMatrix chars;
  first->GetCharMatrix(&chars);
  EXPECT_DOUBLE_EQ(chars.A(), 12);
  texts[1]->GetCharMatrix(&chars);
  EXPECT_NEAR(chars.A(), 9.6, 1e-5) << "80% wide";
}

TEST_F(PreflightArtworkTextInfoTest, EmbeddedFontsOfAPlacedPDFLoseTheirSubsetPrefix) {
  std::vector<InterfacePtr<IPreflightArtworkTextInfo>> texts =
      TextMarks(std::string(QUILL_SOURCE_DIR) + "/examples/placed/placed.qdoc");
  ASSERT_FALSE(texts.empty());
  // The PDF sets a run in its embedded subset of DejaVu Sans ("QLKAAA+DejaVuSans") and one in
  // Helvetica, which it does not embed and the engine substitutes: the name asked is answered.
  std::vector<std::string> names;
  int embedded = 0;
  for (auto& text : texts) {
    QRString name;
    text->GetFontName(&name);
    names.push_back(name.GetUTF8String());
    embedded += text->WasEmbedded();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"DejaVuSans", "Helvetica"}));
  EXPECT_EQ(embedded, 1);
  // Marks that are not text answer neutral values.
  ASSERT_FALSE(fOthers.empty());
  for (auto& other : fOthers) {
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetNumGlyphs(), 0u);
    EXPECT_EQ(other->GetFontType(), 0);
    EXPECT_FALSE(other->IsFontAvailable());
    QRString name;
    other->GetFontName(&name);
    EXPECT_TRUE(name.IsEmpty());
    QRMatrix m(2, 0, 0, 2, 0, 0);
    other->GetTextMatrix(&m);
    EXPECT_EQ(m, QRMatrix());
  }
}

TEST_F(PreflightArtworkTextInfoTest, ASubsetPrefixIsRemovedOnlyFromAnEmbeddedFontsName) {
  // Fonts without a full name whose PostScript name is "ABCDEF+SerifBook": the PDF's embedded font
  // answers "SerifBook", the installed font of the text frame the name whole.
  std::vector<InterfacePtr<IPreflightArtworkTextInfo>> placed =
      TextMarks(std::string(QUILL_SOURCE_DIR) + "/examples/placed/placed.qdoc");
  std::vector<InterfacePtr<IPreflightArtworkTextInfo>> installed =
      TextMarks(std::string(QUILL_SOURCE_DIR) + "/tests/host/draw/fixtures/glyphs.qdoc");
  ASSERT_FALSE(placed.empty());
  ASSERT_FALSE(installed.empty());
  ASSERT_TRUE(placed[0]->WasEmbedded());
  ASSERT_FALSE(installed[0]->WasEmbedded());
  gPrefixed = qgmclient::New(&QIMAtomProcs::NewStringAtom, "ABCDEF+SerifBook");
  gRealDict = static_cast<const ZTFontDictProcs*>(
      ZIBClientGetInterface(ZTFontDictProcs::kName, ZTFontDictProcs::kVersion));
  static ZTFontDictProcs dict;
  dict = *gRealDict;
  dict.GetFullName = &NoFullName;
  dict.GetFontName = &PrefixedName;
  Swap(&dict);
  QRString embeddedName, installedName;
  placed[0]->GetFontName(&embeddedName);
  installed[0]->GetFontName(&installedName);
  Swap(gRealDict);
  gPrefixed = qgmclient::GraphicsRef();
  EXPECT_EQ(embeddedName.GetUTF8String(), "SerifBook");
  EXPECT_EQ(installedName.GetUTF8String(), "ABCDEF+SerifBook");
}

TEST_F(PreflightArtworkTextInfoTest, LengthsFromTheFontEngineAreCheckedAgainstTheBuffers) {
  std::vector<InterfacePtr<IPreflightArtworkTextInfo>> texts =
      TextMarks(std::string(QUILL_SOURCE_DIR) + "/tests/host/draw/fixtures/glyphs.qdoc");
  ASSERT_EQ(texts.size(), 2u);
  gRealDict = static_cast<const ZTFontDictProcs*>(
      ZIBClientGetInterface(ZTFontDictProcs::kName, ZTFontDictProcs::kVersion));
  gRealText =
      static_cast<const ZTTextProcs*>(ZIBClientGetInterface(ZTTextProcs::kName, ZTTextProcs::kVersion));
  ASSERT_TRUE(gRealDict && gRealText);
  static ZTFontDictProcs dict;
  static ZTTextProcs text;
  dict = *gRealDict;
  dict.GetFullName = &LongName;
  text = *gRealText;
  text.GetGlyphs = &OneRecord;
  Swap(&dict);
  Swap(&text);
  QRString name;
  texts[0]->GetFontName(&name);
  bool present = true;
  double at[2] = {-1, -1};
  const uint32 first = texts[0]->GetGlyph(0, at, &present);
  const uint32 second = texts[0]->GetGlyph(1, at, &present);
  Swap(gRealDict);
  Swap(gRealText);
  // The name is cut at the buffer, never read past it.
  EXPECT_EQ(name.GetUTF8String().size(), 1024u);
  EXPECT_EQ(name.GetUTF8String().substr(0, 11), "DejaVu Sans");
  EXPECT_NE(first, 0u);
  EXPECT_EQ(second, 0u) << "glyph 1 has no record in the buffer";
  EXPECT_FALSE(present);
  EXPECT_EQ(at[0], 0);
}

}  // namespace
}  // namespace artworktest
