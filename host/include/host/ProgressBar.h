// The host's modal progress bars. Bars opened while another is open nest in it: a nested bar moves
// within the span of the outer bar's current task, and the whole nest shares one cancel state.
// A sink (quill draws on standard error when it is a terminal) is told of every change. Bars may be
// moved from any thread (a job moves the bar of the run that posted it): every change is made under
// one lock, and the sink is told of the changes one at a time, in the order they were made.
#pragma once

#include <functional>
#include <string>

#include "host/QRString.h"

class QUILL_HOST_API BaseProgressBar {
 public:
  virtual ~BaseProgressBar();
  BaseProgressBar(const BaseProgressBar&) = delete;
  BaseProgressBar& operator=(const BaseProgressBar&) = delete;

  // Whether the user cancelled the run this bar belongs to (any bar of the nest). With
  // `checkForCancel` the user is asked first (the sink's cancel poll).
  bool16 WasCancelled(bool16 checkForCancel = kTrue);
  // Moves the bar to `position` within its range (clamped).
  void SetPosition(int32 position);
  int32 GetPosition() const;
  int32 GetMinimum() const { return fMinimum; }
  int32 GetMaximum() const { return fMaximum; }
  void SetTaskText(const QRString& text);
  // Closes the bar before it is destroyed; later calls change nothing.
  void Abort();
  bool16 IsAborted() const;

 protected:
  BaseProgressBar(const QRString& title, int32 minimum, int32 maximum, bool16 allowCancel, bool16 showImmediately);

  int32 fMinimum;
  int32 fMaximum;
  int32 fPosition;

 private:
  friend struct ProgressBarInternals;
  bool16 fAborted = kFalse;
  void* fNode;  // this bar's place in the nest
};

// A bar of `numTasks` tasks: each DoTask starts the next one.
class QUILL_HOST_API TaskProgressBar : public BaseProgressBar {
 public:
  // `allowCancel`: the user may cancel; `showImmediately`: shown at once rather than after a delay.
  // `controlData` and `reserved` are kept for the host's dialogs; the stand-in ignores them.
  TaskProgressBar(const QRString& title, int32 numTasks, bool16 allowCancel = kTrue, bool16 showImmediately = kFalse,
                  void* controlData = nullptr, int32 reserved = 0);
  // Ends the current task and starts the next with `taskText`; past the last task it stays at the end.
  void DoTask(const QRString& taskText, int32 flags = 0);
  // The number of the task under way, 1 for the first; 0 before the first DoTask.
  int32 GetCurrentTask() const { return GetPosition(); }
};

// A bar over [minimum, maximum] moved by SetPosition.
class QUILL_HOST_API RangeProgressBar : public BaseProgressBar {
 public:
  RangeProgressBar(const QRString& title, int32 minimum, int32 maximum, bool16 allowCancel = kTrue,
                   bool16 showImmediately = kFalse);
};

namespace ProgressRecorder {

// What the sink is told: the nest's depth (0 when the last bar closed), the overall fraction done
// (0.0 to 1.0) of the outermost bar, the outermost title and the innermost task text (UTF-8).
struct State {
  int32 depth = 0;
  double fraction = 0.0;
  std::string title;
  std::string taskText;
  bool cancelled = false;
};

QUILL_HOST_API State GetState();
// Cancels the open nest (as the user pressing cancel would); nothing without an open bar that allows
// cancelling.
QUILL_HOST_API void RequestCancel();
// `onChange` is called after every change; `pollCancel`, when set, is asked by WasCancelled(true)
// and cancels the nest when it answers true. Empty functions remove them.
QUILL_HOST_API void SetSink(std::function<void(const State&)> onChange, std::function<bool()> pollCancel = {});

}  // namespace ProgressRecorder
