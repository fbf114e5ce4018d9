// The list of preflight processes of the session and their idle-time scheduling.
#pragma once

#include "host/IQRUnknown.h"

class IdleTimer;

class IPreflightProcessManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80429};

  // Installs the preflight idle task of the own boss with delay 0.
  virtual void Startup() = 0;
  // Uninstalls the idle task, then resets and removes every process.
  virtual void Shutdown() = 0;
  // The number of processes that still have work (neither nothing to do nor results complete).
  virtual int32 GetActiveProcessCount() = 0;
  // Gives each runnable process one time slice while `timer` (nil: no limit) has time left and sets
  // `nextInterval` (when given) to the milliseconds after which to come back.
  virtual void ProcessPendingWork(IdleTimer* timer, bool force, uint32* nextInterval) = 0;
};
constexpr IID kPreflightProcessManagerIID = IPreflightProcessManager::kDefaultIID;
