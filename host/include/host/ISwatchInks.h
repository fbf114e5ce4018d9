// The inks a swatch prints on: its own ink for a spot swatch, the process inks its values reach for
// a process one (none for paper).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ISwatchInks : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7940};
  virtual int32 GetInkCount() const = 0;
  // kInkBoss UIDs; kInvalidUID past the end.
  virtual UID GetNthInk(int32 index) const = 0;
};
constexpr IID kSwatchInksIID = ISwatchInks::kDefaultIID;
