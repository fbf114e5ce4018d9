// The base of every command implementation: item list, target, undoability, name and state; the
// derived class writes Do and, as it needs, DoNotify, CreateName and SetUpTarget.
#pragma once

#include "host/ICommand.h"

class QUILL_HOST_API Command : public CQRUnknown<ICommand> {
 public:
  explicit Command(IQRBoss* boss);
  virtual ~Command();

  void SetItemList(const UIDList& items) override;
  const UIDList* GetItemList() const override { return &fItems; }
  UIDRef GetItemListReference() const override;
  void SetUndoability(Undoability undoability) override { fUndoability = undoability; }
  Undoability GetUndoability() const override { return fUndoability; }
  void SetTarget(IDataBase* db) override { fTarget = db; }
  IDataBase* GetTarget() const override { return fTarget; }
  QRString GetName() const override { return fName; }
  void SetName(const QRString& name) override { fName = name; }
  State GetCommandState() const override { return fState; }

  void FrameworkSetUpTarget() final { SetUpTarget(); }
  void FrameworkDo() final { Do(); }
  void FrameworkDoNotify() final { DoNotify(); }
  QRString* FrameworkCreateName() final { return CreateName(); }
  void FrameworkSetState(State state) final { fState = state; }

 protected:
  // Makes the change. A failure is reported through the global error code
  // (ErrorUtils::QRSetGlobalErrorCode); the framework then rolls every change of Do back.
  virtual void Do() = 0;
  // Tells observers of the change; called only after a successful Do.
  virtual void DoNotify() {}
  // The name of the undo step, a new string the framework owns; nil for an unnamed command.
  virtual QRString* CreateName() { return nullptr; }
  // Chooses the target database (SetTarget); by default the item list's database.
  virtual void SetUpTarget();

 private:
  UIDList fItems;
  Undoability fUndoability = Undoability::kRegularUndo;
  IDataBase* fTarget = nullptr;
  QRString fName;
  State fState = State::kNotDone;
};
