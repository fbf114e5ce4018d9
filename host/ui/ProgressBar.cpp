// Progress bars: a nest of open bars with one shared cancel state, and the sink that draws them.
#include "host/ProgressBar.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// Each bar owns one Node, created in its constructor and deleted in its destructor. While the bar
// is open the nest also points at the node, so it must leave the nest before it is deleted.
struct ProgressBarInternals {
  struct Node {
    BaseProgressBar* bar;
    std::string title;
    std::string taskText;
    bool allowCancel;
    bool isTaskBar = false;
    std::shared_ptr<bool> cancelled;  // shared by every bar of the nest
  };
  static Node* NodeOf(const BaseProgressBar* bar) { return static_cast<Node*>(bar->fNode); }
};

namespace {

using Node = ProgressBarInternals::Node;

struct ProgressState {
  // Recursive because Snapshot and DoTask hold it while they call GetPosition or IsAborted, which
  // lock it again on the same thread.
  std::recursive_mutex mutex;
  // Changes are numbered under `mutex`; the sink is called under `sinkMutex` and never with a state
  // older than the last one it was given, so a bar moved from two threads never shows a stale state.
  std::mutex sinkMutex;
  uint64 changes = 0;
  uint64 told = 0;
  std::vector<Node*> nest;  // outermost first
  std::function<void(const ProgressRecorder::State&)> onChange;
  std::function<bool()> pollCancel;
};

ProgressState& TheState() {
  // Allocated once and not deleted, so a bar destroyed during static destruction at exit still
  // finds its state.
  static ProgressState* s = new ProgressState;
  return *s;
}

std::string Text(const QRString& s) {
  QRString shown = s;
  if (shown.IsTranslatable() && !shown.HasTranslated()) shown.Translate();
  return shown.GetUTF8String();
}

// Where a bar stands (0..1) and how much of the whole one of its steps is worth.
struct Share {
  double done;
  double step;
};

// The caller must hold the state mutex, since the nest and its nodes are read directly. An empty
// nest leaves the other fields at their defaults.
ProgressRecorder::State Snapshot() {
  ProgressState& s = TheState();
  ProgressRecorder::State st;
  st.depth = int32(s.nest.size());
  if (s.nest.empty()) return st;
  st.title = s.nest.front()->title;
  st.cancelled = *s.nest.front()->cancelled;
  double fraction = 0.0;
  double scale = 1.0;
  for (Node* n : s.nest) {
    const BaseProgressBar* bar = n->bar;
    const int32 span = bar->GetMaximum() - bar->GetMinimum();
    // An empty range has no steps to share out, so bars inside it add nothing to the fraction.
    if (span <= 0) break;
    // A task bar is inside its current task: the tasks before it are done.
    int32 done = bar->GetPosition() - bar->GetMinimum();
    if (n->isTaskBar) done = std::max(0, done - 1);
    // Each inner bar fills one step of the bar around it. An outer bar of range 0 to 4 at 2 gives
    // 0.5 and leaves a scale of 0.25; an inner bar of 0 to 10 at 5 adds 0.125, making 0.625.
    fraction += scale * double(std::clamp(done, 0, span)) / double(span);
    scale /= double(span);
  }
  st.fraction = std::clamp(fraction, 0.0, 1.0);
  // Searched from the innermost bar outwards, so the most specific text that is not empty wins.
  for (auto it = s.nest.rbegin(); it != s.nest.rend(); ++it)
    if (!(*it)->taskText.empty()) {
      st.taskText = (*it)->taskText;
      break;
    }
  return st;
}

void Notify() {
  ProgressState& s = TheState();
  std::function<void(const ProgressRecorder::State&)> sink;
  ProgressRecorder::State st;
  uint64 change = 0;
  {
    // State and number are taken under one lock, so a higher number means a later state. The sink
    // is copied too and runs after this lock is released.
    std::lock_guard lock(s.mutex);
    sink = s.onChange;
    st = Snapshot();
    change = ++s.changes;
  }
  if (!sink) return;
  // Held during the sink's call, and not recursive: a sink that moves a bar on the same thread
  // would block here.
  std::lock_guard told(s.sinkMutex);
  if (change <= s.told) return;
  s.told = change;
  sink(st);
}

}  // namespace

BaseProgressBar::BaseProgressBar(const QRString& title, int32 minimum, int32 maximum, bool16 allowCancel,
                                 bool16 /*showImmediately*/)
    : fMinimum(minimum), fMaximum(std::max(minimum, maximum)), fPosition(minimum) {
  auto* node = new Node{this, Text(title), {}, allowCancel != kFalse, false, nullptr};
  ProgressState& s = TheState();
  {
    std::lock_guard lock(s.mutex);
    // The outermost bar makes the cancel flag and bars opened inside it share that flag. A cancel
    // therefore lasts until the nest empties and a new outermost bar starts a fresh one.
    node->cancelled = s.nest.empty() ? std::make_shared<bool>(false) : s.nest.back()->cancelled;
    s.nest.push_back(node);
  }
  fNode = node;
  Notify();
}

BaseProgressBar::~BaseProgressBar() {
  // Takes the node out of the nest before it is deleted, so no later snapshot can reach it. After
  // an earlier Abort this does nothing.
  Abort();
  delete ProgressBarInternals::NodeOf(this);
}

void BaseProgressBar::Abort() {
  ProgressState& s = TheState();
  {
    std::lock_guard lock(s.mutex);
    if (fAborted) return;
    fAborted = kTrue;
    // Erased by value, not popped, because bars need not close in the reverse of their opening
    // order.
    std::erase(s.nest, ProgressBarInternals::NodeOf(this));
  }
  Notify();
}

bool16 BaseProgressBar::IsAborted() const {
  std::lock_guard lock(TheState().mutex);
  return fAborted;
}

int32 BaseProgressBar::GetPosition() const {
  std::lock_guard lock(TheState().mutex);
  return fPosition;
}

bool16 BaseProgressBar::WasCancelled(bool16 checkForCancel) {
  if (checkForCancel && !IsAborted()) {
    std::function<bool()> poll;
    {
      std::lock_guard lock(TheState().mutex);
      // Copied under the lock and called outside it, so a slow poll does not hold up other threads
      // that use bars.
      poll = TheState().pollCancel;
    }
    if (poll && poll()) ProgressRecorder::RequestCancel();
  }
  std::lock_guard lock(TheState().mutex);
  // Works on an aborted bar too, since the node and its share of the flag live until the
  // destructor.
  return *ProgressBarInternals::NodeOf(this)->cancelled ? kTrue : kFalse;
}

void BaseProgressBar::SetPosition(int32 position) {
  {
    std::lock_guard lock(TheState().mutex);
    if (fAborted) return;
    fPosition = std::clamp(position, fMinimum, fMaximum);
  }
  Notify();
}

void BaseProgressBar::SetTaskText(const QRString& text) {
  {
    std::lock_guard lock(TheState().mutex);
    if (fAborted) return;
    ProgressBarInternals::NodeOf(this)->taskText = Text(text);
  }
  Notify();
}

TaskProgressBar::TaskProgressBar(const QRString& title, int32 numTasks, bool16 allowCancel, bool16 showImmediately,
                                 void* /*controlData*/, int32 /*reserved*/)
    : BaseProgressBar(title, 0, std::max(0, numTasks), allowCancel, showImmediately) {
  std::lock_guard lock(TheState().mutex);
  // The base constructor has already notified the sink by now. That state is still right, because
  // at position 0 a task bar and a plain bar both count nothing as done.
  ProgressBarInternals::NodeOf(this)->isTaskBar = true;
}

void TaskProgressBar::DoTask(const QRString& taskText, int32 /*flags*/) {
  {
    std::lock_guard lock(TheState().mutex);
    if (IsAborted()) return;
    // Called before the task's work begins. With four tasks the second call sets position 2, which
    // Snapshot counts as one task done, or 0.25.
    fPosition = std::min(fPosition + 1, fMaximum);
    ProgressBarInternals::NodeOf(this)->taskText = Text(taskText);
  }
  Notify();
}

RangeProgressBar::RangeProgressBar(const QRString& title, int32 minimum, int32 maximum, bool16 allowCancel,
                                   bool16 showImmediately)
    : BaseProgressBar(title, minimum, maximum, allowCancel, showImmediately) {}

namespace ProgressRecorder {

State GetState() {
  std::lock_guard lock(TheState().mutex);
  return Snapshot();
}

void RequestCancel() {
  ProgressState& s = TheState();
  {
    std::lock_guard lock(s.mutex);
    // One bar that allows cancelling is enough to cancel the whole nest. An empty nest also
    // returns here, which keeps front() below from being called on an empty vector.
    const bool cancellable = std::any_of(s.nest.begin(), s.nest.end(), [](const Node* n) { return n->allowCancel; });
    if (!cancellable) return;
    *s.nest.front()->cancelled = true;
  }
  Notify();
}

void SetSink(std::function<void(const State&)> onChange, std::function<bool()> pollCancel) {
  std::lock_guard lock(TheState().mutex);
  TheState().onChange = std::move(onChange);
  TheState().pollCancel = std::move(pollCancel);
}

}  // namespace ProgressRecorder
