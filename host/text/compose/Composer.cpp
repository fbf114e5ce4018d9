/*
 * Sets a story's text into a thread of frames and, after edits, sets again as little of it as it
 * can. A full composition runs one cursor through the frames in order and records, beside each
 * parcel, the cursor where it began and ended. Noted edits mark parcels out of date and move
 * stored positions into the coordinates of the edited text. Recomposition then restarts at the
 * first marked parcel and rejoins the old parcels once a new one ends where its old counterpart
 * did. Edits must therefore be noted one by one, in the order they were made, before recomposing.
 */
#include "text/compose/Composer.h"

#include <algorithm>
#include <limits>

#include "text/compose/FaceCache.h"
#include "text/compose/FontBook.h"
#include "text/compose/FrameFlow.h"
#include "text/compose/Paragraph.h"
#include "text/compose/Shaper.h"
#include "text/compose/StoryCheck.h"
#include "text/compose/StoryView.h"

namespace hosttext {

namespace {

// Lower than any real position, so that comparing a parcel's end with it never holds back an early
// stop when no edit was noted.
constexpr TextIndex kNoPosition = std::numeric_limits<TextIndex>::min();

// A stretch of text an edit touched, in the coordinates of the text as it now is.
struct DamageRange {
  TextIndex start = 0;
  TextIndex end = 0;
  TextEdit::Kind kind = TextEdit::Kind::kInserted;
  bool removedParagraphEnd = false;  // a deletion took a paragraph's terminator: two paragraphs became one
};

// Where a position of the text before an edit lies after it.
TextIndex MapPosition(const TextEdit& edit, TextIndex position) {
  switch (edit.kind) {
    case TextEdit::Kind::kInserted:
      return position > edit.start ? position + edit.length : position;
    case TextEdit::Kind::kDeleted:
      if (position >= edit.start + edit.length) return position - edit.length;
      return position > edit.start ? edit.start : position;
    case TextEdit::Kind::kAttributesChanged:
      return position;
  }
  return position;
}

// Clips each attribute run to the story's range and adds a state for each paragraph that starts
// inside it. A run that begins in mid-paragraph adds nothing for that paragraph. ColumnSpanAt
// searches the result by halves, so the runs must come in ascending order.
std::vector<ColumnSpanState> ColumnSpanStates(const StoryView& story) {
  std::vector<ColumnSpanState> states;
  const std::u16string& text = story.Text();
  const bool allowed = story.Story().columnSpansAllowed;
  for (const ParagraphRun& run : story.Story().paragraphRuns) {
    if (run.attributes.columnSpan.kind == ColumnSpanKind::kNone) continue;
    const TextIndex from = std::max(run.start, story.Begin());
    const TextIndex to = std::min(run.start + run.length, story.End());
    for (TextIndex i = from; i < to; ++i) {
      // The character before the story's first one lies outside the range, so the first position
      // counts as a paragraph start without looking at it.
      if (i != story.Begin() && !IsParagraphEnd(text[size_t(i - 1)])) continue;
      ColumnSpanState state;
      state.paragraphStart = i;
      state.paragraphLength = story.ParagraphEnd(i) - i;
      state.kind = run.attributes.columnSpan.kind;
      state.canApply = allowed;
      states.push_back(state);
    }
  }
  return states;
}

}  // namespace

// Finds the last parcel starting at or before the index, then steps back over parcels without
// text; the first one with text decides. With a parcel [10, 15) followed by an empty one at 15,
// index 12 gives the former and index 15 gives -1.
int32 Composition::ParcelAt(TextIndex index) const {
  auto it = std::upper_bound(parcels.begin(), parcels.end(), index,
                             [](TextIndex i, const Parcel& p) { return i < p.textStart; });
  while (it != parcels.begin()) {
    --it;
    if (it->textLength > 0) {
      return index < it->textStart + it->textLength ? static_cast<int32>(it - parcels.begin()) : -1;
    }
  }
  return -1;
}

// Narrows from parcel to line to run with the same kind of search at each level, which needs lines
// and runs in ascending order of start. An index that no run covers yields a default RunPlace.
Composition::RunPlace Composition::RunAt(TextIndex index) const {
  RunPlace place;
  const int32 p = ParcelAt(index);
  if (p < 0) return place;
  const std::vector<Line>& lines = parcels[size_t(p)].lines;
  auto line = std::upper_bound(lines.begin(), lines.end(), index, [](TextIndex i, const Line& l) { return i < l.start; });
  while (line != lines.begin()) {
    --line;
    if (index >= line->start + line->length) return place;
    if (line->runs.empty()) continue;  // a table's continued rows hold no text
    auto run = std::upper_bound(line->runs.begin(), line->runs.end(), index,
                                [](TextIndex i, const Run& r) { return i < r.start; });
    if (run == line->runs.begin()) return place;
    --run;
    if (index >= run->start + run->length) return place;
    place.parcel = p;
    place.line = static_cast<int32>(line - lines.begin());
    place.run = static_cast<int32>(run - line->runs.begin());
    return place;
  }
  return place;
}

// Paragraphs without a column span have no state, so finding a state that starts earlier is not
// enough: the index must also lie before that paragraph's end, or the answer is null.
const ColumnSpanState* Composition::ColumnSpanAt(TextIndex index) const {
  auto it = std::upper_bound(columnSpans.begin(), columnSpans.end(), index,
                             [](TextIndex i, const ColumnSpanState& s) { return i < s.paragraphStart; });
  if (it == columnSpans.begin()) return nullptr;
  --it;
  return index < it->paragraphStart + it->paragraphLength ? &*it : nullptr;
}

// The state kept between calls. The entries of flows and result.parcels pair up by index, so
// whatever adds, drops or moves a parcel must do the same to its flow.
struct Composer::Impl {
  FontResolver resolver;
  ComposerOptions options;
  std::shared_ptr<FaceCache> faces;
  BreakIterators breaks;
  Shaper shaper;
  FontBook fonts;
  Composition result;
  std::vector<ParcelFlow> flows;   // one per parcel
  // The specs of the last composition, compared with the new ones to find frames that changed,
  // were added or were taken away.
  std::vector<FrameSpec> frames;
  bool composed = false;
  std::vector<DamageRange> damage;

  // Members are initialised in the order they are declared, and fonts is built from resolver,
  // options and faces; it must stay declared after all three. Passing a cache in the options lets
  // several composers share it.
  Impl(FontResolver r, ComposerOptions o)
      : resolver(std::move(r)),
        options(std::move(o)),
        faces(options.faces ? options.faces : std::make_shared<FaceCache>()),
        fonts(resolver, options.fallbackFace, *faces) {}

  // With composed false, noted edits are ignored and the next Recompose sets everything from the
  // start. The font book is left alone here; ComposeAll clears it separately.
  void Clear() {
    result = Composition{};
    flows.clear();
    frames.clear();
    damage.clear();
    composed = false;
  }

  // Returns one more entry than there are frames, so that frame f owns parcels [first[f], first[f
  // + 1]). Walking backwards lets the lowest parcel of a frame win, and the second pass gives a
  // frame without parcels an empty range. Parcels in frames 0, 0 and 2 of three frames give 0, 2,
  // 2, 3.
  std::vector<int32> FramesFirstParcel(const std::vector<Parcel>& parcels, size_t frameCount) const {
    std::vector<int32> first(frameCount + 1, static_cast<int32>(parcels.size()));
    for (size_t i = parcels.size(); i-- > 0;) first[size_t(parcels[i].frameIndex)] = static_cast<int32>(i);
    for (size_t f = frameCount; f-- > 0;) first[f] = std::min(first[f], first[f + 1]);
    return first;
  }

  static bool IsBanded(const std::vector<Parcel>& parcels, int32 from, int32 to) {
    for (int32 i = from; i < to; ++i) {
      if (parcels[size_t(i)].band > 0 || parcels[size_t(i)].columnSpan != 1) return true;
    }
    return false;
  }

  void Finish(const StoryView& story, const FlowCursor& end, bool keepOverset) {
    result.fonts = fonts.Fonts();
    result.composedStart = story.Begin();
    result.composedEnd = story.End();
    if (!keepOverset) {
      // A cursor stopped partway through a table's rows counts as overset whatever its position.
      const bool overset = end.pos < story.End() || end.tableRow > 0;
      // When the old overset start is kept instead, it is already right for the new text, because
      // Shift moved it with each edit.
      result.oversetStart = overset ? std::optional<TextIndex>(end.TextPosition()) : std::nullopt;
    }
    result.columnSpans = ColumnSpanStates(story);
    for (Parcel& parcel : result.parcels) parcel.outOfDate = false;
    damage.clear();
    composed = true;
  }

  // Takes positions from before the edit, so it must run before Shift. Both bounds count as
  // touched: an insertion at 10 passes 9 and 10, which marks a parcel ending at 10 as well as one
  // starting there. Parcels without text are passed over.
  void MarkOutOfDate(TextIndex low, TextIndex high) {
    auto& parcels = result.parcels;
    int32 first = -1;
    for (size_t i = 0; i < parcels.size(); ++i) {
      const Parcel& p = parcels[i];
      if (p.textLength <= 0 || p.textStart > high || p.textStart + p.textLength <= low) continue;
      parcels[i].outOfDate = true;
      if (first < 0) first = static_cast<int32>(i);
    }
    if (first < 0) return;
    // An edit in a parcel's first line can let that line's first word go back to the line before.
    const Parcel& p = parcels[size_t(first)];
    // A parcel without lines counts as being all first line, so the parcel before it is marked
    // too.
    const TextIndex firstLineEnd = p.lines.empty() ? p.textStart + p.textLength : p.lines.front().start + p.lines.front().length;
    if (std::max(low, p.textStart) < firstLineEnd) {
      for (int32 i = first - 1; i >= 0; --i) {
        if (parcels[size_t(i)].textLength > 0) {
          parcels[size_t(i)].outOfDate = true;
          break;
        }
      }
    }
  }

  // Moves both ends of each range and takes the length from the difference, so ranges grow, shrink
  // or collapse with the text. Deleting [8, 12) turns a parcel [10, 20) into [8, 16). Each end
  // must be worked out before its start is overwritten.
  void Shift(const TextEdit& edit) {
    for (Parcel& parcel : result.parcels) {
      // Nothing at or before the edit's start moves.
      if (parcel.textStart + parcel.textLength < edit.start) continue;
      const TextIndex end = MapPosition(edit, parcel.textStart + parcel.textLength);
      parcel.textStart = MapPosition(edit, parcel.textStart);
      parcel.textLength = end - parcel.textStart;
      for (Line& line : parcel.lines) {
        const TextIndex lineEnd = MapPosition(edit, line.start + line.length);
        line.start = MapPosition(edit, line.start);
        line.length = lineEnd - line.start;
        for (Run& run : line.runs) {
          const TextIndex runEnd = MapPosition(edit, run.start + run.length);
          run.start = MapPosition(edit, run.start);
          run.length = runEnd - run.start;
        }
      }
    }
    // These cursors are where recomposition restarts and what it compares new parcel ends with, so
    // they must be in the new text's coordinates.
    for (ParcelFlow& flow : flows) {
      flow.start.pos = MapPosition(edit, flow.start.pos);
      flow.end.pos = MapPosition(edit, flow.end.pos);
    }
    if (result.oversetStart) result.oversetStart = MapPosition(edit, *result.oversetStart);
    result.composedStart = MapPosition(edit, result.composedStart);
    result.composedEnd = MapPosition(edit, result.composedEnd);
    for (ColumnSpanState& state : result.columnSpans) {
      const TextIndex end = MapPosition(edit, state.paragraphStart + state.paragraphLength);
      state.paragraphStart = MapPosition(edit, state.paragraphStart);
      state.paragraphLength = end - state.paragraphStart;
    }
    // Ranges from earlier edits follow later ones, which keeps them all in the coordinates of the
    // latest text.
    for (DamageRange& range : damage) {
      range.start = MapPosition(edit, range.start);
      range.end = MapPosition(edit, range.end);
    }
  }

  // Reads the paragraph ends recorded in the lines rather than the text, since no text is passed
  // in with an edit. It needs the line positions from before the edit, so it must run before
  // Shift.
  bool RemovesParagraphEnd(const TextEdit& edit) const {
    for (const Parcel& parcel : result.parcels) {
      if (parcel.textStart + parcel.textLength <= edit.start || parcel.textStart >= edit.start + edit.length) continue;
      for (const Line& line : parcel.lines) {
        const TextIndex last = line.start + line.length - 1;
        if (line.endsParagraph && last >= edit.start && last < edit.start + edit.length) return true;
      }
    }
    return false;
  }

  // The end of what the noted edits can change without changing line breaks: the paragraphs
  // whose attributes or extent an edit changed run to their ends.
  TextIndex DamageEnd(const StoryView& story) const {
    // Stays at this value when no edit was noted, and then sets no limit on stopping early.
    TextIndex end = kNoPosition;
    const std::u16string& text = story.Text();
    for (const DamageRange& range : damage) {
      // Later edits or a changed story range can leave a noted range partly outside the story, so
      // both ends are clamped before they index the text.
      TextIndex reach = std::clamp(range.end, story.Begin(), story.End());
      const TextIndex from = std::clamp(range.start, story.Begin(), story.End());
      switch (range.kind) {
        case TextEdit::Kind::kAttributesChanged:
          // Looks back for the last paragraph that starts inside the range and reaches to that
          // paragraph's end. If no paragraph starts there, the range's own end stands.
          for (TextIndex i = reach; i-- > from;) {
            if (i == story.Begin() || IsParagraphEnd(text[size_t(i - 1)])) {
              reach = std::max(reach, story.ParagraphEnd(i));
              break;
            }
          }
          break;
        case TextEdit::Kind::kInserted:
          // An inserted paragraph end splits a paragraph, so what follows the insertion now
          // belongs to a different one and is included to its end.
          for (TextIndex i = from; i < reach; ++i) {
            if (IsParagraphEnd(text[size_t(i)])) {
              reach = std::max(reach, story.ParagraphEnd(reach));
              break;
            }
          }
          break;
        case TextEdit::Kind::kDeleted:
          // The joined paragraph takes in text after the deletion, which may look different even
          // where its lines break as before.
          if (range.removedParagraphEnd) reach = std::max(reach, story.ParagraphEnd(from));
          break;
      }
      end = std::max(end, reach);
    }
    return end;
  }

  ComposeResult ComposeAll(const StoryInput& story, const std::vector<FrameSpec>& newFrames);
  ComposeResult ComposeFrom(const StoryInput& story, const std::vector<FrameSpec>& newFrames);
};

Composer::Composer(FontResolver resolver, ComposerOptions options)
    : impl_(std::make_unique<Impl>(std::move(resolver), std::move(options))) {}

Composer::~Composer() = default;

const Composition& Composer::Result() const { return impl_->result; }

// An edit wholly within overset text marks no parcel, so this can be false while Recompose still
// has work to do.
bool Composer::IsDamaged() const {
  return std::any_of(impl_->result.parcels.begin(), impl_->result.parcels.end(),
                     [](const Parcel& p) { return p.outOfDate; });
}

ComposeResult Composer::Compose(const StoryInput& story, const std::vector<FrameSpec>& frames) {
  return impl_->ComposeAll(story, frames);
}

// Checks the input before touching anything else, but a fault still empties the result, so nothing
// of the former composition remains. Otherwise each frame starts at the cursor where the one
// before it ended, and every parcel is reported as changed.
ComposeResult Composer::Impl::ComposeAll(const StoryInput& story, const std::vector<FrameSpec>& newFrames) {
  ComposeResult outcome;
  std::string fault = CheckStory(story);
  if (fault.empty()) fault = CheckFrames(newFrames);
  if (!fault.empty()) {
    Clear();
    outcome.ok = false;
    outcome.message = std::move(fault);
    return outcome;
  }
  Clear();
  fonts.Clear();
  const StoryView view(story);
  const ComposeServices services{view, fonts, shaper, breaks};
  FrameFlow flow(services);
  FlowCursor cursor{view.Begin(), 0};
  for (size_t f = 0; f < newFrames.size(); ++f) {
    // The null callback means no early stop: there is no old composition to rejoin.
    const auto frameOutcome =
        flow.ComposeFrame(newFrames[f], static_cast<int32>(f), 0, cursor, result.parcels, flows, nullptr);
    cursor = frameOutcome.end;
  }
  frames = newFrames;
  Finish(view, cursor, false);
  outcome.changedParcels.resize(result.parcels.size());
  for (size_t i = 0; i < result.parcels.size(); ++i) outcome.changedParcels[i] = static_cast<int32>(i);
  return outcome;
}

// The order matters: marking parcels and looking for a removed paragraph end use positions from
// before the edit, and Shift then moves them. The new range is added last because it is already in
// the new coordinates; an insertion of 3 at 10 is noted as [10, 13), and shifting it too would
// stretch it to 16.
void Composer::NoteEdit(const TextEdit& edit) {
  Impl& impl = *impl_;
  if (!impl.composed || edit.length < 0 || edit.start < 0) return;
  const TextIndex low = edit.start - 1;
  // For a deletion this is the first position after the removed text, so a parcel starting right
  // there is marked as well.
  const TextIndex high = edit.kind == TextEdit::Kind::kInserted ? edit.start : edit.start + edit.length;
  impl.MarkOutOfDate(low, high);
  DamageRange range;
  range.kind = edit.kind;
  range.start = edit.start;
  // Deleted text has no extent in the new text, so its range is empty and sits at the deletion's
  // start.
  range.end = edit.kind == TextEdit::Kind::kDeleted ? edit.start : edit.start + edit.length;
  range.removedParagraphEnd = edit.kind == TextEdit::Kind::kDeleted && impl.RemovesParagraphEnd(edit);
  impl.Shift(edit);
  impl.damage.push_back(range);
}

// Marks the parcels of later frames too, not just those of the given frame.
void Composer::NoteFramesChanged(int32 firstFrame) {
  Impl& impl = *impl_;
  if (!impl.composed) return;
  for (Parcel& parcel : impl.result.parcels) {
    if (parcel.frameIndex >= firstFrame) parcel.outOfDate = true;
  }
}

ComposeResult Composer::Recompose(const StoryInput& story, const std::vector<FrameSpec>& frames) {
  Impl& impl = *impl_;
  if (!impl.composed) return impl.ComposeAll(story, frames);
  return impl.ComposeFrom(story, frames);
}

// Keeps parcels before the first damaged one, sets new ones from there, and takes back the old
// tail once the two compositions meet. Unlike ComposeAll, a fault here leaves the result, the
// marks and the noted edits as they were, so the call can be repeated with good input.
ComposeResult Composer::Impl::ComposeFrom(const StoryInput& story, const std::vector<FrameSpec>& newFrames) {
  ComposeResult outcome;
  std::string fault = CheckStory(story);
  if (fault.empty()) fault = CheckFrames(newFrames);
  if (!fault.empty()) {
    outcome.ok = false;
    outcome.message = std::move(fault);
    return outcome;
  }
  const StoryView view(story);
  // A thread whose range starts elsewhere is composed again whole.
  if (view.Begin() != result.composedStart) return ComposeAll(story, newFrames);

  std::vector<Parcel>& oldParcels = result.parcels;
  const size_t commonFrames = std::min(frames.size(), newFrames.size());
  // Frames taken away take their parcels with them; what they held is overset now.
  const bool framesRemoved = newFrames.size() < frames.size();
  if (framesRemoved) {
    size_t keep = 0;
    while (keep < oldParcels.size() && size_t(oldParcels[keep].frameIndex) < newFrames.size()) ++keep;
    oldParcels.resize(keep);
    flows.resize(keep);
    frames.resize(newFrames.size());
  }
  const bool framesAdded = newFrames.size() > frames.size();
  for (size_t f = 0; f < commonFrames; ++f) {
    if (newFrames[f] == frames[f]) continue;
    for (Parcel& parcel : oldParcels) {
      if (parcel.frameIndex == static_cast<int32>(f)) parcel.outOfDate = true;
    }
  }

  int32 firstDamaged = -1;
  int32 lastDamaged = -1;
  for (size_t i = 0; i < oldParcels.size(); ++i) {
    if (!oldParcels[i].outOfDate) continue;
    if (firstDamaged < 0) firstDamaged = static_cast<int32>(i);
    lastDamaged = static_cast<int32>(i);
  }
  // Edits beyond what is set (in overset text) may let the last parcel take more, or less.
  if (firstDamaged < 0 && !oldParcels.empty() && (!damage.empty() || view.End() != result.composedEnd)) {
    firstDamaged = lastDamaged = static_cast<int32>(oldParcels.size()) - 1;
  }
  const TextIndex damageEnd = DamageEnd(view);
  // Computed after parcels of removed frames are dropped, so its indices match the old parcels and
  // flows used below.
  const std::vector<int32> oldFirst = FramesFirstParcel(oldParcels, frames.size());

  std::vector<Parcel> parcels;
  std::vector<ParcelFlow> newFlows;
  const ComposeServices services{view, fonts, shaper, breaks};
  FrameFlow flow(services);
  int32 restart = static_cast<int32>(oldParcels.size());
  bool stopped = false;
  int32 recomposedEnd = restart;  // parcels [restart, recomposedEnd) are composed anew
  // Where the last remaining parcel ended. If nothing is damaged, added frames continue from here
  // and the overset start is worked out from it, so it must be read before flows is moved away.
  FlowCursor cursor = flows.empty() ? FlowCursor{view.Begin(), 0} : flows.back().end;

  if (firstDamaged < 0) {
    parcels = std::move(oldParcels);
    newFlows = std::move(flows);
    // The old composition stands to its end, unless removed frames left text without a place; then
    // the overset start has to be worked out again.
    stopped = !framesRemoved;
  } else {
    restart = firstDamaged;
    const int32 restartFrame = oldParcels[size_t(restart)].frameIndex;
    const bool restartFrameBanded =
        IsBanded(oldParcels, oldFirst[size_t(restartFrame)], oldFirst[size_t(restartFrame) + 1]);
    // A banded frame is set again from its first parcel. Otherwise work starts in the damaged
    // column: if an unbanded frame holds parcels 4 to 6 in columns 0 to 2 and 5 is damaged,
    // restart is 5 and firstColumn is 1.
    if (restartFrameBanded) restart = oldFirst[size_t(restartFrame)];
    const int32 firstColumn = restart == oldFirst[size_t(restartFrame)] ? 0 : oldParcels[size_t(restart)].columnIndex;
    parcels.assign(std::make_move_iterator(oldParcels.begin()), std::make_move_iterator(oldParcels.begin() + restart));
    newFlows.assign(flows.begin(), flows.begin() + restart);
    cursor = flows[size_t(restart)].start;

    int32 keptFrom = -1;  // the old parcel from which the old composition is kept
    // Decides whether the old composition can take over after the newest parcel. That parcel must
    // reach the end of the damage, and its old counterpart in the same frame, band and column must
    // be no earlier than the last damaged parcel and end at the same cursor. If old parcel 6
    // matches, the old ones from 7 on are kept.
    auto stopAfter = [&](bool frameComplete) {
      const Parcel& parcel = parcels.back();
      const ParcelFlow& parcelFlow = newFlows.back();
      if (parcelFlow.end.TextPosition() < damageEnd) return false;
      const int32 f = parcel.frameIndex;
      for (int32 j = oldFirst[size_t(f)]; j < oldFirst[size_t(f) + 1]; ++j) {
        const Parcel& old = oldParcels[size_t(j)];
        if (old.band != parcel.band || old.columnIndex != parcel.columnIndex) continue;
        if (j < lastDamaged || !(flows[size_t(j)].end == parcelFlow.end)) return false;
        // Inside a banded frame the old parcels are not rejoined midway; the frame has to be
        // complete first.
        if (!frameComplete && IsBanded(oldParcels, oldFirst[size_t(f)], oldFirst[size_t(f) + 1])) return false;
        // A completed frame must match the old frame's last parcel, or old parcels the new frame
        // no longer has would be kept.
        if (frameComplete && j + 1 != oldFirst[size_t(f) + 1]) return false;
        keptFrom = j + 1;
        return true;
      }
      return false;
    };
    for (int32 f = restartFrame; f < static_cast<int32>(commonFrames) && !stopped; ++f) {
      auto frameOutcome = flow.ComposeFrame(newFrames[size_t(f)], f, f == restartFrame ? firstColumn : 0, cursor,
                                            parcels, newFlows, stopAfter);
      if (frameOutcome.restartFrame) {
        // The text now asks for bands where there were none: set the frame from its start.
        const int32 first = oldFirst[size_t(f)];
        parcels.resize(size_t(first));
        newFlows.resize(size_t(first));
        restart = first;
        cursor = flows[size_t(first)].start;
        frameOutcome = flow.ComposeFrame(newFrames[size_t(f)], f, 0, cursor, parcels, newFlows, stopAfter);
      }
      stopped = frameOutcome.stopped;
      cursor = frameOutcome.end;
    }
    // Taken before the old tail is appended, so that kept parcels are not reported as changed.
    recomposedEnd = static_cast<int32>(parcels.size());
    if (stopped && keptFrom >= 0) {
      for (size_t j = size_t(keptFrom); j < oldParcels.size(); ++j) {
        parcels.push_back(std::move(oldParcels[j]));
        newFlows.push_back(flows[j]);
      }
      // The cursor still stands where composition stopped; added frames must continue after the
      // kept tail instead.
      cursor = newFlows.empty() ? FlowCursor{view.Begin(), 0} : newFlows.back().end;
    }
  }
  const auto firstAdded = static_cast<int32>(parcels.size());
  if (framesAdded) {
    // New frames at the end of the thread take what the old ones could not.
    for (size_t f = commonFrames; f < newFrames.size(); ++f) {
      cursor = flow.ComposeFrame(newFrames[f], static_cast<int32>(f), 0, cursor, parcels, newFlows, nullptr).end;
    }
  }
  // The old overset start holds only if the old tail was rejoined and the number of frames is the
  // same; otherwise Finish works it out from the cursor.
  const bool keepOverset = stopped && !framesAdded && !framesRemoved;
  result.parcels = std::move(parcels);
  flows = std::move(newFlows);
  frames = newFrames;
  Finish(view, cursor, keepOverset);
  for (int32 i = restart; i < recomposedEnd; ++i) outcome.changedParcels.push_back(i);
  // Kept parcels lie between the two reported ranges. If 3 and 4 were set again, 5 to 7 kept and
  // two parcels added, the list is 3, 4, 8, 9.
  for (auto i = std::max(firstAdded, recomposedEnd); i < static_cast<int32>(result.parcels.size()); ++i) {
    outcome.changedParcels.push_back(i);
  }
  return outcome;
}

}  // namespace hosttext
