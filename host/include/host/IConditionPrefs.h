// The conditions of a document and how their indicators show, on the document's workspace.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IConditionPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{132870};
  enum IndicatorMode : int32 { kHideIndicators = 0, kShowAndPrintIndicators = 1, kShowIndicators = 2 };
  virtual int32 GetIndicatorMode() const = 0;
  virtual int32 GetConditionCount() const = 0;
  // A condition (kConditionBoss, ICondition); kInvalidUID past the end.
  virtual UID GetNthConditionUID(int32 index) const = 0;
  virtual UID FindCondition(const QRString& name) const = 0;
};
constexpr IID kConditionPrefsIID = IConditionPrefs::kDefaultIID;
