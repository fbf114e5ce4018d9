/*
 * Breaks a paragraph's shaped clusters into lines and turns each chosen break into positioned
 * runs, glyphs and adornments. FindBreak comes first: it measures from a start index and returns a
 * LineBreak holding the range, the ending and the height figures. Build takes that LineBreak with
 * a frame and a baseline, walks the same clusters again, settles tabs, justification and
 * alignment, and cuts the result into runs. AddAdornments is called from Build as each run is
 * finished. ShapeBullet stands apart; its result is handed to Build by pointer, null meaning no
 * bullet.
 */
#include "text/compose/LineSetter.h"

#include <algorithm>
#include <cmath>

namespace hosttext {

namespace {

// Room for rounding when a width is compared with the column's.
constexpr double kWidthSlack = 1e-6;

// Characters that hang past a line's end and do not count to its width.
bool IsHanging(ClusterKind kind) {
  switch (kind) {
    case ClusterKind::kSpace:
    case ClusterKind::kTab:
    case ClusterKind::kForcedBreak:
    case ClusterKind::kParagraphEnd:
    case ClusterKind::kIgnorable:
      return true;
    default:
      return false;
  }
}

// Gathers the height figures of a line while its clusters are walked. Values only grow, so a
// segment met twice does no harm; lastSegment merely saves work for neighbouring clusters of one
// segment.
struct Extent {
  double ascent = 0.0;
  double descent = 0.0;
  double largestSize = 0.0;
  bool hasText = false;
  int32 lastSegment = -1;

  void Add(const Paragraph& paragraph, const Cluster& cluster) {
    if (cluster.segment == lastSegment) return;
    lastSegment = cluster.segment;
    const Segment& segment = paragraph.SegmentOf(cluster);
    // A table leaves the extent untouched, while an inline object counts to ascent and descent but
    // sets neither largestSize nor hasText.
    if (segment.object && segment.object->kind == ObjectKind::kTable) return;
    ascent = std::max(ascent, segment.ascent);
    descent = std::max(descent, segment.descent);
    if (!segment.object) {
      largestSize = std::max(largestSize, segment.size);
      hasText = true;
    }
  }
};

// Copies the extent as it stands at the call. A soft break kept by FindBreak therefore does not
// grow taller from clusters measured after it.
LineBreak Make(TextIndex start, TextIndex end, LineEnding ending, double width, const Extent& extent) {
  LineBreak result;
  result.start = start;
  result.end = end;
  result.ending = ending;
  result.naturalWidth = width;
  result.ascent = extent.ascent;
  result.descent = extent.descent;
  result.largestSize = extent.largestSize;
  result.hasText = extent.hasText;
  return result;
}

}  // namespace

// Walks clusters from start, remembering the last soft opportunity that fits, until something ends
// the line or a cluster overflows. Each result holds at least one cluster, even at width 0, so a
// caller that goes on from the returned end moves forward.
LineBreak LineSetter::FindBreak(Paragraph& paragraph, TextIndex start, double width) {
  Paragraph::Place place = paragraph.Locate(start);
  if (paragraph.ClusterAt(place).kind == ClusterKind::kTable) {
    // A table at the start is a line by itself, with zero width and zero extent.
    return Make(start, paragraph.ClusterAt(place).End(), LineEnding::kTable, 0.0, Extent{});
  }
  Extent extent;
  double pen = 0.0;
  double visible = 0.0;
  TextIndex nextBreak = paragraph.NextBreak(start);
  std::optional<LineBreak> fit;
  TextIndex overflowAt = -1;
  for (;;) {
    const Cluster& cluster = paragraph.ClusterAt(place);
    if (cluster.kind == ClusterKind::kTable) {
      // A table further on ends the line just before it; the next call, starting at the table,
      // takes the branch above.
      return Make(start, cluster.start, LineEnding::kBeforeTable, visible, extent);
    }
    const double nextPen = pen + cluster.advance;
    // The pen counts every cluster, but the visible width catches up only at the next one that
    // does not hang. At width 100, a word of 60 and a space of 10 leave visible at 60; a following
    // cluster of 40 makes it 110 and overflows.
    const double nextVisible = IsHanging(cluster.kind) ? visible : nextPen;
    if (nextVisible > width + kWidthSlack) {
      overflowAt = cluster.start;
      break;
    }
    pen = nextPen;
    visible = nextVisible;
    extent.Add(paragraph, cluster);
    const TextIndex end = cluster.End();
    if (cluster.kind == ClusterKind::kForcedBreak) return Make(start, end, LineEnding::kForced, visible, extent);
    if (cluster.kind == ClusterKind::kParagraphEnd || end >= paragraph.End()) {
      return Make(start, end, LineEnding::kParagraphEnd, visible, extent);
    }
    // An opportunity inside a cluster (a ligature) is no place to break.
    while (nextBreak < end) nextBreak = paragraph.NextBreak(nextBreak);
    if (nextBreak == end) {
      fit = Make(start, end, LineEnding::kSoft, visible, extent);
      nextBreak = paragraph.NextBreak(end);
    }
    if (!paragraph.Next(place)) return Make(start, end, LineEnding::kParagraphEnd, visible, extent);
  }
  // Text measured after the last opportunity is dropped here and begins the next line.
  if (fit) return *fit;

  // The first word is wider than the line: break it at the last grapheme boundary that fits, or,
  // when not even one grapheme fits, set that grapheme alone.
  place = paragraph.Locate(start);
  Extent brokenExtent;
  pen = 0.0;
  std::optional<LineBreak> best;
  // Second walk, without regard to break opportunities. With clusters of 6 and width 10,
  // overflowAt is the second cluster, so the first becomes best and is returned. With width 4,
  // overflowAt is the start itself, so the walk goes on to the first grapheme boundary and returns
  // that.
  for (;;) {
    const Cluster& cluster = paragraph.ClusterAt(place);
    const bool beforeOverflow = cluster.start < overflowAt;
    if (!beforeOverflow && best) return *best;
    pen += cluster.advance;
    brokenExtent.Add(paragraph, cluster);
    const TextIndex end = cluster.End();
    if (paragraph.IsGraphemeBoundary(end) || end >= paragraph.End()) {
      const LineBreak candidate = Make(start, end, LineEnding::kWordBroken, pen, brokenExtent);
      if (!beforeOverflow) return candidate;  // the lone grapheme
      best = candidate;
    }
    if (!paragraph.Next(place)) return Make(start, end, LineEnding::kParagraphEnd, pen, brokenExtent);
  }
}

// Shapes the bullet by itself. Font and text come from the bullet's own attributes; the language,
// and the size when none above zero is given, come from the paragraph's first character run.
std::optional<BulletPlacement> LineSetter::ShapeBullet(const Paragraph& paragraph) {
  const auto& spec = paragraph.Attributes().bullet;
  if (!spec || spec->text.empty()) return std::nullopt;
  const StoryView& story = services_.story;
  const CharacterAttributes& first = story.CharacterRunOf(story.CharacterRunAt(paragraph.Start())).attributes;
  BulletPlacement bullet;
  bullet.font = services_.fonts.Find(spec->fontFamily, spec->fontStyle);
  bullet.pointSize = spec->pointSize > 0.0 ? spec->pointSize : first.pointSize;
  bullet.attributeIndex = spec->attributeIndex;
  ShapeStyle style;
  style.pointSize = bullet.pointSize;
  style.language = first.language;
  bullet.glyphs = services_.shaper.ShapeAlone(spec->text, services_.fonts.Face(bullet.font), style, &bullet.width);
  return bullet;
}

// Works in passes: collect the clusters, settle their advances, align, then emit runs. The
// advances must be final before the last pass, since run positions, widths and glyph advances are
// all taken from them.
Line LineSetter::Build(Paragraph& paragraph, const LineBreak& lineBreak, const LineFrame& frame, double baseline,
                       const BulletPlacement* bullet, double bulletX) {
  Line line;
  line.start = lineBreak.start;
  line.length = lineBreak.end - lineBreak.start;
  line.baseline = baseline;
  line.ascent = lineBreak.ascent;
  line.descent = lineBreak.descent;
  line.endsParagraph = lineBreak.ending == LineEnding::kParagraphEnd;

  struct Item {
    const Cluster* cluster;
    const Chunk* chunk;
  };
  // Holds pointers while Next walks on, so clusters and chunks already visited must stay in place
  // until the line is built.
  std::vector<Item> items;
  Paragraph::Place place = paragraph.Locate(lineBreak.start);
  for (;;) {
    const Cluster& cluster = paragraph.ClusterAt(place);
    if (cluster.start >= lineBreak.end) break;
    items.push_back({&cluster, &paragraph.ChunkAt(place)});
    if (!paragraph.Next(place)) break;
  }

  // Advances as set: tabs go to the next stop from the line's start.
  std::vector<double> advances(items.size());  // as set, in double so the line adds up to its width
  double pen = 0.0;
  size_t visibleEnd = 0;  // one past the last cluster that counts to the width
  for (size_t i = 0; i < items.size(); ++i) {
    const Cluster& cluster = *items[i].cluster;
    double advance = cluster.advance;
    if (cluster.kind == ClusterKind::kTab) {
      // A pen exactly on a stop moves to the following one: from 1.0 stops to 2.0, as from 1.5.
      // The small addend keeps a pen rounded to just under a stop from yielding a tab of almost no
      // width.
      const double stop = (std::floor(pen / kDefaultTabStop + 1e-9) + 1.0) * kDefaultTabStop;
      advance = stop - pen;
    }
    advances[i] = advance;
    pen += advance;
    if (!IsHanging(cluster.kind)) visibleEnd = i + 1;
  }
  auto visibleWidth = [&] {
    double width = 0.0;
    for (size_t i = 0; i < visibleEnd; ++i) width += advances[i];
    return width;
  };
  double visible = visibleWidth();

  const ParagraphAttributes& attributes = paragraph.Attributes();
  // kJustify stretches only lines ended by a soft break, so a paragraph's last line and forced
  // breaks keep their natural width. kJustifyAll stretches every ending but a table.
  const bool justify =
      (attributes.alignment == Alignment::kJustify && lineBreak.ending == LineEnding::kSoft) ||
      (attributes.alignment == Alignment::kJustifyAll && lineBreak.ending != LineEnding::kTable);
  double glyphScale = 1.0;
  double extra = frame.width - visible;
  if (justify && extra > kWidthSlack) {
    double spaceTotal = 0.0;
    double glyphTotal = 0.0;
    for (size_t i = 0; i < visibleEnd; ++i) {
      const Cluster& cluster = *items[i].cluster;
      if (cluster.kind == ClusterKind::kSpace) spaceTotal += advances[i];
      if (cluster.kind == ClusterKind::kText) glyphTotal += cluster.glyphAdvance;
    }
    // Spaces stretch first, up to maxWordSpacing, then glyphs up to maxGlyphScale. With 12 to
    // fill, spaces of 10 in total, limits 1.5 and 1.02 and glyphs of 100: spaces take 5, glyphs 2,
    // and the remaining 5 goes back to the spaces, making their stretch 10.
    double stretch = std::min(extra, spaceTotal * (attributes.maxWordSpacing - 1.0));
    extra -= stretch;
    if (extra > kWidthSlack && attributes.maxGlyphScale > 1.0 && glyphTotal > 0.0) {
      glyphScale = std::min(attributes.maxGlyphScale, 1.0 + extra / glyphTotal);
      extra -= glyphTotal * (glyphScale - 1.0);
    }
    // Past both limits the spaces take the rest; a line without spaces stays as it is.
    if (extra > kWidthSlack && spaceTotal > 0.0) {
      stretch += extra;
      extra = 0.0;
    }
    for (size_t i = 0; i < visibleEnd; ++i) {
      const Cluster& cluster = *items[i].cluster;
      // Each space takes a share in proportion to its own advance: of a stretch of 10, spaces of 4
      // and 6 get 4 and 6. Trailing spaces lie beyond visibleEnd and are not stretched.
      if (cluster.kind == ClusterKind::kSpace && spaceTotal > 0.0) advances[i] += stretch * cluster.advance / spaceTotal;
      if (cluster.kind == ClusterKind::kText) advances[i] += cluster.glyphAdvance * (glyphScale - 1.0);
    }
    visible = visibleWidth();
  }
  double offset = 0.0;
  if (attributes.alignment == Alignment::kCenter) offset = (frame.width - visible) / 2.0;
  if (attributes.alignment == Alignment::kRight) offset = frame.width - visible;
  // A line wider than the frame starts at the left edge: centring 14 in 10 would give -2, which
  // becomes 0.
  offset = std::max(0.0, offset);
  line.x = frame.left + offset;
  line.width = visible;

  const StoryView& story = services_.story;
  double x = line.x;
  std::vector<double> runAdvances;  // of the clusters of the run being built
  std::vector<TextIndex> runStarts;
  int32 runSegment = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Cluster& cluster = *items[i].cluster;
    const Segment& segment = paragraph.SegmentOf(cluster);
    // A tab closes its run, so the text after it starts a run with its own x at the stop. An
    // inline object has a run to itself.
    const bool newRun = i == 0 || cluster.segment != items[i - 1].cluster->segment ||
                        items[i - 1].cluster->kind == ClusterKind::kTab || cluster.kind == ClusterKind::kInline ||
                        items[i - 1].cluster->kind == ClusterKind::kInline;
    if (newRun) {
      // The finished run is adorned before the next is pushed, while runSegment, runAdvances and
      // runStarts still describe it and its width is complete.
      if (!line.runs.empty()) AddAdornments(paragraph, line, line.runs.back(), runSegment, runAdvances, runStarts);
      runSegment = cluster.segment;
      runAdvances.clear();
      runStarts.clear();
      Run run;
      run.start = cluster.start;
      run.x = x;
      run.indexInLine = static_cast<int32>(line.runs.size());
      const CharacterAttributes& a = story.CharacterRunOf(segment.characterRun).attributes;
      run.attributeIndex = a.attributeIndex;
      run.pointSize = a.pointSize;
      run.horizontalScale = a.horizontalScale;
      run.verticalScale = a.verticalScale;
      run.baselineShift = a.baselineShift;
      if (segment.object) {
        run.kind = segment.object->kind == ObjectKind::kTable ? RunKind::kTable : RunKind::kInlineObject;
        run.objectIndex = segment.object->objectIndex;
      } else {
        run.font = segment.font;
        run.fontMissing = services_.fonts.IsMissing(segment.font);
        run.justificationGlyphScale = glyphScale;
      }
      line.runs.push_back(std::move(run));
    }
    Run& run = line.runs.back();
    run.length = cluster.End() - run.start;
    run.width += advances[i];
    x += advances[i];
    runAdvances.push_back(advances[i]);
    runStarts.push_back(cluster.start);
    // Clusters without glyphs have already counted to the run's length, width and advances, which
    // keeps the arrays in step for AddAdornments.
    if (cluster.glyphCount == 0) continue;
    const double scale = cluster.kind == ClusterKind::kText ? glyphScale : 1.0;
    double placed = 0.0;
    for (int32 g = 0; g < cluster.glyphCount; ++g) {
      // Works on a copy, so the paragraph's chunk stays as shaped and can be set again. The
      // cluster index changes from story-based to run-based.
      Glyph glyph = items[i].chunk->glyphs[size_t(cluster.glyphBegin + g)];
      glyph.cluster -= run.start;
      glyph.advance = static_cast<float>(glyph.advance * scale);
      glyph.xOffset = static_cast<float>(glyph.xOffset * scale);
      placed += glyph.advance;
      // Tracking and stretch go after the cluster's last glyph.
      if (g + 1 == cluster.glyphCount) glyph.advance += static_cast<float>(advances[i] - placed);
      run.glyphs.push_back(glyph);
    }
  }
  // No later run follows to trigger this for the last one.
  if (!line.runs.empty()) AddAdornments(paragraph, line, line.runs.back(), runSegment, runAdvances, runStarts);

  if (bullet && !line.runs.empty()) {
    Adornment adornment;
    adornment.kind = AdornmentKind::kBullet;
    adornment.font = bullet->font;
    adornment.pointSize = bullet->pointSize;
    adornment.x = bulletX;
    adornment.baseline = baseline;
    adornment.attributeIndex = bullet->attributeIndex;
    adornment.glyphs = bullet->glyphs;
    auto& list = line.runs.front().adornments;
    // The bullet goes ahead of the first run's other adornments.
    list.insert(list.begin(), std::move(adornment));
  }
  return line;
}

// Expects a complete run: ruby is centred on its width, and advances and starts hold one entry per
// cluster, in the same order.
void LineSetter::AddAdornments(const Paragraph& paragraph, const Line& line, Run& run, int32 segmentIndex,
                               const std::vector<double>& advances, const std::vector<TextIndex>& starts) {
  if (run.kind != RunKind::kText) return;
  const StoryView& story = services_.story;
  const Segment& segment = paragraph.Segments()[size_t(segmentIndex)];
  const CharacterAttributes& a = story.CharacterRunOf(segment.characterRun).attributes;
  const std::u16string& text = story.Text();
  if (a.kenten) {
    Adornment kenten;
    kenten.kind = AdornmentKind::kKenten;
    kenten.font = services_.fonts.Find(a.kenten->fontFamily, a.kenten->fontStyle);
    kenten.pointSize = a.pointSize * a.kenten->sizeScale;
    kenten.x = run.x;
    kenten.baseline = line.baseline - segment.ascent;
    kenten.attributeIndex = run.attributeIndex;
    ShapeStyle style;
    style.pointSize = kenten.pointSize;
    double markWidth = 0.0;
    const std::vector<Glyph> mark =
        services_.shaper.ShapeAlone(std::u16string(1, a.kenten->mark), services_.fonts.Face(kenten.font), style, &markWidth);
    // One mark centred over each character that is not a space or a break; advances 0, so each
    // mark's place is its offset from the run's origin.
    double pen = 0.0;
    // Marks go by cluster, judged by its first character, so a ligature gets one. With the pen at
    // 30, an advance of 12 and a mark 4 wide, the offset is 34. Unmarked clusters still move the
    // pen.
    for (size_t i = 0; i < starts.size(); ++i) {
      const char16_t c = text[size_t(starts[i])];
      const bool marked = !IsStretchableSpace(c) && !IsParagraphEnd(c) && !IsForcedLineBreak(c) && c >= 0x20;
      if (marked) {
        for (Glyph glyph : mark) {
          glyph.cluster = starts[i] - run.start;
          glyph.xOffset += static_cast<float>(pen + (advances[i] - markWidth) / 2.0);
          glyph.advance = 0.0f;
          kenten.glyphs.push_back(glyph);
        }
      }
      pen += advances[i];
    }
    run.adornments.push_back(std::move(kenten));
  }
  // Only the run that opens the segment gets the ruby, so a segment split by a line end or a tab
  // does not repeat it.
  if (a.ruby && !a.ruby->text.empty() && run.start == segment.start) {
    Adornment ruby;
    ruby.kind = AdornmentKind::kRuby;
    ruby.font = services_.fonts.Find(a.ruby->fontFamily, a.ruby->fontStyle);
    ruby.pointSize = a.pointSize * a.ruby->sizeScale;
    ruby.attributeIndex = run.attributeIndex;
    ShapeStyle style;
    style.pointSize = ruby.pointSize;
    double width = 0.0;
    ruby.glyphs = services_.shaper.ShapeAlone(a.ruby->text, services_.fonts.Face(ruby.font), style, &width);
    // Ruby wider than its run sticks out equally on both sides: 30 over 20 starts 5 to the left.
    ruby.x = run.x + (run.width - width) / 2.0;
    const LoadedFace& face = services_.fonts.Face(ruby.font);
    // Starts from the top of the segment's ascent and adds the scaled descender. A negative one
    // lifts the ruby clear of the text: -200 of 1000 units at size 5 raises the baseline by 1.
    ruby.baseline = line.baseline - segment.ascent + face.descender * ruby.pointSize / face.unitsPerEm;
    run.adornments.push_back(std::move(ruby));
  }
}

}  // namespace hosttext
