// Invalidation collection: when handlers may record, the cookies kept with undo steps, their merging
// in sequences, their replay on undo, redo and rollback, and who deletes handlers and cookies.
#include "host/DBUtils.h"

#include "CommandTestSupport.h"
#include "command/CommandInternals.h"
#include "host/CmdUtils.h"
#include "host/ErrorCode.h"

namespace cmdtest {
namespace {

constexpr InvalHandlerTypeID kContentID = 80385;
constexpr InvalHandlerTypeID kSettingsID = 80386;

class DBUtilsTest : public CommandFixture {
 protected:
  TestHandler* Attach(InvalHandlerTypeID id, const std::string& name) {
    auto* h = new TestHandler(fDB, id, name);
    EXPECT_EQ(DBUtils::AttachInvalHandler(fDB, h, id), kSuccess);
    return h;
  }
  // One undoable command that changes `item` to `value` and records `what` with `h`.
  ErrorCode ChangeAndRecord(TestHandler* h, UID item, int32 value, const std::string& what) {
    return Run([&](TestCmd&) {
      SetValue(item, value);
      h->Record(what);
    });
  }
};

using Lines = std::vector<std::string>;

TEST_F(DBUtilsTest, CollectingIsOnOnlyWhileAnUndoableCommandOfTheDataBaseRuns) {
  // Outside commands, in a command that needs no undo, and for a handler not attached: 0.
  TestHandler* h = Attach(kContentID, "A");
  EXPECT_EQ(DBUtils::StartCollectingInvals(fDB, h), 0);
  int32 inRegular = -1, inNotRequired = -1, inAuto = -1, detached = -1;
  TestHandler stray(fDB, kSettingsID, "stray");
  ASSERT_EQ(Run([&](TestCmd&) {
              inRegular = DBUtils::StartCollectingInvals(fDB, h);
              detached = DBUtils::StartCollectingInvals(fDB, &stray);
            }),
            kSuccess);
  ASSERT_EQ(Run([&](TestCmd&) { inNotRequired = DBUtils::StartCollectingInvals(fDB, h); }, "kX",
                ICommand::Undoability::kUndoNotRequired),
            kSuccess);
  ASSERT_EQ(Run([&](TestCmd&) { inAuto = DBUtils::StartCollectingInvals(fDB, h); }, "kX",
                ICommand::Undoability::kAutoUndo),
            kSuccess);
  EXPECT_NE(inRegular, 0);
  EXPECT_EQ(detached, 0);
  EXPECT_EQ(inNotRequired, 0);
  EXPECT_NE(inAuto, 0);
  EXPECT_EQ(DBUtils::StartCollectingInvals(fDB, h), 0);
}

TEST_F(DBUtilsTest, ACookieRecordedDuringACommandReplaysOnUndoAndRedo) {
  // The cookie is kept with the step: nothing replays when the command ends; undo and redo replay it.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  ASSERT_EQ(Run([&](TestCmd&) {
              SetValue(item, 2);
              EXPECT_TRUE(h->Record("spread 7"));
            }),
            kSuccess);
  EXPECT_EQ(Log(), Lines{});
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-undo A", "undo A[spread 7]"}));
  Log().clear();
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-redo A", "redo A[spread 7]"}));
}

TEST_F(DBUtilsTest, InvalidationsOfDoNotifyObserversAreRecordedToo) {
  // Observers record while the command's notifications go out: the collection is still open then.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  Script().onNotify = [&](TestCmd&) { EXPECT_TRUE(h->Record("story list")); };
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 2); }), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-undo A", "undo A[story list]"}));
}

TEST_F(DBUtilsTest, CookiesOfTheCommandsOfASequenceAreMergedAndReplayTogether) {
  // Each command's cookie of one handler is merged into one; undo replays both records at once.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  ICommandSequence* seq = CmdUtils::BeginCommandSequence();
  ASSERT_EQ(ChangeAndRecord(h, item, 2, "spread 1"), kSuccess);
  ASSERT_EQ(ChangeAndRecord(h, item, 3, "spread 2"), kSuccess);
  ASSERT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);
  EXPECT_EQ(Log(), Lines{"gone cookie A"});  // the merged-in cookie is deleted by the host
  Log().clear();
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-undo A", "undo A[spread 1,spread 2]"}));
  Log().clear();
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-redo A", "redo A[spread 1,spread 2]"}));
}

TEST_F(DBUtilsTest, CookiesOfTwoHandlersUndoLastFirstAndRedoFirstFirst) {
  // Undo takes the handlers back in the reverse of the order they recorded; redo in that order.
  TestHandler* a = Attach(kContentID, "A");
  TestHandler* b = Attach(kSettingsID, "B");
  const UID item = NewItem(1);
  ASSERT_EQ(Run([&](TestCmd&) {
              SetValue(item, 2);
              a->Record("x");
              b->Record("y");
            }),
            kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-undo B", "prepare-undo A", "undo B[y]", "undo A[x]"}));
  Log().clear();
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-redo A", "prepare-redo B", "redo A[x]", "redo B[y]"}));
}

TEST_F(DBUtilsTest, AFailedCommandReplaysItsCookiesUndoAndDeletesThem) {
  // The rollback of a failed command tells the recorders that the change is gone again; nothing stays.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  EXPECT_EQ(Run([&](TestCmd&) {
              SetValue(item, 2);
              h->Record("profile removed");
              ErrorUtils::QRSetGlobalErrorCode(80388);
            }),
            80388);
  EXPECT_EQ(Log(), (Lines{"prepare-undo A", "undo A[profile removed]", "gone cookie A"}));
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
}

TEST_F(DBUtilsTest, TheHostDeletesCookiesWithTheirStepsAndHandlersWithTheDataBase) {
  // Clearing the stacks deletes the cookies; forgetting the database deletes the handlers.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  ASSERT_EQ(ChangeAndRecord(h, item, 2, "x"), kSuccess);
  CmdUtils::ClearUndoStacks(fDB);
  EXPECT_EQ(Log(), Lines{"gone cookie A"});
  Log().clear();
  hostcommand::ForgetDataBase(fDB);
  EXPECT_EQ(Log(), Lines{"gone handler A"});
  EXPECT_EQ(DBUtils::GetInvalHandler(fDB, kContentID), nullptr);
}

TEST_F(DBUtilsTest, ASecondHandlerUnderTheSameIDIsRefusedAndDeleted) {
  // The first handler stays; the refused one is deleted at once, as is one for a nil database.
  TestHandler* first = Attach(kContentID, "first");
  EXPECT_EQ(DBUtils::AttachInvalHandler(fDB, new TestHandler(fDB, kContentID, "second"), kContentID),
            kInvalidParameterError);
  EXPECT_EQ(DBUtils::AttachInvalHandler(nullptr, new TestHandler(nullptr, kContentID, "third"), kContentID),
            kInvalidParameterError);
  EXPECT_EQ(Log(), (Lines{"gone handler second", "gone handler third"}));
  EXPECT_EQ(DBUtils::GetInvalHandler(fDB, kContentID), first);
}

TEST_F(DBUtilsTest, DetachingAHandlerDeletesItAndKeepsItsCookies) {
  // The cookie already handed over still replays after its handler is gone.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  ASSERT_EQ(ChangeAndRecord(h, item, 2, "x"), kSuccess);
  DBUtils::DetachInvalHandler(fDB, kContentID);
  EXPECT_EQ(Log(), Lines{"gone handler A"});
  Log().clear();
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-undo A", "undo A[x]"}));
}

TEST_F(DBUtilsTest, AHandlerAttachedAfterAStepInvalidatesEverythingWhenItIsUndoneOrRedone) {
  // It has no cookie for the step, so it is asked to invalidate all; one that saw the step is not.
  Attach(kContentID, "early");
  const UID item = NewItem(1);
  ASSERT_EQ(Run([&](TestCmd&) { SetValue(item, 2); }), kSuccess);
  Attach(kSettingsID, "late");
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Log(), Lines{"all-undo late"});
  Log().clear();
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Log(), Lines{"all-redo late"});
}

TEST_F(DBUtilsTest, ReplaysAreNotRecordedAgain) {
  // During undo no command runs, so a recorder asked to record while replaying gets nothing.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  ASSERT_EQ(ChangeAndRecord(h, item, 2, "x"), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_FALSE(h->Record("during replay"));
}

TEST_F(DBUtilsTest, AnAutoUndoCommandsCookieJoinsTheCookieOfTheStepBelow) {
  // The joined step replays one cookie holding both records, oldest first.
  TestHandler* h = Attach(kContentID, "A");
  const UID item = NewItem(1);
  ASSERT_EQ(ChangeAndRecord(h, item, 2, "user edit"), kSuccess);
  ASSERT_EQ(Run([&](TestCmd&) {
              SetValue(item, 3);
              h->Record("options");
            },
                "kAuto", ICommand::Undoability::kAutoUndo),
            kSuccess);
  Log().clear();
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Log(), (Lines{"prepare-undo A", "undo A[user edit,options]"}));
  EXPECT_EQ(ValueOf(item), 1);
}

TEST_F(DBUtilsTest, ACommandRunDuringAReplayMakesTheUndoneStepStale) {
  // A listener that processes a command while an undo replays: the new change is a step of its own
  // and the undone step is not offered for redo, so redo never overwrites that change.
  const UID item = NewItem(1);
  const UID other = NewItem(10);
  struct Replayer final : public IInvalCookie {
    std::function<void()> onUndo;
    void Merge(IInvalCookie*) override {}
    void PrepareUndo() override {}
    void Undo() override { onUndo(); }
    void PrepareRedo() override {}
    void Redo() override {}
  };
  struct OneShot final : public IInvalHandler {
    std::unique_ptr<Replayer> cookie;
    IInvalCookie* EndCollectingInvals() override { return cookie.release(); }
    InvalHandlerTypeID GetID() const override { return 9; }
    void InvalidateAllForUndo() override {}
    void InvalidateAllForRedo() override {}
  };
  auto* handler = new OneShot;
  ASSERT_EQ(DBUtils::AttachInvalHandler(fDB, handler, 9), kSuccess);
  ASSERT_EQ(Run([&](TestCmd&) {
              SetValue(item, 2);
              ASSERT_NE(DBUtils::StartCollectingInvals(fDB, handler), 0);
              handler->cookie = std::make_unique<Replayer>();
              handler->cookie->onUndo = [&] { EXPECT_EQ(Run([&](TestCmd&) { SetValue(other, 11); }), kSuccess); };
            }),
            kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(item), 1);
  EXPECT_EQ(ValueOf(other), 11);
  EXPECT_FALSE(CmdUtils::CanRedo(fDB));
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 1);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(ValueOf(other), 10);
}

TEST_F(DBUtilsTest, UndoSupportCanBeSwitchedOffPerDataBase) {
  // A database without undo support keeps no steps and collects nothing.
  TestHandler* h = Attach(kContentID, "A");
  EXPECT_EQ(DBUtils::GetUndoSupport(fDB), 1);
  DBUtils::SetUndoSupport(fDB, kFalse);
  EXPECT_EQ(DBUtils::GetUndoSupport(fDB), 0);
  const UID item = NewItem(1);
  int32 collecting = -1;
  ASSERT_EQ(Run([&](TestCmd&) {
              SetValue(item, 2);
              collecting = DBUtils::StartCollectingInvals(fDB, h);
            }),
            kSuccess);
  EXPECT_EQ(collecting, 0);
  EXPECT_EQ(CmdUtils::GetUndoStepCount(fDB), 0);
  EXPECT_EQ(DBUtils::GetUndoSupport(nullptr), 0);
}

}  // namespace
}  // namespace cmdtest
