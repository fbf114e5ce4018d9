// Glyph outlines from the font area's faces, as cairo path segments.
#include "graphics/GlyphOutlines.h"

#include <cairo.h>

#include <vector>

#include "font/FontFace.h"
#include "graphics/Path.h"

namespace qgm {

bool AddGlyphOutlines(cairo_t* cr, const Text& text, const QRMatrix& textToDevice) {
  const Font* font = text.GetFont();
  const hostfont::FontFace* face = font ? font->Face() : nullptr;
  if (!face || !face->Facts().outlines || face->Facts().unitsPerEm <= 0 || text.Glyphs().empty()) return false;
  const double upem = face->Facts().unitsPerEm;
  const QRMatrix charMatrix = ToQRMatrix(text.CharMatrix());
  std::vector<hostfont::OutlineSegment> segments;
  bool any = false;
  for (size_t i = 0; i < text.Glyphs().size(); ++i) {
    const GlyphRecord& g = text.Glyphs()[i];
    // A glyph the font lacks is drawn as its notdef glyph, as the engine draws it.
    const uint32 glyph = text.Lacks(i) ? face->Facts().notdefGlyph : g.glyph;
    if (!face->Outline(glyph, &segments) || segments.empty()) continue;
    // Font units (y up) to the em (y down), the run's character matrix, the glyph's origin, the device.
    const QRMatrix m = QRMatrix(1 / upem, 0, 0, -1 / upem, 0, 0)
                           .Then(charMatrix)
                           .Then(QRMatrix::MakeTranslate(g.x, g.y))
                           .Then(textToDevice);
    QRPoint current;
    for (const hostfont::OutlineSegment& s : segments) {
      const QRPoint end = m.Transform(QRPoint{s.x[0], s.y[0]});
      switch (s.kind) {
        case hostfont::OutlineSegment::Kind::kMove:
          cairo_close_path(cr);
          cairo_move_to(cr, end.x, end.y);
          current = end;
          break;
        case hostfont::OutlineSegment::Kind::kLine:
          cairo_line_to(cr, end.x, end.y);
          current = end;
          break;
        case hostfont::OutlineSegment::Kind::kQuadratic: {
          // The control point comes first, the end point last.
          const QRPoint c = m.Transform(QRPoint{s.x[0], s.y[0]});
          const QRPoint e = m.Transform(QRPoint{s.x[1], s.y[1]});
          cairo_curve_to(cr, current.x + 2.0 / 3 * (c.x - current.x), current.y + 2.0 / 3 * (c.y - current.y),
                         e.x + 2.0 / 3 * (c.x - e.x), e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
          current = e;
          break;
        }
        case hostfont::OutlineSegment::Kind::kCubic: {
          const QRPoint a = m.Transform(QRPoint{s.x[0], s.y[0]});
          const QRPoint b = m.Transform(QRPoint{s.x[1], s.y[1]});
          const QRPoint e = m.Transform(QRPoint{s.x[2], s.y[2]});
          cairo_curve_to(cr, a.x, a.y, b.x, b.y, e.x, e.y);
          current = e;
          break;
        }
      }
    }
    cairo_close_path(cr);
    any = true;
  }
  return any;
}

}  // namespace qgm
