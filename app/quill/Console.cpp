// Alerts and progress on standard error.
#include "Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "host/FileReader.h"

namespace quill {
namespace {

constexpr int kBarCells = 24;
constexpr int kDefaultWidth = 80;

// Set by the signal handler and consumed by the cancel callback that Console installs;
// exchange(false) there makes one Ctrl-C answer true just once.
std::atomic<bool> gCancelRequested{false};
// Mirrors the depth of the progress nest, so the handler can tell whether there is a run to
// cancel.
std::atomic<int32> gOpenBars{0};

extern "C" void OnInterrupt(int signal) {
  // Without a bar there is nothing to cancel: end as the default action would.
  if (gOpenBars.load() == 0) {
    // The default action is restored first; otherwise the raised signal would come back to this
    // handler instead of ending the process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  gCancelRequested.store(true);
}

int TerminalWidth() {
  winsize size{};
  // The call fails when standard error is not a terminal, and a terminal may report 0 columns;
  // both fall back to the default width.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultWidth;
}

const char* KindWord(CAlert::Kind kind) {
  switch (kind) {
    case CAlert::Kind::kError:
      return "error";
    case CAlert::Kind::kWarning:
      return "warning";
    case CAlert::Kind::kInformation:
      return "note";
    case CAlert::Kind::kModal:
      return "question";
  }
  return "alert";
}

}  // namespace

std::string Shown(std::string_view text) { return FileReader::EscapeForDisplay(text); }

std::string ShownMessage(std::string_view message) {
  // The reader's escaping doubles each backslash; undoing only that leaves the control characters
  // escaped and the message's own text as it was.
  const std::string escaped = FileReader::Excerpt(message, kMaxMessageBytes);
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    out += escaped[i];
    // Skips the second backslash of a pair, so four become two. A single backslash that starts an
    // escape is copied as it is.
    if (escaped[i] == '\\' && i + 1 < escaped.size() && escaped[i + 1] == '\\') ++i;
  }
  return out;
}

std::string FormatAlert(const AlertRecorder::Record& alert) {
  std::string line = std::string("quill: ") + KindWord(alert.kind) + ": " + ShownMessage(alert.text);
  if (alert.kind != CAlert::Kind::kModal || alert.buttons.empty()) return line;
  line += " [";
  for (size_t i = 0; i < alert.buttons.size(); ++i) {
    if (i) line += " / ";
    line += ShownMessage(alert.buttons[i]);
  }
  line += "]";
  // Answers count from 1. The cast turns a negative answer into a huge number, so it fails the
  // range check just as 0 does, and only the buttons are shown.
  const size_t answer = size_t(alert.answer);
  if (answer >= 1 && answer <= alert.buttons.size()) line += " -> " + ShownMessage(alert.buttons[answer - 1]);
  return line;
}

std::string FormatProgress(const ProgressRecorder::State& state, int width) {
  if (state.depth <= 0) return {};
  // Clamping keeps both cell counts from going negative. Values are cut, not rounded: 0.5 fills 12
  // of 24 cells, and 0.999 shows 23 cells and 99%, so a full bar means the work is done.
  const double fraction = std::clamp(state.fraction, 0.0, 1.0);
  const int filled = int(fraction * kBarCells);
  std::string line =
      "[" + std::string(size_t(filled), '#') + std::string(size_t(kBarCells - filled), '.') + "] ";
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", int(fraction * 100.0));
  line += percent;
  if (!state.title.empty()) line += " " + ShownMessage(state.title);
  if (!state.taskText.empty()) line += ": " + ShownMessage(state.taskText);
  if (state.cancelled) line += " (cancelling)";
  // The width is compared with bytes, and a width of 0 or less means no cut. Stepping back over
  // UTF-8 continuation bytes (10xxxxxx) drops a split character whole.
  if (width > 0 && line.size() > size_t(width)) {
    // Cut on a character's first byte, never inside one.
    size_t cut = size_t(width);
    while (cut > 0 && (uint8(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
  }
  return line;
}

Console::Console() {
  AlertRecorder::SetSink(
      [](const AlertRecorder::Record& alert) { std::fprintf(stderr, "%s\n", FormatAlert(alert).c_str()); });
  const bool terminal = isatty(STDERR_FILENO) != 0;
  ProgressRecorder::SetSink(
      [terminal](const ProgressRecorder::State& state) {
        // Updated before the terminal test, so Ctrl-C still cancels a run when standard error is
        // redirected and no bar is drawn.
        gOpenBars.store(state.depth);
        // A request nobody picked up ends with its nest; kept, it would cancel the next run.
        if (state.depth == 0) gCancelRequested.store(false);
        // The width is read at each redraw, so a resized terminal is followed. One column stays
        // free to keep the line from wrapping, since a carriage return goes back only to the start
        // of the last row.
        if (!terminal) return;
        // Redraw in place; a closed nest clears the line.
        std::fprintf(stderr, "\r\033[K%s", FormatProgress(state, TerminalWidth() - 1).c_str());
        std::fflush(stderr);
      },
      [] { return gCancelRequested.exchange(false); });
  std::signal(SIGINT, &OnInterrupt);
}

Console::~Console() {
  // Goes first, so that no interrupt is taken as a cancel request once the sinks are gone.
  std::signal(SIGINT, SIG_DFL);
  ProgressRecorder::SetSink({}, {});
  AlertRecorder::SetSink({});
}

std::string ShortNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // The point stops the loop above from eating whole digits: "100.00" becomes "100." and then
  // "100", while "2.50" becomes "2.5".
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace quill
