// One condition of a document: text that carries it shows only while the condition is visible.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API ICondition : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70234};
  enum Indicator : int32 { kUnderline = 0, kHighlight = 1 };
  virtual void GetName(QRString* out) const = 0;
  virtual bool16 IsVisible() const = 0;
  virtual int32 GetIndicator() const = 0;
};
constexpr IID kConditionIID = ICondition::kDefaultIID;
