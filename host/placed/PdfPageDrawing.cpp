// What a placed PDF page's marks add up to.
#include "placed/PdfPageDrawing.h"

#include <algorithm>
#include <set>

#include "host/PlacedNumbers.h"

namespace hostplaced {
namespace {

using pdf::Family;

// "All" and "None" are reserved colorant names rather than inks, and an unnamed colorant is
// treated like them, so none of these reaches the spot list.
bool IsProcessName(const std::string& n) {
  return n == "Cyan" || n == "Magenta" || n == "Yellow" || n == "Black" || n == "All" || n == "None" ||
         n.empty();
}

// Running totals over a recording. Marks feeds Paint and Space, and a pattern cell leads back into
// Marks, so one Tally must serve the whole page.
struct Tally {
  bool gray = false, rgb = false, cmyk = false, lab = false, icc = false, images = false;
  std::set<std::string> spots;
  double minX = 0, minY = 0;
  int depth = 0;

  // Follows the base links, at most 8 of them, until a family settles the colour model. An
  // ICC-based space over DeviceCMYK sets icc, then goes on to its base and sets cmyk too.
  void Space(const pdf::ColorSpace* s) {
    for (int i = 0; i < 8 && s; ++i, s = s->base.get()) {
      switch (s->family) {
        case Family::kDeviceGray:
        case Family::kCalGray:
          gray = true;
          return;
        case Family::kDeviceRGB:
        case Family::kCalRGB:
          rgb = true;
          return;
        case Family::kDeviceCMYK:
          cmyk = true;
          return;
        case Family::kLab:
          lab = true;
          return;
        case Family::kICCBased:
          icc = true;
          break;
        case Family::kSeparation:
        case Family::kDeviceN:
          // A spot colour prints on its own plate: its alternate is no process colour of the page.
          for (const std::string& c : s->colorants) {
            if (!IsProcessName(c)) spots.insert(c);
          }
          return;
        default:
          break;
      }
    }
  }

  void Paint(const pdf::Paint& p) {
    if (p.kind == pdf::Paint::Kind::kPattern && p.pattern) {
      if (p.pattern->shading) Space(p.pattern->shading->space.get());
      // A cell is a recording whose own paints may be patterns again, so the depth limit ends the
      // recursion.
      if (p.pattern->cell && depth < pdf::kMaxFormDepth) {
        ++depth;
        Marks(*p.pattern->cell);
        --depth;
      }
      // Paint type 2 is an uncoloured tiling pattern: its colour comes from the space under the
      // Pattern space.
      if (p.pattern->paintType == 2 && p.space) Space(p.space->base.get());
      return;
    }
    Space(p.space.get());
  }

  void Marks(const pdf::Recording& r) {
    for (const pdf::PathMark& m : r.paths) {
      if (m.fill) Paint(m.fillPaint);
      if (m.stroke) Paint(m.strokePaint);
    }
    for (const pdf::TextMark& m : r.texts) {
      // Modes 4 to 7 are 0 to 3 with clipping added, so mode 6 counts as 2, fill and stroke. Modes
      // 3 and 7 paint nothing.
      const int32 mode = m.renderMode % 4;
      if (mode == 0 || mode == 2) Paint(m.fillPaint);
      if (mode == 1 || mode == 2) Paint(m.strokePaint);
    }
    for (const pdf::ImageMark& m : r.images) {
      // A stencil mask has no colours of its own, so the fill paint counts and its resolution is
      // left out.
      if (m.imageMask) {
        Paint(m.fillPaint);
        continue;
      }
      Space(m.space.get());
      if (m.ppiX > 0 && m.ppiY > 0) {
        // The first image seeds both minima, which is why the flag is set only afterwards. The two
        // axes are tracked apart and may come from different images.
        minX = images ? std::min(minX, m.ppiX) : m.ppiX;
        minY = images ? std::min(minY, m.ppiY) : m.ppiY;
        images = true;
      }
    }
    for (const pdf::ShadingMark& m : r.shadings) {
      if (m.shading) Space(m.shading->space.get());
    }
    for (const pdf::GroupInfo& g : r.groups) {
      if (g.groupSpace) Space(g.groupSpace.get());
    }
  }
};

}  // namespace

PdfPageDrawing DrawPdfPage(const std::vector<uint8>& bytes, int32 pageIndex,
                           const std::map<std::string, bool>& layerOverrides) {
  PdfPageDrawing out;
  pdf::Options options;
  options.layerOverrides = layerOverrides;
  pdf::Recorder recorder(out.marks, true);
  out.result = pdf::InterpretPage(bytes, pageIndex, options, recorder);
  // On failure the totals keep their defaults, though marks recorded before the failure may
  // remain.
  if (!out.result.ok) return out;
  Tally t;
  t.Marks(out.marks);
  out.colorCode = t.cmyk   ? placednum::kColorCMYK
                  : t.rgb  ? placednum::kColorRGB
                  : t.lab  ? placednum::kColorLab
                  : t.gray ? placednum::kColorGray
                           : placednum::kColorUnknown;
  out.spots.assign(t.spots.begin(), t.spots.end());
  out.ownProfiles = t.icc || out.result.outputIntent;
  out.hasImages = t.images;
  out.minPpiX = t.minX;
  out.minPpiY = t.minY;
  return out;
}

}  // namespace hostplaced
