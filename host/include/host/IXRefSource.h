// The source of a cross-reference or hyperlink (kXRefSourceBoss): a range of a story's text that
// shows where its destination is.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IXRefSource : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{79108};
  // The destination (kXRefDestinationBoss, IXRefDestination); kInvalidUID when it is gone.
  virtual UID GetDestinationUID() const = 0;
  // The text the source showed when it was last updated.
  virtual void GetShownText(QRString* out) const = 0;
  // Selects the source's text; false when no selection manager could be found.
  virtual bool16 Show() const = 0;
};
constexpr IID kXRefSourceIID = IXRefSource::kDefaultIID;
