// A responder: a service provider that is called when a signal of its service ID is sent.
#pragma once

#include "host/IQRUnknown.h"

class ISignalMgr;

class QUILL_HOST_API IResponder : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70101};

  // The service ID the responder is registered for (its boss's IZorpServiceProvider).
  virtual ServiceID GetResponderService() = 0;
  // Reacts to the signal that `signalMgr` names (ISignalMgr::GetSignal); the signal's data are
  // further interfaces of the signal manager's boss. A responder refuses the signal by setting the
  // global error code to a non-zero value (ErrorUtils::QRSetGlobalErrorCode).
  virtual void Respond(ISignalMgr* signalMgr) = 0;
  // The signal was refused by a later responder after this one had answered it.
  virtual void SignalFailed(ISignalMgr* signalMgr) = 0;
};
constexpr IID kResponderIID = IResponder::kDefaultIID;
