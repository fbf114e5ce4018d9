// The value of a boolean table or cell attribute (the overprints of strokes, gaps and fills), on the
// attribute objects ITableAttributes answers.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ITableBoolAttribute : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{46664};
  // Not 0 when on.
  virtual bool16 GetBoolValue() const = 0;
};
constexpr IID kTableBoolAttributeIID = ITableBoolAttribute::kDefaultIID;
