// The auxiliary port of a draw helper: where screen-only adornments of a drawing would go. Drawings
// for inspection have none; the port is prepared with the helper and only reports so.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IDrawAuxPort : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5638};
  virtual void Prepare() = 0;
  virtual bool16 IsPrepared() const = 0;
};
constexpr IID kDrawAuxPortIID = IDrawAuxPort::kDefaultIID;
