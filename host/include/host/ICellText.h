// The text of one table cell (kCellTextBoss): where the cell is, and its story thread. The boss also
// holds the thread's parcel list (IParcelListHolder 401, IParcelList 630).
#pragma once

#include "host/GridAddress.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ICellText : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70240};
  virtual UID GetTableUID() const = 0;
  virtual GridAddress GetGridAddress() const = 0;
  virtual UIDRef GetStoryRef() const = 0;
  // The thread's key within the table (its owner).
  virtual uint32 GetThreadKey() const = 0;
};
constexpr IID kCellTextIID = ICellText::kDefaultIID;
