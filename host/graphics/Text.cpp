// Texts of glyph records: their box in text space.
#include "graphics/Text.h"

#include <algorithm>

#include "graphics/Path.h"

namespace qgm {

Ref<Text> Text::Make(Ref<Font> font, const QGMMatrix& charMatrix, std::vector<GlyphRecord> glyphs) {
  if (!font) return nullptr;
  Ref<Text> t(new Text);
  t->fFont = std::move(font);
  t->fCharMatrix = charMatrix;
  t->fGlyphs = std::move(glyphs);
  return t;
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
    QRRect b = cm.Transform(em);
    b.MoveRel(g.x, g.y);
    r = any ? r.Union(b) : b;
    any = true;
  }
  *box = r;
  return true;
}

bool Text::Bounds(const QRMatrix& m, QRRect* out) const {
  QRRect box;
  if (!OrientedBox(&box)) return false;
  *out = m.Transform(box);
  return true;
}

}  // namespace qgm
