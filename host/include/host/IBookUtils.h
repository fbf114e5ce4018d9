// The book utility, on the utilities boss: the documents of a book in book order, with the state of
// each entry for callers that work through them one by one.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IBookUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{39953};

  // The state of the book's entries when they were listed: one IBookContentEntry::Status per listed
  // entry, in list order.
  using EntryStates = std::vector<int32>;

  // Every entry of the book in book order, as a new list in the book's database that replaces (and
  // frees) the one `*out` held; answers its length. With `states`, a new state list replaces (and
  // frees) `*states`; with `allAvailable`, it is set true when no listed entry's file is missing.
  // 0, and the outputs untouched, for nil or an object that is no book.
  virtual int32 GetBookDocumentList(IQRUnknown* book, UIDList** out, EntryStates** states,
                                    bool16* allAvailable) const = 0;
  // Frees a state list GetBookDocumentList made (nil is allowed); `allAvailable` is what it gave
  // beside the list.
  virtual void ReleaseBookDocumentList(EntryStates* states, bool16 allAvailable) const = 0;
};
constexpr IID kBookUtilsIID = IBookUtils::kDefaultIID;
