// The view port of a draw helper, which a ShellGraphicsContext is built on.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IViewPort : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5634};
  // Pixels per inch of the port: the draw option kDrawResolutionOption, 72 when unset.
  virtual int32 GetResolution() const = 0;
};
constexpr IID kViewPortIID = IViewPort::kDefaultIID;
