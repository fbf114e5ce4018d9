// The package-time inventory of one document, on the document's boss: its fonts, links, inks,
// duplicate spots and the state of its source profiles. Not persistent. The operations are those of
// the implementation class (PreflightData.h), which the package's readers call directly.
#pragma once

#include "host/IQRUnknown.h"
#include "package/PackageIDs.h"

class IPreflightData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kPreflightDataIID;

 protected:
  ~IPreflightData() = default;
};
