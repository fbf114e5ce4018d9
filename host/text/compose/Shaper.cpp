/*
 * Turns one piece of text into glyphs and clusters appended to a Chunk, with HarfBuzz's font units
 * scaled to points. A box face skips HarfBuzz and gets one fixed-width glyph per code point. In
 * both cases the clusters cover the piece without gaps, which lets callers search them by text
 * index. ShapeAlone runs the same path on a text of its own and folds the tracking into the
 * glyphs.
 */
#include "text/compose/Shaper.h"

#include <hb.h>

#include <unicode/utf16.h>

#include "text/compose/StoryView.h"

namespace hosttext {

namespace {

constexpr hb_tag_t kKernTag = HB_TAG('k', 'e', 'r', 'n');
// A box face's glyphs are half an em wide.
constexpr double kBoxAdvanceEm = 0.5;

// Turns en_US into en-US, the usual form of a language tag. An empty name gives the invalid
// language, and Shape then keeps the one HarfBuzz guessed.
hb_language_t LanguageOf(const std::string& language) {
  if (language.empty()) return HB_LANGUAGE_INVALID;
  std::string tag = language;
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return hb_language_from_string(tag.c_str(), static_cast<int>(tag.size()));
}

bool IsAllStretchableSpace(const std::u16string& text, TextIndex start, TextIndex end) {
  for (TextIndex i = start; i < end; ++i) {
    if (!IsStretchableSpace(text[size_t(i)])) return false;
  }
  // An empty range is not a space.
  return end > start;
}

}  // namespace

// The one buffer is reused by each call to Shape, so a Shaper must not be used from two threads at
// once.
Shaper::Shaper() : buffer_(hb_buffer_create()) {}

Shaper::~Shaper() { hb_buffer_destroy(buffer_); }

void Shaper::Shape(const std::u16string& text, TextIndex contextStart, TextIndex contextEnd, TextIndex pieceStart,
                   TextIndex pieceEnd, const LoadedFace& face, const ShapeStyle& style, int32 segment, Chunk& out) {
  if (pieceEnd <= pieceStart) return;
  // At 12 points and 1000 units per em a unit is 0.012 points, so an advance of 500 is 6 points,
  // or 3 at a horizontal scale of 0.5.
  const double unitsToPoints = style.pointSize / face.unitsPerEm;
  const double xScale = unitsToPoints * style.horizontalScale;
  const double yScale = unitsToPoints * style.verticalScale;
  // Tracking of 50 at 12 points adds 0.6 points, widened or narrowed with the horizontal scale.
  const double tracking = style.tracking / 1000.0 * style.pointSize * style.horizontalScale;

  if (face.IsBox()) {
    // One glyph 0 per code point, so text still takes room when no face could be read.
    const double advance = kBoxAdvanceEm * style.pointSize * style.horizontalScale;
    TextIndex i = pieceStart;
    while (i < pieceEnd) {
      TextIndex next = i + 1;
      // A surrogate pair becomes one cluster of length 2; a lone surrogate still gets a box of its
      // own.
      if (U16_IS_LEAD(text[size_t(i)]) && next < pieceEnd && U16_IS_TRAIL(text[size_t(next)])) ++next;
      Cluster cluster;
      cluster.start = i;
      cluster.length = next - i;
      cluster.glyphBegin = static_cast<int32>(out.glyphs.size());
      cluster.glyphCount = 1;
      cluster.glyphAdvance = static_cast<float>(advance);
      cluster.advance = static_cast<float>(advance + tracking);
      cluster.segment = segment;
      cluster.kind = IsAllStretchableSpace(text, i, next) ? ClusterKind::kSpace : ClusterKind::kText;
      out.glyphs.push_back(Glyph{0, i, static_cast<float>(advance), 0.0f, 0.0f});
      out.clusters.push_back(cluster);
      i = next;
    }
    return;
  }

  // Clearing also drops the script, language and direction of the previous piece, so they are set
  // afresh below.
  hb_buffer_clear_contents(buffer_);
  // Only the piece is shaped; the text around it serves as context. HarfBuzz numbers clusters from
  // the pointer passed here, which is why contextStart is added back below.
  hb_buffer_add_utf16(buffer_, reinterpret_cast<const uint16_t*>(text.data() + contextStart),
                      static_cast<int>(contextEnd - contextStart), static_cast<unsigned>(pieceStart - contextStart),
                      static_cast<int>(pieceEnd - pieceStart));
  // Supplies the script, which nothing else here sets.
  hb_buffer_guess_segment_properties(buffer_);
  // Lines are set left to right; clusters then come in text order.
  hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
  if (hb_language_t language = LanguageOf(style.language); language != HB_LANGUAGE_INVALID) {
    hb_buffer_set_language(buffer_, language);
  }
  hb_feature_t noKerning{kKernTag, 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  // HarfBuzz applies kerning by default, so a feature is passed only to turn it off.
  hb_shape(face.font, buffer_, style.kerning ? nullptr : &noKerning, style.kerning ? 0 : 1);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
  size_t firstCluster = out.clusters.size();
  // Holds HarfBuzz's own cluster value, as the first cluster's start may have been moved to
  // pieceStart and would then not match its further glyphs.
  TextIndex lastAt = -1;
  for (unsigned g = 0; g < count; ++g) {
    const TextIndex at = contextStart + static_cast<TextIndex>(infos[g].cluster);
    // Glyphs with the same cluster value, such as a base letter and its mark, go into one cluster.
    if (out.clusters.size() == firstCluster || at != lastAt) {
      lastAt = at;
      Cluster cluster;
      // The first cluster takes any characters before it, so the piece is covered from its start.
      cluster.start = out.clusters.size() == firstCluster ? pieceStart : at;
      cluster.glyphBegin = static_cast<int32>(out.glyphs.size());
      cluster.segment = segment;
      out.clusters.push_back(cluster);
    }
    Cluster& cluster = out.clusters.back();
    Glyph glyph;
    glyph.glyphId = infos[g].codepoint;
    glyph.cluster = cluster.start;
    glyph.advance = static_cast<float>(positions[g].x_advance * xScale);
    glyph.xOffset = static_cast<float>(positions[g].x_offset * xScale);
    glyph.yOffset = static_cast<float>(positions[g].y_offset * yScale);
    cluster.glyphCount += 1;
    cluster.glyphAdvance += glyph.advance;
    out.glyphs.push_back(glyph);
  }
  if (out.clusters.size() == firstCluster) {
    // No glyph at all: the piece is still covered, by a cluster that takes no room.
    Cluster cluster;
    cluster.start = pieceStart;
    cluster.glyphBegin = static_cast<int32>(out.glyphs.size());
    cluster.segment = segment;
    cluster.kind = ClusterKind::kIgnorable;
    cluster.length = pieceEnd - pieceStart;
    out.clusters.push_back(cluster);
    return;
  }
  // Each cluster runs to the next one's start; the last to the piece's end.
  for (size_t c = firstCluster; c < out.clusters.size(); ++c) {
    Cluster& cluster = out.clusters[c];
    // Starts 10, 12 and 13 in a piece that ends at 15 give lengths 2, 1 and 2.
    const TextIndex end = c + 1 < out.clusters.size() ? out.clusters[c + 1].start : pieceEnd;
    cluster.length = end - cluster.start;
    // Tracking is added once per cluster, not per glyph, so a ligature or a letter with marks is
    // not pulled apart.
    cluster.advance = static_cast<float>(cluster.glyphAdvance + tracking);
    cluster.kind = IsAllStretchableSpace(text, cluster.start, end) ? ClusterKind::kSpace : ClusterKind::kText;
  }
}

// The text is its own context and starts at 0, so cluster values are indexes into it. The width
// includes the tracking after the last cluster and matches the sum of the returned advances, apart
// from rounding.
std::vector<Glyph> Shaper::ShapeAlone(const std::u16string& text, const LoadedFace& face, const ShapeStyle& style,
                                      double* width) {
  Chunk chunk;
  Shape(text, 0, static_cast<TextIndex>(text.size()), 0, static_cast<TextIndex>(text.size()), face, style, 0, chunk);
  double total = 0.0;
  for (const Cluster& cluster : chunk.clusters) total += cluster.advance;
  if (width) *width = total;
  // Tracking goes to the last glyph of each cluster, as in the runs.
  for (const Cluster& cluster : chunk.clusters) {
    // A cluster without glyphs has no glyph to carry an advance, and glyphBegin - 1 would belong
    // to another cluster.
    if (cluster.glyphCount > 0) {
      chunk.glyphs[size_t(cluster.glyphBegin + cluster.glyphCount - 1)].advance +=
          cluster.advance - cluster.glyphAdvance;
    }
  }
  return std::move(chunk.glyphs);
}

}  // namespace hosttext
