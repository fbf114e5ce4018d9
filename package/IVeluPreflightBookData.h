// The package-time inventory of a whole book, on the book's boss: the documents' inventories merged
// into book-wide flags, counters and lists. Not persistent. The operations are those of the
// implementation class (BookInventory.h), which the book inventory facade calls directly.
#pragma once

#include "host/IQRUnknown.h"
#include "package/PackageIDs.h"

class IVeluPreflightBookData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluPreflightBookDataIID;

 protected:
  ~IVeluPreflightBookData() = default;
};
