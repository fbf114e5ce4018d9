// The host's text composer: turns a story (UTF-16 text with character and paragraph attribute runs,
// inline objects and table blocks) into parcels, lines, runs and glyphs over a thread of frames,
// shaped with the real font files and broken at the text's line-break opportunities. Plain values
// in, plain values out; no bosses. The text model maps its stories onto these types and answers the
// host's text interfaces from the result.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Types.h"

namespace hosttext {

// A position in a story's text, in UTF-16 code units.
using TextIndex = int32;

// Characters the composer gives a meaning to. Any other character is text.
inline constexpr char16_t kParagraphEnd = 0x000D;         // ends a paragraph (also U+2029)
inline constexpr char16_t kParagraphSeparator = 0x2029;
inline constexpr char16_t kForcedLineBreak = 0x000A;      // starts a new line in the paragraph (also U+2028)
inline constexpr char16_t kLineSeparator = 0x2028;
inline constexpr char16_t kObjectReplacement = 0xFFFC;    // the usual placeholder of an object (any character may be one)
// A tab (U+0009) advances to the next stop of a 36-point grid from the line's start; other control
// characters take no room. Lines are set left to right (no bidirectional reordering).

// ---------------------------------------------------------------------------------------------
// Input

// Where a font's outlines are: a file and the index of the face in it (collections hold several).
struct FontFace {
  std::filesystem::path file;
  uint32 faceIndex = 0;
};
// Finds the face of a family and style; nullopt when the font is missing (the composer then uses
// its fallback face and marks the runs' font missing).
using FontResolver = std::function<std::optional<FontFace>(std::string_view family, std::string_view style)>;

// Kenten (emphasis marks over each character) of a character run.
struct KentenSpec {
  std::string fontFamily;
  std::string fontStyle;
  char16_t mark = 0x2022;    // the mark drawn over each character
  double sizeScale = 0.5;    // of the run's point size
};

// Ruby (small text set over the run) of a character run.
struct RubySpec {
  std::u16string text;
  std::string fontFamily;
  std::string fontStyle;
  double sizeScale = 0.5;    // of the run's point size
};

struct CharacterAttributes {
  std::string fontFamily;
  std::string fontStyle;          // empty: the family's regular style
  double pointSize = 12.0;        // 0.1 .. 1296
  double horizontalScale = 1.0;   // 1 = 100 %; 0.01 .. 10
  double verticalScale = 1.0;     // 0.01 .. 10
  double tracking = 0.0;          // thousandths of an em added after each character (cluster)
  bool kerning = true;            // the font's pair kerning
  double baselineShift = 0.0;     // points, positive up
  std::string language;           // e.g. "en_US"; empty: none
  std::optional<KentenSpec> kenten;
  std::optional<RubySpec> ruby;
  uint32 attributeIndex = 0;      // the caller's own index, handed back on every run
};

// A range of text with one set of attributes. The runs of a story lie in text order and cover the
// text exactly, without gaps or overlaps.
struct CharacterRun {
  TextIndex start = 0;
  TextIndex length = 0;
  CharacterAttributes attributes;
};

enum class Alignment : uint8 { kLeft, kCenter, kRight, kJustify, kJustifyAll };

// The kinds of a paragraph's span-columns setting; 1 and 2 are the kinds the host reports.
enum class ColumnSpanKind : uint8 { kNone = 0, kSpan = 1, kSplit = 2 };

// A spanning paragraph starts a band of wider columns across the frame (the band above it is then
// balanced, its columns made even); a split paragraph is set in sub-columns within its column.
struct ColumnSpanSetting {
  ColumnSpanKind kind = ColumnSpanKind::kNone;
  int32 spanCount = 0;       // kSpan: frame columns the paragraph spans; 0 = all of them
  int32 splitCount = 2;      // kSplit: sub-columns the paragraph is split into (>= 2)
  double splitGutter = 12.0; // kSplit: space between the sub-columns, points
};

// The bullet or number of a paragraph, drawn before its first line in a font of its own. It hangs
// when a negative first-line indent has room for it; else the first line's text follows it.
struct BulletSpec {
  std::u16string text;
  std::string fontFamily;
  std::string fontStyle;
  double pointSize = 0.0;      // 0: the size of the paragraph's first character
  uint32 attributeIndex = 0;   // the caller's index of the bullet's text attributes
};

struct ParagraphAttributes {
  double leftIndent = 0.0;
  double rightIndent = 0.0;
  double firstLineIndent = 0.0;  // may be negative (a hanging first line)
  double spaceBefore = 0.0;      // not applied at the top of a column
  double spaceAfter = 0.0;
  std::optional<double> leading; // baseline to baseline; nullopt: auto, 120 % of the line's largest size
  Alignment alignment = Alignment::kLeft;
  // Justification: spaces stretch up to maxWordSpacing of their width; then glyphs are scaled
  // horizontally up to maxGlyphScale; what is still missing goes to the spaces again.
  double maxWordSpacing = 1.33;
  double maxGlyphScale = 1.0;    // 1 = glyph scaling off
  ColumnSpanSetting columnSpan;
  std::optional<BulletSpec> bullet;
  uint32 attributeIndex = 0;
};

// Paragraph attributes over a range; the attributes of the run that holds a paragraph's first
// character apply to the whole paragraph. Same covering rule as character runs; no runs at all
// gives every paragraph the default attributes.
struct ParagraphRun {
  TextIndex start = 0;
  TextIndex length = 0;
  ParagraphAttributes attributes;
};

enum class ObjectKind : uint8 {
  kInline,  // an item in the line, like a large glyph (an inline graphic; 0 x 0 for an anchored item)
  kTable,   // a block between lines, made of rows; splits between rows across columns and frames
};

// An object standing at one character of the text (the placeholder). A table's placeholder should
// be a paragraph of its own; text around it in the paragraph is set on lines before and after it.
struct EmbeddedObject {
  TextIndex index = 0;           // the placeholder character
  ObjectKind kind = ObjectKind::kInline;
  double width = 0.0;            // kInline: the advance; kTable: 0 = the column's width
  double height = 0.0;           // kInline: above the baseline
  std::vector<double> rowHeights;  // kTable: each > 0; a table without rows takes no room
  uint32 objectIndex = 0;        // the caller's index, handed back
};

struct StoryInput {
  std::u16string text;
  std::vector<CharacterRun> characterRuns;
  std::vector<ParagraphRun> paragraphRuns;
  std::vector<EmbeddedObject> objects;  // in text order, one per placeholder index
  // The part of the text this thread composes: [composeStart, composeStart + composeLength); a
  // negative length means to the end. Indexes in the result stay those of the whole story.
  TextIndex composeStart = 0;
  TextIndex composeLength = -1;
  // False where a paragraph cannot span or split (footnotes, table cells): such settings are then
  // reported as not applicable and the text is set in its column.
  bool columnSpansAllowed = true;
};

struct Insets {
  double top = 0.0;
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
  friend bool operator==(const Insets&, const Insets&) = default;
};

// One frame of the thread, in its own coordinates (origin at its top left, y down).
struct FrameSpec {
  double width = 0.0;
  double height = 0.0;
  Insets insets;
  int32 columnCount = 1;                  // >= 1
  double gutter = 12.0;                   // between columns
  std::optional<double> fixedColumnWidth; // columns of this width from the left; else they share the width
  friend bool operator==(const FrameSpec&, const FrameSpec&) = default;
};

class FaceCache;

struct ComposerOptions {
  // The face used for a missing font, and for a font file that cannot be read. When it cannot be
  // read either, glyphs are set as boxes half an em wide.
  FontFace fallbackFace{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0};
  // Loaded faces, shared by the composers of many threads (text/compose/FaceCache.h) so a font
  // file is read once; nullptr: the composer keeps its own.
  std::shared_ptr<FaceCache> faces;
};

// ---------------------------------------------------------------------------------------------
// Output

struct Rect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A font as the runs use it: what was asked for and what was used.
struct ResolvedFont {
  std::string family;
  std::string style;
  FontFace face;          // the face the glyphs come from (the fallback when missing)
  bool missing = false;   // the resolver did not find it, or its file could not be read
  std::string reason;     // why it is missing; empty otherwise
};

// Glyph values are in points; offsets and advances already carry size, scales and justification.
struct Glyph {
  uint32 glyphId = 0;
  TextIndex cluster = 0;  // story index of the first character the glyph stands for
  float advance = 0.0f;
  float xOffset = 0.0f;
  float yOffset = 0.0f;   // positive up
};

enum class AdornmentKind : uint8 { kKenten, kRuby, kBullet };

// Something drawn beside a run's glyphs in a font of its own.
struct Adornment {
  AdornmentKind kind = AdornmentKind::kBullet;
  int32 font = -1;            // index into Composition::fonts
  double pointSize = 0.0;
  double x = 0.0;             // frame coordinates of the origin of the first glyph
  double baseline = 0.0;
  uint32 attributeIndex = 0;  // bullets: BulletSpec::attributeIndex; else the run's
  std::vector<Glyph> glyphs;
};

enum class RunKind : uint8 { kText, kInlineObject, kTable };

struct Run {
  TextIndex start = 0;
  TextIndex length = 0;
  RunKind kind = RunKind::kText;
  uint32 attributeIndex = 0;      // CharacterAttributes::attributeIndex
  uint32 objectIndex = 0;         // kInlineObject, kTable: EmbeddedObject::objectIndex
  int32 font = -1;                // index into Composition::fonts; -1 for objects
  double pointSize = 0.0;
  double horizontalScale = 1.0;
  double verticalScale = 1.0;
  double justificationGlyphScale = 1.0;  // the horizontal glyph scaling justification added
  double x = 0.0;                 // frame coordinates of the run's origin
  double baselineShift = 0.0;
  double width = 0.0;
  int32 indexInLine = 0;          // position of the run in its line
  std::vector<Glyph> glyphs;
  std::vector<Adornment> adornments;
  bool fontMissing = false;       // the run's font is missing; its glyphs come from the fallback face
};

// The rows of a table block that one parcel holds.
struct TablePiece {
  uint32 objectIndex = 0;
  int32 firstRow = 0;
  int32 rowCount = 0;
  double top = 0.0;
  double height = 0.0;
};

struct Line {
  TextIndex start = 0;
  TextIndex length = 0;      // including the spaces and the break character that end it
  double x = 0.0;            // frame coordinates of the first run's origin
  double baseline = 0.0;
  double width = 0.0;        // of the set text, without the spaces that end the line
  double ascent = 0.0;
  double descent = 0.0;
  bool endsParagraph = false;  // its last character ends the paragraph (or the composed text)
  std::vector<Run> runs;     // cover [start, start + length) in order
  std::optional<TablePiece> table;  // a line that holds rows of a table
};

// The text set in one column (or, where paragraphs span columns, one band of columns) of a frame.
struct Parcel {
  int32 frameIndex = 0;
  int32 columnIndex = 0;     // the first frame column it covers
  int32 columnSpan = 1;      // frame columns it covers
  int32 band = 0;            // 0 unless paragraphs span or split columns in this frame
  Rect bounds;               // frame coordinates
  TextIndex textStart = 0;
  TextIndex textLength = 0;
  std::vector<Line> lines;
  bool outOfDate = false;    // an edit touched it and it has not been composed again
  // Where composition resumed in this parcel: a table's row when the parcel continues a table.
  int32 startTableRow = 0;
};

struct ColumnSpanState {
  TextIndex paragraphStart = 0;
  TextIndex paragraphLength = 0;
  ColumnSpanKind kind = ColumnSpanKind::kNone;
  // False where the thread allows no spans (StoryInput::columnSpansAllowed): the text is then set
  // in its column as if the setting were kNone.
  bool canApply = true;
};

struct Composition {
  std::vector<ResolvedFont> fonts;
  std::vector<Parcel> parcels;       // frame by frame, column by column (band by band), in text order
  // Where overset text begins (the first story index no parcel holds), or none when all fits.
  std::optional<TextIndex> oversetStart;
  TextIndex composedStart = 0;       // the thread's range in the story
  TextIndex composedEnd = 0;
  std::vector<ColumnSpanState> columnSpans;  // paragraphs whose setting is not kNone, in text order

  // The parcel that holds a story index (a parcel's end belongs to the next parcel); -1 when none
  // (overset, or outside the thread).
  int32 ParcelAt(TextIndex index) const;
  // Where the run that holds a story index is: parcel, line in it, run in that. All -1 when no
  // run holds it (overset, outside the thread, or a table's continued rows).
  struct RunPlace {
    int32 parcel = -1;
    int32 line = -1;
    int32 run = -1;
  };
  RunPlace RunAt(TextIndex index) const;
  // The span state of the paragraph that holds an index; nullptr when its setting is kNone.
  const ColumnSpanState* ColumnSpanAt(TextIndex index) const;
  bool IsOverset() const { return oversetStart.has_value(); }
};

// A change of the story since it was composed, in the coordinates before the change.
struct TextEdit {
  enum class Kind : uint8 { kInserted, kDeleted, kAttributesChanged };
  Kind kind = Kind::kInserted;
  TextIndex start = 0;
  TextIndex length = 0;  // inserted, deleted or re-attributed code units
};

struct [[nodiscard]] ComposeResult {
  bool ok = true;
  std::string message;             // why the input was refused
  std::vector<int32> changedParcels;  // parcels composed anew (all of them after Compose)
  explicit operator bool() const { return ok; }
};

class Composer {
 public:
  explicit Composer(FontResolver resolver, ComposerOptions options = {});
  ~Composer();
  Composer(const Composer&) = delete;
  Composer& operator=(const Composer&) = delete;

  // Composes the story into the frames from scratch. Refuses (ok false, the composition left
  // empty) input whose runs do not cover the text, whose numbers are out of range or whose objects
  // are not in order; never half-composes. Always ends: a column with no width, or too short for a
  // line, takes nothing and the text goes on in the next column, frame, or overset.
  ComposeResult Compose(const StoryInput& story, const std::vector<FrameSpec>& frames);

  // Records an edit: the parcels that hold it become out of date and the parcels after it keep
  // their composition with their text indexes shifted. Several edits may be noted before one
  // Recompose.
  void NoteEdit(const TextEdit& edit);
  // Records that the frames from `firstFrame` on changed (size, insets, columns): their parcels
  // become out of date.
  void NoteFramesChanged(int32 firstFrame);

  // Composes again from the first out-of-date parcel, with the story as it now is, and stops at
  // the first parcel after the damage whose end comes out as before; the parcels after it are
  // kept. Frames that differ from the last call's are out of date; frames added at the thread's end
  // are composed, frames taken away take their parcels (their text becomes overset). Composes
  // whole when nothing was composed before or the thread's range starts elsewhere. Refused input
  // leaves the composition as it was, still out of date. Reports the parcels composed anew.
  ComposeResult Recompose(const StoryInput& story, const std::vector<FrameSpec>& frames);

  const Composition& Result() const;
  bool IsDamaged() const;  // some parcel is out of date

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hosttext
