// The document's master spreads in order, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IMasterSpreadList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5121};
  virtual int32 GetMasterSpreadCount() const = 0;
  virtual UID GetNthMasterSpreadUID(int32 index) const = 0;
  // The master spread of that name ("A-Master"); kInvalidUID when none.
  virtual UID FindMasterSpread(const QRString& name) const = 0;
};
constexpr IID kMasterSpreadListIID = IMasterSpreadList::kDefaultIID;
