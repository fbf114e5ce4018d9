// The font engine's objects as drawn text carries them: a font with the facts its font dictionary
// answers, and a text of glyph records set in one font at one character matrix. Host-internal.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "graphics/Object.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

namespace qgm {

// What the font dictionary answers of one font (codes as the font engine numbers them; see ZTProcs.h).
struct FontFacts {
  int32 type = 0;        // engine font type 0-9
  int32 technology = 0;  // engine technology 0-4
  uint32 permissions = 7;
  bool subscriptionDesktop = false;
  int32 status = 0;             // 0 available, 1 missing (drawn with a substitute)
  std::string substituteName;   // the name of the font that was asked for when this one stands in
  std::u16string fullName;      // "Serif Book"
  std::string postScriptName;   // "SerifBook"
  bool cff = false;
  bool kerning = false;  // the font carries kerning
  bool outlines = true;
  bool embedded = false;  // came embedded in placed content
  int32 designAxes = 0;
  uint32 notdefGlyph = 0;
  std::vector<std::pair<int32, int32>> validGlyphRanges;  // first, last (inclusive)
  // Metrics in em units (1 = the font size): the ascent above and descent below the baseline, and the
  // advance of each glyph (missing entries advance by `defaultAdvance`).
  double ascent = 0.8, descent = 0.2;
  std::vector<float> advances;
  double defaultAdvance = 0.5;
  // The font file and face index the rasteriser draws outlines from; empty when unknown.
  std::string file;
  int32 faceIndex = 0;
};

class Font final : public Object {
 public:
  static constexpr Kind kKind = Kind::kFont;
  static Ref<Font> Make(FontFacts facts) { return Ref<Font>(new Font(std::move(facts))); }
  const FontFacts& Facts() const { return fFacts; }
  double Advance(uint32 glyph) const {
    return glyph < fFacts.advances.size() ? fFacts.advances[glyph] : fFacts.defaultAdvance;
  }

 private:
  explicit Font(FontFacts facts) : Object(kKind), fFacts(std::move(facts)) {}
  FontFacts fFacts;
};

// One glyph of a text: its ID and its origin in text space (points).
struct GlyphRecord {
  uint32 glyph = 0;
  float x = 0, y = 0;
};
static_assert(sizeof(GlyphRecord) == 12, "the font engine's 12-byte glyph record");

class Text final : public Object {
 public:
  static constexpr Kind kKind = Kind::kText;
  // `charMatrix` scales a glyph's em square into text space: the size, the horizontal scale and any
  // skew of the run (a 12 pt run at 90% width: 10.8, 0, 0, 12, 0, 0).
  static Ref<Text> Make(Ref<Font> font, const QGMMatrix& charMatrix, std::vector<GlyphRecord> glyphs);

  Font* GetFont() const { return fFont.get(); }
  const QGMMatrix& CharMatrix() const { return fCharMatrix; }
  const std::vector<GlyphRecord>& Glyphs() const { return fGlyphs; }
  // The box of the glyphs' ems (advance by ascent and descent) in text space; false without glyphs.
  bool OrientedBox(QRRect* box) const;
  // That box under m (text space to the caller's).
  bool Bounds(const QRMatrix& m, QRRect* out) const;

 private:
  Text() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override { fFont.GiveTo(out); }

  Ref<Font> fFont;
  QGMMatrix fCharMatrix;
  std::vector<GlyphRecord> fGlyphs;
};

}  // namespace qgm
