// Swatch questions, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IDataBase;

class QUILL_HOST_API ISwatchUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{90376};
  // The document's swatches in swatch-list order; an empty list for a database that is no document.
  virtual UIDList GetSwatchList(IDataBase* db) const = 0;
  // The first test: a colour swatch (every swatch of this host but a gradient is one).
  virtual bool16 IsColorSwatch(const UIDRef& swatch) const = 0;
  // The second test: a swatch the document always has and nobody picks as a colour of their own
  // ("Paper", "Registration"); this host reserves "Paper" and "Registration" by name, and the
  // registration swatch whatever its name.
  virtual bool16 IsReservedSwatch(const UIDRef& swatch) const = 0;
};
constexpr IID kSwatchUtilsIID = ISwatchUtils::kDefaultIID;
