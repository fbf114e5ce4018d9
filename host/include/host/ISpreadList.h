// The document's spreads in order, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ISpreadList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1281};
  virtual int32 GetSpreadCount() const = 0;
  // kInvalidUID past the end.
  virtual UID GetNthSpreadUID(int32 index) const = 0;
  // -1 when the spread is not in the list.
  virtual int32 GetSpreadIndex(UID spread) const = 0;
  virtual UIDList GetSpreads() const = 0;
};
constexpr IID kSpreadListIID = ISpreadList::kDefaultIID;
