// The fonts a placed PDF or EPS names, on the graphic item (classes 9473 and 26113): the fonts it
// needs from the system and the fonts it carries inside. Each name is a PostScript name (a subset
// prefix removed) that the font look-up (IDocFontUsage, 15873) takes as it is.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API IPlacedFileFonts : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9474};

  // Both lists in the file's order, without repeats; empty when the file cannot be read. A PDF
  // needs its fonts that are not embedded and supplies the embedded ones; an EPS needs what its
  // comments list as needed and supplies what they list as supplied.
  virtual void GetFontNames(std::vector<QRString>* needed, std::vector<QRString>* supplied) const = 0;
};
