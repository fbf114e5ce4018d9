// Counted graphics objects of C++ clients, interrupters and the host's user-input queue as drawings
// peek at it.
#include "host/DrawInterrupter.h"

#include <algorithm>
#include <mutex>

#include "host/HostIDs.h"
#include "host/IEventDispatcher.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

grRefCountedObj::~grRefCountedObj() = default;

// fetch_sub returns the count before the decrement, so 1 means this was the last one. The
// acquire-release order makes writes by other threads visible before the object is deleted.
void grRefCountedObj::Release() const {
  if (fCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

DrawInterrupter::~DrawInterrupter() {
  if (fContext) fContext->Release();
}

// Values below 1 become 1, so the interval is never zero or negative.
void DrawInterrupter::SetCheckInterval(int32 marks) { fInterval = std::max(1, marks); }

IDrawInterruptContext* DrawInterrupter::QueryInterruptContext() const {
  if (fContext) fContext->AddRef();
  return fContext;
}

// Counts the new context before releasing the old, so passing the current one again can't destroy
// it.
void DrawInterrupter::SetInterruptContext(IDrawInterruptContext* context) {
  if (context) context->AddRef();
  if (fContext) fContext->Release();
  fContext = context;
}

namespace {

struct ScriptedInput {
  std::mutex mutex;
  bool active = false;
  UserInput input = UserInput::kNone;
  int64 after = 0;
  int64 peeks = 0;
};

// Allocated once and never freed, so it stays usable while other static objects are destroyed.
ScriptedInput& Script() {
  static auto* s = new ScriptedInput;
  return *s;
}

UserInput PeekQueue() {
  ISession* session = GetExecutionContextSession();
  if (!session) return UserInput::kNone;
  InterfacePtr<IQRUnknown> app(session->QueryApplication());
  InterfacePtr<IEventDispatcher> events(app.get(), kEventDispatcherIID);
  if (!events) return UserInput::kNone;
  // Keys are asked for before the mouse, so with both pending the answer is kKey.
  if (events->HasPendingEvent(EventMask(HostEventType::kKeyDown) | EventMask(HostEventType::kCommandKey)))
    return UserInput::kKey;
  if (events->HasPendingEvent(EventMask(HostEventType::kMouseDown))) return UserInput::kMouseButton;
  return UserInput::kNone;
}

}  // namespace

UserInput PeekUserInput() {
  ScriptedInput& s = Script();
  {
    std::lock_guard lock(s.mutex);
    // With after at 2, peeks 1 and 2 answer kNone and the third and later ones give the scripted
    // input. The lock ends with this block and isn't held while the real queue is asked.
    if (s.active) return ++s.peeks > s.after ? s.input : UserInput::kNone;
  }
  return PeekQueue();
}

namespace HostInputTesting {

void ScriptUserInput(UserInput input, int64 afterChecks) {
  ScriptedInput& s = Script();
  std::lock_guard lock(s.mutex);
  s.active = true;
  s.input = input;
  s.after = std::max<int64>(0, afterChecks);
  s.peeks = 0;
}

// Counts only peeks made while a script is active; a new script or Reset sets it back to 0.
int64 PeekCount() {
  ScriptedInput& s = Script();
  std::lock_guard lock(s.mutex);
  return s.peeks;
}

void Reset() {
  ScriptedInput& s = Script();
  std::lock_guard lock(s.mutex);
  s.active = false;
  s.peeks = 0;
}

}  // namespace HostInputTesting
