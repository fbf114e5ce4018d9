// The composer over the text that shows: text hidden by a condition or deleted in a tracked change
// is left out of what the composer sets, and the result is given back in the story's own indexes
// (hidden text belongs to the run, line and parcel before it). An edit is told to the composer in
// the shown text's indexes, so that re-composition starts from its damage, as long as the hidden
// text afterwards is the hidden text before, moved by the edits; otherwise the thread is composed
// anew. Host-internal.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "text/compose/Composer.h"

namespace hosttext {

// Hidden ranges of a story: [start, end), in order, apart.
using HiddenRanges = std::vector<std::pair<TextIndex, TextIndex>>;

class VisibleComposer {
 public:
  explicit VisibleComposer(FontResolver resolver, ComposerOptions options = {});
  ~VisibleComposer();

  ComposeResult Compose(const StoryInput& story, const std::vector<FrameSpec>& frames, const HiddenRanges& hidden);
  // As Composer::Recompose when the hidden text is where the noted edits moved it; otherwise a
  // whole Compose.
  ComposeResult Recompose(const StoryInput& story, const std::vector<FrameSpec>& frames, const HiddenRanges& hidden);
  // An edit in the story's indexes (before the edit).
  void NoteEdit(const TextEdit& edit);
  void NoteFramesChanged(int32 firstFrame);
  // True while the noted edits can be composed from their damage.
  bool ComposesIncrementally() const { return !fStale; }
  // In the story's indexes.
  const Composition& Result() const;

 private:
  ComposeResult Run(bool recompose, const StoryInput& story, const std::vector<FrameSpec>& frames,
                    const HiddenRanges& hidden);
  void MapResult();
  Composer fComposer;
  HiddenRanges fHidden;                  // as the edits noted since the last composition moved it
  TextIndex fStoryStart = 0, fStoryEnd = 0, fShownStart = 0, fShownEnd = 0;
  bool fComposed = false, fStale = false;
  std::unique_ptr<Composition> fMapped;  // the result in story indexes, while text is hidden
};

}  // namespace hosttext
