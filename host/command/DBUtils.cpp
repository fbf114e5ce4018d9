// Undo support and invalidation handlers of databases.
#include "host/DBUtils.h"

#include <algorithm>
#include <memory>

#include "command/UndoState.h"

using hostcommand::CurrentUndoState;

namespace DBUtils {

// Gives access, per database, to the undo support switch and the attached invalidation handlers,
// both kept in the session's undo state. Setting support and attaching a handler create the
// database's entry on demand, while queries and detaching just look it up. An attached handler
// belongs to the entry and can then be asked to collect invalidations for an open frame.
int32 GetUndoSupport(IDataBase* db) {
  hostcommand::UndoState* state = CurrentUndoState();
  if (!state || !db) return 0;
  hostcommand::DataBaseUndo* dbu = state->Find(db);
  // A database without an entry counts as supporting undo.
  return !dbu || dbu->supported ? 1 : 0;
}

void SetUndoSupport(IDataBase* db, bool16 supported) {
  hostcommand::UndoState* state = CurrentUndoState();
  if (!state || !db) return;
  hostcommand::DataBaseUndo& dbu = state->For(db);
  dbu.supported = supported != kFalse;
  // Later changes will not be recorded, so the existing steps would no longer match the database
  // and are dropped.
  if (!dbu.supported) state->Clear(dbu);
}

ErrorCode AttachInvalHandler(IDataBase* db, IInvalHandler* handler, InvalHandlerTypeID id) {
  // Ownership is taken before the checks, so a refused handler is deleted and the caller must not
  // use it again.
  std::unique_ptr<IInvalHandler> owned(handler);
  hostcommand::UndoState* state = CurrentUndoState();
  if (!owned) return kInvalidParameterError;
  if (!state || !db) return kInvalidParameterError;
  hostcommand::DataBaseUndo& dbu = state->For(db);
  // An ID may occur once per database; lookup and detaching stop at the first match and rely on
  // that.
  if (std::any_of(dbu.handlers.begin(), dbu.handlers.end(), [&](const auto& h) { return h.id == id; }))
    return kInvalidParameterError;
  // The rising serial tells later whether a handler was attached before or after a given undo
  // step.
  dbu.handlers.push_back({id, std::move(owned), dbu.nextHandlerSerial++});
  return kSuccess;
}

void DetachInvalHandler(IDataBase* db, InvalHandlerTypeID id) {
  hostcommand::UndoState* state = CurrentUndoState();
  hostcommand::DataBaseUndo* dbu = state ? state->Find(db) : nullptr;
  if (!dbu) return;
  auto it = std::find_if(dbu->handlers.begin(), dbu->handlers.end(), [&](const auto& h) { return h.id == id; });
  if (it == dbu->handlers.end()) return;
  // Moved out of its slot so that it outlives the clean-up below; it is deleted when the function
  // returns.
  std::unique_ptr<IInvalHandler> gone = std::move(it->handler);
  dbu->handlers.erase(it);
  // Open frames forget it too, so that no collection ends on a deleted handler.
  for (int32 i = 0; i < state->FrameCount(); ++i)
    for (auto& part : state->FrameAt(i).dbs) std::erase(part->collecting, gone.get());
}

IInvalHandler* GetInvalHandler(IDataBase* db, InvalHandlerTypeID id) {
  hostcommand::UndoState* state = CurrentUndoState();
  hostcommand::DataBaseUndo* dbu = state ? state->Find(db) : nullptr;
  if (!dbu) return nullptr;
  for (const auto& h : dbu->handlers)
    if (h.id == id) return h.handler.get();
  return nullptr;
}

int32 StartCollectingInvals(IDataBase* db, IInvalHandler* handler) {
  hostcommand::UndoState* state = CurrentUndoState();
  return state ? state->StartCollecting(db, handler) : 0;
}

}  // namespace DBUtils
