// A story's plain text, until the text model gives stories their attributes and composition.
#pragma once

#include "host/IQRUnknown.h"
#include "host/WideString.h"

class QUILL_HOST_API IStoryText : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{518};
  virtual WideString GetText() const = 0;
};
constexpr IID kStoryTextIID = IStoryText::kDefaultIID;
