// Resolving styles, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class AttributeBossList;

class QUILL_HOST_API IStyleResolver : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{582};
  // Every attribute `style` gives: its own over those of the styles it is based on, over the root
  // style of its kind (for paragraph styles: the document's defaults of every paragraph and
  // character attribute). `out` is cleared first; it stays empty for an unknown style.
  virtual void ResolveStyle(UID style, AttributeBossList* out) const = 0;
};
constexpr IID kStyleResolverIID = IStyleResolver::kDefaultIID;
