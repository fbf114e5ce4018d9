// Shaping through HarfBuzz: a piece of a paragraph's text in one face and style becomes glyphs
// (positions in points) grouped into clusters, the smallest pieces of text a line may end after.
#pragma once

#include <string>
#include <vector>

#include "text/compose/Composer.h"
#include "text/compose/FaceCache.h"

struct hb_buffer_t;

namespace hosttext {

enum class ClusterKind : uint8 {
  kText,
  kSpace,         // a stretchable space: hangs at a line's end, takes justification
  kTab,           // advances to the next tab stop; no glyph
  kForcedBreak,   // ends the line; no glyph, no width
  kParagraphEnd,  // ends the paragraph; no glyph, no width
  kIgnorable,     // a control character: no glyph, no width
  kInline,        // an inline object: its width, no glyph
  kTable,         // a table's placeholder: set apart from the lines
};

struct Cluster {
  TextIndex start = 0;
  int32 length = 0;
  float advance = 0.0f;    // points, with tracking; a tab's is the widest it can take
  float glyphAdvance = 0.0f;  // the glyphs' own part of the advance (no tracking)
  int32 glyphBegin = 0;    // into the chunk's glyphs
  int32 glyphCount = 0;
  int32 segment = 0;       // into the paragraph's segments
  ClusterKind kind = ClusterKind::kText;
  TextIndex End() const { return start + length; }
};

// Shaped text of one stretch of a paragraph; glyph clusters are absolute story indexes here.
struct Chunk {
  TextIndex start = 0;
  TextIndex end = 0;
  std::vector<Cluster> clusters;
  std::vector<Glyph> glyphs;
};

struct ShapeStyle {
  double pointSize = 12.0;
  double horizontalScale = 1.0;
  double verticalScale = 1.0;
  double tracking = 0.0;  // thousandths of an em
  bool kerning = true;
  std::string language;
};

class Shaper {
 public:
  Shaper();
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // Shapes text[pieceStart, pieceEnd) with text[contextStart, contextEnd) around it as context and
  // appends its glyphs and clusters (all kText or kSpace) to `out`.
  void Shape(const std::u16string& text, TextIndex contextStart, TextIndex contextEnd, TextIndex pieceStart,
             TextIndex pieceEnd, const LoadedFace& face, const ShapeStyle& style, int32 segment, Chunk& out);

  // Shapes a short text of its own (a bullet, a ruby, a kenten mark); clusters index into `text`.
  std::vector<Glyph> ShapeAlone(const std::u16string& text, const LoadedFace& face, const ShapeStyle& style,
                                double* width = nullptr);

 private:
  hb_buffer_t* buffer_;
};

}  // namespace hosttext
