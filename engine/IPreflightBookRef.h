// On a book: the reference to the book's preflight data, empty until book preflight first needs it.
#pragma once

#include "host/IQRUnknown.h"

class IPreflightBookData;

class IPreflightBookRef : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80456};

  // With a reference for the caller; nil until made.
  virtual IPreflightBookData* QueryBookData() const = 0;
  // Detaches the observer of the data it replaces, holds `data` (nil: none) and announces the change
  // on the book's subject (kPreflightBookRefChangedMessage).
  virtual void SetBookData(IPreflightBookData* data) = 0;
  // New data for this book, its observer attached, stored as the book's; with a reference for the
  // caller. Nil when it cannot be made.
  virtual IPreflightBookData* CreateBookData() = 0;
};
constexpr IID kPreflightBookRefIID = IPreflightBookRef::kDefaultIID;
