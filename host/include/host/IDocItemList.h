// The document's pages in order across its spreads, their names and page ranges, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

// The name of the pasteboard, a translatable key.
inline constexpr const char* kPasteboardPageName = "PB";

class QUILL_HOST_API IDocItemList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{1324};

  virtual int32 GetPageCount() const = 0;
  // kInvalidUID past the end.
  virtual UID GetNthPageUID(int32 index) const = 0;
  // -1 when the page is not a page of the document (master pages are not).
  virtual int32 GetPageIndex(UID page) const = 0;
  virtual UIDList GetPages() const = 0;

  // Naming styles of GetPageName and GetPageListName.
  enum NamingStyle : int32 {
    // The document's own style (its preferences).
    kDocumentNaming = 0,
    // Section naming: the section's prefix and its number in the section's numbering style.
    kSectionNaming = 1,
    // Absolute naming: the page's position in the document from 1.
    kAbsoluteNaming = 2,
  };

  // A page's name. `absolute` true means kAbsoluteNaming whatever `style` says. `withSectionPrefix`
  // false leaves the section prefix out. `abbreviate` is accepted for callers that pass it; names are
  // short already. Master pages are named by their master's prefix. A spread stands for its
  // pasteboard (what an item on no page lies on) and is named by the translated key
  // kPasteboardPageName ("PB"). False (name untouched) for a UID that is neither page nor spread.
  virtual bool16 GetPageName(UID page, QRString* name, bool16 abbreviate = kFalse, bool16 absolute = kFalse,
                             int32 style = kDocumentNaming, bool16 withSectionPrefix = kTrue) const = 0;
  // The name of a list of pages: with `joinRuns`, pages that follow each other in the document are
  // joined as "first-last"; parts are separated by ", " ("1-3, 5"); empty for an empty list. UIDs that
  // are not pages are left out. The other arguments are as for GetPageName.
  virtual void GetPageListName(const UIDList& pages, QRString* name, bool16 abbreviate = kFalse,
                               bool16 joinRuns = kTrue, int32 style = kDocumentNaming,
                               bool16 absolute = kFalse, bool16 withSectionPrefix = kTrue) const = 0;
  // Parses a page range such as "1-3,5" (see the document model's format notes: names of pages, "+N"
  // for the N-th page, "a-b" for a run in document order) into `pages`. `flags` must be 0. On failure
  // answers false, leaves `pages` empty and, when `message` is given, says what is wrong.
  virtual bool16 ParsePageRange(const QRString& range, UIDList* pages, int32 flags,
                                QRString* message = nullptr) const = 0;
};
constexpr IID kDocItemListIID = IDocItemList::kDefaultIID;
