// The sender of signals: one boss per kind of signal, whose other interfaces carry the signal's data.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API ISignalMgr : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{362};

  // Flags of SendSignal.
  static constexpr int32 kReachAll = 0;
  // Stop at the first refusal and tell the responders that had answered (SignalFailed, last first).
  static constexpr int32 kStopOnRefusal = 1;

  // Calls Respond on every responder registered for `signal` in the session's service registry, in
  // registry order, with this signal manager. Answers kSuccess when none refused, else the error
  // code of the first refusal. The global error code is as it was before the call.
  virtual ErrorCode SendSignal(ServiceID signal, int32 flags) = 0;
  // The signal being sent (the last one sent once SendSignal returned); kInvalidService before any.
  virtual ServiceID GetSignal() const = 0;
  // The class of the responder whose refusal SendSignal answered; kInvalidClass when none refused.
  virtual ClassID GetRefusingResponder() const = 0;
};
constexpr IID kSignalMgrIID = ISignalMgr::kDefaultIID;
constexpr ImplementationID kSignalMgrImpl{70113};
// A signal manager with the standard data interfaces (kCommandIntDataIID, kCommandItemListIID,
// kCommandStringDataIID) for senders that need nothing else.
constexpr ClassID kSignalMgrBoss{70120};
