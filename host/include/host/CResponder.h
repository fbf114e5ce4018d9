// The base of responder implementations.
#pragma once

#include "host/IResponder.h"
#include "host/IServiceRegistry.h"

class QUILL_HOST_API CResponder : public CQRUnknown<IResponder> {
 public:
  using CQRUnknown::CQRUnknown;
  virtual ~CResponder() = default;
  // Asks the responder's own boss for its IZorpServiceProvider; kInvalidService without one.
  ServiceID GetResponderService() override;
  void SignalFailed(ISignalMgr*) override {}
};
