// A document preference that packaging may force while it saves the package copy: a mode and a flag,
// on the document's workspace (QueryPreferences). Mode 1 writes the copy as it stands; the flag asks
// for the document's own (overriding) settings. Persistent with the document; setters mark it changed.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IOverriddenDocPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{737};
  virtual int32 GetMode() const = 0;
  virtual void SetMode(int32 mode) = 0;
  virtual bool16 GetFlag() const = 0;
  virtual void SetFlag(bool16 flag) = 0;
};
constexpr IID kOverriddenDocPrefsIID = IOverriddenDocPrefs::kDefaultIID;
