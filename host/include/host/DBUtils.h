// Database helpers of the command framework: undo support and invalidation collection.
#pragma once

#include "host/ErrorCode.h"
#include "host/IInvalCookie.h"
#include "host/IInvalHandler.h"

class IDataBase;

namespace DBUtils {

// Non-zero when the database keeps undo steps (every database does unless told otherwise).
QUILL_HOST_API int32 GetUndoSupport(IDataBase* db);
// Switches undo off (or on again) for a database; off drops its undo and redo steps.
QUILL_HOST_API void SetUndoSupport(IDataBase* db, bool16 supported);

// Attaches `handler` under `id`. The host takes the handler in every case and deletes it when it is
// detached or the database goes; a second handler under an ID already attached to `db` is refused
// (kInvalidParameterError) and deleted at once, as is one given with a nil database.
QUILL_HOST_API ErrorCode AttachInvalHandler(IDataBase* db, IInvalHandler* handler, InvalHandlerTypeID id);
// Detaches and deletes the handler under `id`; cookies it handed over stay with their steps.
QUILL_HOST_API void DetachInvalHandler(IDataBase* db, InvalHandlerTypeID id);
// The handler under `id`, nil when none. The host keeps it.
QUILL_HOST_API IInvalHandler* GetInvalHandler(IDataBase* db, InvalHandlerTypeID id);

// Asks to collect for `handler`: answers non-zero only while an undoable command (or undo sequence)
// of `db` runs, and then ends the collection through handler->EndCollectingInvals() when that command
// ends, keeping the cookie with its undo step. Answers 0 otherwise (nothing is recorded then).
// `handler` must be attached to `db`.
QUILL_HOST_API int32 StartCollectingInvals(IDataBase* db, IInvalHandler* handler);

}  // namespace DBUtils
