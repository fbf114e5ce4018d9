// The layout of open documents, on the utilities boss: where a document is shown. This host shows
// each open document in one layout, whose view and selection are the document's own.
#pragma once

#include "host/IQRUnknown.h"

class IDataBase;

class QUILL_HOST_API ILayoutControlUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{91170};
  // The layout of the document of `db`, with a reference; nil for a database that is no document.
  virtual IQRUnknown* QueryLayoutControl(IDataBase* db) const = 0;
};
constexpr IID kLayoutControlUtilsIID = ILayoutControlUtils::kDefaultIID;
