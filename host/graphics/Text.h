// The font engine's objects as drawn text carries them: a font with the facts its font dictionary
// answers, and a text of glyph records set in one font at one character matrix. Host-internal.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Dictionary.h"
#include "graphics/Object.h"
#include "host/QRMatrix.h"
#include "host/QRRect.h"

namespace hostfont {
class FontFace;
}

namespace qgm {

// What the font dictionary answers of one font (codes as the font engine numbers them; see ZTProcs.h).
struct FontFacts {
  int32 type = 0;        // engine font type 0-9
  int32 technology = 0;  // engine technology 0-4
  uint32 permissions = 7;
  bool subscriptionDesktop = false;
  int32 status = 0;             // 0 available, 1 another style of the family, 2 missing
  std::string substituteName;   // the name of the font that was asked for when this one stands in
  int32 substituteKind = 0;     // 0 none, 1 another style, 2 another family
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
  // advance of a glyph the face does not give one for.
  double ascent = 0.8, descent = 0.2;
  double defaultAdvance = 0.5;
};

// A font: its dictionary facts and the face that draws it (its advances and outlines; nil when no
// face could be read, the text then has boxes but no outlines).
class Font final : public Object {
 public:
  static constexpr Kind kKind = Kind::kFont;
  static Ref<Font> Make(FontFacts facts, std::shared_ptr<const hostfont::FontFace> face = nullptr);
  const FontFacts& Facts() const { return fFacts; }
  const hostfont::FontFace* Face() const { return fFace.get(); }
  // The glyph's advance in em units.
  double Advance(uint32 glyph) const;
  // The atoms of the names the dictionary answers (nil for an empty name), kept with the font.
  Atom* AskedNameAtom() const { return fAsked.get(); }
  Atom* PostScriptNameAtom() const { return fPostScript.get(); }

 private:
  Font(FontFacts facts, std::shared_ptr<const hostfont::FontFace> face);
  ~Font() override;
  void GiveUpOwned(std::vector<const Object*>& out) override {
    fAsked.GiveTo(out);
    fPostScript.GiveTo(out);
  }
  FontFacts fFacts;
  std::shared_ptr<const hostfont::FontFace> fFace;
  Ref<Atom> fAsked, fPostScript;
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
  // `lacking` holds the glyphs (by position) the font lacks and draws as notdef; may be empty.
  static Ref<Text> Make(Ref<Font> font, const QGMMatrix& charMatrix, std::vector<GlyphRecord> glyphs,
                        std::vector<bool> lacking = {});

  Font* GetFont() const { return fFont.get(); }
  const QGMMatrix& CharMatrix() const { return fCharMatrix; }
  const std::vector<GlyphRecord>& Glyphs() const { return fGlyphs; }
  bool Lacks(size_t i) const { return i < fLacking.size() && fLacking[i]; }
  // The advance of glyph i in text space (along the character matrix's x axis).
  double AdvanceOf(size_t i) const;
  // AdvanceOf of every glyph, in order, as floats.
  void Advances(std::vector<float>* out) const;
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
  std::vector<bool> fLacking;
};

}  // namespace qgm
