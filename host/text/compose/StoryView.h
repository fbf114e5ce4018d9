// Read access to a checked story for the composer: the attributes and object at a text index and
// the paragraph that holds it. Built over a StoryInput that StoryCheck has accepted.
#pragma once

#include <string>
#include <vector>

#include "text/compose/Composer.h"

namespace hosttext {

// Whether a character ends a paragraph, breaks a line, or is a space that stretches and may hang
// at a line's end.
bool IsParagraphEnd(char16_t c);
bool IsForcedLineBreak(char16_t c);
bool IsStretchableSpace(char16_t c);

class StoryView {
 public:
  explicit StoryView(const StoryInput& story);

  const StoryInput& Story() const { return *story_; }
  const std::u16string& Text() const { return story_->text; }
  TextIndex Begin() const { return begin_; }
  TextIndex End() const { return end_; }

  // Index of the character run that holds `index` (the last run for the end of the text).
  int32 CharacterRunAt(TextIndex index) const;
  const CharacterRun& CharacterRunOf(int32 runIndex) const { return story_->characterRuns[size_t(runIndex)]; }
  const ParagraphAttributes& ParagraphAttributesAt(TextIndex index) const;
  // The object whose placeholder is `index`, or nullptr.
  const EmbeddedObject* ObjectAt(TextIndex index) const;
  // The first object at or after `index`, or nullptr.
  const EmbeddedObject* ObjectFrom(TextIndex index) const;

  // The paragraph that holds `index`, within the composed range: its first index, and the index
  // after its terminator (or the range's end).
  TextIndex ParagraphStart(TextIndex index) const;
  TextIndex ParagraphEnd(TextIndex index) const;

 private:
  const StoryInput* story_;
  TextIndex begin_ = 0;
  TextIndex end_ = 0;
  std::vector<TextIndex> paragraphRunStarts_;
  std::vector<TextIndex> characterRunStarts_;
};

}  // namespace hosttext
