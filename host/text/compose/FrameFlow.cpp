/*
 * Flows a story's paragraphs into the columns of one frame at a time. ComposeFrame cuts the frame
 * into bands of equally wide columns and has FillColumn fill each; that sets lines one by one and
 * hands tables to PlaceTable and split paragraphs to PlaceSplit. A FlowCursor, a text position
 * with a table row, carries the place reached from column to column, while a ColumnState keeps the
 * vertical position inside one column. Without a parcel the same code only measures, which is how
 * a band's height is balanced before it is set.
 */
#include "text/compose/FrameFlow.h"

#include <algorithm>
#include <cmath>

namespace hosttext {

namespace {

// Room for rounding when a line's bottom is compared with the column's.
constexpr double kHeightSlack = 1e-6;
// Balancing stops when the band's height is known to within this many points.
constexpr double kBalancePrecision = 0.01;
// Each step halves the interval, so 10000 points come within 0.01 after 20 steps; the cap ends the
// search whatever the height.
constexpr int kMaxBalanceSteps = 40;
// Paragraphs kept shaped while a band is set (and set again to balance it).
constexpr size_t kParagraphsKept = 64;
// Auto leading: this much of the line's largest type size.
constexpr double kAutoLeading = 1.2;

}  // namespace

// How far one column is filled. A line leaves its baseline, so the next line is led from there; a
// block leaves only its bottom edge.
struct FrameFlow::ColumnState {
  FlowCursor cursor;
  ColumnStop stop = ColumnStop::kTextEnd;
  bool empty = true;
  bool lastWasLine = false;  // else the last thing set was a block (a table, split lines), or nothing
  double lastBaseline = 0.0;
  double lastDescent = 0.0;
  double blockBottom = 0.0;  // the column's top while empty
  double pendingSpaceAfter = 0.0;

  // Space after and space before add up: 6 and 4 part two paragraphs by 10 points on top of the
  // leading.
  double Spacing(bool atParagraphStart, const ParagraphAttributes& a) const {
    if (empty) return 0.0;  // no space at the top of a column
    return pendingSpaceAfter + (atParagraphStart ? a.spaceBefore : 0.0);
  }
  double Bottom() const { return lastWasLine ? lastBaseline + lastDescent : blockBottom; }
  // The baseline of a line that follows what is set.
  double NextBaseline(double spacing, double leading, double ascent) const {
    // After a baseline at 100, a leading of 14.4 gives 114.4; after a block ending at 100, an
    // ascent of 9 gives 109, leading playing no part.
    return lastWasLine ? lastBaseline + spacing + leading : blockBottom + spacing + ascent;
  }
};

FrameFlow::FrameFlow(const ComposeServices& services) : services_(services), setter_(services) {}

FrameFlow::~FrameFlow() = default;

// Keeps the most recently used paragraph at the front and drops the one at the back. The list
// holds pointers, so a returned reference survives reordering, but only until enough other
// paragraphs have been asked for to push it out.
Paragraph& FrameFlow::ParagraphAt(TextIndex pos) {
  for (auto it = paragraphs_.begin(); it != paragraphs_.end(); ++it) {
    if ((*it)->Start() <= pos && pos < (*it)->End()) {
      if (it != paragraphs_.begin()) paragraphs_.splice(paragraphs_.begin(), paragraphs_, it);
      return *paragraphs_.front();
    }
  }
  const StoryView& story = services_.story;
  paragraphs_.push_front(std::make_unique<Paragraph>(services_, story.ParagraphStart(pos), story.ParagraphEnd(pos)));
  if (paragraphs_.size() > kParagraphsKept) paragraphs_.pop_back();
  return *paragraphs_.front();
}

// The number of frame columns a paragraph spans; neighbours with equal keys share a band. In a
// frame of 3 columns, span counts of 0 and 5 both give 3. Split paragraphs stay in bands of key 1.
int32 FrameFlow::BandKey(const Paragraph& paragraph, int32 columnCount) const {
  const ColumnSpanSetting& span = paragraph.Attributes().columnSpan;
  if (span.kind != ColumnSpanKind::kSpan || !services_.story.Story().columnSpansAllowed) return 1;
  return span.spanCount <= 0 ? columnCount : std::min(span.spanCount, columnCount);
}

int32 FrameFlow::BandKeyAt(FlowCursor cursor, int32 columnCount) {
  if (cursor.pos >= services_.story.End()) return 1;
  return BandKey(ParagraphAt(cursor.pos), columnCount);
}

// A fixed leading is taken as it is, even when the line is taller. Auto leading gives 14.4 for
// 12-point type, or the line's ascent plus descent when that is more.
double FrameFlow::Leading(const Paragraph& paragraph, const LineBreak& lineBreak) const {
  if (const auto& leading = paragraph.Attributes().leading) return *leading;
  return std::max(kAutoLeading * lineBreak.largestSize, lineBreak.ascent + lineBreak.descent);
}

// Sets as many whole rows as fit, from the cursor's row on. Returns true when the table is
// finished and the column can take more, false when the column is full. The cursor must stand on
// the table's placeholder, since the object found there is used unchecked.
bool FrameFlow::PlaceTable(Paragraph& paragraph, const ColumnBox& box, ColumnState& state, Parcel* parcel) {
  const StoryView& story = services_.story;
  const TextIndex at = state.cursor.pos;
  const EmbeddedObject* object = story.ObjectAt(at);
  const ParagraphAttributes& a = paragraph.Attributes();
  const int32 startRow = state.cursor.tableRow;
  const bool atStart = at == paragraph.Start() && startRow == 0;
  const double top = state.Bottom() + state.Spacing(atStart, a);
  const std::vector<double>& rows = object->rowHeights;
  const auto rowCount = static_cast<int32>(rows.size());
  int32 row = startRow;
  double height = 0.0;
  while (row < rowCount && top + height + rows[size_t(row)] <= box.bottom + kHeightSlack) height += rows[size_t(row++)];
  // Not even one row fits, so the state keeps its cursor and the next column tries the same row. A
  // table without rows passes this test and is finished at once with no height.
  if (row == startRow && row < rowCount) {
    state.stop = ColumnStop::kFull;
    return false;
  }
  const bool done = row == rowCount;
  Line line;
  // The placeholder character belongs to the piece with the first row. Later pieces start just
  // after it with length 0, so the character is counted once.
  line.start = startRow == 0 ? at : at + 1;
  line.length = startRow == 0 ? 1 : 0;
  TextIndex next = at + 1;
  // The table's paragraph ends with the table: its terminator goes on the table's last line.
  if (done && next < story.End() && IsParagraphEnd(story.Text()[size_t(next)])) {
    line.length += 1;
    next += 1;
  }
  line.endsParagraph = done && next >= paragraph.End();
  line.x = box.left + a.leftIndent;
  line.width = object->width > 0.0 ? object->width : std::max(0.0, box.right - a.rightIndent - line.x);
  // The baseline lies at the bottom of the rows and the ascent is their whole height, so baseline
  // minus ascent gives the piece's top.
  line.baseline = top + height;
  line.ascent = height;
  line.table = TablePiece{object->objectIndex, startRow, row - startRow, top, height};
  if (parcel) {
    const CharacterAttributes& attributes = story.CharacterRunOf(story.CharacterRunAt(at)).attributes;
    if (startRow == 0) {
      Run run;
      run.kind = RunKind::kTable;
      run.start = at;
      run.length = 1;
      run.objectIndex = object->objectIndex;
      run.attributeIndex = attributes.attributeIndex;
      run.pointSize = attributes.pointSize;
      run.x = line.x;
      run.width = line.width;
      line.runs.push_back(std::move(run));
    }
    // True only when the terminator was added above: the line then ends at at + 2, whether it
    // began on the placeholder or after it.
    if (line.start + line.length > at + 1) {
      // The terminator: a run of its own, without glyphs.
      const CharacterAttributes& end = story.CharacterRunOf(story.CharacterRunAt(at + 1)).attributes;
      Run run;
      run.start = at + 1;
      run.length = 1;
      run.attributeIndex = end.attributeIndex;
      run.font = services_.fonts.Find(end.fontFamily, end.fontStyle);
      run.fontMissing = services_.fonts.IsMissing(run.font);
      run.pointSize = end.pointSize;
      run.horizontalScale = end.horizontalScale;
      run.verticalScale = end.verticalScale;
      run.x = line.x + line.width;
      run.indexInLine = static_cast<int32>(line.runs.size());
      line.runs.push_back(std::move(run));
    }
    parcel->lines.push_back(std::move(line));
  }
  // An unfinished table keeps the cursor on its placeholder and notes the next row: with rows of
  // 30 and room for 70, two are set and the cursor holds row 2.
  state.cursor = done ? FlowCursor{next, 0} : FlowCursor{at, row};
  state.empty = false;
  state.lastWasLine = false;
  state.blockBottom = top + height;
  state.pendingSpaceAfter = done && next >= paragraph.End() ? a.spaceAfter : 0.0;
  if (!done) state.stop = ColumnStop::kFull;
  return done;
}

// Breaks the rest of the paragraph, up to its end or the next table, at the sub-column width, then
// looks for the smallest number of rows that holds it. Returns true when all those lines were
// placed, false when the column is full.
bool FrameFlow::PlaceSplit(Paragraph& paragraph, const ColumnBox& box, ColumnState& state, Parcel* parcel) {
  const ParagraphAttributes& a = paragraph.Attributes();
  const ColumnSpanSetting& split = a.columnSpan;
  const int32 count = split.splitCount;
  const double left = box.left + a.leftIndent;
  // A column 300 wide without indents, split in 3 with gutters of 12, gives (300 - 24) / 3 = 92.
  const double subWidth = std::max(0.0, (box.right - a.rightIndent - left - (count - 1) * split.splitGutter) / count);
  const bool atStart = state.cursor.pos == paragraph.Start();

  std::vector<LineBreak> breaks;
  for (TextIndex pos = state.cursor.pos; pos < paragraph.End();) {
    LineBreak lineBreak = setter_.FindBreak(paragraph, pos, subWidth);
    if (lineBreak.ending == LineEnding::kTable) break;
    breaks.push_back(lineBreak);
    pos = lineBreak.end;
    if (lineBreak.ending == LineEnding::kBeforeTable) break;
  }
  // No line comes before a table standing at the cursor, so the table is set across the full
  // column instead.
  if (breaks.empty()) return PlaceTable(paragraph, box, state, parcel);

  const auto lineCount = static_cast<int32>(breaks.size());
  const double spacing = state.Spacing(atStart, a);
  std::vector<double> baselines(breaks.size());
  // Sub-column j takes lines [j * rows, (j + 1) * rows); true when all of them fit.
  auto fits = [&](int32 rows) {
    for (int32 j = 0; j < count; ++j) {
      for (int32 i = j * rows; i < std::min(lineCount, (j + 1) * rows); ++i) {
        const LineBreak& b = breaks[size_t(i)];
        // Each sub-column starts from the same column state, so they all begin below what is
        // already set; further lines are led from the line above.
        baselines[size_t(i)] = i == j * rows ? state.NextBaseline(spacing, Leading(paragraph, b), b.ascent)
                                             : baselines[size_t(i - 1)] + Leading(paragraph, b);
        if (baselines[size_t(i)] + b.descent > box.bottom + kHeightSlack) return false;
      }
    }
    return true;
  };
  // Rounded up: 7 lines in 3 sub-columns need 3 rows, set as 3, 3 and 1. If only 2 rows fit, 6
  // lines are placed and the seventh is left for the next column.
  int32 rows = (lineCount + count - 1) / count;
  while (rows > 0 && !fits(rows)) --rows;
  if (rows == 0) {
    state.stop = ColumnStop::kFull;
    return false;
  }
  fits(rows);  // leaves the baselines of the rows that fit
  const int32 placed = std::min(lineCount, rows * count);
  double bottom = state.Bottom();
  for (int32 i = 0; i < placed; ++i) {
    const LineBreak& b = breaks[size_t(i)];
    // The deepest sub-column decides the bottom, as the last one may be shorter.
    bottom = std::max(bottom, baselines[size_t(i)] + b.descent);
    if (parcel) {
      const double subLeft = left + (i / rows) * (subWidth + split.splitGutter);
      parcel->lines.push_back(setter_.Build(paragraph, b, LineFrame{subLeft, subWidth}, baselines[size_t(i)], nullptr, 0.0));
    }
  }
  const LineBreak& last = breaks[size_t(placed - 1)];
  state.cursor = FlowCursor{last.end, 0};
  state.empty = false;
  state.lastWasLine = false;
  state.blockBottom = bottom;
  state.pendingSpaceAfter = last.ending == LineEnding::kParagraphEnd ? a.spaceAfter : 0.0;
  // Only the text position is carried on, so the lines left over are broken afresh to the next
  // column's width.
  if (placed < lineCount) {
    state.stop = ColumnStop::kFull;
    return false;
  }
  return true;
}

// Fills one column from the cursor and reports where and why it ended. Each turn places a line, a
// table piece or a split block, or else stops, so the loop ends. With a null parcel nothing is put
// out, but the cursor and heights come out the same.
FrameFlow::ColumnResult FrameFlow::FillColumn(const ColumnBox& box, FlowCursor cursor, int32 bandKey, Parcel* parcel) {
  ColumnResult result;
  result.end = cursor;
  result.contentBottom = box.top;
  // A box without area takes nothing and counts as full, so the cursor passes unchanged to the
  // next column.
  if (box.right - box.left <= 0.0 || box.bottom - box.top <= 0.0) {
    result.stop = ColumnStop::kFull;
    return result;
  }
  const StoryView& story = services_.story;
  const bool spansAllowed = story.Story().columnSpansAllowed;
  ColumnState state;
  state.cursor = cursor;
  state.blockBottom = box.top;
  bool more = true;
  while (more && state.cursor.pos < story.End()) {
    Paragraph& paragraph = ParagraphAt(state.cursor.pos);
    const ParagraphAttributes& a = paragraph.Attributes();
    const bool atStart = state.cursor.pos == paragraph.Start() && state.cursor.tableRow == 0;
    // Tested only where a paragraph starts: one continued from an earlier column stays in the band
    // it began.
    if (atStart && BandKey(paragraph, frameColumns_) != bandKey) {
      state.stop = ColumnStop::kBandChange;
      break;
    }
    // Must come before the split and line cases, which look at the text position alone and would
    // start the table over.
    if (state.cursor.tableRow > 0) {
      more = PlaceTable(paragraph, box, state, parcel);
      continue;
    }
    if (a.columnSpan.kind == ColumnSpanKind::kSplit && spansAllowed) {
      more = PlaceSplit(paragraph, box, state, parcel);
      continue;
    }
    double left = box.left + a.leftIndent + (atStart ? a.firstLineIndent : 0.0);
    const double right = box.right - a.rightIndent;
    const double bulletX = left;
    std::optional<BulletPlacement> bullet;
    // A paragraph that opens with an object gets no bullet.
    if (atStart && a.bullet && services_.story.ObjectAt(state.cursor.pos) == nullptr) {
      bullet = setter_.ShapeBullet(paragraph);
      if (bullet) {
        // A bullet that fits in a hanging first line hangs; the text then starts at the indent.
        const bool hangs = a.firstLineIndent < 0.0 && bullet->width <= -a.firstLineIndent + kHeightSlack;
        // With a left indent of 18 and a first line of -18, a bullet 10 wide hangs and the text
        // starts at 18; one 20 wide does not fit, and the text follows it at 20.
        left = hangs ? box.left + a.leftIndent : left + bullet->width;
      }
    }
    const LineBreak lineBreak = setter_.FindBreak(paragraph, state.cursor.pos, right - left);
    if (lineBreak.ending == LineEnding::kTable) {
      more = PlaceTable(paragraph, box, state, parcel);
      continue;
    }
    const double baseline =
        state.NextBaseline(state.Spacing(atStart, a), Leading(paragraph, lineBreak), lineBreak.ascent);
    // The descent must fit as well as the baseline. A refused line leaves the cursor alone and is
    // broken again in the next column.
    if (baseline + lineBreak.descent > box.bottom + kHeightSlack) {
      state.stop = ColumnStop::kFull;
      break;
    }
    if (parcel) {
      parcel->lines.push_back(setter_.Build(paragraph, lineBreak, LineFrame{left, right - left}, baseline,
                                            bullet ? &*bullet : nullptr, bulletX));
      paragraph.ReleaseBefore(lineBreak.start);
    }
    state.cursor = FlowCursor{lineBreak.end, 0};
    state.empty = false;
    state.lastWasLine = true;
    state.lastBaseline = baseline;
    state.lastDescent = lineBreak.descent;
    // Space after is owed only once the paragraph has ended, not between its lines.
    state.pendingSpaceAfter = lineBreak.ending == LineEnding::kParagraphEnd ? a.spaceAfter : 0.0;
  }
  result.end = state.cursor;
  result.stop = state.stop;  // kTextEnd unless something did not fit or another band begins
  result.contentBottom = state.empty ? box.top : state.Bottom();
  result.empty = state.empty;
  return result;
}

// Sets the frame from firstColumn on, adding one entry to parcels and one to flows per column.
// stopAfter is told whether the frame's last column has been reached and returns true to end
// early. On restartFrame the caller has to begin again at the frame's first column, because the
// frame turned out to need bands.
FrameFlow::FrameOutcome FrameFlow::ComposeFrame(const FrameSpec& frame, int32 frameIndex, int32 firstColumn,
                                                FlowCursor cursor, std::vector<Parcel>& parcels,
                                                std::vector<ParcelFlow>& flows,
                                                const std::function<bool(bool)>& stopAfter) {
  FrameOutcome outcome;
  const double innerLeft = frame.insets.left;
  const double innerTop = frame.insets.top;
  const double innerRight = frame.width - frame.insets.right;
  const double innerBottom = std::max(innerTop, frame.height - frame.insets.bottom);
  const int32 columns = frame.columnCount;
  frameColumns_ = columns;
  // Three columns sharing 400 points with gutters of 20 are (400 - 40) / 3 = 120 wide each.
  const double columnWidth = frame.fixedColumnWidth
                                 ? *frame.fixedColumnWidth
                                 : std::max(0.0, (innerRight - innerLeft - frame.gutter * (columns - 1)) / columns);
  auto columnLeft = [&](int32 column) { return innerLeft + column * (columnWidth + frame.gutter); };

  double bandTop = innerTop;
  int32 band = 0;
  for (;;) {
    // The key comes from the paragraph at the cursor, so FillColumn cannot report a band change
    // before it has placed something; every turn moves on or leaves the loop.
    const int32 key = BandKeyAt(cursor, columns);
    if (firstColumn > 0 && key != 1) {
      outcome.restartFrame = true;
      return outcome;
    }
    // Whole boxes only: 5 columns with a key of 2 make 2 boxes, and the fifth column takes no text
    // in this band. At 120 per column and a gutter of 20, each box is 260 wide, the gutter it
    // covers included.
    const int32 bandColumns = columns / key;
    const double wide = key * columnWidth + (key - 1) * frame.gutter;
    auto boxOf = [&](int32 c, double bottom) {
      const double left = columnLeft(c * key);
      return ColumnBox{left, bandTop, left + wide, std::max(bandTop, bottom)};
    };
    // Marks where this band's entries begin, so they can be taken out when the band is set again.
    const size_t bandFirst = parcels.size();
    auto emit = [&](int32 c, const ColumnBox& box, FlowCursor start, FlowCursor end, Parcel&& parcel) {
      parcel.frameIndex = frameIndex;
      parcel.columnIndex = c * key;
      parcel.columnSpan = key;
      parcel.band = band;
      parcel.bounds = Rect{box.left, box.top, box.right, box.bottom};
      parcel.textStart = start.TextPosition();
      parcel.textLength = end.TextPosition() - parcel.textStart;
      parcel.startTableRow = start.tableRow;
      parcels.push_back(std::move(parcel));
      flows.push_back(ParcelFlow{start, end});
    };

    // Greedy: each column as full as it goes, until the text ends, the frame is full, or a
    // paragraph asks for another band. Columns past the text's end come out empty.
    FlowCursor at = cursor;
    ColumnStop stop = ColumnStop::kFull;
    double contentBottom = bandTop;
    // Only the first band can be resumed midway; later ones start at the left.
    for (int32 c = band == 0 ? firstColumn : 0; c < bandColumns; ++c) {
      const ColumnBox box = boxOf(c, innerBottom);
      Parcel parcel;
      const ColumnResult result = FillColumn(box, at, key, &parcel);
      emit(c, box, at, result.end, std::move(parcel));
      contentBottom = std::max(contentBottom, result.contentBottom);
      at = result.end;
      stop = result.stop;
      // Leaves before stopAfter is asked, because this band's parcels are still to be changed
      // below.
      if (stop == ColumnStop::kBandChange) break;
      // Only a frame that has kept to one band may stop before its end.
      if (stopAfter && band == 0 && stopAfter(c + 1 == bandColumns)) {
        outcome.stopped = true;
        outcome.end = at;
        return outcome;
      }
    }
    if (stop != ColumnStop::kBandChange) {
      outcome.end = at;
      outcome.banded = band > 0;
      // A frame with several bands is judged once, as a whole, after its last band.
      if (band > 0 && stopAfter && stopAfter(true)) outcome.stopped = true;
      return outcome;
    }
    // The columns before firstColumn belong to this band too and would have to be balanced with
    // it, so the partial work is dropped.
    if (firstColumn > 0) {
      parcels.resize(bandFirst);
      flows.resize(bandFirst);
      outcome.restartFrame = true;
      return outcome;
    }

    double bandBottom = contentBottom;
    if (bandColumns > 1) {
      // Another band follows: balance this one, the lowest height at which its columns still take
      // all of its text, and set it again at that height.
      auto reachesChange = [&](double height) {
        FlowCursor trial = cursor;
        for (int32 column = 0; column < bandColumns; ++column) {
          const ColumnResult result = FillColumn(boxOf(column, bandTop + height), trial, key, nullptr);
          trial = result.end;
          if (result.stop == ColumnStop::kBandChange) return true;
        }
        return false;
      };
      double low = 0.0;
      // The full height is known to work, as the greedy pass has just reached the change with it.
      // From then on high is a height that worked and low one that did not: of 600, 300 is tried
      // first, then 150 if that was enough.
      double high = innerBottom - bandTop;
      for (int step = 0; step < kMaxBalanceSteps && high - low > kBalancePrecision; ++step) {
        const double middle = (low + high) / 2.0;
        (reachesChange(middle) ? high : low) = middle;
      }
      parcels.resize(bandFirst);
      flows.resize(bandFirst);
      at = cursor;
      // Uses high and not the last height tried, which may have been too small.
      bandBottom = bandTop + high;
      bool changed = false;
      for (int32 c = 0; c < bandColumns; ++c) {
        const ColumnBox box = boxOf(c, bandBottom);
        Parcel parcel;
        if (!changed) {
          const ColumnResult result = FillColumn(box, at, key, &parcel);
          changed = result.stop == ColumnStop::kBandChange;
          emit(c, box, at, result.end, std::move(parcel));
          at = result.end;
        } else {
          // Columns after the change still get a parcel, empty and with equal start and end, so
          // the band has one for each of its boxes.
          emit(c, box, at, at, std::move(parcel));
        }
      }
    } else {
      // A single box has nothing to balance; its bounds are cut to its text so that the next band
      // can start beneath it.
      parcels.back().bounds.bottom = std::max(bandTop, bandBottom);
    }
    cursor = at;
    // FillColumn leaves out space at a column's top, so the gap between bands is made here: a band
    // ending at 200, with 6 after and 4 before, puts the next at 210.
    const double spaceAfter = cursor.pos > services_.story.Begin() ? ParagraphAt(cursor.pos - 1).Attributes().spaceAfter : 0.0;
    const double spaceBefore = ParagraphAt(cursor.pos).Attributes().spaceBefore;
    // Capped at the frame's bottom, where the next band's boxes have no height, take nothing and
    // so end the frame.
    bandTop = std::min(innerBottom, bandBottom + spaceAfter + spaceBefore);
    ++band;
  }
}

}  // namespace hosttext
