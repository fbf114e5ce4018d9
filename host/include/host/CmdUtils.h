// Making and processing commands, command sequences, and undo and redo of the per-database stacks.
#pragma once

#include <memory>
#include <string>

#include "host/ErrorCode.h"
#include "host/ICommand.h"
#include "host/QRString.h"

class IDataBase;

// An open command sequence: every command processed until it ends joins one undo step per database.
// Made by CmdUtils::BeginCommandSequence and deleted by CmdUtils::EndCommandSequence or
// CmdUtils::AbortCommandSequence.
class QUILL_HOST_API ICommandSequence {
 public:
  // The name of the sequence's undo step; when none is given, the name of its first named command.
  virtual void SetName(const QRString& name) = 0;
  virtual QRString GetName() const = 0;
  // Undoability of the whole step (ICommand::Undoability), kRegularUndo by default.
  virtual void SetUndoability(ICommand::Undoability undoability) = 0;

 protected:
  virtual ~ICommandSequence() = default;
};

namespace CmdUtils {

// A new command boss of `cls`, as its ICommand; nil when the class is unknown or has no ICommand.
QUILL_HOST_API ICommand* CreateCommand(ClassID cls);

// Clears the global error code, then runs SetUpTarget, Do and, when Do succeeded, DoNotify, and
// answers the global error code. When Do fails (the global error code is not kSuccess after it),
// every change Do made is rolled back (the cookies recorded meanwhile replay their undo), DoNotify
// is not called, nothing goes on the undo stack and the code stays set. On success the caller's
// global error code is put back as it was. A successful undoable command becomes an undo step of its
// target database, or joins the sequence or command it runs in. Nil gives kInvalidParameterError;
// without a session the command is not run (kFailure).
QUILL_HOST_API ErrorCode ProcessCommand(ICommand* cmd);

// Opens a sequence, nested in the one that is open (the inner one then joins the outer). The global
// error code is cleared for the sequence and put back when it ends well.
QUILL_HOST_API ICommandSequence* BeginCommandSequence();
// Closes `seq`: when the global error code is kSuccess, the sequence's changes become one undo step
// per database (or join the outer sequence) and kSuccess is answered; otherwise the whole sequence is
// rolled back, leaves nothing on the undo stack, and its error code is answered (and stays set).
// Closing a sequence that is not innermost closes the inner ones first. Nil gives
// kInvalidParameterError; a sequence already closed with an outer one answers kSuccess.
QUILL_HOST_API ErrorCode EndCommandSequence(ICommandSequence* seq);
// Closes `seq` and rolls it back whatever the global error code says.
QUILL_HOST_API void AbortCommandSequence(ICommandSequence* seq);

// Non-zero while a command or a sequence is open.
QUILL_HOST_API int32 IsCommandRunning();

// A sequence over one database for the lifetime of the object: direct changes of that database
// (PreDirty outside any command) made meanwhile are recorded as its undo step, with the commands
// processed meanwhile. Nests: inside an open sequence or command it joins that one.
class QUILL_HOST_API AutoUndoSequencePtr {
 public:
  explicit AutoUndoSequencePtr(IDataBase* db, const QRString& name = QRString());
  // Ends the sequence (EndCommandSequence semantics).
  ~AutoUndoSequencePtr();
  AutoUndoSequencePtr(const AutoUndoSequencePtr&) = delete;
  AutoUndoSequencePtr& operator=(const AutoUndoSequencePtr&) = delete;

  ICommandSequence* Get() const { return fSequence; }
  ICommandSequence* operator->() const { return fSequence; }

 private:
  ICommandSequence* fSequence;
};

// ---- Undo and redo (quill, tests and the host's menus) -------------------------------------------

QUILL_HOST_API bool16 CanUndo(IDataBase* db);
QUILL_HOST_API bool16 CanRedo(IDataBase* db);
// Name of the step that Undo or Redo would take; empty when none.
QUILL_HOST_API QRString GetUndoName(IDataBase* db);
QUILL_HOST_API QRString GetRedoName(IDataBase* db);
QUILL_HOST_API int32 GetUndoStepCount(IDataBase* db);
QUILL_HOST_API int32 GetRedoStepCount(IDataBase* db);
// Puts the database back as it was before its last step, replays that step's cookies and moves the
// step to the redo stack. No notifications other than the cookies' are sent. kFailure when there is
// nothing to undo or a command is running.
QUILL_HOST_API ErrorCode Undo(IDataBase* db);
QUILL_HOST_API ErrorCode Redo(IDataBase* db);
// Drops both stacks of `db` (their cookies are deleted).
QUILL_HOST_API void ClearUndoStacks(IDataBase* db);

}  // namespace CmdUtils
