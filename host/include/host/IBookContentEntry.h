// One document of a book, on the entry boss (kBookContentBoss) in the book's database.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/QRString.h"

class QUILL_HOST_API IBookContentEntry : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{65541};

  // Read afresh at every call from the file system and the session's open documents.
  enum Status : int32 {
    // The file is there, unchanged since the book recorded it, and not open.
    kEntryClosed = 0,
    // The file does not exist.
    kEntryMissing = 1,
    // The file's modification time or size differs from what the book recorded, and it is not open.
    kEntryModified = 2,
    // The document is open in the session.
    kEntryOpen = 4,
  };

  // The entry's name: its file name without the extension (not translatable).
  virtual QRString GetEntryName() const = 0;
  // The document's file (resolved against the book's folder); true when the entry has one.
  virtual bool16 GetEntryFile(QLFile* out) const = 0;
  virtual Status GetStatus() const = 0;
};
constexpr IID kBookContentEntryIID = IBookContentEntry::kDefaultIID;
