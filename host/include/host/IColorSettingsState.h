// What the last change of colour settings touched, on the session boss. The host sends protocol
// 31753 (this interface's number) after each change: on the document's subject when a document's
// colour settings changed, on the session workspace's subject when the session's did; observers ask
// this interface what the change was.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IColorSettingsState : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{31753};
  // The flags of GetChangeState.
  static constexpr uint32 kSourceProfilesChanged = 0x20000;   // a workspace's RGB or CMYK source profile
  static constexpr uint32 kColorManagementChanged = 0x40000;  // colour management turned on or off
  // The flags of the last change; 0 before any.
  virtual uint32 GetChangeState() const = 0;
};
constexpr IID kColorSettingsStateIID = IColorSettingsState::kDefaultIID;
// The protocol of colour-settings changes.
constexpr IID kColorSettingsChangeProtocol{31753};
