// A reference to an object that lives in a database but has no UID of its own: the object's owner,
// the kind of object and a key. SBOSRefInstantiate::Instantiate makes the object it names.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/UID.h"

struct SBOSRef {
  UIDRef owner;
  ClassID kind;  // the class of the object named (kTextMarkerBoss for a source's text marker)
  uint32 key = 0;
  bool IsNull() const { return owner.IsNull() || !kind.IsValid(); }
  friend bool operator==(const SBOSRef&, const SBOSRef&) = default;
};

namespace SBOSRefInstantiate {
// The object the reference names, asked for `iid`, with a reference; nil for a null reference or
// one whose object is gone.
QUILL_HOST_API IQRUnknown* Instantiate(const SBOSRef& ref, IID iid);
}  // namespace SBOSRefInstantiate
