// The entries of a book in their order, on the book boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/UID.h"

class QUILL_HOST_API IBookContentMgr : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{65540};

  virtual int32 GetEntryCount() const = 0;
  // The UID (kBookContentBoss, in the book's database) of the entry at `index` from 0; kInvalidUID
  // past the end.
  virtual UID GetEntryUID(int32 index) const = 0;
  // The position of an entry, -1 when it is not one of the book's.
  virtual int32 GetEntryIndex(UID entry) const = 0;
  // The entry whose file is `file` (paths compared after making them absolute and normal);
  // kInvalidUID when none.
  virtual UID FindEntryByFile(const QLFile& file) const = 0;
};
constexpr IID kBookContentMgrIID = IBookContentMgr::kDefaultIID;
