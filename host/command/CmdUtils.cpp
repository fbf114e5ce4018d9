// Creating and processing commands, sequences, and the undo and redo entry points.
#include "host/CmdUtils.h"

#include <memory>

#include "command/UndoState.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace {

using hostcommand::CurrentUndoState;
using hostcommand::Frame;
using hostcommand::SequenceImpl;
using hostcommand::UndoState;

// Runs commands and sequences as nested frames on the session's undo state, and offers undo and
// redo per database. Processing a command settles its target, opens a frame, runs the command and
// closes the frame by commit or rollback, as the global error code says. That code is cleared on
// the way in and the caller's value is put back on success. A sequence does the same around
// several commands, and its frames have to close from the innermost outwards. Lazy notifications
// are flushed once no frame is left open.
IDataBase* DefaultTarget(ICommand* cmd) {
  if (IDataBase* db = cmd->GetItemList()->GetDataBase()) return db;
  ISession* session = GetExecutionContextSession();
  return session ? session->GetWorkspaceDataBase() : nullptr;
}

void FlushWhenOutermost(UndoState* state) {
  if (!state->IsOpen()) NotificationUtils::FlushLazyNotifications();
}

// Closes the frame of `seq` and any sequences still open inside it. The result is the error that
// caused a rollback; a forced rollback with a clear error code gives kSuccess.
ErrorCode CloseSequence(UndoState* state, SequenceImpl* seq, bool forceRollback) {
  const int32 index = state->FrameIndex(seq);
  if (index < 0) return kSuccess;  // already closed with an outer sequence
  // Only sequences may be closed from outside; a command's frame ends with its ProcessCommand.
  for (int32 i = state->FrameCount() - 1; i > index; --i)
    if (state->FrameAt(i).kind != Frame::Kind::kSequence) return kFailure;
  // UndoState::Close accepts just the top frame, so inner sequences go first. Each pass takes one
  // frame off the stack, which ends the loop.
  while (state->FrameCount() - 1 > index) {
    Frame& inner = state->FrameAt(state->FrameCount() - 1);
    CloseSequence(state, inner.sequence, forceRollback);
  }
  Frame& frame = state->FrameAt(index);
  const ErrorCode code = ErrorUtils::QRGetGlobalErrorCode();
  const bool commit = !forceRollback && code == kSuccess;
  // Copied out now because Close destroys the frame that `frame` refers to.
  const ErrorCode saved = frame.savedError;
  state->Close(frame, commit);
  // Putting the saved code back lets an error raised before this sequence opened still reach the
  // enclosing one. After a rollback the failing code stays set, so an enclosing sequence that ends
  // with it rolls back too.
  if (commit) ErrorUtils::QRSetGlobalErrorCode(saved);
  FlushWhenOutermost(state);
  return commit ? kSuccess : code;
}

ICommandSequence* OpenSequence(IDataBase* db, const QRString& name) {
  UndoState* state = CurrentUndoState();
  auto seq = new SequenceImpl;
  if (!state) return seq;  // without a session nothing is recorded; the sequence only has a name
  Frame& frame = state->Open(Frame::Kind::kSequence, ICommand::Undoability::kRegularUndo, name, db);
  // A given name is final. With an empty one, the sequence takes the name of the first named
  // command or sequence that commits inside it.
  frame.nameFixed = !name.IsEmpty();
  frame.sequence = seq;
  frame.savedError = ErrorUtils::QRGetGlobalErrorCode();
  // Starting clear makes the outcome depend on what happens inside the sequence and not on an
  // older error.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  seq->frame = &frame;
  return seq;
}

}  // namespace

namespace CmdUtils {

ICommand* CreateCommand(ClassID cls) { return static_cast<ICommand*>(CreateObject(cls, kCommandIID)); }

ErrorCode ProcessCommand(ICommand* cmd) {
  if (!cmd) return kInvalidParameterError;
  UndoState* state = CurrentUndoState();
  if (!state) return kFailure;
  // The extra reference keeps the command alive to the end of this call, even if others release
  // theirs while it runs.
  InterfacePtr<ICommand> hold = InterfacePtr<ICommand>::Share(cmd);

  // A command starts with a clear error code; the caller's comes back when it succeeds.
  const ErrorCode saved = ErrorUtils::QRGetGlobalErrorCode();
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  cmd->FrameworkSetUpTarget();
  // The target has to be settled before the frame opens, because Open installs the change recorder
  // on that database. With no target, the frame starts without a recorder.
  if (!cmd->GetTarget()) cmd->SetTarget(DefaultTarget(cmd));
  if (std::unique_ptr<QRString> name{cmd->FrameworkCreateName()}) cmd->SetName(*name);

  Frame& frame = state->Open(Frame::Kind::kCommand, cmd->GetUndoability(), cmd->GetName(), cmd->GetTarget());
  try {
    cmd->FrameworkDo();
  } catch (...) {
    // The frame must be closed before the exception leaves, or it would stay on the stack and
    // later commands would nest inside it.
    state->Close(frame, false);
    cmd->FrameworkSetState(ICommand::State::kFailed);
    throw;
  }
  if (const ErrorCode failed = ErrorUtils::QRGetGlobalErrorCode(); failed != kSuccess) {
    state->Close(frame, false);
    cmd->FrameworkSetState(ICommand::State::kFailed);
    FlushWhenOutermost(state);
    return failed;
  }
  // Observers record their invalidations while the command is told about: the frame stays open.
  try {
    cmd->FrameworkDoNotify();
  } catch (...) {
    // The command's own work succeeded, so an exception from notifying keeps the change and
    // commits its record.
    state->Close(frame, true);
    cmd->FrameworkSetState(ICommand::State::kDone);
    throw;
  }
  // An error raised during notification is returned to the caller, but the frame still commits.
  // The caller's earlier code comes back just when the result is clear.
  const ErrorCode result = ErrorUtils::QRGetGlobalErrorCode();
  state->Close(frame, true);
  cmd->FrameworkSetState(ICommand::State::kDone);
  if (result == kSuccess) ErrorUtils::QRSetGlobalErrorCode(saved);
  FlushWhenOutermost(state);
  return result;
}

ICommandSequence* BeginCommandSequence() { return OpenSequence(nullptr, QRString()); }

// Takes over `seq`, which must not be used after the call whatever the result. The work is kept if
// the global error code is clear and rolled back otherwise.
ErrorCode EndCommandSequence(ICommandSequence* seq) {
  if (!seq) return kInvalidParameterError;
  auto* impl = static_cast<SequenceImpl*>(seq);
  ErrorCode result = kSuccess;
  if (UndoState* state = CurrentUndoState()) result = CloseSequence(state, impl, false);
  delete impl;
  return result;
}

void AbortCommandSequence(ICommandSequence* seq) {
  if (!seq) return;
  auto* impl = static_cast<SequenceImpl*>(seq);
  if (UndoState* state = CurrentUndoState()) CloseSequence(state, impl, true);
  delete impl;
}

int32 IsCommandRunning() {
  UndoState* state = CurrentUndoState();
  return state && state->IsOpen() ? 1 : 0;
}

AutoUndoSequencePtr::AutoUndoSequencePtr(IDataBase* db, const QRString& name) : fSequence(OpenSequence(db, name)) {}

// Leaving the scope commits or rolls back by the global error code. The result is dropped here, so
// a caller who needs it has to read that code.
AutoUndoSequencePtr::~AutoUndoSequencePtr() { EndCommandSequence(fSequence); }

namespace {
// Uses Find and not For, so that asking about a database never creates an undo entry for it.
hostcommand::DataBaseUndo* Stacks(IDataBase* db) {
  UndoState* state = CurrentUndoState();
  return state && db ? state->Find(db) : nullptr;
}
}  // namespace

bool16 CanUndo(IDataBase* db) {
  auto* s = Stacks(db);
  // UndoState::Undo refuses while a frame is open, so the answer is no during a command or
  // sequence even if steps exist.
  return s && !s->undo.empty() && !IsCommandRunning() ? kTrue : kFalse;
}

bool16 CanRedo(IDataBase* db) {
  auto* s = Stacks(db);
  return s && !s->redo.empty() && !IsCommandRunning() ? kTrue : kFalse;
}

QRString GetUndoName(IDataBase* db) {
  auto* s = Stacks(db);
  return s && !s->undo.empty() ? s->undo.back().name : QRString();
}

QRString GetRedoName(IDataBase* db) {
  auto* s = Stacks(db);
  return s && !s->redo.empty() ? s->redo.back().name : QRString();
}

int32 GetUndoStepCount(IDataBase* db) {
  auto* s = Stacks(db);
  return s ? int32(s->undo.size()) : 0;
}

int32 GetRedoStepCount(IDataBase* db) {
  auto* s = Stacks(db);
  return s ? int32(s->redo.size()) : 0;
}

ErrorCode Undo(IDataBase* db) {
  UndoState* state = CurrentUndoState();
  return state ? state->Undo(db) : kFailure;
}

ErrorCode Redo(IDataBase* db) {
  UndoState* state = CurrentUndoState();
  return state ? state->Redo(db) : kFailure;
}

void ClearUndoStacks(IDataBase* db) {
  if (auto* s = Stacks(db)) CurrentUndoState()->Clear(*s);
}

}  // namespace CmdUtils
