// A command: the one way to make an undoable change to persistent data. A command is a boss whose
// class has ICommand (implemented by a class derived from Command) and, beside it, the data
// interfaces the command reads and writes.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API ICommand : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{4097};

  enum class Undoability : int32 {
    // Recorded, and joined to the undo step below it on the stack: it has no step or name of its
    // own. With no step below, it cannot be undone.
    kAutoUndo = 0,
    // Its own undo step, named by CreateName (or the sequence it runs in).
    kRegularUndo = 1,
    // Not recorded for undo (its changes are still rolled back when it fails).
    kUndoNotRequired = 2,
  };

  enum class State : int32 { kNotDone = 0, kDone = 1, kFailed = 2 };

  // The objects the command works on; a copy is kept.
  virtual void SetItemList(const UIDList& items) = 0;
  virtual const UIDList* GetItemList() const = 0;
  // The first item of the list with its database; a null ref for an empty list.
  virtual UIDRef GetItemListReference() const = 0;

  virtual void SetUndoability(Undoability undoability) = 0;
  virtual Undoability GetUndoability() const = 0;

  // The database whose undo stack receives the command's step. SetUpTarget sets it; when it is
  // still nil afterwards, the item list's database, else the session workspace's, is taken.
  virtual void SetTarget(IDataBase* db) = 0;
  virtual IDataBase* GetTarget() const = 0;

  // The name of the command's undo step ("Undo <name>"); empty until the command was processed.
  virtual QRString GetName() const = 0;
  virtual void SetName(const QRString& name) = 0;

  virtual State GetCommandState() const = 0;

  // Entry points of the command framework (CmdUtils::ProcessCommand); nothing else calls them.
  virtual void FrameworkSetUpTarget() = 0;
  virtual void FrameworkDo() = 0;
  virtual void FrameworkDoNotify() = 0;
  // A new string the framework owns, or nil.
  virtual QRString* FrameworkCreateName() = 0;
  virtual void FrameworkSetState(State state) = 0;
};
constexpr IID kCommandIID = ICommand::kDefaultIID;
