// The session's PDF-export page range, on the session workspace: a value (0 every page, 1 the pages
// the string names) and a string of page numbers and ranges ("1-3, 5"). Persistent; setters join the
// caller's undo sequence.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API ISessionPrefValue : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9497};
  static constexpr int32 kAllPages = 0;
  static constexpr int32 kPageRange = 1;
  virtual int32 GetValue() const = 0;
  virtual void SetValue(int32 value) = 0;
  virtual QRString GetString() const = 0;
  virtual void SetString(const QRString& text) = 0;
};
constexpr IID kSessionPrefValueIID = ISessionPrefValue::kDefaultIID;
