// An invalidation handler: attached to a database, it records what its owner invalidates while an
// undoable command of that database runs, and hands the record over as a cookie.
#pragma once

#include "host/Types.h"

class IInvalCookie;

// Identifies one kind of handler on a database (a plug-in number such as 80385).
using InvalHandlerTypeID = uint32;

class QUILL_HOST_API IInvalHandler {
 public:
  virtual ~IInvalHandler() = default;
  // Ends the collection the handler began with DBUtils::StartCollectingInvals: answers its cookie
  // (the host then owns it) or nil when it recorded nothing.
  virtual IInvalCookie* EndCollectingInvals() = 0;
  virtual InvalHandlerTypeID GetID() const = 0;
  // The host undoes (first) or redoes (second) a step that was recorded before this handler was
  // attached, so it has no cookie for it: the handler invalidates everything it looks after.
  virtual void InvalidateAllForUndo() = 0;
  virtual void InvalidateAllForRedo() = 0;
};
