// One use of a text variable in text (kVariableInstanceBoss). The same boss answers the variable's
// name as string data under kVariableNameIID (4103, IStringData).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ITextVariableInstance : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{642};
  virtual UID GetVariableUID() const = 0;
};
constexpr IID kTextVariableInstanceIID = ITextVariableInstance::kDefaultIID;
// The name of the instance's variable (IStringData); the same number as command path data.
constexpr IID kVariableNameIID{4103};
