// Standard command data: one 32-bit integer.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IIntData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{4099};
  virtual void Set(int32 value) = 0;
  // 0 until set.
  virtual int32 Get() const = 0;
};
constexpr IID kCommandIntDataIID = IIntData::kDefaultIID;
constexpr ImplementationID kIntDataImpl{70114};
