// The content of a PDF page interpreted into marks of its own: paths filled and stroked with their
// colour spaces (device, calibrated, ICC-based, Lab, separation, DeviceN, indexed, pattern), images
// with the resolution they are drawn at, text with its fonts (subtype, embedding, subset prefix,
// base name, glyph codes and widths), shadings, tiling and shading patterns, transparency groups,
// soft masks and blend modes from the graphics states, and overprint with its mode. Content in a
// layer that is off (the file's default, or the document's override) is left out. An operator or
// a resource the interpreter does not handle is skipped and counted; the caps below bound the
// bytes decoded, the operators run and the nesting of forms, so hostile content ends with a
// reason, never a crash or a hang. Builds as C++17 (the fuzz targets).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

namespace hostplaced {
namespace pdf {

// ---- Caps ----------------------------------------------------------------------------------------

// Decoded content of one page (its streams, its forms', patterns' and Type 3 glyphs' streams,
// inline images included); what lies beyond is not interpreted.
inline constexpr uint64 kMaxContentBytes = uint64(32) << 20;
// Operators interpreted on one page.
inline constexpr uint64 kMaxOperators = uint64(4) << 20;
// Forms, patterns and Type 3 glyphs within one another.
inline constexpr int kMaxFormDepth = 16;
// Segments of one path, operands on the stack, q without Q.
inline constexpr size_t kMaxPathSegments = size_t(1) << 20;
inline constexpr size_t kMaxOperands = 4096;
inline constexpr size_t kMaxStateDepth = 256;
// Decoded image samples handed to a sink that asks for them, per page.
inline constexpr uint64 kMaxImageSampleBytes = uint64(256) << 20;

// ---- Geometry ------------------------------------------------------------------------------------

// x' = a x + c y + e, y' = b x + d y + f (PDF's order).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This matrix, then `outer`.
  Matrix Then(const Matrix& outer) const;
  void Apply(double x, double y, double* ox, double* oy) const;
  bool IsFinite() const;
};

struct PathSegment {
  enum class Op : uint8 { kMove, kLine, kCurve, kClose };
  Op op = Op::kMove;
  double pts[6] = {0, 0, 0, 0, 0, 0};  // one point for move and line, three for a curve
};
using Path = std::vector<PathSegment>;

// ---- Colour --------------------------------------------------------------------------------------

enum class Family : uint8 {
  kDeviceGray,
  kDeviceRGB,
  kDeviceCMYK,
  kCalGray,
  kCalRGB,
  kLab,
  kICCBased,
  kIndexed,
  kSeparation,
  kDeviceN,
  kPattern,
};
const char* FamilyName(Family f);  // "DeviceGray", ..., "Pattern"

struct ColorSpace;
using SpacePtr = std::shared_ptr<const ColorSpace>;

struct ColorSpace {
  Family family = Family::kDeviceGray;
  // Values a colour in this space has (Indexed 1; Pattern: those of its underlying space, 0 for a
  // coloured pattern).
  int32 components = 1;
  // Separation: its colorant; DeviceN: its colorants in order.
  std::vector<std::string> colorants;
  // Indexed: the base; Separation and DeviceN: the alternate; ICCBased: the alternate (or the
  // device space of its component count); Pattern: the underlying space (nil for coloured patterns).
  SpacePtr base;
  // Indexed: the highest index and the table (components of the base per entry).
  int32 hival = 0;
  std::vector<uint8> lookup;
  // ICCBased: the profile's description as lcms2 reads it (empty when it cannot be read).
  std::string iccDescription;
  // Separation: the colorant's colour at full strength in the alternate space (empty when its tint
  // transform cannot be evaluated).
  std::vector<double> alternateAtFull;
  // Lab: the white point and the a and b ranges.
  double whitePoint[3] = {0.9505, 1.0, 1.089};
  double range[4] = {-100, 100, -100, 100};

  // The values of the initial colour (black for device and ICC spaces, full tint for separations).
  std::vector<double> InitialValues() const;
  // The process model a colour in the space ends up in: the family of the device space at its end
  // (an ICC space's alternate, an indexed space's base, a separation's alternate).
  Family ProcessFamily() const;
};

struct Shading {
  int32 type = 0;  // 1 function, 2 axial, 3 radial, 4 to 7 meshes
  SpacePtr space;
  std::vector<double> coords;  // axial: x0 y0 x1 y1; radial: x0 y0 r0 x1 y1 r1
  bool extend[2] = {false, false};
  double domain[2] = {0, 1};
  // Axial and radial: the colour sampled along the domain (position 0..1, one value per component
  // of the space); empty when the function cannot be evaluated.
  struct Stop {
    double position = 0;
    std::vector<double> values;
  };
  std::vector<Stop> stops;
};
using ShadingPtr = std::shared_ptr<const Shading>;

struct Pattern;
using PatternPtr = std::shared_ptr<const Pattern>;
class Recording;

struct Paint {
  enum class Kind : uint8 { kColor, kPattern };
  Kind kind = Kind::kColor;
  SpacePtr space;
  std::vector<double> values;  // colour values (an uncoloured pattern's colour too)
  PatternPtr pattern;          // kPattern
};

// ---- Graphics state facts ------------------------------------------------------------------------

enum class SoftMask : uint8 { kNone, kAlpha, kLuminosity };

struct StateFacts {
  double fillAlpha = 1, strokeAlpha = 1;
  std::string blendMode = "Normal";
  SoftMask softMask = SoftMask::kNone;
  bool overprintFill = false, overprintStroke = false;
  int32 overprintMode = 0;
  double lineWidth = 1;
  int32 lineCap = 0, lineJoin = 0;
  double miterLimit = 10;
  std::vector<double> dash;
  double dashPhase = 0;
  std::string renderingIntent = "RelativeColorimetric";
  bool Transparent() const {
    return fillAlpha < 1 || strokeAlpha < 1 || softMask != SoftMask::kNone ||
           (blendMode != "Normal" && blendMode != "Compatible");
  }
};

// ---- Marks ---------------------------------------------------------------------------------------

struct PathMark {
  Path path;
  Matrix ctm;  // path coordinates to the page's default user space
  bool fill = false, stroke = false, evenOdd = false;
  Paint fillPaint, strokePaint;
  StateFacts state;
};

struct ImageMark {
  int32 width = 0, height = 0, bitsPerComponent = 0;
  SpacePtr space;  // nil for a stencil mask
  bool imageMask = false, inlineImage = false, interpolate = false;
  bool softMask = false, mask = false;  // an /SMask image, a /Mask (stencil or colour key)
  std::vector<std::string> filters;
  Matrix ctm;                 // the unit square to the page's user space
  double ppiX = 0, ppiY = 0;  // pixels per inch as drawn on the page (0 for a degenerate matrix)
  Paint fillPaint;            // a stencil mask's paint
  StateFacts state;
  std::string name;  // the XObject's resource name; empty inline
  // Decoded samples (rows of width x components x bits, padded to bytes), when the sink asked for
  // them and they fit the cap and the filters are ones the library decodes; empty otherwise.
  std::shared_ptr<const std::vector<uint8>> samples;
};

struct FontInfo {
  std::string subtype;    // "Type1", "TrueType", "Type0", "Type3", "MMType1", ...
  std::string baseName;   // without a subset prefix
  std::string subsetTag;  // "ABCDEF" of "ABCDEF+Name"
  bool embedded = false;
  std::string descendantSubtype;                // Type0: "CIDFontType0" or "CIDFontType2"
  int32 codeBytes = 1;                          // bytes per character code (Type0 with an identity CMap: 2)
  std::string encoding;                         // the name of the encoding or CMap, when named
  Matrix fontMatrix{0.001, 0, 0, 0.001, 0, 0};  // glyph space to text space (Type 3: its own)
};
using FontPtr = std::shared_ptr<const FontInfo>;

struct TextMark {
  FontPtr font;  // nil when the font resource is missing (the glyphs keep default widths)
  double fontSize = 0;
  Matrix textMatrix;  // text space at the start of the run to user space (Tm, then the CTM)
  Matrix ctm;
  int32 renderMode = 0;  // 0 fill, 1 stroke, 2 both, 3 invisible, 4 to 7 also clip
  double charSpacing = 0, wordSpacing = 0, horizontalScale = 100, rise = 0;
  struct Glyph {
    uint32 code = 0;
    double width = 0;  // the glyph's width in thousandths of text space units (before the size)
    double x = 0;      // its position along the run, in unscaled text space units
  };
  std::vector<Glyph> glyphs;
  Paint fillPaint, strokePaint;
  StateFacts state;
};

struct ShadingMark {
  ShadingPtr shading;
  Matrix ctm;
  StateFacts state;
};

struct Pattern {
  int32 patternType = 1;  // 1 tiling, 2 shading
  int32 paintType = 1;    // 1 coloured, 2 uncoloured
  int32 tilingType = 1;
  double bbox[4] = {0, 0, 0, 0};
  double xStep = 0, yStep = 0;
  Matrix matrix;  // pattern space to the default user space of the page
  ShadingPtr shading;
  // A tiling pattern's cell, its marks in pattern space; nil when it draws nothing.
  std::shared_ptr<const Recording> cell;
  std::string name;
};

// A form, a transparency group (a form with /Group /S /Transparency), a tiling pattern's cell or a
// Type 3 glyph, opened around the marks it draws.
struct GroupInfo {
  enum class Kind : uint8 { kForm, kTransparency, kPatternCell, kGlyph };
  Kind kind = Kind::kForm;
  bool isolated = false, knockout = false;
  SpacePtr groupSpace;  // a transparency group's blending space, when it names one
  Matrix matrix;        // the group's space to the page's user space
  double bbox[4] = {0, 0, 0, 0};
  StateFacts state;  // the state it is drawn with (its alpha, blend mode and soft mask)
  std::string name;
};

// Receives the marks in drawing order.
class MarkSink {
 public:
  virtual ~MarkSink() = default;
  virtual void BeginGroup(const GroupInfo&) {}
  virtual void EndGroup() {}
  // Clips nest: each BeginClip is closed by an EndClip when the state that set it is restored.
  virtual void BeginClip(const Path&, const Matrix&, bool /*evenOdd*/) {}
  virtual void EndClip() {}
  virtual void OnPath(const PathMark&) {}
  virtual void OnImage(const ImageMark&) {}
  virtual void OnText(const TextMark&) {}
  virtual void OnShading(const ShadingMark&) {}
  // Whether image samples are wanted (decoding costs time and memory).
  virtual bool WantsImageSamples() const { return false; }
};

// Marks kept in order, to be handed to sinks again (a page drawn for many placements is interpreted
// once).
class Recording {
 public:
  struct Clip {
    Path path;
    Matrix ctm;
    bool evenOdd = false;
  };
  void Replay(MarkSink& sink) const;
  uint64 MarkCount() const { return uint64(paths.size() + images.size() + texts.size() + shadings.size()); }

  enum class Kind : uint8 { kBeginGroup, kEndGroup, kBeginClip, kEndClip, kPath, kImage, kText, kShading };
  struct Event {
    Kind kind;
    uint32 index;
  };
  std::vector<Event> events;
  std::vector<GroupInfo> groups;
  std::vector<Clip> clips;
  std::vector<PathMark> paths;
  std::vector<ImageMark> images;
  std::vector<TextMark> texts;
  std::vector<ShadingMark> shadings;
};

// A sink that records into a Recording.
class Recorder final : public MarkSink {
 public:
  explicit Recorder(Recording& out, bool wantsSamples = false) : fOut(out), fSamples(wantsSamples) {}
  void BeginGroup(const GroupInfo& g) override;
  void EndGroup() override;
  void BeginClip(const Path& path, const Matrix& ctm, bool evenOdd) override;
  void EndClip() override;
  void OnPath(const PathMark& m) override;
  void OnImage(const ImageMark& m) override;
  void OnText(const TextMark& m) override;
  void OnShading(const ShadingMark& m) override;
  bool WantsImageSamples() const override { return fSamples; }

 private:
  Recording& fOut;
  bool fSamples;
};

struct Statistics {
  uint64 operators = 0;
  uint64 contentBytes = 0;
  uint64 paths = 0, images = 0, texts = 0, shadings = 0, groups = 0;
  uint64 hiddenOperators = 0;  // operators in a layer that is off
  // Operators not handled (unknown, or with operands that do not fit), by name.
  std::map<std::string, uint64> skippedOperators;
  // Resources named but missing or damaged ("Font F9", "XObject Im3", "ColorSpace CS2").
  std::map<std::string, uint64> skippedResources;
  // A cap was reached: what was left out and why.
  std::string capped;
  uint64 SkippedOperatorCount() const;
  uint64 SkippedResourceCount() const;
};

struct Options {
  // The document's layer overrides, by name (PlacementFile.h); the file's default otherwise.
  std::map<std::string, bool> layerOverrides;
};

struct PageResult {
  bool ok = false;
  std::string reason;  // why the page could not be interpreted at all
  int32 pageCount = 0;
  // The page's crop box (x0, y0, x1, y1) and rotation.
  double cropBox[4] = {0, 0, 0, 0};
  int32 rotate = 0;
  bool outputIntent = false;  // the file names an output intent (a profile of its own)
  Statistics stats;
};

// Interprets page `pageIndex` (from 0) of the PDF in `bytes` into `sink`. The bytes are checked
// first (CheckObjectStreams); a file qpdf cannot open, or a page that is not there, gives ok false
// with the reason.
PageResult InterpretPage(const std::vector<uint8>& bytes, int32 pageIndex, const Options& options,
                         MarkSink& sink);

}  // namespace pdf
}  // namespace hostplaced
