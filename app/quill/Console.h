// What quill shows on standard error while a command runs: the host's alerts, and the progress bar
// (drawn only when standard error is a terminal). Ctrl-C while a bar is open cancels the run the
// bar belongs to; with no bar open it ends quill as usual.
#pragma once

#include <string>
#include <string_view>

#include "host/CAlert.h"
#include "host/ProgressBar.h"

namespace quill {

// The longest message quill writes on a line; a longer one (a message that quotes a whole file) is
// cut and marked "...".
constexpr size_t kMaxMessageBytes = 4096;

// Text from a document or a file name (document, layer, link, story, swatch names, paths) as quill
// prints it: control characters escaped and a backslash doubled, so the text can never move the
// cursor, change colours or fake a line of output.
std::string Shown(std::string_view text);

// A message made elsewhere (by the host, the loader, the plug-in) as quill prints it: control
// characters escaped, cut to kMaxMessageBytes. Backslashes stay as they are, so a message that
// already escaped its names is printed as it was made.
std::string ShownMessage(std::string_view message);

// A number as quill prints lengths and resolutions: at most two decimals, no trailing zeros.
std::string ShortNumber(double v);

// What a document's load answered beside success (data of plug-ins that are not loaded, kept as it
// is), one "quill: warning:" line each on standard error.
template <class Status, class Call>
void PrintLoadWarnings(Call& call, const Status& status) {
  for (const std::string& w : status.warnings) std::fprintf(call.err, "quill: warning: %s\n", ShownMessage(w).c_str());
}

// The line an alert is shown as, without the line end: "quill: error: ...", "quill: warning: ...";
// a modal alert adds its buttons and the answer it was given.
std::string FormatAlert(const AlertRecorder::Record& alert);

// One progress line of `width` columns: a bar, the percentage, the title and the task text, cut to
// fit. Empty for a closed nest (depth 0).
std::string FormatProgress(const ProgressRecorder::State& state, int width);

// Installs the alert and progress sinks and the Ctrl-C handler; undone when the object goes.
class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
};

}  // namespace quill
