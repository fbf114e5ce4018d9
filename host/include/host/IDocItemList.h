// The document's pages in order across its spreads, their names and page ranges, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IDocItemList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1324};

  virtual int32 GetPageCount() const = 0;
  // kInvalidUID past the end.
  virtual UID GetNthPageUID(int32 index) const = 0;
  // -1 when the page is not a page of the document (master pages are not).
  virtual int32 GetPageIndex(UID page) const = 0;
  virtual UIDList GetPages() const = 0;

  // A page's name in the document's naming style (section: the section's prefix and number in its
  // style; absolute: its position from 1). With `absolute` true the position is given whatever the
  // style. Master pages are named by their master's prefix. False for a UID that is not a page.
  virtual bool16 GetPageName(UID page, QRString* name, bool16 absolute = kFalse) const = 0;
  // The name of a list of pages: consecutive pages joined as "first-last", runs separated by ", "
  // ("1-3, 5"); empty for an empty list.
  virtual void GetPageListName(const UIDList& pages, QRString* name) const = 0;
  // Parses a page range such as "1-3,5" (see the document model's format notes: names of pages, "+N"
  // for the N-th page, "a-b" for a run in document order) into `pages`. `flags` must be 0. On failure
  // answers false, leaves `pages` empty and, when `message` is given, says what is wrong.
  virtual bool16 ParsePageRange(const QRString& range, UIDList* pages, int32 flags, QRString* message = nullptr) const = 0;
};
constexpr IID kDocItemListIID = IDocItemList::kDefaultIID;
