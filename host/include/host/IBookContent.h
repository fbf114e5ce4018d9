// A book: a list of documents kept in a .qbook file. On the book boss, the root of the book's database.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IBookContent : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{65538};

  // The book's name: its file name without the extension (not translatable).
  virtual QRString GetBookName() const = 0;
  // The .qbook file the book was opened from or last saved to.
  virtual QLFile GetBookFile() const = 0;
  // The entry that the book takes its styles and print settings from (the first entry unless the
  // file names another); kInvalidUID for a book without entries.
  virtual UID GetStyleSourceUID() const = 0;
};
constexpr IID kBookContentIID = IBookContent::kDefaultIID;
