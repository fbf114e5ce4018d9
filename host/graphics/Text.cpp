// Texts of glyph records: their box in text space.
#include "graphics/Text.h"

#include <algorithm>

#include <cmath>

#include "font/FontFace.h"
#include "graphics/Path.h"

namespace qgm {

Font::Font(FontFacts facts, std::shared_ptr<const hostfont::FontFace> face)
    : Object(kKind), fFacts(std::move(facts)), fFace(std::move(face)) {
  if (!fFacts.substituteName.empty()) fAsked = Atom::Make(fFacts.substituteName);
  if (!fFacts.postScriptName.empty()) fPostScript = Atom::Make(fFacts.postScriptName);
}
Font::~Font() = default;

Ref<Font> Font::Make(FontFacts facts, std::shared_ptr<const hostfont::FontFace> face) {
  // A face that can't be read is dropped here, so a Font holds either a face that was readable
  // when it was made or none.
  if (face && !face->IsReadable()) face = nullptr;
  return Ref<Font>(new Font(std::move(facts), std::move(face)));
}

double Font::Advance(uint32 glyph) const {
  // Without a face, or with an em size that can't be a divisor, every glyph gets the default
  // advance.
  if (!fFace || fFace->Facts().unitsPerEm <= 0) return fFacts.defaultAdvance;
  const int32 a = fFace->Advance(glyph);
  // A negative advance means the face gives none for this glyph. Otherwise font units become em
  // units: 600 at 1000 units per em is 0.6.
  return a < 0 ? fFacts.defaultAdvance : double(a) / fFace->Facts().unitsPerEm;
}

Ref<Text> Text::Make(Ref<Font> font, const QGMMatrix& charMatrix, std::vector<GlyphRecord> glyphs,
                     std::vector<bool> lacking) {
  // The other methods use fFont unchecked, so no Text is made without a font.
  if (!font) return nullptr;
  Ref<Text> t(new Text);
  t->fFont = std::move(font);
  t->fCharMatrix = charMatrix;
  t->fGlyphs = std::move(glyphs);
  // Matches the flags to the glyphs by position: missing ones become false, surplus ones are cut.
  lacking.resize(t->fGlyphs.size(), false);
  t->fLacking = std::move(lacking);
  return t;
}

double Text::AdvanceOf(size_t i) const {
  if (i >= fGlyphs.size()) return 0;
  // With the matrix 10.8, 0, 0, 12, 0, 0 an advance of 0.5 em gives 5.4. The length taken below
  // also covers a rotated x axis, and is never negative.
  const QRPoint v = ToQRMatrix(fCharMatrix).TransformDistance(QRPoint{fFont->Advance(fGlyphs[i].glyph), 0});
  return std::hypot(v.x, v.y);
}

void Text::Advances(std::vector<float>* out) const {
  out->clear();
  out->reserve(fGlyphs.size());
  // As AdvanceOf, with the matrix made once: the distance (advance, 0) through it.
  const QRMatrix cm = ToQRMatrix(fCharMatrix);
  const double a = cm.A(), b = cm.B(), c = cm.C(), d = cm.D();
  for (const GlyphRecord& g : fGlyphs) {
    const double advance = fFont->Advance(g.glyph);
    out->push_back(float(std::hypot(a * advance + c * 0.0, b * advance + d * 0.0)));
  }
}

bool Text::OrientedBox(QRRect* box) const {
  if (fGlyphs.empty()) return false;
  const QRMatrix cm = ToQRMatrix(fCharMatrix);
  const FontFacts& f = fFont->Facts();
  bool any = false;
  QRRect r;
  for (const GlyphRecord& g : fGlyphs) {
    // The glyph's em box: from its origin to its advance, ascent above and descent below the
    // baseline (y grows downwards).
    const QRRect em(0, -f.ascent, fFont->Advance(g.glyph), f.descent);
    // At that same matrix, ascent 0.8, descent 0.2 and advance 0.5 give a box from (0, -9.6) to
    // (5.4, 2.4), which is then moved to the glyph's origin.
    QRRect b = cm.Transform(em);
    b.MoveRel(g.x, g.y);
    // The first box replaces r, so the default rectangle never enters the union.
    r = any ? r.Union(b) : b;
    any = true;
  }
  *box = r;
  return true;
}

bool Text::Bounds(const QRMatrix& m, QRRect* out) const {
  QRRect box;
  // Without glyphs, out keeps its old value.
  if (!OrientedBox(&box)) return false;
  *out = m.Transform(box);
  return true;
}

}  // namespace qgm
