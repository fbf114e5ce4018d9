// Interrupting a long drawing: the interrupter a drawing polls every few marks, the drawing's
// interrupt context that decides which input stops it, and the host's user-input queue, peeked
// without removing anything (an injectable source for tests).
#pragma once

#include <atomic>

#include "host/Types.h"

// The base of the graphics layer's counted C++ objects: one reference when made, deleted at zero.
class QUILL_HOST_API grRefCountedObj {
 public:
  grRefCountedObj(const grRefCountedObj&) = delete;
  grRefCountedObj& operator=(const grRefCountedObj&) = delete;
  void AddRef() const { fCount.fetch_add(1, std::memory_order_relaxed); }
  void Release() const;

 protected:
  grRefCountedObj() = default;
  virtual ~grRefCountedObj();

 private:
  mutable std::atomic<int32> fCount{1};
};

// Kinds of pending input, as an interrupter reports them to the interrupt context.
enum class UserInput : int32 { kNone = 0, kControlKey = 1, kKey = 2, kMouseButton = 3 };

// The drawing's decision on a kind of input: non-zero stops the drawing. The host's: a press of any
// key but Control, or of a mouse button, stops; Control alone (a modifier on its way to a click or
// a shortcut) does not.
class QUILL_HOST_API IDrawInterruptContext : public grRefCountedObj {
 public:
  virtual int32 InterruptDecision(int32 kind) = 0;
};

class QUILL_HOST_API DrawInterrupter : public grRefCountedObj {
 public:
  // Marks drawn between two checks; at least 1 (60 by default).
  void SetCheckInterval(int32 marks);
  int32 GetCheckInterval() const { return fInterval; }
  // Whether the drawing stops here (non-zero) or goes on (0).
  virtual int32 CheckForUserInput() = 0;
  // The interrupt context of the drawing that polls this interrupter, with a reference; nil when no
  // drawing is polling it.
  IDrawInterruptContext* QueryInterruptContext() const;
  // The drawing installs and removes its context around its polls.
  void SetInterruptContext(IDrawInterruptContext* context);

 protected:
  DrawInterrupter() = default;
  ~DrawInterrupter() override;

 private:
  int32 fInterval = 60;
  IDrawInterruptContext* fContext = nullptr;
};

// A pending key press (kKey) or else mouse-button press (kMouseButton) of the host's input queue (the
// application's event dispatcher), left in the queue; kNone when nothing is pending.
QUILL_HOST_API UserInput PeekUserInput();

namespace HostInputTesting {
// From now on PeekUserInput answers kNone for `afterChecks` peeks, then `input` for every later peek
// (a key pressed, or a mouse clicked, after k checks).
QUILL_HOST_API void ScriptUserInput(UserInput input, int64 afterChecks);
// Peeks answered since the script was set.
QUILL_HOST_API int64 PeekCount();
// Back to the host's input queue.
QUILL_HOST_API void Reset();
}  // namespace HostInputTesting
