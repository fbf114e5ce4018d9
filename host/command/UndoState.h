// The session's undo machinery: the open command and sequence frames, each database's undo and redo
// steps and its invalidation handlers. One instance lives on the session boss, so that everything it
// owns (the plug-ins' cookies and handlers among it) goes with the session, before plug-ins unload.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "host/CmdUtils.h"
#include "host/DBUtils.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

namespace hostcommand {

// One change to a database, in the order it happened.
struct ChangeEntry {
  enum class Kind { kImage, kCreate, kDelete };
  Kind kind;
  UID uid;
  ImplementationID impl;
  std::vector<uint8> before;      // kImage
  std::vector<uint8> after;       // kImage, taken when the step is undone
  IDataBase::Snapshot snapshot;   // kDelete: at the delete; kCreate: taken when the step is undone
};

struct CookieSlot {
  InvalHandlerTypeID id;
  std::unique_ptr<IInvalCookie> cookie;
};

// What one frame or one undo step changed in one database.
struct ChangeRecord {
  std::vector<ChangeEntry> entries;
  // (uid, impl) pairs that already have their oldest before-image here.
  std::set<std::pair<uint32, uint32>> imaged;
  // In the order the handlers first handed one over.
  std::vector<CookieSlot> cookies;

  bool IsEmpty() const { return entries.empty() && cookies.empty(); }
  void AddImage(UID uid, ImplementationID impl, std::vector<uint8> image);
  void AddCookie(InvalHandlerTypeID id, std::unique_ptr<IInvalCookie> cookie);
  // Appends what happened after this record; the oldest before-image of each implementation stays.
  void Append(ChangeRecord&& later);
};

struct UndoStep {
  QRString name;
  ChangeRecord record;
  // Handlers attached after this serial did not see the step.
  uint64 handlerSerial = 0;
};

struct HandlerSlot {
  InvalHandlerTypeID id;
  std::unique_ptr<IInvalHandler> handler;
  uint64 serial;
};

struct DataBaseUndo {
  bool supported = true;
  std::vector<UndoStep> undo;
  std::vector<UndoStep> redo;
  std::vector<HandlerSlot> handlers;
  uint64 nextHandlerSerial = 1;
  // Moves on whenever the stacks change, so a replay can tell that a command ran meanwhile.
  uint64 generation = 0;
};

struct DBFrame;

class FrameRecorder final : public IDBChangeRecorder {
 public:
  explicit FrameRecorder(DBFrame* owner) : fOwner(owner) {}
  void RecordBeforeImage(IDataBase* db, UID uid, ImplementationID impl, std::vector<uint8> image) override;
  void RecordCreate(IDataBase* db, UID uid) override;
  void RecordDelete(IDataBase* db, UID uid, IDataBase::Snapshot snapshot) override;

 private:
  DBFrame* fOwner;
};

// A frame's part in one database. Active parts have their recorder installed on the database; passive
// ones only take what inner frames hand up.
struct DBFrame {
  IDataBase* db = nullptr;
  ChangeRecord record;
  std::unique_ptr<FrameRecorder> recorder;
  IDBChangeRecorder* previous = nullptr;
  std::vector<IInvalHandler*> collecting;
};

class SequenceImpl;

struct Frame {
  enum class Kind { kCommand, kSequence };
  Kind kind = Kind::kCommand;
  ICommand::Undoability undoability = ICommand::Undoability::kRegularUndo;
  QRString name;
  bool nameFixed = false;
  std::vector<std::unique_ptr<DBFrame>> dbs;
  // The caller's global error code, put back when the frame succeeds.
  ErrorCode savedError = kSuccess;
  SequenceImpl* sequence = nullptr;

  DBFrame* Find(IDataBase* db);
  DBFrame& Ensure(IDataBase* db);
};

class SequenceImpl final : public ICommandSequence {
 public:
  void SetName(const QRString& name) override;
  QRString GetName() const override;
  void SetUndoability(ICommand::Undoability undoability) override;
  ~SequenceImpl() override = default;

  // Nil once the frame was closed (by this sequence's end or an outer one's).
  Frame* frame = nullptr;
  QRString closedName;
};

class UndoState {
 public:
  UndoState() = default;
  ~UndoState();
  UndoState(const UndoState&) = delete;
  UndoState& operator=(const UndoState&) = delete;

  DataBaseUndo& For(IDataBase* db);
  DataBaseUndo* Find(IDataBase* db);
  void Forget(IDataBase* db);

  // Opens a frame; with `active`, the frame records that database's changes.
  Frame& Open(Frame::Kind kind, ICommand::Undoability undoability, const QRString& name, IDataBase* active);
  // Closes the innermost frame, which must be `frame`: commits it (into the frame below, or as an
  // undo step) or rolls it back.
  void Close(Frame& frame, bool commit);
  bool IsOpen() const { return !fFrames.empty(); }
  int32 FrameIndex(const SequenceImpl* seq) const;
  Frame& FrameAt(int32 index) { return *fFrames[size_t(index)]; }
  int32 FrameCount() const { return int32(fFrames.size()); }

  int32 StartCollecting(IDataBase* db, IInvalHandler* handler);
  bool IsHandlerAttached(IDataBase* db, const IInvalHandler* handler);

  ErrorCode Undo(IDataBase* db);
  ErrorCode Redo(IDataBase* db);
  void Clear(DataBaseUndo& dbu);

 private:
  void EndCollections(DBFrame& part);
  void PushStep(IDataBase* db, ChangeRecord&& record, ICommand::Undoability undoability, const QRString& name);

  std::vector<std::unique_ptr<Frame>> fFrames;
  std::map<IDataBase*, std::unique_ptr<DataBaseUndo>> fDataBases;
};

// The session's undo state; nil without a session.
UndoState* CurrentUndoState();

}  // namespace hostcommand
