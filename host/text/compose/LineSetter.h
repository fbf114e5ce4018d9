// Greedy line setting within one paragraph: where the next line ends (at the last break
// opportunity that fits, else inside a word at a grapheme boundary, else after one lone grapheme),
// its height, and then the line itself with its runs, glyphs, justification and adornments.
#pragma once

#include <optional>
#include <vector>

#include "text/compose/Composer.h"
#include "text/compose/Paragraph.h"

namespace hosttext {

enum class LineEnding : uint8 {
  kSoft,          // at a break opportunity; justified text is stretched
  kForced,        // after a forced line break
  kParagraphEnd,  // after the paragraph's last character
  kBeforeTable,   // before a table's placeholder, which is set apart
  kWordBroken,    // inside a word wider than the line
  kTable,         // the line is a table's placeholder
};

struct LineBreak {
  TextIndex start = 0;
  TextIndex end = 0;
  LineEnding ending = LineEnding::kSoft;
  double naturalWidth = 0.0;  // without the spaces that end it; tabs at their widest
  double ascent = 0.0;
  double descent = 0.0;
  double largestSize = 0.0;
  bool hasText = false;       // some character of the line has a font (not only objects)
};

// What sits before a paragraph's first line: its bullet or number, shaped.
struct BulletPlacement {
  int32 font = -1;
  double pointSize = 0.0;
  double width = 0.0;
  uint32 attributeIndex = 0;
  std::vector<Glyph> glyphs;
};

struct LineFrame {
  double left = 0.0;    // where the line's text may start
  double width = 0.0;   // how wide it may be
};

class LineSetter {
 public:
  explicit LineSetter(const ComposeServices& services) : services_(services) {}

  // Where the line that starts at `start` ends when it may be `width` wide. Always takes at least
  // one cluster when start lies before the paragraph's end.
  LineBreak FindBreak(Paragraph& paragraph, TextIndex start, double width);

  // The line of `lineBreak`, set at `frame` on `baseline`. `bullet` is drawn at `bulletX` before the
  // first run.
  Line Build(Paragraph& paragraph, const LineBreak& lineBreak, const LineFrame& frame, double baseline,
             const BulletPlacement* bullet, double bulletX);

  // The bullet of a paragraph (nullopt without one), shaped in its own font.
  std::optional<BulletPlacement> ShapeBullet(const Paragraph& paragraph);

 private:
  // Kenten and ruby of a text run, from the attributes of its segment; `advances` and `starts` are
  // those of the run's clusters as set.
  void AddAdornments(const Paragraph& paragraph, const Line& line, Run& run, int32 segment,
                     const std::vector<double>& advances, const std::vector<TextIndex>& starts);
  const ComposeServices& services_;
};

}  // namespace hosttext
