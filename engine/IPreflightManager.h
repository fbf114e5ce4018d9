// The session-wide preflight manager: starts and stops the preflight machinery and hands out the
// managers that live on its boss (the session).
#pragma once

#include "host/IQRUnknown.h"

class IPreflightProcessManager;

class IPreflightManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80411};

  // Starts the object-model registry, the process manager, the profile and rule managers and the
  // observers, in that order.
  virtual void Startup() = 0;
  // Stops them in reverse order.
  virtual void Shutdown() = 0;
  // The process manager of the manager's own boss, with a reference for the caller; nil when absent.
  virtual IPreflightProcessManager* QueryProcessManager() = 0;
};
constexpr IID kPreflightManagerIID = IPreflightManager::kDefaultIID;
