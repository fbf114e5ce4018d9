// The items a story's text owns, each standing at one placeholder character: footnotes, notes,
// tables, inline items and text-variable instances (the text model's strand kOwnedItemStrand).
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IOwnedItemStrand : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{533};
  // The owned item at `index` (IOwnedItem 51812 on it) asked for `iid`, with a reference; nil when
  // no item stands there.
  virtual IQRUnknown* QueryOwnedItem(int32 index, IID iid) const = 0;
  // The owned items in [start, start + length), in text order.
  virtual void GetOwnedItems(int32 start, int32 length, UIDList* out) const = 0;
};
constexpr IID kOwnedItemStrandIID = IOwnedItemStrand::kDefaultIID;
