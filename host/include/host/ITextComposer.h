// Composing a document's text, on the document boss.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ITextComposer : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{595};
  // Composes every story whose text waits for it; answers the number of stories composed.
  virtual int32 ComposeDocument() = 0;
};
constexpr IID kTextComposerIID = ITextComposer::kDefaultIID;
