// One paragraph ready to be set in lines: its segments (stretches of one character run or one
// object), its text shaped on demand in chunks, and its line-break and grapheme boundaries.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/compose/Composer.h"
#include "text/compose/FontBook.h"
#include "text/compose/Shaper.h"
#include "text/compose/StoryView.h"

struct UBreakIterator;

namespace hosttext {

// A tab advances to the next stop of this grid, measured from the line's start.
inline constexpr double kDefaultTabStop = 36.0;

struct Segment {
  TextIndex start = 0;
  TextIndex end = 0;
  int32 characterRun = 0;
  const EmbeddedObject* object = nullptr;
  int32 font = -1;          // into the font book; -1 for objects
  double ascent = 0.0;      // points above the baseline, with the baseline shift
  double descent = 0.0;     // points below the baseline, with the baseline shift
  double size = 0.0;        // point size times vertical scale: what auto leading looks at
};

// The break iterators the paragraphs clone: one line iterator per language and one for graphemes.
class BreakIterators {
 public:
  BreakIterators();
  ~BreakIterators();
  BreakIterators(const BreakIterators&) = delete;
  BreakIterators& operator=(const BreakIterators&) = delete;
  // A new iterator the caller closes; nullptr when ICU cannot make one.
  UBreakIterator* NewLineIterator(const std::string& language);
  UBreakIterator* NewCharacterIterator();

 private:
  std::map<std::string, UBreakIterator*> lines_;
  UBreakIterator* characters_ = nullptr;
};

struct ComposeServices {
  const StoryView& story;
  FontBook& fonts;
  Shaper& shaper;
  BreakIterators& breaks;
};

class Paragraph {
 public:
  // The paragraph [start, end) of the story; `end` lies after its terminator.
  Paragraph(const ComposeServices& services, TextIndex start, TextIndex end);
  ~Paragraph();
  Paragraph(const Paragraph&) = delete;
  Paragraph& operator=(const Paragraph&) = delete;

  TextIndex Start() const { return start_; }
  TextIndex End() const { return end_; }
  const ParagraphAttributes& Attributes() const { return *attributes_; }
  const std::vector<Segment>& Segments() const { return segments_; }
  const Segment& SegmentOf(const Cluster& cluster) const { return segments_[size_t(cluster.segment)]; }

  // A place in the shaped text: a chunk and a cluster in it.
  struct Place {
    int32 chunk = 0;
    int32 cluster = 0;
  };
  // The cluster that starts at or holds `index` (start <= index < end).
  Place Locate(TextIndex index);
  const Cluster& ClusterAt(const Place& place) const;
  const Chunk& ChunkAt(const Place& place) const { return *chunks_[size_t(place.chunk)]; }
  // Moves to the next cluster; false at the paragraph's end.
  bool Next(Place& place);
  // Drops shaped chunks that end at or before `index` (they are shaped again when asked for).
  void ReleaseBefore(TextIndex index);

  // The first line-break opportunity after `index` (the paragraph's end at the latest).
  TextIndex NextBreak(TextIndex index);
  bool IsGraphemeBoundary(TextIndex index);

 private:
  void EnsureBoundsPast(TextIndex index);
  int32 KnownChunks() const { return static_cast<int32>(bounds_.size()) - 1; }
  TextIndex CutAfter(TextIndex chunkStart);
  Chunk& EnsureChunk(int32 chunk);
  void ShapeChunk(Chunk& chunk);
  void BuildSegments();

  const ComposeServices& services_;
  TextIndex start_;
  TextIndex end_;
  const ParagraphAttributes* attributes_;
  std::vector<Segment> segments_;
  // Chunk boundaries known so far, from start_; chunk i is [bounds_[i], bounds_[i + 1]). Found
  // from the paragraph's start alone, so a paragraph is cut the same way however it is reached.
  std::vector<TextIndex> bounds_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  UBreakIterator* lineBreaks_ = nullptr;
  UBreakIterator* graphemes_ = nullptr;
};

}  // namespace hosttext
