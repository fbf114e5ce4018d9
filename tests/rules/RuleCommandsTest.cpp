// Tests of the rule commands (add, remove, change data, change information) with their error codes,
// and of the options command on the session and on a document.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "engine/IPreflightOptions.h"
#include "engine/PreflightBookIDs.h"
#include "host/CmdUtils.h"
#include "host/ICommandData.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

using namespace rulestest;

constexpr uint32 kProfileProtocol = 80408;

class RuleCommandsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    fProfile = MakeProfile(SessionDataBase(), "P", {kOversetRule});
    SessionProfiles()->AddProfile(fProfile, -1);
  }
  InterfacePtr<ICommand> RuleCommand(ClassID cls, const char* ruleID) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
    InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(fProfile);
    InterfacePtr<IStringData>(cmd.get(), kCommandStringDataIID)->Set(QRString(ruleID));
    return cmd;
  }
  InterfacePtr<IPreflightProfileRules> Rules() {
    return InterfacePtr<IPreflightProfileRules>(fProfile.get(), kPreflightProfileRulesIID);
  }
  InterfacePtr<IPreflightRuleInfo> Rule(const char* id) {
    return InterfacePtr<IPreflightRuleInfo>(Rules()->QueryRuleByID(WideString(id)));
  }
  InterfacePtr<IPreflightProfile> fProfile;
};

TEST_F(RuleCommandsTest, AddRuleAppendsANewRuleAndNamesItInTheItemList) {
  // The new rule is made in the profile's database and owned by it; the profile hears 80427 on 80409
  // and the list 80427 on 80408; undo takes the rule away again.
  Told* profile = WatchProfile(fProfile, IID{80409});
  Told* list = WatchProfileList(SessionDataBase(), IID{kProfileProtocol});
  InterfacePtr<ICommand> cmd = RuleCommand(kAddProfileRuleCmdBoss, kPageCountRule);
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  ASSERT_EQ(Rules()->GetRuleCount(), 2);
  InterfacePtr<IPreflightRuleInfo> added = Rule(kPageCountRule);
  EXPECT_EQ(cmd->GetItemList()->At(0), ::GetUID(added));
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(added->QueryProfile()).get(), fProfile.get());
  EXPECT_EQ(*profile, (Told{{80427, 80409}}));
  EXPECT_EQ(*list, (Told{{80427, kProfileProtocol}}));
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  EXPECT_EQ(Rules()->GetRuleCount(), 1);
  ASSERT_EQ(CmdUtils::Redo(SessionDataBase()), kSuccess);
  EXPECT_EQ(Rules()->GetRuleCount(), 2);
}

TEST_F(RuleCommandsTest, CommandsRefuseWithTheirErrorCodes) {
  // 80387 for a rule the profile has, 80386 for a rule no service offers, 80388 for removing,
  // changing data or changing information of a rule the profile lacks; nothing changes.
  struct Case {
    ClassID cls;
    const char* rule;
    ErrorCode code;
  };
  const Case cases[] = {
      {kAddProfileRuleCmdBoss, kOversetRule, 80387},
      {kAddProfileRuleCmdBoss, "TRVO_BleedSlug", 80386},
      {kRemoveProfileRuleCmdBoss, kPageCountRule, 80388},
      {kChangeProfileRuleDataCmdBoss, kPageCountRule, 80388},
      {kChangeProfileRuleInfoCmdBoss, kPageCountRule, 80388},
  };
  for (const Case& c : cases) {
    InterfacePtr<ICommand> cmd = RuleCommand(c.cls, c.rule);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd), c.code) << c.cls.Get() << " " << c.rule;
    EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), c.code);
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(Rules()->GetRuleCount(), 1);
  }
  EXPECT_EQ(CmdUtils::GetUndoStepCount(SessionDataBase()), 0);
}

TEST_F(RuleCommandsTest, RemoveOneRuleOrEveryRule) {
  // A named rule goes (kept in the database without the flag); an empty ID with the flag removes and
  // deletes every rule, and succeeds again on an empty profile.
  InterfacePtr<ICommand> add = RuleCommand(kAddProfileRuleCmdBoss, kPageCountRule);
  ASSERT_EQ(CmdUtils::ProcessCommand(add), kSuccess);
  const UID overset = ::GetUID(Rule(kOversetRule));
  const UID pages = ::GetUID(Rule(kPageCountRule));
  InterfacePtr<ICommand> one = RuleCommand(kRemoveProfileRuleCmdBoss, kOversetRule);
  ASSERT_EQ(CmdUtils::ProcessCommand(one), kSuccess);
  EXPECT_EQ(Rules()->GetRuleCount(), 1);
  EXPECT_TRUE(SessionDataBase()->IsValidUID(overset));
  for (int pass = 0; pass < 2; ++pass) {
    InterfacePtr<ICommand> all = RuleCommand(kRemoveProfileRuleCmdBoss, "");
    InterfacePtr<IIntData>(all.get(), kCommandIntDataIID)->Set(1);
    ASSERT_EQ(CmdUtils::ProcessCommand(all), kSuccess);
  }
  EXPECT_EQ(Rules()->GetRuleCount(), 0);
  EXPECT_FALSE(SessionDataBase()->IsValidUID(pages));
  // Undoing the two removals that changed something brings both rules back, owned by the profile;
  // the removal from an empty profile made no step.
  for (int step = 0; step < 2; ++step) ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  ASSERT_EQ(Rules()->GetRuleCount(), 2);
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(Rule(kPageCountRule)->QueryProfile()).get(), fProfile.get());
  ASSERT_EQ(CmdUtils::Redo(SessionDataBase()), kSuccess);
  EXPECT_EQ(Rules()->GetRuleCount(), 1);
}

TEST_F(RuleCommandsTest, ChangeRuleDataSetsOnlyTheGivenKeys) {
  // A command whose data holds one key changes that key; the rule's other keys keep their values.
  InterfacePtr<IPreflightRuleData> data(Rule(kOversetRule).get(), kPreflightRuleDataIID);
  data->SetData(QRString("tolerance"), ScriptData::Real(1.5));
  Told* profile = WatchProfile(fProfile, IID{80427});
  InterfacePtr<ICommand> cmd = RuleCommand(kChangeProfileRuleDataCmdBoss, kOversetRule);
  InterfacePtr<IPreflightRuleData>(cmd.get(), kPreflightRuleDataIID)
      ->SetData(QRString("max_count"), ScriptData::Int32(8));
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  ScriptData count;
  ScriptData tolerance;
  data->GetData(QRString("max_count"), ScriptData(), &count, nullptr);
  data->GetData(QRString("tolerance"), ScriptData(), &tolerance, nullptr);
  EXPECT_EQ(count, ScriptData::Int32(8));
  EXPECT_EQ(tolerance, ScriptData::Real(1.5));
  EXPECT_EQ(*profile, (Told{{80429, 80427}}));
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  data->GetData(QRString("max_count"), ScriptData(), &count, nullptr);
  EXPECT_EQ(count, ScriptData::Int32(3));
}

TEST_F(RuleCommandsTest, ChangeRuleInfoTakesTheWholeInformationButKeepsTheOwner) {
  // Switching on with a copy whose state is 3 changes the state and nothing else; the profile hears
  // 80432 on 80405.
  InterfacePtr<IPreflightRuleInfo> rule = Rule(kOversetRule);
  Told* profile = WatchProfile(fProfile, IID{80405});
  InterfacePtr<ICommand> cmd = RuleCommand(kChangeProfileRuleInfoCmdBoss, kOversetRule);
  InterfacePtr<IPreflightRuleInfo> info(cmd.get(), kPreflightRuleInfoIID);
  info->CopyFrom(rule);
  info->SetRuleState(3);
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(rule->GetRuleState(), 3);
  EXPECT_EQ(rule->GetName().GetUTF8String(), "kOversetTextRuleDescription");
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(rule->QueryProfile()).get(), fProfile.get());
  EXPECT_EQ(*profile, (Told{{80432, 80405}}));
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  EXPECT_EQ(rule->GetRuleState(), 0);
  ASSERT_EQ(CmdUtils::Redo(SessionDataBase()), kSuccess);
  EXPECT_EQ(rule->GetRuleState(), 3);
}

TEST_F(RuleCommandsTest, ChangeRuleInfoRefusesAnIDThatAnotherRuleHas) {
  // Renaming a rule onto the ID of another rule of the profile fails with 80387 and changes nothing;
  // renaming onto a free ID works.
  ASSERT_EQ(CmdUtils::ProcessCommand(RuleCommand(kAddProfileRuleCmdBoss, kPageCountRule)), kSuccess);
  InterfacePtr<ICommand> clash = RuleCommand(kChangeProfileRuleInfoCmdBoss, kOversetRule);
  InterfacePtr<IPreflightRuleInfo> info(clash.get(), kPreflightRuleInfoIID);
  info->CopyFrom(Rule(kOversetRule));
  info->SetRuleID(WideString(kPageCountRule));
  EXPECT_EQ(CmdUtils::ProcessCommand(clash), 80387);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  EXPECT_TRUE(Rule(kOversetRule));
  InterfacePtr<ICommand> rename = RuleCommand(kChangeProfileRuleInfoCmdBoss, kOversetRule);
  InterfacePtr<IPreflightRuleInfo> free(rename.get(), kPreflightRuleInfoIID);
  free->CopyFrom(Rule(kOversetRule));
  free->SetRuleID(WideString("TRVO_Renamed"));
  EXPECT_EQ(CmdUtils::ProcessCommand(rename), kSuccess);
  EXPECT_TRUE(Rule("TRVO_Renamed"));
}

TEST_F(RuleCommandsTest, SessionOptionsAreCopiedInAndTheWorkspaceIsTold) {
  // Without a document, the command copies its options into the session options; the session
  // workspace hears 80444 on 80407; undo restores the old options.
  Told* told = WatchProfileList(SessionDataBase(), IID{80407});
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSetWorkspacePreflightOptionsCmdBoss));
  InterfacePtr<IPreflightOptions> options(cmd.get(), kPreflightOptionsIID);
  options->CopyFrom(SessionOptions());
  options->SetProfileName(QRString("Press"));
  options->SetScope(2);
  InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(SessionOptions().get());
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_EQ(SessionOptions()->GetProfileName().GetUTF8String(), "Press");
  EXPECT_EQ(SessionOptions()->GetScope(), 2);
  EXPECT_EQ(*told, (Told{{80444, 80407}}));
  EXPECT_TRUE(AppliedDocumentOptions().empty());
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  EXPECT_NE(SessionOptions()->GetProfileName().GetUTF8String(), "Press");
}

TEST_F(RuleCommandsTest, DocumentOptionsGoThroughTheHubsApplyDocumentOptions) {
  // With a document's options as the target the command hands the options to the hub's
  // ApplyDocumentOptions (which stores them), not CopyFrom; the document's workspace hears 80444.
  IDataBase* doc = NewDocumentDataBase();
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightOptions> stored(hub->QueryPreflightOptions(doc));
  Told* told = WatchProfileList(doc, IID{80407});
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSetDocumentPreflightOptionsCmdBoss));
  InterfacePtr<IPreflightOptions> options(cmd.get(), kPreflightOptionsIID);
  options->SetProfileName(QRString("DocProfile"));
  InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(stored.get());
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  ASSERT_EQ(AppliedDocumentOptions().size(), 1u);
  EXPECT_EQ(AppliedDocumentOptions()[0].db, doc);
  EXPECT_EQ(AppliedDocumentOptions()[0].profileName, u"DocProfile");
  EXPECT_EQ(stored->GetProfileName().GetUTF8String(), "DocProfile");
  EXPECT_EQ(*told, (Told{{80444, 80407}}));
}

// ---- the set-book-options command, with the built plug-in -------------------------------------------

class SetPreflightBookOptionsCmdTest : public moduletest::ModuleTest {};

TEST_F(SetPreflightBookOptionsCmdTest, TheBooksOptionsTakeTheCopyAndItsDataAreTold) {
  // Through the hub: the book's own options take every field of the copy and the data's subject hears
  // the command; the book's database keeps no undo step that could not put the options back. A book
  // without preflight data has no options to set.
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  IDataBase* bookDB = ::GetDataBase(book);
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightBookOptions> copy(hub->CreateBookOptionsCopy(nullptr));
  copy->SetModeB(int32(PreflightBookProfileMode::kDocumentProfile));
  copy->SetProfileName(QRString("Press"));
  copy->SetFlagB(kTrue);
  EXPECT_EQ(hub->SetBookOptions(bookDB, copy), kFailure);

  InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
  InterfacePtr<IPreflightBookData> data(ref->CreateBookData());
  int told = 0;
  InterfacePtr<ISubject> subject(data, kSubjectIID);
  moduletest::Listener listener(subject, {kPreflightBookOptionsProtocol},
                                [&](ChangeID change, ISubject*, PMIID, void*) {
                                  if (change == kSetPreflightBookOptionsChange) ++told;
                                });
  EXPECT_EQ(hub->SetBookOptions(bookDB, copy), kSuccess);
  InterfacePtr<IPreflightBookOptions> own(hub->QueryBookOptions(bookDB));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->GetModeB(), int32(PreflightBookProfileMode::kDocumentProfile));
  EXPECT_EQ(own->GetProfileName().GetUTF8String(), "Press");
  EXPECT_TRUE(own->GetFlagB());
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(CmdUtils::CanUndo(bookDB));
  InterfacePtr<IPreflightBookOptions> referenced(hub->QueryReferencedBookOptions(bookDB));
  EXPECT_EQ(referenced.get(), own.get());
  EXPECT_FALSE(InterfacePtr<IPreflightBookOptions>(hub->QueryBookOptions(nullptr)));
}

}  // namespace
