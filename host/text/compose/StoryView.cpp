/*
 * Answers the composer's questions about one story: how a character is classed, which run or
 * object covers a text index, and where its paragraph begins and ends. The constructor clamps the
 * composed range and copies the run starts into flat vectors, which the run lookups then search by
 * bisection. The story itself is held by pointer, so it must outlive the view and its runs must
 * not change meanwhile. Runs and objects must be in ascending order for the searches to work.
 */
#include "text/compose/StoryView.h"

#include <algorithm>

namespace hosttext {

bool IsParagraphEnd(char16_t c) { return c == kParagraphEnd || c == kParagraphSeparator; }

bool IsForcedLineBreak(char16_t c) { return c == kForcedLineBreak || c == kLineSeparator; }

bool IsStretchableSpace(char16_t c) {
  // The space separators but the non-breaking ones (no-break, figure, narrow no-break space),
  // which keep their width and are set as text.
  switch (c) {
    case 0x0020: case 0x1680: case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004:
    case 0x2005: case 0x2006: case 0x2008: case 0x2009: case 0x200A: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}

StoryView::StoryView(const StoryInput& story) : story_(&story) {
  const auto size = static_cast<TextIndex>(story.text.size());
  begin_ = std::clamp(story.composeStart, TextIndex(0), size);
  // With 10 units of text, start 8 and length 5 give the range [8, 10); a negative length runs to
  // the end of the text.
  end_ = story.composeLength < 0 ? size : std::min(size, begin_ + story.composeLength);
  characterRunStarts_.reserve(story.characterRuns.size());
  for (const CharacterRun& run : story.characterRuns) characterRunStarts_.push_back(run.start);
  paragraphRunStarts_.reserve(story.paragraphRuns.size());
  for (const ParagraphRun& run : story.paragraphRuns) paragraphRunStarts_.push_back(run.start);
}

int32 StoryView::CharacterRunAt(TextIndex index) const {
  // The first start beyond index is one past the run sought: with starts 0, 5 and 9, index 5 finds
  // the 9 and gives run 1.
  auto it = std::upper_bound(characterRunStarts_.begin(), characterRunStarts_.end(), index);
  if (it == characterRunStarts_.begin()) return 0;
  return static_cast<int32>(it - characterRunStarts_.begin() - 1);
}

const ParagraphAttributes& StoryView::ParagraphAttributesAt(TextIndex index) const {
  // Static, because the function returns a reference that must outlast the call.
  static const ParagraphAttributes kDefault;
  if (paragraphRunStarts_.empty()) return kDefault;
  auto it = std::upper_bound(paragraphRunStarts_.begin(), paragraphRunStarts_.end(), index);
  size_t at = it == paragraphRunStarts_.begin() ? 0 : size_t(it - paragraphRunStarts_.begin() - 1);
  return story_->paragraphRuns[at].attributes;
}

const EmbeddedObject* StoryView::ObjectFrom(TextIndex index) const {
  const auto& objects = story_->objects;
  auto it = std::lower_bound(objects.begin(), objects.end(), index,
                             [](const EmbeddedObject& o, TextIndex i) { return o.index < i; });
  return it == objects.end() ? nullptr : &*it;
}

const EmbeddedObject* StoryView::ObjectAt(TextIndex index) const {
  const EmbeddedObject* object = ObjectFrom(index);
  return object && object->index == index ? object : nullptr;
}

TextIndex StoryView::ParagraphStart(TextIndex index) const {
  const std::u16string& text = story_->text;
  // Tests the character before i, so a terminator belongs to the paragraph it ends: with a
  // terminator at 1, index 1 gives 0 and index 2 gives 2.
  TextIndex i = std::clamp(index, begin_, end_);
  while (i > begin_ && !IsParagraphEnd(text[size_t(i - 1)])) --i;
  return i;
}

TextIndex StoryView::ParagraphEnd(TextIndex index) const {
  const std::u16string& text = story_->text;
  TextIndex i = std::clamp(index, begin_, end_);
  while (i < end_) {
    if (IsParagraphEnd(text[size_t(i)])) return i + 1;
    ++i;
  }
  return end_;
}

}  // namespace hosttext
