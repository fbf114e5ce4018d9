// The session's open books and the current book, on the session boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"

class IBookContent;

class QUILL_HOST_API IBookList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{65537};

  virtual int32 GetBookCount() const = 0;
  // The book at `index` in opening order, with a reference for the caller; nil past the end.
  virtual IBookContent* QueryNthBook(int32 index) const = 0;
  // The current book (the last one opened or made current), with a reference; nil when none is open.
  virtual IBookContent* QueryCurrentBook() const = 0;
  // Makes an open book current; nil or a book that is not open changes nothing.
  virtual void SetCurrentBook(IBookContent* book) = 0;
  // The open book of that file (paths compared after making them absolute and normal), with a
  // reference; nil when none.
  virtual IBookContent* FindBook(const QLFile& bookFile) const = 0;
};
constexpr IID kBookListIID = IBookList::kDefaultIID;
