/*
 * Checks a story and its frames against the composer's limits and returns the first fault as a
 * message that names the place, or an empty string when there is none. CheckStory goes from the
 * text's length and the compose range to the runs and then the objects, as the later checks
 * measure against that length. The helpers return messages in the same way, so a caller passes on
 * the first one that is not empty. Nothing is changed or corrected.
 */
#include "text/compose/StoryCheck.h"

#include <cmath>
#include <string_view>

namespace hosttext {

namespace {

// Gives a label such as characterRuns[3], which starts the message.
std::string Place(std::string_view list, size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

// Empty when `value` is finite and within [low, high]; else the fault.
std::string CheckRange(std::string_view where, std::string_view name, double value, double low, double high) {
  // Both limits are allowed values. NaN and the infinities fail here and get their own message
  // below, since comparing them with the limits would tell the reader nothing.
  if (std::isfinite(value) && value >= low && value <= high) return {};
  std::string message = std::string(where) + ": " + std::string(name) + " ";
  if (!std::isfinite(value)) return message + "is not a finite number";
  return message + std::to_string(value) + " is outside " + std::to_string(low) + " .. " + std::to_string(high);
}

// Runs must cover the text from 0 in order, each at least one code unit long.
template <typename RunType>
std::string CheckCovering(const std::vector<RunType>& runs, std::string_view list, TextIndex textLength) {
  // Where the next run has to start: the end of the runs accepted so far.
  TextIndex expected = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const RunType& run = runs[i];
    // One comparison finds gaps, overlaps and runs out of order: after a run over [0, 5), a start
    // of 4 or 6 is refused.
    if (run.start != expected) {
      return Place(list, i) + ": starts at " + std::to_string(run.start) + ", where " +
             (i == 0 ? std::string("the text starts at 0") : "the run before ends at " + std::to_string(expected));
    }
    // The length is compared with what is left of the text, as start + length could overflow. The
    // start is known to lie within the text by now, so the difference is not negative.
    if (run.length <= 0 || run.length > textLength - run.start) {
      return Place(list, i) + ": length " + std::to_string(run.length) + " does not fit the text of " +
             std::to_string(textLength) + " code units from " + std::to_string(run.start);
    }
    expected = run.start + run.length;
  }
  // Finds runs that stop short of the text's end. An empty list gets here with 0 and so passes
  // only for an empty text.
  if (expected != textLength) {
    return std::string(list) + ": the runs end at " + std::to_string(expected) + ", the text at " +
           std::to_string(textLength);
  }
  return {};
}

// Each condition stores the helper's message in `fault` and tests it at once, so the first value
// out of range decides the result.
std::string CheckCharacterAttributes(const std::string& where, const CharacterAttributes& a) {
  std::string fault;
  if (!(fault = CheckRange(where, "pointSize", a.pointSize, kMinPointSize, kMaxPointSize)).empty()) return fault;
  if (!(fault = CheckRange(where, "horizontalScale", a.horizontalScale, kMinScale, kMaxScale)).empty()) return fault;
  if (!(fault = CheckRange(where, "verticalScale", a.verticalScale, kMinScale, kMaxScale)).empty()) return fault;
  if (!(fault = CheckRange(where, "tracking", a.tracking, -kMaxTracking, kMaxTracking)).empty()) return fault;
  if (!(fault = CheckRange(where, "baselineShift", a.baselineShift, -kMaxDistance, kMaxDistance)).empty()) return fault;
  // Kenten and ruby are optional; their size is checked only when they are present.
  if (a.kenten &&
      !(fault = CheckRange(where, "kenten.sizeScale", a.kenten->sizeScale, kMinScale, kMaxScale)).empty()) {
    return fault;
  }
  if (a.ruby && !(fault = CheckRange(where, "ruby.sizeScale", a.ruby->sizeScale, kMinScale, kMaxScale)).empty()) {
    return fault;
  }
  return {};
}

std::string CheckParagraphAttributes(const std::string& where, const ParagraphAttributes& a) {
  std::string fault;
  // The limits stand in one table so that one loop can check them all. An absent leading or bullet
  // is read as 0, the lowest value its row allows, and so passes. Indents may be negative, while
  // the space before and after may not. The two justification limits start at 1.
  const struct {
    std::string_view name;
    double value;
    double low;
    double high;
  } numbers[] = {
      {"leftIndent", a.leftIndent, -kMaxDistance, kMaxDistance},
      {"rightIndent", a.rightIndent, -kMaxDistance, kMaxDistance},
      {"firstLineIndent", a.firstLineIndent, -kMaxDistance, kMaxDistance},
      {"spaceBefore", a.spaceBefore, 0.0, kMaxDistance},
      {"spaceAfter", a.spaceAfter, 0.0, kMaxDistance},
      {"leading", a.leading.value_or(0.0), 0.0, kMaxDistance},
      {"maxWordSpacing", a.maxWordSpacing, 1.0, kMaxWordSpacingLimit},
      {"maxGlyphScale", a.maxGlyphScale, 1.0, kMaxGlyphScaleLimit},
      {"columnSpan.splitGutter", a.columnSpan.splitGutter, 0.0, kMaxDistance},
      {"bullet.pointSize", a.bullet ? a.bullet->pointSize : 0.0, 0.0, kMaxPointSize},
  };
  // These are checked whatever kind of column span is set, splitGutter included; the two counts
  // below only matter for their own kind.
  for (const auto& n : numbers) {
    if (!(fault = CheckRange(where, n.name, n.value, n.low, n.high)).empty()) return fault;
  }
  const ColumnSpanSetting& span = a.columnSpan;
  // A count of 0 is accepted here, unlike in the split below.
  if (span.kind == ColumnSpanKind::kSpan && (span.spanCount < 0 || span.spanCount > kMaxColumns)) {
    return where + ": columnSpan.spanCount " + std::to_string(span.spanCount) + " is outside 0 .. " +
           std::to_string(kMaxColumns);
  }
  // A split into fewer than two columns is refused.
  if (span.kind == ColumnSpanKind::kSplit && (span.splitCount < 2 || span.splitCount > kMaxSplitColumns)) {
    return where + ": columnSpan.splitCount " + std::to_string(span.splitCount) + " is outside 2 .. " +
           std::to_string(kMaxSplitColumns);
  }
  return {};
}

}  // namespace

// Expects nothing of its input: lengths, ranges and order are all tested before a later check
// relies on them.
std::string CheckStory(const StoryInput& story) {
  // Compared as size_t, before the size is narrowed to a TextIndex below.
  if (story.text.size() > size_t(kMaxStoryLength)) {
    return "text: " + std::to_string(story.text.size()) + " code units is more than the " +
           std::to_string(kMaxStoryLength) + " the composer takes";
  }
  const auto length = static_cast<TextIndex>(story.text.size());
  // A length of -1 is accepted, other negative ones are not. In a text of 10 units, start 4 with
  // length 6 passes and length 7 fails. A start at the very end is allowed, with length 0 or -1.
  // The subtraction cannot go negative, because start has been compared with length first.
  if (story.composeStart < 0 || story.composeStart > length || story.composeLength < -1 ||
      (story.composeLength >= 0 && story.composeLength > length - story.composeStart)) {
    return "composeStart: the range " + std::to_string(story.composeStart) + " + " +
           std::to_string(story.composeLength) + " does not lie in the text of " + std::to_string(length);
  }
  std::string fault;
  // Character runs are required for any text that is not empty: without them the check reports
  // that the runs end at 0.
  if (!(fault = CheckCovering(story.characterRuns, "characterRuns", length)).empty()) return fault;
  for (size_t i = 0; i < story.characterRuns.size(); ++i) {
    if (!(fault = CheckCharacterAttributes(Place("characterRuns", i), story.characterRuns[i].attributes)).empty()) {
      return fault;
    }
  }
  // Paragraph runs may be left out altogether; once there is one, they must cover the whole text.
  if (!story.paragraphRuns.empty() &&
      !(fault = CheckCovering(story.paragraphRuns, "paragraphRuns", length)).empty()) {
    return fault;
  }
  for (size_t i = 0; i < story.paragraphRuns.size(); ++i) {
    if (!(fault = CheckParagraphAttributes(Place("paragraphRuns", i), story.paragraphRuns[i].attributes)).empty()) {
      return fault;
    }
  }
  // Starts below the first index so that an object at 0 passes.
  TextIndex previous = -1;
  for (size_t i = 0; i < story.objects.size(); ++i) {
    const EmbeddedObject& object = story.objects[i];
    const std::string where = Place("objects", i);
    // An object stands at a code unit of the text, so an index equal to the length is already
    // outside.
    if (object.index < 0 || object.index >= length) {
      return where + ": index " + std::to_string(object.index) + " is outside the text of " + std::to_string(length);
    }
    // Indexes must rise strictly, which also rules out two objects at one place. BuildSegments
    // relies on an object taking exactly one code unit.
    if (object.index <= previous) {
      return where + ": index " + std::to_string(object.index) + " does not come after the object before (" +
             std::to_string(previous) + ")";
    }
    previous = object.index;
    if (!(fault = CheckRange(where, "width", object.width, 0.0, kMaxDistance)).empty()) return fault;
    if (!(fault = CheckRange(where, "height", object.height, 0.0, kMaxDistance)).empty()) return fault;
    // The number of rows is limited for tables only, but the heights below are checked for an
    // object of either kind.
    if (object.kind == ObjectKind::kTable && object.rowHeights.size() > kMaxTableRows) {
      return where + ": " + std::to_string(object.rowHeights.size()) + " rows is more than " +
             std::to_string(kMaxTableRows);
    }
    for (size_t r = 0; r < object.rowHeights.size(); ++r) {
      // A row needs some height: 0 is refused, unlike for the object's own width and height.
      if (!(fault = CheckRange(where, "rowHeights[" + std::to_string(r) + "]", object.rowHeights[r], 1e-3,
                               kMaxDistance)).empty()) {
        return fault;
      }
    }
  }
  return {};
}

// Follows the pattern of CheckStory: the number of frames first, then each frame in order up to
// the first fault. An empty list passes.
std::string CheckFrames(const std::vector<FrameSpec>& frames) {
  if (frames.size() > kMaxFrames) {
    return "frames: " + std::to_string(frames.size()) + " frames is more than " + std::to_string(kMaxFrames);
  }
  std::string fault;
  for (size_t i = 0; i < frames.size(); ++i) {
    const FrameSpec& f = frames[i];
    const std::string where = Place("frames", i);
    // These share the range 0 .. kMaxDistance, so the table holds no limits. An absent
    // fixedColumnWidth is read as 0 and passes.
    const struct {
      std::string_view name;
      double value;
    } numbers[] = {{"width", f.width},          {"height", f.height},           {"insets.top", f.insets.top},
                   {"insets.left", f.insets.left}, {"insets.bottom", f.insets.bottom}, {"insets.right", f.insets.right},
                   {"gutter", f.gutter},        {"fixedColumnWidth", f.fixedColumnWidth.value_or(0.0)}};
    for (const auto& n : numbers) {
      if (!(fault = CheckRange(where, n.name, n.value, 0.0, kMaxDistance)).empty()) return fault;
    }
    // A frame has at least one column, so a count of 0 is a fault and does not stand for a
    // default.
    if (f.columnCount < 1 || f.columnCount > kMaxColumns) {
      return where + ": columnCount " + std::to_string(f.columnCount) + " is outside 1 .. " + std::to_string(kMaxColumns);
    }
  }
  return {};
}

}  // namespace hosttext
