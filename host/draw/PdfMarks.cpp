// Placed PDF marks as recording leaves and groups.
#include "draw/PdfMarks.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "draw/PlacedImages.h"
#include "graphics/Graphic.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "graphics/Path.h"
#include "graphics/Text.h"

namespace hostdraw {
namespace {

namespace pdf = hostplaced::pdf;
using qgm::Ref;

QRMatrix ToQR(const pdf::Matrix& m) { return QRMatrix(m.a, m.b, m.c, m.d, m.e, m.f); }

// The position of a name in kModes is the code returned, so the order of the table must not
// change: "Multiply" gives 1, "Luminosity" 15.
int32 BlendCode(const std::string& name) {
  static const char* const kModes[] = {
      "Normal", "Multiply", "Screen",     "Overlay",   "SoftLight", "HardLight",  "ColorDodge", "ColorBurn",
      "Darken", "Lighten",  "Difference", "Exclusion", "Hue",       "Saturation", "Color",      "Luminosity"};
  for (int32 i = 0; i < int32(std::size(kModes)); ++i) {
    if (name == kModes[i]) return i;
  }
  return kQGMBlendNormal;  // "Compatible" and unknown names
}

uint32 IntentCode(const std::string& name) {
  if (name == "Perceptual") return kQGMIntentPerceptual;
  if (name == "Saturation") return kQGMIntentSaturation;
  if (name == "AbsoluteColorimetric") return kQGMIntentAbsolute;
  return kQGMIntentRelative;
}

// A number that is not finite becomes 0 instead of being dropped, so the count still matches the
// components or coordinates the callers check.
std::vector<float> Floats(const std::vector<double>& v) {
  std::vector<float> out;
  out.reserve(v.size());
  for (double d : v) out.push_back(std::isfinite(d) ? float(d) : 0.0f);
  return out;
}

// Moves and lines add two numbers to points, curves six and closes none, so ops and points must be
// filled together. Gives nil when a line or curve comes before the first move; Append and
// BeginClip deal with that.
Ref<qgm::Path> PathOf(const pdf::Path& path, uint32 flags, const pdf::StateFacts& state) {
  std::vector<uint8> ops;
  std::vector<float> points;
  ops.reserve(path.size());
  bool open = false;
  for (const pdf::PathSegment& s : path) {
    switch (s.op) {
      case pdf::PathSegment::Op::kMove:
        ops.push_back(kQGMMoveTo);
        points.insert(points.end(), {float(s.pts[0]), float(s.pts[1])});
        open = true;
        break;
      case pdf::PathSegment::Op::kLine:
        if (!open) return nullptr;
        ops.push_back(kQGMLineTo);
        points.insert(points.end(), {float(s.pts[0]), float(s.pts[1])});
        break;
      case pdf::PathSegment::Op::kCurve:
        if (!open) return nullptr;
        ops.push_back(kQGMCurveTo);
        for (int i = 0; i < 6; ++i) points.push_back(float(s.pts[i]));
        break;
      case pdf::PathSegment::Op::kClose:
        // open stays true after a close, since PDF lets a line or curve go on from the closed
        // subpath's start. A close with nothing before it is dropped.
        if (open) ops.push_back(kQGMClosePath);
        break;
    }
  }
  qgm::Path::Style style;
  style.lineWidth = float(state.lineWidth);
  style.cap = state.lineCap;
  style.join = state.lineJoin;
  style.miterLimit = float(state.miterLimit);
  return qgm::Path::MakePlain(std::move(ops), std::move(points), flags, style);
}

Ref<qgm::Path> Rect(double x0, double y0, double x1, double y1) {
  return qgm::Path::MakePlain(
      {kQGMMoveTo, kQGMLineTo, kQGMLineTo, kQGMLineTo, kQGMClosePath},
      {float(x0), float(y0), float(x1), float(y0), float(x1), float(y1), float(x0), float(y1)}, 0, {});
}

// The engine's font facts of a placed PDF's font, as far as the file tells them.
qgm::FontFacts FontFactsOf(const pdf::FontInfo& f) {
  qgm::FontFacts facts;
  const std::string& t = f.subtype == "Type0" ? f.descendantSubtype : f.subtype;
  // Engine types and technologies (host/FontNumbers.h).
  if (t == "TrueType" || t == "CIDFontType2") {
    facts.type = 1, facts.technology = 1;
  } else if (t == "CIDFontType0") {
    facts.type = 2, facts.technology = 0;
  } else if (t == "Type3") {
    facts.type = 8, facts.technology = 3;
  } else {
    facts.type = 0, facts.technology = 0;  // Type1, MMType1
  }
  facts.embedded = f.embedded;
  facts.status = f.embedded ? 0 : 2;  // a font the file does not carry is drawn without its glyphs
  const std::string name = f.subsetTag.empty() ? f.baseName : f.subsetTag + "+" + f.baseName;
  facts.postScriptName = name;
  facts.fullName.assign(name.begin(), name.end());
  facts.outlines = false;  // drawn as the glyphs' boxes: the host reads no embedded font programs
  return facts;
}

// Turns the events of a replay into groups and leaves on the port. Each begin opens one port group
// and each end closes one, whatever the event carries, so the nesting carries over. The port is
// held by reference and must outlive the sink.
class PortSink final : public pdf::MarkSink {
 public:
  // `toDrawing`: the page's user space to the port's parent space.
  PortSink(qgm::CapturePort& port, const QRMatrix& toDrawing, const double cropBox[4])
      : fPort(port), fToDrawing(toDrawing) {
    std::copy(cropBox, cropBox + 4, fCrop);
  }

  void BeginGroup(const pdf::GroupInfo& g) override {
    qgm::Graphic::GroupParts parts;
    // Other kinds still open a group, with its default settings, so that EndGroup has one to
    // close.
    if (g.kind == pdf::GroupInfo::Kind::kTransparency) {
      parts.isolated = g.isolated;
      parts.knockout = g.knockout;
      parts.blendSpace = RecordingSpace(g.groupSpace.get());
      parts.alpha = float(g.state.fillAlpha);
      parts.blendMode = BlendCode(g.state.blendMode);
    }
    fPort.BeginGroup(std::move(parts));
  }
  void EndGroup() override { fPort.EndGroup(); }

  void BeginClip(const pdf::Path& path, const pdf::Matrix& ctm, bool evenOdd) override {
    qgm::Graphic::LeafParts clip;
    clip.path = PathOf(path, evenOdd ? kQGMPathEvenOdd : 0, {});
    clip.pathMatrix = qgm::ToQGMMatrix(ToQR(ctm).Then(fToDrawing));
    qgm::Graphic::GroupParts parts;
    // The group opens even when PathOf gave nil, because EndClip closes one in any case.
    if (clip.path) parts.clip = qgm::Graphic::MakeLeaf(std::move(clip));
    fPort.BeginGroup(std::move(parts));
  }
  void EndClip() override { fPort.EndGroup(); }

  void OnPath(const pdf::PathMark& m) override {
    const QRMatrix t = ToQR(m.ctm).Then(fToDrawing);
    if (m.fill)
      Leaf(PathOf(m.path, m.evenOdd ? kQGMPathEvenOdd : 0, m.state), t, m.fillPaint, m.ctm, m.state, false);
    if (m.stroke) Leaf(PathOf(m.path, kQGMPathStroke, m.state), t, m.strokePaint, m.ctm, m.state, true);
  }

  void OnImage(const pdf::ImageMark& m) override {
    const QRMatrix t = ToQR(m.ctm).Then(fToDrawing);
    qgm::Graphic::LeafParts leaf;
    leaf.path = Rect(0, 0, 1, 1);
    leaf.pathMatrix = leaf.colorMatrix = leaf.alphaMatrix = qgm::ToQGMMatrix(t);
    // Image pixels (rows from the top) onto the unit square (y up).
    const QGMMatrix pixels{float(1.0 / m.width), 0, 0, float(-1.0 / m.height), 0, 1};
    Ref<qgm::ColorSpace> space =
        m.imageMask ? qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false) : RecordingSpace(m.space.get());
    if (!space) space = qgm::ColorSpace::MakeDevice(kQGMFamilyRGB, false);  // a JPX image's own space
    Ref<qgm::Image> image = PdfImage(m, space);
    if (!image) return;
    // A mask brings no colours: the fill paint gives the colour and the image goes in as alpha,
    // under the alphaMatrix set above.
    if (m.imageMask) {
      leaf.colorPaint = PaintOf(m.fillPaint, m.ctm);
      leaf.alphaPaint = qgm::Paint::MakeImage(image, pixels);
    } else {
      // pixels flips the rows: in an image 100 rows high, row 0 lands at y 1, row 25 at 0.75 and
      // row 100 at 0.
      leaf.colorPaint = qgm::Paint::MakeImage(image, pixels);
    }
    Settings(&leaf, m.state, false);
    Append(std::move(leaf));
  }

  void OnText(const pdf::TextMark& m) override {
    // PDF's modes 4 to 7 paint like 0 to 3 and also add to the clip; only the painting part
    // matters here, so 6 becomes 2, fill and stroke.
    const int32 mode = m.renderMode % 4;
    if (mode == 3 || m.glyphs.empty()) return;  // invisible text paints nothing
    qgm::FontFacts facts = m.font ? FontFactsOf(*m.font) : qgm::FontFacts{};
    Ref<qgm::Font> font = FontOf(m.font.get(), facts);
    std::vector<qgm::GlyphRecord> glyphs;
    glyphs.reserve(m.glyphs.size());
    for (const auto& g : m.glyphs) glyphs.push_back({g.code, float(g.x), 0});
    const double th = m.horizontalScale / 100;
    // Size 12 at 50 percent horizontal scale with rise 3 gives {6, 0, 0, 12, 0, 3}: only the width
    // shrinks.
    const QGMMatrix charMatrix{float(m.fontSize * th), 0, 0, float(m.fontSize), 0, float(m.rise)};
    Ref<qgm::Text> text = qgm::Text::Make(font, charMatrix, std::move(glyphs));
    if (!text) return;
    const QRMatrix textToDrawing = ToQR(m.textMatrix).Then(fToDrawing);
    // Up to two leaves share one text, the fill before the stroke. Mode 0 skips the stroke pass,
    // mode 1 the fill pass, mode 2 neither.
    for (bool stroke : {false, true}) {
      if (stroke ? !(mode == 1 || mode == 2) : !(mode == 0 || mode == 2)) continue;
      qgm::Graphic::LeafParts leaf;
      leaf.path =
          qgm::Path::MakeText(qgm::Ref<qgm::Object>(Ref<qgm::Text>(text)), qgm::ToQGMMatrix(textToDrawing),
                              float(m.state.lineWidth), stroke ? kQGMPathStroke : 0);
      leaf.colorPaint = PaintOf(stroke ? m.strokePaint : m.fillPaint, m.ctm);
      leaf.colorMatrix = qgm::ToQGMMatrix(ToQR(m.ctm).Then(fToDrawing));
      Settings(&leaf, m.state, stroke);
      Append(std::move(leaf));
    }
  }

  void OnShading(const pdf::ShadingMark& m) override {
    // A shading fills the area the clips leave: the page's crop box.
    qgm::Graphic::LeafParts leaf;
    // The crop box is in page user space, so the path takes fToDrawing alone; the shading's
    // coordinates are subject to the CTM, so the colour matrix includes it.
    leaf.path = Rect(fCrop[0], fCrop[1], fCrop[2], fCrop[3]);
    leaf.pathMatrix = qgm::ToQGMMatrix(fToDrawing);
    leaf.colorPaint = ShadingPaint(*m.shading);
    leaf.colorMatrix = qgm::ToQGMMatrix(ToQR(m.ctm).Then(fToDrawing));
    Settings(&leaf, m.state, false);
    Append(std::move(leaf));
  }

 private:
  // The one place where a leaf without path or paint is dropped, so callers pass on nil results
  // unchecked.
  void Append(qgm::Graphic::LeafParts leaf) {
    if (!leaf.path || !leaf.colorPaint) return;
    fPort.AppendLeaf(qgm::Graphic::MakeLeaf(std::move(leaf)));
  }

  // Alpha, overprint mode and blend mode are marked as present only where they depart from the
  // plain case; the intent is set on every leaf. Images and shadings count as fills here.
  void Settings(qgm::Graphic::LeafParts* leaf, const pdf::StateFacts& s, bool stroke) {
    const double alpha = stroke ? s.strokeAlpha : s.fillAlpha;
    if (alpha < 1) leaf->hasAlpha = true, leaf->alpha = float(alpha);
    leaf->overprint = stroke ? s.overprintStroke : s.overprintFill;
    if (leaf->overprint) leaf->hasOverprintMode = true, leaf->overprintMode = s.overprintMode;
    const int32 blend = BlendCode(s.blendMode);
    if (blend != kQGMBlendNormal) leaf->hasBlendMode = true, leaf->blendMode = blend;
    leaf->hasIntent = true;
    leaf->intent = IntentCode(s.renderingIntent);
  }

  void Leaf(Ref<qgm::Path> path, const QRMatrix& t, const pdf::Paint& paint, const pdf::Matrix& ctm,
            const pdf::StateFacts& state, bool stroke) {
    qgm::Graphic::LeafParts leaf;
    leaf.path = std::move(path);
    leaf.pathMatrix = leaf.colorMatrix = qgm::ToQGMMatrix(t);
    leaf.colorPaint = PaintOf(paint, ctm);
    // PDF ties a pattern to the page's default space, not to the CTM in force, so a pattern's
    // colour matrix leaves the CTM out.
    if (paint.kind == pdf::Paint::Kind::kPattern && paint.pattern)
      leaf.colorMatrix = qgm::ToQGMMatrix(fToDrawing);
    Settings(&leaf, state, stroke);
    Append(std::move(leaf));
  }

  // Axial shadings (type 2) need four coordinates, two points; radial ones (type 3) need six, two
  // centres each followed by its radius. Nil, without a usable space, makes Append drop the mark.
  Ref<qgm::Paint> ShadingPaint(const pdf::Shading& s) {
    Ref<qgm::ColorSpace> space = RecordingSpace(s.space.get());
    if (!space) return nullptr;
    std::vector<qgm::Paint::Stop> stops;
    for (const auto& stop : s.stops) stops.push_back({float(stop.position), Floats(stop.values)});
    const std::vector<float> coords = Floats(s.coords);
    Ref<qgm::Paint> p;
    if (s.type == 2 && coords.size() == 4 && !stops.empty())
      p = qgm::Paint::MakeAxial(space, coords.data(), std::move(stops), s.extend[0], s.extend[1]);
    else if (s.type == 3 && coords.size() == 6 && !stops.empty())
      p = qgm::Paint::MakeRadial(space, coords.data(), std::move(stops), s.extend[0], s.extend[1]);
    if (p) return p;
    // Function and mesh shadings, and shadings whose colours could not be evaluated, are kept by type.
    return qgm::Paint::MakeOther(s.type == 1 ? kQGMPaintFunctionShading : kQGMPaintMeshShading, space);
  }

  Ref<qgm::Paint> PaintOf(const pdf::Paint& p, const pdf::Matrix& ctm) {
    (void)ctm;
    if (p.kind == pdf::Paint::Kind::kPattern && p.pattern) {
      const pdf::Pattern& pattern = *p.pattern;
      if (pattern.patternType == 2 && pattern.shading) {
        Ref<qgm::Paint> shading = ShadingPaint(*pattern.shading);
        return shading;
      }
      // The cell's marks recorded as a group of their own, in pattern space.
      Ref<qgm::Graphic> cell = qgm::Graphic::MakeGroup();
      if (pattern.cell) {
        Ref<qgm::CapturePort> cellPort = qgm::CapturePort::Make(cell);
        // The cell is replayed through a sink of its own: the identity matrix keeps its marks in
        // pattern space, and the pattern's box serves as the crop box, so a shading inside fills
        // the cell. Nested patterns come through here again.
        PortSink inner(*cellPort, QRMatrix(), pattern.bbox);
        pattern.cell->Replay(inner);
      }
      return qgm::Paint::MakePattern(cell, qgm::ToQGMMatrix(ToQR(pattern.matrix)));
    }
    Ref<qgm::ColorSpace> space = RecordingSpace(p.space.get());
    std::vector<float> values = Floats(p.values);
    if (space && int32(values.size()) == space->NumColorComponents()) {
      if (Ref<qgm::Paint> c = qgm::Paint::MakeConstant(space, values)) return c;
    }
    // Last resort for a colour that cannot be built: a gray of 0 rather than nil, so the mark is
    // still recorded.
    return qgm::Paint::MakeConstant(qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false), {0});
  }

  // Kept by the address of the font's facts, so all text in one font shares one Font object while
  // the sink lives. Text without a font shares the entry for null.
  Ref<qgm::Font> FontOf(const pdf::FontInfo* info, const qgm::FontFacts& facts) {
    auto it = fFonts.find(info);
    if (it != fFonts.end()) return it->second;
    Ref<qgm::Font> font = qgm::Font::Make(facts);
    fFonts[info] = font;
    return font;
  }

  qgm::CapturePort& fPort;
  QRMatrix fToDrawing;
  double fCrop[4];
  std::map<const pdf::FontInfo*, Ref<qgm::Font>> fFonts;
};

}  // namespace

// Calibrated spaces become device spaces of the same kind, and base spaces are turned by calling
// this again. Nil means no space: none given, a pattern space, or an indexed one without a base.
Ref<qgm::ColorSpace> RecordingSpace(const pdf::ColorSpace* s) {
  if (!s) return nullptr;
  switch (s->family) {
    case pdf::Family::kDeviceGray:
    case pdf::Family::kCalGray:
      return qgm::ColorSpace::MakeDevice(kQGMFamilyGray, false);
    case pdf::Family::kDeviceRGB:
    case pdf::Family::kCalRGB:
      return qgm::ColorSpace::MakeDevice(kQGMFamilyRGB, false);
    case pdf::Family::kDeviceCMYK:
      return qgm::ColorSpace::MakeDevice(kQGMFamilyCMYK, false);
    case pdf::Family::kLab:
      return qgm::ColorSpace::MakeDevice(kQGMFamilyLab, false);
    case pdf::Family::kICCBased:
      // Chosen by the number of components, not the profile: 1 is gray, 4 CMYK and anything else
      // RGB.
      return qgm::ColorSpace::MakeDevice(s->components == 1   ? kQGMFamilyGray
                                         : s->components == 4 ? kQGMFamilyCMYK
                                                              : kQGMFamilyRGB,
                                         false);
    case pdf::Family::kIndexed: {
      Ref<qgm::ColorSpace> base = RecordingSpace(s->base.get());
      if (!base) return nullptr;
      // hival is the highest index, so a hival of 255 makes 256 entries.
      return qgm::ColorSpace::MakeIndexed(base, s->hival + 1, s->lookup);
    }
    case pdf::Family::kSeparation:
      return qgm::ColorSpace::MakeSeparation(s->colorants.empty() ? std::string() : s->colorants[0],
                                             RecordingSpace(s->base.get()), false,
                                             Floats(s->alternateAtFull));
    case pdf::Family::kDeviceN:
      return qgm::ColorSpace::MakeDeviceN(s->colorants, RecordingSpace(s->base.get()), false);
    case pdf::Family::kPattern:
      break;
  }
  return nullptr;
}

// Flips, turns, scales, then moves, in that order. With a crop box of 0 0 200 100 turned by 90,
// the lower left corner (0, 0) goes to (0, 100) by the flip and to (0, 0) by the turn, the top
// left, as a clockwise turn wants; the box is then 100 wide and 200 high.
QRMatrix PageToBounds(const double c[4], int32 rotate, const QRRect& bounds) {
  const double w = c[2] - c[0], h = c[3] - c[1];
  if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) return QRMatrix();
  // The page's user space to a y-down box at the origin, turned as the page shows.
  QRMatrix toBox(1, 0, 0, -1, -c[0], c[3]);
  double bw = w, bh = h;
  // Brings a rotation into 0 to 359: -90 becomes 270 and 450 becomes 90. Angles that are no
  // quarter turn leave the page unturned.
  switch (((rotate % 360) + 360) % 360) {
    case 90:
      toBox = toBox.Then(QRMatrix(0, 1, -1, 0, h, 0)), bw = h, bh = w;
      break;
    case 180:
      toBox = toBox.Then(QRMatrix(-1, 0, 0, -1, w, h));
      break;
    case 270:
      toBox = toBox.Then(QRMatrix(0, -1, 1, 0, 0, w)), bw = h, bh = w;
      break;
    default:
      break;
  }
  // Width and height scale separately, so a page of other proportions is stretched to fill the
  // bounds.
  return toBox.Then(QRMatrix::MakeScale(bounds.Width() / bw, bounds.Height() / bh))
      .Then(QRMatrix::MakeTranslate(bounds.Left(), bounds.Top()));
}

void DrawPdfPage(qgm::CapturePort& port, const hostplaced::PdfPageDrawing& page, const QRRect& bounds,
                 const QRMatrix& m) {
  const QRMatrix toDrawing = PageToBounds(page.result.cropBox, page.result.rotate, bounds).Then(m);
  // The page shows inside its crop box, which fills the content's bounds.
  qgm::Graphic::LeafParts clip;
  clip.path = qgm::Path::MakeRect(bounds, 0, {});
  // bounds are already in the coordinates m starts from, so the clip does not go through
  // toDrawing.
  clip.pathMatrix = qgm::ToQGMMatrix(m);
  qgm::Graphic::GroupParts parts;
  parts.clip = qgm::Graphic::MakeLeaf(std::move(clip));
  // Noted before the clip group opens, so the closing loop ends that group and also those the
  // replay left open.
  const size_t depth = port.Depth();
  port.BeginGroup(std::move(parts));
  PortSink sink(port, toDrawing, page.result.cropBox);
  page.marks.Replay(sink);
  while (port.Depth() > depth) port.EndGroup();
}

}  // namespace hostdraw
