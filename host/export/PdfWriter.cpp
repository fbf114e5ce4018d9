// Writing recorded pages as PDF with cairo.
#include "export/PdfWriter.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "font/FontFace.h"
#include "graphics/ColorConvert.h"
#include "graphics/Image.h"
#include "graphics/Text.h"
#include "host/FileReader.h"

namespace hostexport {
namespace {

using qgm::Graphic;
using qgm::ToQRMatrix;

// Groups nested deeper than this draw their leaves flat, so a hostile recording cannot exhaust the
// stack.
constexpr int kMaxGroupDepth = 64;

// cairo takes the six values in this order and computes x' = A*x + C*y + Tx and y' = B*x + D*y +
// Ty.
cairo_matrix_t CairoMatrix(const QRMatrix& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty());
  return c;
}

bool Usable(const QRMatrix& m) {
  const double d = m.A() * m.D() - m.B() * m.C();
  return std::isfinite(d) && std::abs(d) > 1e-12 && std::isfinite(m.Tx()) && std::isfinite(m.Ty());
}

// The font faces of the export's own FreeType library, one per file and face index; cairo keeps a
// reference to each face for as long as the surface uses it.
class FaceCache {
 public:
  FaceCache() { fOk = FT_Init_FreeType(&fLibrary) == 0; }
  // Faces go in the reverse order of their making: cairo's faces refer to FreeType's, and those
  // belong to the library, which is released last.
  ~FaceCache() {
    for (auto& [key, entry] : fFaces) {
      if (entry.cairoFace) cairo_font_face_destroy(entry.cairoFace);
    }
    // cairo may still hold the faces until the surface is finished, which the writer does first.
    for (auto& [key, entry] : fFaces) {
      if (entry.face) FT_Done_Face(entry.face);
    }
    if (fOk) FT_Done_FreeType(fLibrary);
  }
  // The index is part of the key because one font collection file can hold several faces. Null
  // means the face can't be used, and DrawText then draws nothing for that text.
  cairo_font_face_t* Get(const std::filesystem::path& file, int32 index) {
    if (!fOk || file.empty()) return nullptr;
    auto key = std::make_pair(file.string(), index);
    auto it = fFaces.find(key);
    if (it != fFaces.end()) return it->second.cairoFace;
    // The entry is made before the file is read, so a failure is remembered as a null cairoFace
    // and the next request doesn't read the file again. A map doesn't move its entries, so `e` and
    // the bytes inside it keep their address as more fonts are added.
    Entry& e = fFaces[key];
    // Read through the one reader of outside files; FreeType reads the bytes from memory.
    if (FileReader::ReadWhole(file, e.bytes, FileReader::kMaxFontBytes)) return nullptr;
    if (FT_New_Memory_Face(fLibrary, e.bytes.data(), FT_Long(e.bytes.size()), index, &e.face) != 0) {
      e.face = nullptr;
      return nullptr;
    }
    e.cairoFace = cairo_ft_font_face_create_for_ft_face(e.face, 0);
    // cairo reports failure through an error object rather than a null pointer, so the status has
    // to be asked for.
    if (cairo_font_face_status(e.cairoFace) != CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(e.cairoFace);
      e.cairoFace = nullptr;
    }
    return e.cairoFace;
  }

 private:
  struct Entry {
    // FreeType doesn't copy a memory font, so these bytes must outlive `face`. They do, since the
    // map is destroyed after the destructor's body has released the faces.
    std::vector<uint8> bytes;
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
  };
  FT_Library fLibrary = nullptr;
  bool fOk = false;
  std::map<std::pair<std::string, int32>, Entry> fFaces;
};

// Replays a recorded graphic tree on a cairo context. Matrices are multiplied here and passed down
// as `toPage`, while cairo's own matrix stays at identity between items. Strokes, text and images
// set it for themselves inside a save and restore, and code added here must do the same, or later
// paths land in the wrong place.
class PageDrawer {
 public:
  PageDrawer(cairo_t* cr, FaceCache& faces)
      : fCr(cr), fFaces(faces), fRGB(qgm::ColorSpace::MakeDevice(kQGMFamilyRGB, false)) {}

  // `toPage` leads from the space around `g` to the page, and a group puts its own matrix in front
  // of it for its children. Types other than leaf and group draw nothing.
  void Draw(const Graphic& g, const QRMatrix& toPage, int depth) {
    if (g.Type() == kQGMGraphicLeaf) return DrawLeaf(g.Leaf(), toPage, 1.0);
    if (g.Type() != kQGMGraphicGroup) return;
    const Graphic::GroupParts& gp = g.Group();
    const QRMatrix inner = depth < kMaxGroupDepth ? ToQRMatrix(gp.matrix).Then(toPage) : toPage;
    cairo_save(fCr);
    // The clip path lies in the group's own space, so it goes through `inner` like the children.
    // cairo_clip intersects with the clip in force, so nested groups narrow it, and the restore at
    // the end brings the outer clip back.
    if (gp.clip && gp.clip->Type() == kQGMGraphicLeaf && gp.clip->Leaf().path) {
      const Graphic::LeafParts& clip = gp.clip->Leaf();
      if (AddPath(*clip.path, ToQRMatrix(clip.pathMatrix).Then(inner))) {
        cairo_set_fill_rule(
            fCr, (clip.path->Flags() & kQGMPathEvenOdd) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(fCr);
      }
    }
    // The children are drawn together first and then faded once. Two overlapping black squares in
    // a group at 0.5 stay at 50% where they overlap; fading each by itself would give 75% there.
    // An alpha of 1 or more, or below 0, skips this step and draws directly.
    const bool faded = gp.alpha < 1 && gp.alpha >= 0;
    if (faded) cairo_push_group(fCr);
    for (const auto& child : g.Children()) {
      if (child) Draw(*child, inner, depth + 1);
    }
    if (faded) {
      cairo_pop_group_to_source(fCr);
      cairo_paint_with_alpha(fCr, gp.alpha);
    }
    cairo_restore(fCr);
  }

 private:
  // Adds the path (plain paths only) in page space; false when nothing was added.
  bool AddPath(const qgm::Path& path, const QRMatrix& m) {
    if (path.Type() != kQGMPathPlain || !Usable(m)) return false;
    cairo_new_path(fCr);
    const auto& ops = path.Ops();
    const auto& pts = path.Points();
    size_t at = 0;
    // Points are a flat list of x, y pairs that the ops use up in order: one pair for a move or
    // line, three for a curve, none for a close. When the list runs short this answers false and
    // the op is skipped, so nothing is read past the end.
    auto next = [&](double* x, double* y) {
      if (at + 1 >= pts.size()) return false;
      const QRPoint p = m.Transform(QRPoint{pts[at], pts[at + 1]});
      at += 2;
      *x = p.x, *y = p.y;
      return true;
    };
    for (uint8 op : ops) {
      double x[3], y[3];
      switch (op) {
        case kQGMMoveTo:
          if (next(&x[0], &y[0])) cairo_move_to(fCr, x[0], y[0]);
          break;
        case kQGMLineTo:
          if (next(&x[0], &y[0])) cairo_line_to(fCr, x[0], y[0]);
          break;
        case kQGMCurveTo:
          // The && runs left to right, so the two control points are taken before the end point.
          if (next(&x[0], &y[0]) && next(&x[1], &y[1]) && next(&x[2], &y[2]))
            cairo_curve_to(fCr, x[0], y[0], x[1], y[1], x[2], y[2]);
          break;
        case kQGMClosePath:
          cairo_close_path(fCr);
          break;
        default:
          break;
      }
    }
    return true;
  }

  // The paint's colour as RGB; false for a paint that is not a constant colour.
  bool RGBOf(const qgm::Paint& paint, double rgb[3]) const {
    if (paint.Type() != kQGMPaintConstant || !paint.Space() || !fRGB) return false;
    std::vector<float> out;
    qgm::ConvertColor(*paint.Space(), paint.Values().data(), *fRGB, out);
    if (out.size() < 3) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = std::clamp(double(out[size_t(i)]), 0.0, 1.0);
    return true;
  }

  // Chooses by paint first and then by path: image, text, stroke, fill. A leaf without a path or
  // colour paint, or whose colour can't be turned into RGB, is skipped.
  void DrawLeaf(const Graphic::LeafParts& leaf, const QRMatrix& toPage, double) {
    if (!leaf.path || !leaf.colorPaint) return;
    const double alpha = leaf.hasAlpha ? std::clamp(double(leaf.alpha), 0.0, 1.0) : 1.0;
    const QRMatrix pathToPage = ToQRMatrix(leaf.pathMatrix).Then(toPage);
    // Images branch off before RGBOf, which would refuse their paint. They get `toPage` because an
    // image has matrices of its own besides the path's.
    if (leaf.colorPaint->Type() == kQGMPaintImage) return DrawImage(leaf, toPage, alpha);
    double rgb[3];
    if (!RGBOf(*leaf.colorPaint, rgb)) return;
    // The text, stroke and fill below draw with this source, so it has to be set before the
    // branches.
    cairo_set_source_rgba(fCr, rgb[0], rgb[1], rgb[2], alpha);
    const qgm::Path& path = *leaf.path;
    if (path.Type() == kQGMPathText) return DrawText(path, pathToPage);
    if (path.IsStroke()) {
      // Built and stroked under the path's own matrix, so the width is in the path's space.
      if (!Usable(pathToPage)) return;
      const qgm::Path::Style& st = path.GetStyle();
      cairo_save(fCr);
      cairo_matrix_t m = CairoMatrix(pathToPage);
      cairo_set_matrix(fCr, &m);
      // The identity matrix is passed because cairo now applies the path's matrix itself; passing
      // `pathToPage` would apply it twice. With a scale of 2, a line width of 3 comes out 6 points
      // wide.
      if (AddPath(path, QRMatrix())) {
        // A negative width becomes 0.
        cairo_set_line_width(fCr, std::max(0.0f, st.lineWidth));
        cairo_set_line_cap(fCr, st.cap == kQGMRoundCap    ? CAIRO_LINE_CAP_ROUND
                                : st.cap == kQGMSquareCap ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(fCr, st.join == kQGMRoundJoin   ? CAIRO_LINE_JOIN_ROUND
                                 : st.join == kQGMBevelJoin ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
        // A miter is at least as long as the line is wide, so a limit below 1 has no meaning and
        // is raised to 1.
        cairo_set_miter_limit(fCr, std::max(1.0f, st.miterLimit));
        cairo_stroke(fCr);
      }
      cairo_restore(fCr);
      return;
    }
    if (!AddPath(path, pathToPage)) return;
    cairo_set_fill_rule(
        fCr, (path.Flags() & kQGMPathEvenOdd) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(fCr);
  }

  // Glyphs are placed in text space under the text and path matrices, while the character matrix
  // sets their size within it. A character scale of 12 under a page scale of 2 gives 24 point
  // text. The colour is the source that DrawLeaf has set.
  void DrawText(const qgm::Path& path, const QRMatrix& pathToPage) {
    const auto* text = static_cast<const qgm::Text*>(path.Text());
    const qgm::Font* font = text ? text->GetFont() : nullptr;
    const hostfont::FontFace* face = font ? font->Face() : nullptr;
    if (!face || text->Glyphs().empty()) return;
    cairo_font_face_t* cairoFace = fFaces.Get(face->Facts().file, face->Facts().faceIndex);
    const QRMatrix textToPage = ToQRMatrix(path.TextMatrix()).Then(pathToPage);
    const QRMatrix charMatrix = ToQRMatrix(text->CharMatrix());
    if (!cairoFace || !Usable(textToPage) || !Usable(charMatrix)) return;
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(text->Glyphs().size());
    for (size_t i = 0; i < text->Glyphs().size(); ++i) {
      const qgm::GlyphRecord& g = text->Glyphs()[i];
      // A character that the font lacks is shown with the font's own missing-glyph shape, at the
      // position recorded for it.
      glyphs.push_back({text->Lacks(i) ? face->Facts().notdefGlyph : g.glyph, g.x, g.y});
    }
    cairo_save(fCr);
    cairo_matrix_t m = CairoMatrix(textToPage), fm = CairoMatrix(charMatrix);
    cairo_set_matrix(fCr, &m);
    cairo_set_font_face(fCr, cairoFace);
    cairo_set_font_matrix(fCr, &fm);
    cairo_show_glyphs(fCr, glyphs.data(), int(glyphs.size()));
    cairo_restore(fCr);
  }

  // An image in a gray, RGB or CMYK space, converted to RGB, clipped to the leaf's path. Samples of
  // other than 8 bits (a one-bit scan, a 16-bit photo) are read through the image's sampling.
  void DrawImage(const Graphic::LeafParts& leaf, const QRMatrix& toPage, double alpha) {
    const qgm::Paint& paint = *leaf.colorPaint;
    const qgm::Image* image = paint.GetImage();
    if (!image || !image->Space() || !image->Buffer()) return;
    const bool bytes = image->BitsPerComponent() == 8;
    const qgm::ColorSpace& space = *image->Space();
    const int32 family = space.Family();
    if (family != kQGMFamilyGray && family != kQGMFamilyRGB && family != kQGMFamilyCMYK) return;
    const int64 w = image->GetBounds().Width(), h = image->GetBounds().Height();
    const int32 n = space.NumComponents();
    // These checks keep the row reads below inside the buffer. A row needs its bits rounded up to
    // bytes: 10 one-bit gray pixels take (10 + 7) / 8 = 2 bytes, 100 CMYK pixels of 8 bits take
    // 400. The products are 64-bit so they can't wrap, and 30000 stays under cairo's limit of
    // 32767 pixels a side.
    if (w <= 0 || h <= 0 || w > 30000 || h > 30000 || n <= 0 ||
        uint64(image->ByteWidth()) * uint64(h) > image->Buffer()->Size() ||
        (uint64(w) * uint64(n) * uint64(image->BitsPerComponent()) + 7) / 8 > image->ByteWidth())
      return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(w), int(h));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return;
    }
    // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // it may go on using stale contents.
    cairo_surface_flush(surface);
    uint8* dst = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8* src = image->Buffer()->Data();
    if (!fRGB) return;
    std::vector<float> in(static_cast<size_t>(n)), out;
    for (int64 y = 0; y < h; ++y) {
      // Rows are stepped by cairo's stride, which can be larger than the width needs. RGB24 pixels
      // are whole 32-bit values in native byte order with the top byte unused, so they are written
      // as uint32, not byte by byte.
      auto* row = reinterpret_cast<uint32*>(dst + size_t(y) * size_t(stride));
      const uint8* s = src + size_t(y) * image->ByteWidth();
      for (int64 x = 0; x < w; ++x) {
        for (int32 c = 0; c < n; ++c) in[size_t(c)] = bytes ? s[x * n + c] / 255.0f : image->Sample(x, y, c);
        // 8-bit RGB samples are packed as they are, without ConvertColor: 255, 128, 0 becomes
        // 0xFF8000.
        if (bytes && family == kQGMFamilyRGB && n == 3) {
          row[x] = (uint32(s[x * 3]) << 16) | (uint32(s[x * 3 + 1]) << 8) | s[x * 3 + 2];
          continue;
        }
        qgm::ConvertColor(space, in.data(), *fRGB, out);
        // A channel that the conversion didn't deliver counts as 0, and the rest are rounded: 0.5
        // * 255 = 127.5 gives 128.
        auto px = [&](size_t i) {
          return uint32(std::lround(std::clamp(out.size() > i ? out[i] : 0.0f, 0.0f, 1.0f) * 255));
        };
        row[x] = (px(0) << 16) | (px(1) << 8) | px(2);
      }
    }
    cairo_surface_mark_dirty(surface);
    const QRMatrix imageToPage =
        ToQRMatrix(paint.ImageMatrix()).Then(ToQRMatrix(leaf.colorMatrix)).Then(toPage);
    cairo_save(fCr);
    // The clip is built in page space, so it has to come before the image's matrix is set on the
    // context.
    if (leaf.path && AddPath(*leaf.path, ToQRMatrix(leaf.pathMatrix).Then(toPage))) cairo_clip(fCr);
    if (Usable(imageToPage)) {
      // The surface starts at (0, 0) but the image's bounds may not. With bounds starting at (10,
      // 20), the first pixel is moved to (10, 20) before the image's matrices apply.
      cairo_matrix_t m = CairoMatrix(
          QRMatrix::MakeTranslate(image->GetBounds().left, image->GetBounds().top).Then(imageToPage));
      cairo_set_matrix(fCr, &m);
      cairo_set_source_surface(fCr, surface, 0, 0);
      cairo_paint_with_alpha(fCr, alpha);
    }
    cairo_restore(fCr);
    cairo_surface_destroy(surface);
  }

  cairo_t* fCr;
  FaceCache& fFaces;
  qgm::Ref<qgm::ColorSpace> fRGB;
};

// A short write is given to cairo as an error, which stays in the surface's status until WritePdf
// reads it.
cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

// After a failure or a stop the incomplete file stays on disk, and the caller has to remove it, as
// ExportPDF does with its part.
bool WritePdf(const std::vector<RecordedPage>& pages, const PdfSettings& settings,
              const std::filesystem::path& file, const std::function<bool(size_t)>& progress,
              std::string* why) {
  if (pages.empty()) {
    *why = "the document has no page to export";
    return false;
  }
  // The "x" makes fopen fail when the file already exists, so callers must pass a fresh name.
  std::FILE* out = std::fopen(file.c_str(), "wbx");
  if (!out) {
    *why = file.string() + ": cannot be created: " + std::strerror(errno);
    return false;
  }
  bool stopped = false;
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    // Declared before the surface, the cache is destroyed at the end of this block, after the
    // surface has been finished and released. The fonts are shared by the pages.
    FaceCache faces;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(&WriteChunk, out, pages[0].width, pages[0].height);
    cairo_pdf_surface_restrict_to_version(
        surface, settings.version == 15 ? CAIRO_PDF_VERSION_1_5 : CAIRO_PDF_VERSION_1_4);
    if (!settings.title.empty())
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, settings.title.c_str());
    if (!settings.creator.empty())
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, settings.creator.c_str());
    cairo_t* cr = cairo_create(surface);
    // A cairo error stays in the context, so the first one ends the loop and is still there to be
    // read below.
    for (size_t i = 0; i < pages.size() && cairo_status(cr) == CAIRO_STATUS_SUCCESS; ++i) {
      // The size must be set before anything is drawn on the page; pages may differ in size.
      cairo_pdf_surface_set_size(surface, pages[i].width, pages[i].height);
      // A page without a drawing still gets its sheet, left blank.
      if (pages[i].drawing) PageDrawer(cr, faces).Draw(*pages[i].drawing, pages[i].toPage, 0);
      cairo_show_page(cr);
      if (progress && !progress(i + 1)) {
        stopped = true;
        break;
      }
    }
    status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes the fonts and the end of the PDF through WriteChunk, so `out` must still be
    // open, and the surface's status is read afterwards to catch errors from those writes.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
  }
  // fclose writes out what is still buffered, so a full disk may first show here.
  const bool closed = std::fclose(out) == 0;
  // Tested before the status, so a stop is answered with an empty reason even if an error came
  // with it.
  if (stopped) {
    why->clear();
    return false;
  }
  if (status != CAIRO_STATUS_SUCCESS || !closed) {
    *why = file.string() + ": " +
           (status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : "cannot be written");
    return false;
  }
  return true;
}

}  // namespace hostexport
