// The conditions applied to text: the value of the attribute kTextAttrConditions (132884).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IAppliedConditions : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{6939};
  virtual int32 GetConditionCount() const = 0;
  virtual void GetNthConditionName(int32 index, QRString* out) const = 0;
};
constexpr IID kAppliedConditionsIID = IAppliedConditions::kDefaultIID;
