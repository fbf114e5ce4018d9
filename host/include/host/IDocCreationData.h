// On the new-document signal: whether the "new" document comes from a file (a document opened as an
// untitled copy, e.g. from a template) and should be treated as opened.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IDocCreationData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{3606};
  virtual bool16 IsCreatedFromFile() const = 0;
};
constexpr IID kDocCreationDataIID = IDocCreationData::kDefaultIID;
