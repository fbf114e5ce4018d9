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

TEST(ConsoleTest, TextAndMessagesCannotReachTheTerminalRaw) {
  // Names are escaped whole, a backslash doubled; a message made elsewhere keeps its backslashes, so
  // one that escaped its names already shows as it was made.
  struct Case {
    std::string text;
    std::string shown;
    std::string message;
  };
  const Case cases[] = {
      {"Art", "Art", "Art"},
      {"red\x1b[31m", "red\\e[31m", "red\\e[31m"},
      {"a\r\nb\t\x07\x7f", "a\\r\\nb\\t\\x07\\x7f", "a\\r\\nb\\t\\x07\\x7f"},
      {"\x1b]0;title\x07", "\\e]0;title\\x07", "\\e]0;title\\x07"},
      {"C1 \xc2\x9b" "31m", "C1 \\x9b31m", "C1 \\x9b31m"},
      {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"bad \xff byte", "bad \\xff byte", "bad \\xff byte"},
      {"C:\\dir \\e", "C:\\\\dir \\\\e", "C:\\dir \\e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(quill::Shown(c.text), c.shown);
    EXPECT_EQ(quill::ShownMessage(c.text), c.message);
  }
  // A message that quotes a whole file is cut.
  const std::string cut = quill::ShownMessage(std::string(100000, 'm'));
  EXPECT_EQ(cut, std::string(quill::kMaxMessageBytes, 'm') + "...");
}

TEST(ConsoleTest, AlertsAndProgressShowTheirTextEscaped) {
  // The alert's text and buttons and the progress title and task cannot move the cursor; a cut
  // progress line ends on a whole character.
  EXPECT_EQ(quill::FormatAlert({CAlert::Kind::kModal, "Replace \x1b[2J?", {"Yes\r", "No"}, 1}),
            "quill: question: Replace \\e[2J? [Yes\\r / No] -> Yes\\r");
  ProgressRecorder::State state;
  state.depth = 1;
  state.title = "Doc\x1b[1m";
  state.taskText = "page\n2";
  EXPECT_EQ(quill::FormatProgress(state, 200), "[........................]   0% Doc\\e[1m: page\\n2");
  state.title = "\xc3\xa9\xc3\xa9";
  state.taskText.clear();
  EXPECT_EQ(quill::FormatProgress(state, 35), "[........................]   0% \xc3\xa9");
  EXPECT_EQ(quill::FormatProgress(state, 34), "[........................]   0% \xc3\xa9");
}

}  // namespace
