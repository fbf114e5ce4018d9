// What an invalidation handler recorded during one undoable step, replayed when the step is undone
// and redone. The host owns the cookie from the moment the handler hands it over and deletes it with
// the step.
#pragma once

#include "host/Types.h"

class QUILL_HOST_API IInvalCookie {
 public:
  virtual ~IInvalCookie() = default;
  // Takes in the record of `other`, a cookie of the same handler from a step joined to this one (a
  // sequence, an auto-undo command). `other` stays the host's and is deleted after the call.
  virtual void Merge(IInvalCookie* other) = 0;
  // Before the step's data are put back as they were.
  virtual void PrepareUndo() = 0;
  // After the step was undone (also after a failed command was rolled back).
  virtual void Undo() = 0;
  // Before the step's data are put forward again.
  virtual void PrepareRedo() = 0;
  // After the step was redone.
  virtual void Redo() = 0;
};
