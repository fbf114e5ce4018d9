// The data of the new-workspace signal, on the signal manager's boss: the workspace just made, before
// anything else has been put into it.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API INewWorkspaceSignalData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{8716};
  // The workspace's root, in its database.
  virtual UIDRef GetWorkspace() const = 0;
};
constexpr IID kNewWorkspaceSignalDataIID = INewWorkspaceSignalData::kDefaultIID;

// Sent when the host makes a new workspace; responders may fill it with defaults of their own.
constexpr ServiceID kNewWorkspaceSignal{8716};
// The host's declaration of that signal (IZorpServiceProvider 289), for responder classes.
constexpr ImplementationID kNewWorkspaceResponderServiceImpl{3791};
