// How quill shows alerts and progress on standard error.
#include <gtest/gtest.h>

#include "Console.h"

namespace {

TEST(ConsoleTest, AlertsAreOneLineWithTheirKind) {
  // Errors, warnings and notes carry their kind; a modal alert shows its buttons and its answer.
  struct Case {
    AlertRecorder::Record alert;
    const char* line;
  };
  const Case cases[] = {
      {{CAlert::Kind::kError, "The file could not be opened.", {}, 0},
       "quill: error: The file could not be opened."},
      {{CAlert::Kind::kWarning, "Fonts are missing.", {}, 0}, "quill: warning: Fonts are missing."},
      {{CAlert::Kind::kInformation, "Done.", {}, 0}, "quill: note: Done."},
      {{CAlert::Kind::kModal, "Replace the profile?", {"Replace", "Cancel"}, 2},
       "quill: question: Replace the profile? [Replace / Cancel] -> Cancel"},
      {{CAlert::Kind::kModal, "Go on?", {"OK"}, 0}, "quill: question: Go on? [OK]"},
  };
  for (const Case& c : cases) EXPECT_EQ(quill::FormatAlert(c.alert), c.line);
}

TEST(ConsoleTest, ProgressLineShowsBarPercentTitleAndTask) {
  // A bar of 24 cells, the whole percentage, the title and the task text.
  ProgressRecorder::State state;
  state.depth = 1;
  state.fraction = 0.5;
  state.title = "Packaging";
  state.taskText = "Copying fonts";
  EXPECT_EQ(quill::FormatProgress(state, 200), "[############............]  50% Packaging: Copying fonts");
  state.fraction = 1.0;
  state.taskText.clear();
  state.cancelled = true;
  EXPECT_EQ(quill::FormatProgress(state, 200), "[########################] 100% Packaging (cancelling)");
}

TEST(ConsoleTest, ProgressLineIsCutToTheWidthAndEmptyWhenClosed) {
  // The line never runs past the terminal's width; a closed nest draws nothing.
  ProgressRecorder::State state;
  state.depth = 2;
  state.fraction = 0.04;
  state.title = "Preflight";
  EXPECT_EQ(quill::FormatProgress(state, 20), "[...................");
  EXPECT_EQ(quill::FormatProgress(state, 20).size(), 20u);
  state.depth = 0;
  EXPECT_EQ(quill::FormatProgress(state, 80), "");
}

}  // namespace
