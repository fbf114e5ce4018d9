// Glyph outlines from FreeType, decomposed into cairo path segments.
#include "graphics/GlyphOutlines.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Path.h"
#include "host/FileReader.h"

namespace qgm {
namespace {

struct Face {
  std::vector<uint8> bytes;  // FreeType reads the face from here for its whole life
  FT_Face face = nullptr;
};

struct Faces {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int32>, std::unique_ptr<Face>> faces;

  static Faces& Get() {
    static auto* f = new Faces;  // faces are kept for the process: the set of fonts drawn is small
    return *f;
  }
  // Nil when the file cannot be read or is no font.
  FT_Face Open(const std::string& file, int32 index) {
    if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
    auto key = std::make_pair(file, index);
    if (auto it = faces.find(key); it != faces.end()) return it->second ? it->second->face : nullptr;
    auto face = std::make_unique<Face>();
    if (FileReader::ReadWhole(file, face->bytes, FileReader::kMaxFontBytes) ||
        FT_New_Memory_Face(library, face->bytes.data(), FT_Long(face->bytes.size()), index, &face->face) != 0) {
      faces[key] = nullptr;
      return nullptr;
    }
    FT_Face f = face->face;
    faces[key] = std::move(face);
    return f;
  }
};

struct Decompose {
  cairo_t* cr;
  QRMatrix m;  // font units to device
  QRPoint current;
};

QRPoint Map(const Decompose* d, const FT_Vector* v) { return d->m.Transform(QRPoint{double(v->x), double(v->y)}); }

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  cairo_close_path(d->cr);
  d->current = Map(d, to);
  cairo_move_to(d->cr, d->current.x, d->current.y);
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  d->current = Map(d, to);
  cairo_line_to(d->cr, d->current.x, d->current.y);
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  // The quadratic arc as the cubic that traces it.
  const QRPoint c = Map(d, control), e = Map(d, to), s = d->current;
  cairo_curve_to(d->cr, s.x + 2.0 / 3 * (c.x - s.x), s.y + 2.0 / 3 * (c.y - s.y), e.x + 2.0 / 3 * (c.x - e.x),
                 e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
  d->current = e;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decompose*>(user);
  const QRPoint a = Map(d, c1), b = Map(d, c2), e = Map(d, to);
  cairo_curve_to(d->cr, a.x, a.y, b.x, b.y, e.x, e.y);
  d->current = e;
  return 0;
}

}  // namespace

bool AddGlyphOutlines(cairo_t* cr, const Text& text, const QRMatrix& textToDevice) {
  const Font* font = text.GetFont();
  if (!font || font->Facts().file.empty() || text.Glyphs().empty()) return false;
  Faces& faces = Faces::Get();
  std::lock_guard lock(faces.mutex);
  FT_Face face = faces.Open(font->Facts().file, font->Facts().faceIndex);
  if (!face || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
  const double upem = face->units_per_EM;
  const QRMatrix charMatrix = ToQRMatrix(text.CharMatrix());
  static const FT_Outline_Funcs kFuncs = {&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
  bool any = false;
  for (const GlyphRecord& g : text.Glyphs()) {
    // A glyph the font lacks is drawn as its notdef glyph, as the engine draws it.
    const FT_UInt gid = g.glyph < FT_UInt(face->num_glyphs) ? g.glyph : 0;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) continue;
    // Font units (y up) to the em (y down), the run's character matrix, the glyph's origin, the device.
    Decompose d{cr, QRMatrix(1 / upem, 0, 0, -1 / upem, 0, 0)
                        .Then(charMatrix)
                        .Then(QRMatrix::MakeTranslate(g.x, g.y))
                        .Then(textToDevice),
                {}};
    cairo_new_sub_path(cr);
    if (FT_Outline_Decompose(&face->glyph->outline, &kFuncs, &d) == 0) any = true;
    cairo_close_path(cr);
  }
  return any;
}

}  // namespace qgm
