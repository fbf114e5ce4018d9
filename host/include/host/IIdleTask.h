// A task the host's idle loop calls again and again, at intervals the task chooses itself.
#pragma once

#include "host/IQRUnknown.h"
#include "host/IdleTimer.h"

class QUILL_HOST_API IIdleTask : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70100};

  // Flags handed to RunTask.
  static constexpr uint32 kNoFlags = 0;
  // The idle loop runs inside a modal loop (a progress bar is up).
  static constexpr uint32 kInModalLoop = 1;
  // An answer of RunTask that keeps the task installed without ever calling it again until it is
  // added anew.
  static constexpr uint32 kEndOfTime = 0xFFFFFFFFu;

  // Does a slice of work while `timer` reports time left and answers the milliseconds after which
  // it wants to be called again (0: at the next turn of the loop). `timer` is never nil.
  virtual uint32 RunTask(uint32 flags, IdleTimer* timer) = 0;
  // Hands the task to the session's idle-task manager, first due after `delayMs`.
  virtual void InstallTask(uint32 delayMs) = 0;
  virtual void UninstallTask() = 0;
  // A constant name for listings and diagnostics.
  virtual const char* TaskName() = 0;
};
constexpr IID kIdleTaskIID = IIdleTask::kDefaultIID;
