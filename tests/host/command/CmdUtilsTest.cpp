// Processing commands: undo and redo of changes, creations and deletions, failures that roll back,
// sequences and nesting, undoability, and the caller's global error code.
#include "host/CmdUtils.h"

#include "CommandTestSupport.h"
#include "database/DataBaseManager.h"
#include "host/ErrorCode.h"

namespace cmdtest {
namespace {

constexpr ErrorCode kTestError = 80386;

class CmdUtilsTest : public CommandFixture {};

TEST_F(CmdUtilsTest, UndoAndRedoRestoreAModifiedObject) {
  // The value a command set goes back on undo and comes again on redo; the step has the command's name.
  const UID item = NewItem(3);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 7); }, "kSetNumberCmd"), kSuccess);
  EXPECT_EQ(ValueOf(item), 7);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 1);
  EXPECT_EQ(CmdUtils::GetUndoName(fDB).GetUTF8String(), "kSetNumberCmd");

  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(item), 3);
  EXPECT_EQ(CmdUtils::GetRedoName(fDB).GetUTF8String(), "kSetNumberCmd");
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(item), 7);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(item), 3);
}

TEST_F(CmdUtilsTest, ClosingADataBaseDropsItsUndoSteps) {
  // A closed database keeps no undo step: one made later at the same address must start clean.
  const UID item = NewItem(3);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 7); }, "kSetNumberCmd"), kSuccess);
  ASSERT_EQ(CmdUtils::GetUndoStepCount(fDB), 1);
  IDataBase* closed = fDB;
  ASSERT_EQ(hostdb::DataBaseManager::Get().CloseDataBase(closed), kSuccess);
  fDB = nullptr;
  EXPECT_EQ(CmdUtils::GetUndoStepCount(closed), 0);
  EXPECT_FALSE(CmdUtils::CanUndo(closed));
}

TEST_F(CmdUtilsTest, UndoAndRedoRemoveAndBringBackACreatedObject) {
  // A created object is gone after undo and back, with the value it was given, after redo.
  UID created;
  ASSERT_EQ(Run([&](TestCmd&) {
              created = fDB->NewUID(kTestItemBoss);
              SetValue(created, 42);
            }),
            kSuccess);
  ASSERT_TRUE(fDB->IsValidUID(created));
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_FALSE(fDB->IsValidUID(created));
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(created), 42);
}

TEST_F(CmdUtilsTest, UndoAndRedoBringBackAndRemoveADeletedObject) {
  // A deleted object comes back under its UID with its value on undo, and goes again on redo.
  const UID item = NewItem(9);
  ASSERT_EQ(Run([&](TestCmd&) { fDB->DeleteUID(item); }), kSuccess);
  ASSERT_FALSE(fDB->IsValidUID(item));
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(item), 9);
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_FALSE(fDB->IsValidUID(item));
}

TEST_F(CmdUtilsTest, AChangedThenDeletedObjectUndoesToItsFirstValue) {
  // Several changes of one object in one step undo to the value before the first of them.
  const UID item = NewItem(1);
  ASSERT_EQ(Run([&](TestCmd&) {
              SetValue(item, 2);
              SetValue(item, 3);
              fDB->DeleteUID(item);
            }),
            kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(item), 1);
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_FALSE(fDB->IsValidUID(item));
}

TEST_F(CmdUtilsTest, AFailedCommandLeavesNothingChanged) {
  // Do changes, creates and deletes, then fails: all of it is rolled back, DoNotify is not called,
  // the error is answered and stays set, and no undo step is left.
  const UID changed = NewItem(5);
  const UID deleted = NewItem(6);
  UID created;
  const ErrorCode result = Run([&](TestCmd&) {
    SetValue(changed, 50);
    created = fDB->NewUID(kTestItemBoss);
    fDB->DeleteUID(deleted);
    ErrorUtils::QRSetGlobalErrorCode(kTestError);
  });
  EXPECT_EQ(result, kTestError);
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kTestError);
  EXPECT_EQ(ValueOf(changed), 5);
  EXPECT_EQ(ValueOf(deleted), 6);
  EXPECT_FALSE(fDB->IsValidUID(created));
  EXPECT_EQ(Script().notified, 0);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
  EXPECT_FALSE(CmdUtils::CanUndo(fDB));
}

TEST_F(CmdUtilsTest, ACommandRunsSetUpTargetDoThenDoNotifyAndKeepsTheCallersErrorCode) {
  // A successful command is notified once, ends in state done, and the caller's pending error code
  // (set before the command) is there again afterwards.
  ErrorUtils::QRSetGlobalErrorCode(2);
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kTestCmdBoss));
  ASSERT_TRUE(cmd);
  cmd->SetTarget(fDB);
  const UID item = NewItem(0);
  ErrorCode seenInDo = -1;
  Script().onDo = [&](TestCmd&) {
    seenInDo = ErrorUtils::QRGetGlobalErrorCode();
    SetValue(item, 1);
  };
  EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(seenInDo, kSuccess);
  EXPECT_EQ(Script().notified, 1);
  EXPECT_EQ(cmd->GetCommandState(), ICommand::State::kDone);
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), 2);
}

TEST_F(CmdUtilsTest, TheTargetDefaultsToTheItemListsDataBase) {
  // Without SetTarget, the command's step goes to the database of its item list.
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kTestCmdBoss));
  ASSERT_TRUE(cmd);
  const UID item = NewItem(4);
  UIDList items(fDB);
  items.Append(item);
  cmd->SetItemList(items);
  Script().onDo = [&](TestCmd&) { SetValue(item, 8); };
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(cmd->GetTarget(), fDB);
  EXPECT_EQ(cmd->GetItemListReference(), UIDRef(fDB, item));
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(item), 4);
}

TEST_F(CmdUtilsTest, ASequenceIsOneNamedStepThatUndoesEveryCommand) {
  // Two commands in a named sequence give one step of that name; undo reverts both.
  const UID a = NewItem(1);
  const UID b = NewItem(2);
  ICommandSequence* seq = CmdUtils::BeginCommandSequence();
  seq->SetName(QRString("kImportPreflightProfileCmdSequence", QRString::TranslateDuringCall::kNo));
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(a, 10); }, "kFirstCmd"), kSuccess);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(b, 20); }, "kSecondCmd"), kSuccess);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
  ASSERT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);

  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 1);
  EXPECT_EQ(CmdUtils::GetUndoName(fDB).GetUTF8String(), "kImportPreflightProfileCmdSequence");
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_EQ(ValueOf(b), 2);
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(a), 10);
  EXPECT_EQ(ValueOf(b), 20);
}

TEST_F(CmdUtilsTest, AnUnnamedSequenceTakesTheNameOfItsFirstNamedCommand) {
  // The step of a sequence without a name of its own is named after its first named command.
  const UID a = NewItem(1);
  ICommandSequence* seq = CmdUtils::BeginCommandSequence();
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(a, 2); }, ""), kSuccess);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(a, 3); }, "kNamedCmd"), kSuccess);
  ASSERT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);
  EXPECT_EQ(CmdUtils::GetUndoName(fDB).GetUTF8String(), "kNamedCmd");
}

TEST_F(CmdUtilsTest, ASequenceEndingWithAnErrorRollsBackEverything) {
  // A sequence whose error code is set at its end reverts its successful commands too and leaves no step.
  const UID a = NewItem(1);
  ICommandSequence* seq = CmdUtils::BeginCommandSequence();
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(a, 10); }), kSuccess);
  EXPECT_EQ(Run([&](TestCmd&) { ErrorUtils::QRSetGlobalErrorCode(kTestError); }), kTestError);
  EXPECT_EQ(CmdUtils::EndCommandSequence(seq), kTestError);
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
}

TEST_F(CmdUtilsTest, AFailureTheCallerClearedDoesNotStopTheSequence) {
  // A caller that handles a failed command by clearing the code keeps the rest of its sequence.
  const UID a = NewItem(1);
  ICommandSequence* seq = CmdUtils::BeginCommandSequence();
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(a, 10); }), kSuccess);
  EXPECT_EQ(Run([&](TestCmd&) { ErrorUtils::QRSetGlobalErrorCode(kTestError); }), kTestError);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  EXPECT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);
  EXPECT_EQ(ValueOf(a), 10);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 1);
}

TEST_F(CmdUtilsTest, AutoUndoSequencesNestIntoOneStepWithTheirDirectChanges) {
  // Direct changes inside nested automatic sequences, with a command among them, are one step of the
  // outer sequence's name.
  const UID a = NewItem(1);
  const UID b = NewItem(2);
  {
    CmdUtils::AutoUndoSequencePtr outer(fDB, QRString("kOuter", QRString::TranslateDuringCall::kNo));
    SetValue(a, 11);
    {
      CmdUtils::AutoUndoSequencePtr inner(fDB, QRString("kInner", QRString::TranslateDuringCall::kNo));
      SetValue(b, 22);
      ASSERT_EQ(Run([&](TestCmd&) { SetValue(a, 111); }), kSuccess);
    }
    EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
  }
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 1);
  EXPECT_EQ(CmdUtils::GetUndoName(fDB).GetUTF8String(), "kOuter");
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_EQ(ValueOf(b), 2);
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(a), 111);
  EXPECT_EQ(ValueOf(b), 22);
}

TEST_F(CmdUtilsTest, AFailedCommandInsideACommandRollsBackOnlyItsOwnChanges) {
  // An inner command that fails reverts what it did; the outer command's changes before and after it
  // stay and form one step.
  const UID a = NewItem(1);
  const UID b = NewItem(2);
  ErrorCode inner = kSuccess;
  ASSERT_EQ(Run([&](TestCmd&) {
              SetValue(a, 10);
              inner = Run([&](TestCmd&) {
                SetValue(a, 99);
                SetValue(b, 99);
                ErrorUtils::QRSetGlobalErrorCode(kTestError);
              });
              ErrorUtils::QRSetGlobalErrorCode(kSuccess);
              SetValue(b, 20);
            }),
            kSuccess);
  EXPECT_EQ(inner, kTestError);
  EXPECT_EQ(ValueOf(a), 10);
  EXPECT_EQ(ValueOf(b), 20);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 1);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_EQ(ValueOf(b), 2);
}

TEST_F(CmdUtilsTest, UndoabilityDecidesWhetherAndWhereTheStepGoes) {
  // Table: (undoability of a command run after one regular step) -> steps left and the value undo
  // of the top step gives back.
  struct Case {
    ICommand::Undoability undoability;
    int32 steps;
    int32 valueAfterUndo;
  };
  const Case cases[] = {
      {ICommand::Undoability::kRegularUndo, 2, 2},    // its own step: undo reverts only it
      {ICommand::Undoability::kAutoUndo, 1, 1},       // joined to the step below: undo reverts both
      {ICommand::Undoability::kUndoNotRequired, 1, 1},  // not recorded: undo reverts the first only
  };
  for (const Case& c : cases) {
    CmdUtils::ClearUndoStacks(fDB);
    const UID item = NewItem(1);
    ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 2); }), kSuccess);
    ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 3); }, "kSecond", c.undoability), kSuccess);
    EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), c.steps) << int(c.undoability);
    ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
    EXPECT_EQ(ValueOf(item), c.valueAfterUndo) << int(c.undoability);
  }
}

TEST_F(CmdUtilsTest, AnAutoUndoCommandOnAnEmptyStackLeavesNoStep) {
  // With no step to join, an automatic-undo command is done but cannot be undone.
  const UID item = NewItem(1);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 2); }, "kAuto", ICommand::Undoability::kAutoUndo), kSuccess);
  EXPECT_EQ(ValueOf(item), 2);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
}

TEST_F(CmdUtilsTest, ANewCommandAfterUndoDropsTheRedoSteps) {
  // Redo is gone once something new was done.
  const UID item = NewItem(1);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 2); }), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_TRUE(CmdUtils::CanRedo(fDB));
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 5); }), kSuccess);
  EXPECT_FALSE(CmdUtils::CanRedo(fDB));
  EXPECT_EQ(CmdUtils::Redo(fDB), kFailure);
  EXPECT_EQ(ValueOf(item), 5);
}

TEST_F(CmdUtilsTest, UndoAndRedoRefuseWhenThereIsNothingOrACommandRuns) {
  // Nothing to undo or redo, undo from inside a command and a nil database all answer kFailure.
  EXPECT_EQ(CmdUtils::Undo(fDB), kFailure);
  EXPECT_EQ(CmdUtils::Redo(fDB), kFailure);
  EXPECT_EQ(CmdUtils::Undo(nullptr), kFailure);
  const UID item = NewItem(1);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 2); }), kSuccess);
  ErrorCode insideUndo = kSuccess;
  ASSERT_EQ(Run([&](TestCmd&) { insideUndo = CmdUtils::Undo(fDB); }), kSuccess);
  EXPECT_EQ(insideUndo, kFailure);
  EXPECT_EQ(ValueOf(item), 2);
}

TEST_F(CmdUtilsTest, ACommandThatChangesNothingLeavesNoStep) {
  // No change, no step: the undo menu never offers an empty step.
  ASSERT_EQ(Run([](TestCmd&) {}), kSuccess);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
}

TEST_F(CmdUtilsTest, NilAndUnknownCommandsAreRefused) {
  // A nil command is an invalid parameter; a class without ICommand makes no command.
  EXPECT_EQ(CmdUtils::ProcessCommand(nullptr), kInvalidParameterError);
  EXPECT_EQ(CmdUtils::CreateCommand(kTestItemBoss), nullptr);
  EXPECT_EQ(CmdUtils::CreateCommand(ClassID{9999001}), nullptr);
  EXPECT_EQ(CmdUtils::EndCommandSequence(nullptr), kInvalidParameterError);
}

}  // namespace
}  // namespace cmdtest
