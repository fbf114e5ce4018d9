// How a book numbers the pages of its documents, on the book boss.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IBookPaginationOptions : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{65539};

  enum Pagination : int32 {
    kContinueFromPrevious = 0,
    kContinueOnNextOdd = 1,
    kContinueOnNextEven = 2,
  };
  virtual Pagination GetPagination() const = 0;
  // Insert a blank page when a document has to start on an odd or even page.
  virtual bool16 GetInsertBlankPage() const = 0;
  virtual bool16 GetAutoRepaginate() const = 0;
};
constexpr IID kBookPaginationOptionsIID = IBookPaginationOptions::kDefaultIID;
