/*
 * Splits a paragraph into segments when it is constructed, then shapes its text only as places in
 * it are asked for. Locate and Next extend the chunk bounds as far as they need, and EnsureChunk
 * shapes a chunk on first use or again after ReleaseBefore has dropped it. The segments must exist
 * before that, because ShapeChunk walks them and stores their indexes in the clusters. The break
 * iterators are cloned on demand from the shared BreakIterators, count from the paragraph's start,
 * and are closed with the paragraph.
 */
#include "text/compose/Paragraph.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace hosttext {

namespace {

// Paragraphs are shaped in chunks of about this many code units, cut after a space where one is
// near, so that a very long paragraph never needs all its glyphs at once.
constexpr TextIndex kChunkLength = 4096;
// Added to kChunkLength this also sets the longest tail left uncut: 5120 code units stay one
// chunk, 5121 are cut.
constexpr TextIndex kChunkSearch = 1024;

constexpr char16_t kTab = 0x0009;

// Covers tab and line feed too, so ShapeChunk has to test for the characters with a meaning of
// their own before it treats one as ignorable.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

BreakIterators::BreakIterators() = default;

// Closes only the originals kept here; the clones belong to whoever asked for them. A language
// that failed to open is stored as null, hence the check.
BreakIterators::~BreakIterators() {
  for (auto& [language, iterator] : lines_) {
    if (iterator) ubrk_close(iterator);
  }
  if (characters_) ubrk_close(characters_);
}

// Keeps one original per language and hands out clones, so paragraphs can each set their own text.
// A failed open is stored as null, and later calls for that language return nullptr without trying
// again.
UBreakIterator* BreakIterators::NewLineIterator(const std::string& language) {
  auto it = lines_.find(language);
  if (it == lines_.end()) {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* made = ubrk_open(UBRK_LINE, language.c_str(), nullptr, 0, &status);
    if (U_FAILURE(status)) made = nullptr;
    it = lines_.emplace(language, made).first;
  }
  if (!it->second) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* clone = ubrk_clone(it->second, &status);
  return U_FAILURE(status) ? nullptr : clone;
}

// A failed open is not remembered here, unlike for the line iterators: the next call tries again.
UBreakIterator* BreakIterators::NewCharacterIterator() {
  if (!characters_) {
    UErrorCode status = U_ZERO_ERROR;
    characters_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      characters_ = nullptr;
      return nullptr;
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  UBreakIterator* clone = ubrk_clone(characters_, &status);
  return U_FAILURE(status) ? nullptr : clone;
}

// An end before start is raised to start. The bounds begin with start_ alone, so bounds_.back() is
// valid from the outset while no chunk is known yet. Services and attributes are held by reference
// or pointer and must outlive the paragraph.
Paragraph::Paragraph(const ComposeServices& services, TextIndex start, TextIndex end)
    : services_(services), start_(start), end_(std::max(start, end)),
      attributes_(&services.story.ParagraphAttributesAt(start)) {
  bounds_.push_back(start_);
  BuildSegments();
}

Paragraph::~Paragraph() {
  if (lineBreaks_) ubrk_close(lineBreaks_);
  if (graphemes_) ubrk_close(graphemes_);
}

// Each round makes one segment and moves to its end, so the segments join without gaps and stay in
// text order, which the binary search in ShapeChunk needs. A run over [0, 10) with an object at 4
// gives [0, 4), [4, 5) and [5, 10).
void Paragraph::BuildSegments() {
  const StoryView& story = services_.story;
  TextIndex at = start_;
  int32 run = story.CharacterRunAt(at);
  const EmbeddedObject* object = story.ObjectFrom(at);
  while (at < end_) {
    const CharacterRun& characterRun = story.CharacterRunOf(run);
    const TextIndex runEnd = std::min(end_, characterRun.start + characterRun.length);
    Segment segment;
    segment.start = at;
    segment.characterRun = run;
    if (object && object->index == at) {
      segment.end = at + 1;
      segment.object = object;
      // An inline object stands on the shifted baseline: height 20 with shift 3 gives ascent 23
      // and descent -3. A table keeps zeros for both.
      if (object->kind == ObjectKind::kInline) {
        segment.ascent = object->height + characterRun.attributes.baselineShift;
        segment.descent = -characterRun.attributes.baselineShift;
      }
      object = story.ObjectFrom(at + 1);
    } else {
      segment.end = object && object->index < runEnd ? object->index : runEnd;
      const CharacterAttributes& a = characterRun.attributes;
      segment.font = services_.fonts.Find(a.fontFamily, a.fontStyle);
      const LoadedFace& face = services_.fonts.Face(segment.font);
      const double scale = a.pointSize * a.verticalScale / face.unitsPerEm;
      segment.ascent = face.ascender * scale + a.baselineShift;
      // The descender counts negative below the baseline, so the sign is turned: -200 of 1000
      // units at 10 points gives 2, and a shift of 3 makes that -1.
      segment.descent = -face.descender * scale - a.baselineShift;
      segment.size = a.pointSize * a.verticalScale;
    }
    segments_.push_back(segment);
    at = segment.end;
    // After an object inside a run the run stays the same; it is looked up again only once its end
    // is reached, and not at the paragraph's end.
    if (at >= runEnd && at < end_) run = story.CharacterRunAt(at);
  }
}

TextIndex Paragraph::CutAfter(TextIndex chunkStart) {
  const std::u16string& text = services_.story.Text();
  // This also keeps the search below inside the paragraph, since more than kChunkLength +
  // kChunkSearch units are left once it is passed.
  if (end_ - chunkStart <= kChunkLength + kChunkSearch) return end_;
  const TextIndex from = chunkStart + kChunkLength;
  for (TextIndex i = from; i < from + kChunkSearch; ++i) {
    // The space stays at the end of the chunk before the cut.
    if (text[size_t(i - 1)] == u' ') return i;
  }
  // No space near: cut at a grapheme boundary, so no character is split between chunks.
  for (TextIndex i = from; i < end_; ++i) {
    if (IsGraphemeBoundary(i)) return i;
  }
  return end_;
}

// A bound equal to index is not enough, because chunk ends are exclusive. The loop ends because
// CutAfter returns a position past the one it is given.
void Paragraph::EnsureBoundsPast(TextIndex index) {
  while (bounds_.back() < end_ && bounds_.back() <= index) bounds_.push_back(CutAfter(bounds_.back()));
}

// Needs bounds_[chunk + 1] to be known, so callers run EnsureBoundsPast first. Chunks sit behind
// pointers, so a reference to one survives the growth of chunks_.
Chunk& Paragraph::EnsureChunk(int32 chunk) {
  if (chunks_.size() <= size_t(chunk)) chunks_.resize(size_t(chunk) + 1);
  std::unique_ptr<Chunk>& slot = chunks_[size_t(chunk)];
  if (!slot) {
    slot = std::make_unique<Chunk>();
    slot->start = bounds_[size_t(chunk)];
    slot->end = bounds_[size_t(chunk) + 1];
    ShapeChunk(*slot);
  }
  return *slot;
}

void Paragraph::ShapeChunk(Chunk& chunk) {
  const StoryView& story = services_.story;
  const std::u16string& text = story.Text();
  // Finds the first segment that ends after the chunk's start; it may have begun in an earlier
  // chunk, so each segment is clipped to the chunk below.
  auto first = std::upper_bound(segments_.begin(), segments_.end(), chunk.start,
                                [](TextIndex i, const Segment& s) { return i < s.end; });
  for (auto it = first; it != segments_.end() && it->start < chunk.end; ++it) {
    const auto segmentIndex = static_cast<int32>(it - segments_.begin());
    const TextIndex from = std::max(chunk.start, it->start);
    const TextIndex to = std::min(chunk.end, it->end);
    auto single = [&](TextIndex at, ClusterKind kind, double advance) {
      Cluster cluster;
      cluster.start = at;
      cluster.length = 1;
      cluster.kind = kind;
      cluster.advance = static_cast<float>(advance);
      // With a glyph count of 0 this marks an empty range at the current end of the glyphs.
      cluster.glyphBegin = static_cast<int32>(chunk.glyphs.size());
      cluster.segment = segmentIndex;
      chunk.clusters.push_back(cluster);
    };
    if (it->object) {
      if (it->object->kind == ObjectKind::kTable) {
        single(from, ClusterKind::kTable, 0.0);
      } else {
        single(from, ClusterKind::kInline, it->object->width);
      }
      continue;
    }
    const CharacterAttributes& a = story.CharacterRunOf(it->characterRun).attributes;
    ShapeStyle style{a.pointSize, a.horizontalScale, a.verticalScale, a.tracking, a.kerning, a.language};
    const LoadedFace& face = services_.fonts.Face(it->font);
    TextIndex pieceStart = from;
    // Runs up to and including `to`, so that the last round shapes what is left. For "ab", tab,
    // "c" it shapes [0, 2), adds a tab cluster, then shapes [3, 4). Two special characters in a
    // row leave an empty piece, which Shape ignores.
    for (TextIndex i = from; i <= to; ++i) {
      const bool special = i < to && (IsControl(text[size_t(i)]) || IsForcedLineBreak(text[size_t(i)]) ||
                                      IsParagraphEnd(text[size_t(i)]));
      if (i < to && !special) continue;
      // The whole paragraph goes along as context, so letters at a piece's edge can still take the
      // form their neighbours call for.
      services_.shaper.Shape(text, start_, end_, pieceStart, i, face, style, segmentIndex, chunk);
      pieceStart = i + 1;
      if (i == to) break;
      const char16_t c = text[size_t(i)];
      if (c == kTab) {
        single(i, ClusterKind::kTab, kDefaultTabStop);
      } else if (IsForcedLineBreak(c)) {
        single(i, ClusterKind::kForcedBreak, 0.0);
      } else if (IsParagraphEnd(c)) {
        single(i, ClusterKind::kParagraphEnd, 0.0);
      } else {
        single(i, ClusterKind::kIgnorable, 0.0);
      }
    }
  }
}

// An index at or past the end is moved to the last character.
Paragraph::Place Paragraph::Locate(TextIndex index) {
  index = std::clamp(index, start_, std::max(start_, end_ - 1));
  EnsureBoundsPast(index);
  auto it = std::upper_bound(bounds_.begin(), bounds_.end(), index);
  // The first bound past index closes its chunk: with bounds 0, 4096, 8192 the index 4096 belongs
  // to chunk 1.
  auto chunk = static_cast<int32>(it - bounds_.begin()) - 1;
  chunk = std::clamp(chunk, 0, std::max(0, KnownChunks() - 1));
  const Chunk& shaped = EnsureChunk(chunk);
  auto at = std::upper_bound(shaped.clusters.begin(), shaped.clusters.end(), index,
                             [](TextIndex i, const Cluster& c) { return i < c.start; });
  Place place;
  place.chunk = chunk;
  // Takes the last cluster that starts at or before index, so an index inside a ligature finds the
  // whole ligature.
  place.cluster = at == shaped.clusters.begin() ? 0 : static_cast<int32>(at - shaped.clusters.begin()) - 1;
  return place;
}

// Does not shape anything: the place must come from Locate or Next, and its chunk must not have
// been released since.
const Cluster& Paragraph::ClusterAt(const Place& place) const {
  return chunks_[size_t(place.chunk)]->clusters[size_t(place.cluster)];
}

// Shapes the following chunk when the current one runs out. `place` is left as it was when the
// result is false.
bool Paragraph::Next(Place& place) {
  const Chunk& chunk = *chunks_[size_t(place.chunk)];
  if (size_t(place.cluster) + 1 < chunk.clusters.size()) {
    ++place.cluster;
    return true;
  }
  if (chunk.end >= end_) return false;
  EnsureBoundsPast(chunk.end);
  const int32 next = place.chunk + 1;
  if (next >= KnownChunks()) return false;
  if (EnsureChunk(next).clusters.empty()) return false;
  place.chunk = next;
  place.cluster = 0;
  return true;
}

// Only the shaped data goes; slots and bounds stay, so chunk numbers keep their meaning.
void Paragraph::ReleaseBefore(TextIndex index) {
  for (auto& chunk : chunks_) {
    if (chunk && chunk->end <= index) chunk.reset();
  }
}

// The result lies strictly after index, except at the paragraph's end. If ICU gives no iterator,
// the end is the only opportunity reported.
TextIndex Paragraph::NextBreak(TextIndex index) {
  if (index >= end_) return end_;
  if (!lineBreaks_) {
    // The language of the first character run decides the line-break rules for the whole
    // paragraph.
    const CharacterRun& run = services_.story.CharacterRunOf(services_.story.CharacterRunAt(start_));
    lineBreaks_ = services_.breaks.NewLineIterator(run.attributes.language);
    if (!lineBreaks_) return end_;
    UErrorCode status = U_ZERO_ERROR;
    // ICU refers to this text without copying it, so the story's text must not change or move
    // while the iterator lives. Offsets count from start_, hence the conversions below.
    ubrk_setText(lineBreaks_, services_.story.Text().data() + start_, end_ - start_, &status);
    if (U_FAILURE(status)) {
      ubrk_close(lineBreaks_);
      lineBreaks_ = nullptr;
      return end_;
    }
  }
  const int32 next = ubrk_following(lineBreaks_, index - start_);
  return next == UBRK_DONE ? end_ : std::min(end_, start_ + next);
}

// Both ends of the paragraph count as boundaries and never reach ICU.
bool Paragraph::IsGraphemeBoundary(TextIndex index) {
  if (index <= start_ || index >= end_) return true;
  if (!graphemes_) {
    graphemes_ = services_.breaks.NewCharacterIterator();
    if (graphemes_) {
      UErrorCode status = U_ZERO_ERROR;
      ubrk_setText(graphemes_, services_.story.Text().data() + start_, end_ - start_, &status);
      if (U_FAILURE(status)) {
        ubrk_close(graphemes_);
        graphemes_ = nullptr;
      }
    }
  }
  // Without ICU, at least never split a surrogate pair.
  if (!graphemes_) return !U16_IS_TRAIL(services_.story.Text()[size_t(index)]);
  return ubrk_isBoundary(graphemes_, index - start_) != 0;
}

}  // namespace hosttext
