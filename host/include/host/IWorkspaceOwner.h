// What a document workspace answers under kWorkspaceIID: the document it belongs to. Its other
// interfaces (preferences, swatches, inks, units) hang on the same boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IWorkspaceOwner : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{8705};
  // The document whose workspace this is (the root of the same database).
  virtual UIDRef GetOwnerDocument() const = 0;
};
constexpr IID kWorkspaceIID = IWorkspaceOwner::kDefaultIID;
