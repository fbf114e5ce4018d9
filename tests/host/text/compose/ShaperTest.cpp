// Shaping: glyphs and advances of the real font file, as HarfBuzz gives them for the same text,
// with pair kerning on and off, scaled to the run's size, scale and tracking.
#include "text/compose/Shaper.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <fstream>

#include "host/FileReader.h"

#include "tests/host/text/compose/ComposeTestSupport.h"
#include "text/compose/FaceCache.h"

namespace {

using namespace hosttext;

// Expected values for one text. The two vectors run in parallel, one entry per glyph in the order
// HarfBuzz returns them, and dividing an advance by unitsPerEm gives it in ems.
struct Reference {
  std::vector<uint32> glyphs;
  std::vector<int32> advances;  // font units
  uint32 unitsPerEm = 0;
};

// HarfBuzz on its own, reading the file itself.
Reference ShapeDirectly(const std::u16string& text, bool kerning) {
  Reference out;
  hb_blob_t* blob = hb_blob_create_from_file(composetest::kDejaVuSans.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  out.unitsPerEm = hb_face_get_upem(face);
  hb_buffer_t* buffer = hb_buffer_create();
  // Offsets and lengths count UTF-16 units, so a surrogate pair would count as two.
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, int(text.size()));
  // Shaping needs a direction; this call takes direction and script from the text itself.
  hb_buffer_guess_segment_properties(buffer);
  // Value 0 turns the feature off, and the range 0 to ~0u covers the whole buffer.
  hb_feature_t off{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u};
  // HarfBuzz kerns by default, so only the unkerned case passes a feature.
  hb_shape(font, buffer, kerning ? nullptr : &off, kerning ? 0 : 1);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  for (unsigned i = 0; i < n; ++i) {
    // After shaping, codepoint holds a glyph index, no longer a character.
    out.glyphs.push_back(info[i].codepoint);
    // No scale was set on the font, so HarfBuzz uses the em size and advances stay in font units.
    out.advances.push_back(pos[i].x_advance);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// The fixture is built anew for each test, so no face or shaper state passes between tests. face_
// is borrowed from cache_ and must not be used after it.
class ShaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    face_ = cache_.Load(FontFace{composetest::kDejaVuSans, 0}, reason);
    // A fatal failure here keeps the test body from running, so Shape can dereference face_.
    ASSERT_NE(face_, nullptr) << reason;
  }
  Chunk Shape(const std::u16string& text, const ShapeStyle& style) {
    Chunk chunk;
    const auto n = static_cast<TextIndex>(text.size());
    shaper_.Shape(text, 0, n, 0, n, *face_, style, 0, chunk);
    return chunk;
  }
  FaceCache cache_;
  Shaper shaper_;
  const LoadedFace* face_ = nullptr;
};

TEST_F(ShaperTest, AKernedPairMatchesHarfBuzzOnTheFontFile) {
  const std::u16string text = u"AV";
  for (bool kerning : {true, false}) {
    SCOPED_TRACE(kerning ? "kerning" : "no kerning");
    const Reference reference = ShapeDirectly(text, kerning);
    ShapeStyle style;
    style.pointSize = 100.0;
    style.kerning = kerning;
    const Chunk chunk = Shape(text, style);
    ASSERT_EQ(chunk.glyphs.size(), reference.glyphs.size());
    ASSERT_EQ(chunk.clusters.size(), 2u);
    for (size_t i = 0; i < chunk.glyphs.size(); ++i) {
      EXPECT_EQ(chunk.glyphs[i].glyphId, reference.glyphs[i]);
      // Font units become points: at size 100, 1024 units of a 2048-unit em would be 50.
      EXPECT_NEAR(chunk.glyphs[i].advance, reference.advances[i] * 100.0 / reference.unitsPerEm, 1e-3);
      // Holds because each of the two letters gives one glyph; a ligature would break the match
      // between index and text position.
      EXPECT_EQ(chunk.glyphs[i].cluster, TextIndex(i));
    }
  }
  // The pair is kerned in this font: "A" comes closer to "V" with kerning on.
  EXPECT_LT(ShapeDirectly(text, true).advances[0], ShapeDirectly(text, false).advances[0]);
}

TEST_F(ShaperTest, SizeScaleAndTrackingGoIntoTheAdvances) {
  const Reference reference = ShapeDirectly(u"H", false);
  ShapeStyle style;
  style.pointSize = 20.0;
  style.horizontalScale = 1.5;
  style.tracking = 100.0;  // a tenth of an em
  style.kerning = false;
  const Chunk chunk = Shape(u"H", style);
  ASSERT_EQ(chunk.clusters.size(), 1u);
  const double glyph = reference.advances[0] * 20.0 / reference.unitsPerEm * 1.5;
  EXPECT_NEAR(chunk.clusters[0].glyphAdvance, glyph, 1e-3);
  // Tracking counts thousandths of an em and is stretched by the horizontal scale too: 0.1 * 20 *
  // 1.5 adds 3 points. It shows only in advance, while glyphAdvance stays without it.
  EXPECT_NEAR(chunk.clusters[0].advance, glyph + 0.1 * 20.0 * 1.5, 1e-3);
}

TEST_F(ShaperTest, LigaturesAndSpacesMakeTheirClusters) {
  ShapeStyle style;
  const Chunk chunk = Shape(u"fi e\u0301", style);
  // Clusters cover the text in order, whatever ligatures the font makes; the combining accent
  // stays with its base and the space is a cluster of its own.
  TextIndex next = 0;
  // Each start must equal the previous end, so a gap, an overlap or a wrong order fails.
  for (const Cluster& c : chunk.clusters) {
    EXPECT_EQ(c.start, next);
    next = c.End();
  }
  EXPECT_EQ(next, 5);
  // The text is f, i, space, e, accent at 0 to 4, so the last cluster starts at 3 and spans two
  // units.
  const Cluster& last = chunk.clusters.back();
  EXPECT_EQ(last.start, 3);
  EXPECT_EQ(last.length, 2);
  // Looked up by text position, because the space's index depends on whether "fi" became one
  // cluster or two.
  const auto space = std::find_if(chunk.clusters.begin(), chunk.clusters.end(), [](const Cluster& c) { return c.start == 2; });
  ASSERT_NE(space, chunk.clusters.end());
  EXPECT_EQ(space->kind, ClusterKind::kSpace);
}

TEST(FaceCacheTest, UnreadableFontFilesAreRefusedWithTheirReason) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quill-face-cache";
  std::filesystem::create_directories(dir);
  std::vector<uint8> bytes;
  ASSERT_FALSE(FileReader::ReadWhole(composetest::kDejaVuSans, bytes, FileReader::kMaxFontBytes));
  {
    // The inner block closes the stream, so the bytes are on disk before the cache reads the file.
    std::ofstream truncated(dir / "truncated.ttf", std::ios::binary);
    truncated.write(reinterpret_cast<const char*>(bytes.data()), 64);
  }
  std::ofstream(dir / "text.ttf") << "not a font at all";
  struct Case {
    FontFace face;
    const char* reason;
  };
  // Each reason is only a fragment that the full message must contain. The last case is a good
  // file with a face index it lacks.
  const std::vector<Case> cases = {
      {{dir / "missing.ttf", 0}, "no such file"},
      {{dir, 0}, "is a directory"},
      {{dir / "text.ttf", 0}, "not a font"},
      {{dir / "truncated.ttf", 0}, "not a font"},
      {{composetest::kDejaVuSans, 3}, "has no face 3"},
  };
  FaceCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face.file.string());
    std::string reason;
    EXPECT_EQ(cache.Load(c.face, reason), nullptr);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // Asked again: the same answer, remembered.
    std::string again;
    EXPECT_EQ(cache.Load(c.face, again), nullptr);
    // again started empty, so equality shows that the repeated call fills in the reason too.
    EXPECT_EQ(again, reason);
  }
  std::string reason;
  // The same cache refused face 3 of this file above; face 0 must still load, so a refusal belongs
  // to the file and index together.
  const LoadedFace* face = cache.Load(FontFace{composetest::kDejaVuSans, 0}, reason);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->unitsPerEm, 2048u);
  EXPECT_GT(face->ascender, 0);
  EXPECT_LT(face->descender, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
