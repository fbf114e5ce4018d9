// The session's record of the last colour-settings change (IColorSettingsState, 31753) and the
// document's working-profile command that sends it.
#include "placed/ColorSettingsChanges.h"

#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/HostIDs.h"
#include "host/IColorSettingsState.h"
#include "host/IDataBase.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostplaced {
namespace {

// Changes a document's working profile through a command and announces colour-settings changes.
// SetWorkingProfile fills in the command and processes it; Do changes the stored profile, and
// DoNotify calls NotifyColorSettingsChange. That function puts the flags in the session's state
// before it sends the message, so an observer can read them while handling it.
constexpr ImplementationID kColorSettingsStateImpl{36121};
constexpr ImplementationID kSetWorkingProfileCmdImpl{36122};
constexpr ClassID kSetWorkingProfileCmdBoss{36123};

class ColorSettingsState final : public CQRUnknown<IColorSettingsState> {
 public:
  using CQRUnknown::CQRUnknown;
  uint32 GetChangeState() const override { return fState; }
  // Replaces the flags instead of adding to them: noting 1 and then 2 leaves 2.
  void Note(uint32 flags) { fState = flags; }

 private:
  uint32 fState = 0;
};

// fSpace and fPath are the command's arguments and must be set before it is processed; left alone,
// they mean the built-in RGB profile.
class SetWorkingProfileCmd final : public Command {
 public:
  using Command::Command;
  WorkingSpace fSpace = WorkingSpace::kRGB;
  std::string fPath;

 protected:
  void Do() override {
    // Do returns nothing, so a failure is reported through the global error code.
    if (!SetWorkingProfileFile(GetTarget(), fSpace, fPath)) ErrorUtils::QRSetGlobalErrorCode(kFailure);
  }
  void DoNotify() override {
    NotifyColorSettingsChange(IColorSettingsState::kSourceProfilesChanged, GetTarget());
  }
  QRString* CreateName() override { return new QRString(std::string_view("Colour Settings")); }
};

void DefineColorSettingsChanges(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<ColorSettingsState>(
      kColorSettingsStateImpl, "kColorSettingsStateImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<SetWorkingProfileCmd>(
      kSetWorkingProfileCmdImpl, "kSetWorkingProfileCmdImpl"));
  set.addIns.push_back(
      {hostkernel::ClassRef(kSessionBoss), {{kColorSettingsStateIID, kColorSettingsStateImpl}}});
  set.classes.push_back({kSetWorkingProfileCmdBoss,
                         "kSetWorkingProfileCmdBoss",
                         {},
                         {{kCommandIID, kSetWorkingProfileCmdImpl}}});
}

}  // namespace

void AddColorSettingsChangeDefinitions(hostkernel::DefinitionSet& set) { DefineColorSettingsChanges(set); }

ErrorCode SetWorkingProfile(IDataBase* db, WorkingSpace space, const std::string& path) {
  if (!db) return kFailure;
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSetWorkingProfileCmdBoss));
  if (!cmd) return kFailure;
  UIDList root(db);
  root.Append(db->GetRootUID());
  cmd->SetItemList(root);
  // Do and DoNotify take the database from the target, not from the item list.
  cmd->SetTarget(db);
  // The cast holds because kSetWorkingProfileCmdBoss is registered with SetWorkingProfileCmd as
  // its command implementation.
  auto* set = static_cast<SetWorkingProfileCmd*>(cmd.get());
  set->fSpace = space;
  set->fPath = path;
  return CmdUtils::ProcessCommand(cmd);
}

void NotifyColorSettingsChange(uint32 flags, IDataBase* db) {
  ISession* session = GetExecutionContextSession();
  if (!session) return;
  InterfacePtr<IColorSettingsState> state(session, kColorSettingsStateIID);
  // Without the state object the flags are not recorded, but the message is still sent.
  if (state) static_cast<ColorSettingsState*>(state.get())->Note(flags);
  InterfacePtr<ISubject> subject;
  if (db) {
    subject.reset(static_cast<ISubject*>(db->Instantiate(db->GetRootUID(), kSubjectIID)));
  } else {
    InterfacePtr<IQRUnknown> workspace(session->QueryWorkspace());
    subject = InterfacePtr<ISubject>(workspace, kSubjectIID);
  }
  if (subject)
    subject->Change(MessageID(kColorSettingsChangeProtocol.Get()), kColorSettingsChangeProtocol, nullptr);
}

}  // namespace hostplaced
