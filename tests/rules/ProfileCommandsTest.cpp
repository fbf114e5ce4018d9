// Tests of the commands on whole profiles: what each changes, what it tells, and undo and redo.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "engine/IPreflightOptions.h"
#include "host/CmdUtils.h"
#include "host/ICommandData.h"
#include "plugin/PreflightGlobals.h"
#include "rules/IDeletePreflightProfileCmdData.h"
#include "rules/IDuplicatePreflightProfileCmdData.h"
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/INewPreflightProfileCmdData.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IUpdatePreflightProfileCmdData.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using namespace rulestest;

// These two numbers serve as the IID a watcher listens under, and come back as the second half of
// each pair it was told.
constexpr uint32 kList = 80418;
constexpr uint32 kProfile = 80408;

// The data is an interface of the command itself, so a test fills it before ProcessCommand and
// reads the results, such as a new UID, from the same pointer afterwards.
template <class Data>
struct Cmd {
  InterfacePtr<ICommand> cmd;
  InterfacePtr<Data> data;
};

// Data must be an interface that the boss of the given class carries, because it is queried from
// the new command by Data::kDefaultIID and nothing here checks the answer.
template <class Data>
Cmd<Data> Make(ClassID cls) {
  Cmd<Data> c;
  c.cmd.reset(CmdUtils::CreateCommand(cls));
  c.data = InterfacePtr<Data>(c.cmd.get(), Data::kDefaultIID);
  return c;
}

class ProfileCommandsTest : public RulesTest {
 protected:
  // Names come in list order, so comparing the result checks positions as well as membership. A
  // name held as a key shows as the key, for example "kDefaultProfileName".
  std::vector<std::string> Names(IDataBase* db = nullptr) {
    std::vector<std::string> out;
    InterfacePtr<IPreflightProfileManager> m = Manager(db);
    for (int32 i = 0; i < m->GetProfileCount(); ++i)
      out.push_back(InterfacePtr<IPreflightProfile>(m->QueryNthProfile(i))->GetName().GetUTF8String());
    return out;
  }
  // Null means the session's list. Any other database must belong to a document, because its root
  // object is used as an IDocument without a check, and the manager is then taken from that
  // document's workspace.
  InterfacePtr<IPreflightProfileManager> Manager(IDataBase* db) {
    if (!db) return SessionProfiles();
    InterfacePtr<IDocument> doc(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
    return InterfacePtr<IPreflightProfileManager>(static_cast<IPreflightProfileManager*>(
        doc->GetDocWorkSpace().Instantiate(kPreflightProfileManagerIID)));
  }
  // Runs the real command, so each call also adds an undo step and sends notices; tests therefore
  // attach their watchers after the set-up calls they don't want to count. A failure is reported
  // without stopping the test.
  UID NewProfile(const char* name, bool allRules = false, IDataBase* db = nullptr) {
    auto c = Make<INewPreflightProfileCmdData>(kNewPreflightProfileCmdBoss);
    c.data->SetDataBase(db ? db : SessionDataBase());
    // Converting to std::string compares the text and not the pointers. The match swaps in the
    // shared default key, which is the name that marks a profile as the default one.
    c.data->SetName(name == std::string("kDefaultProfileName") ? preflight::DefaultProfileNameKey()
                                                               : QRString(name));
    c.data->SetWithAllRules(allRules);
    EXPECT_EQ(CmdUtils::ProcessCommand(c.cmd), kSuccess);
    return c.data->GetNewProfile().GetUID();
  }
  // Looks the profile up again from its UID on each call, so a test sees the object as it stands
  // after a command, undo or redo instead of holding an old pointer.
  InterfacePtr<IPreflightProfile> Profile(UID uid, IDataBase* db = nullptr) {
    return InterfacePtr<IPreflightProfile>(static_cast<IPreflightProfile*>(
        (db ? db : SessionDataBase())->Instantiate(uid, kPreflightProfileIID)));
  }
  // Accepts whichever interface of the profile is at hand and asks it for the rules; the profile
  // must not be null.
  static int32 RuleCount(IQRUnknown* profile) {
    return InterfacePtr<IPreflightProfileRules>(profile, kPreflightProfileRulesIID)->GetRuleCount();
  }
};

TEST_F(ProfileCommandsTest, NewProfilePutsTheDefaultFirstAndTellsTheList) {
  // A profile named by the default key goes to the front, any other is appended; the list hears
  // 80463 during the change and 80426 after it; undo and redo take the profile away and back.
  Told* list = WatchProfileList(SessionDataBase(), IID{kList});
  // The ordinary profile is made first, so the default one can only reach index 0 by being put in
  // front of it.
  NewProfile("Mine");
  const UID def = NewProfile("kDefaultProfileName", true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"kDefaultProfileName", "Mine"}));
  EXPECT_EQ(RuleCount(Profile(def)), 3);
  // Two creations give two pairs each. The comparison stands before the undo, so notices sent by
  // undo or redo play no part in it.
  EXPECT_EQ(*list, (Told{{80463, kList}, {80426, kList}, {80463, kList}, {80426, kList}}));
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mine"}));
  EXPECT_FALSE(SessionDataBase()->IsValidUID(def));
  ASSERT_EQ(CmdUtils::Redo(SessionDataBase()), kSuccess);
  EXPECT_EQ(Names(), (std::vector<std::string>{"kDefaultProfileName", "Mine"}));
  // The UID taken before the undo works again, so redo restores the profile under its old UID and
  // with its three rules.
  EXPECT_EQ(RuleCount(Profile(def)), 3);
  EXPECT_EQ(CmdUtils::GetUndoName(SessionDataBase()).GetUTF8String(), "kNewPreflightProfileCmd");
}

TEST_F(ProfileCommandsTest, DuplicatingTheDefaultProfileGivesANumberedNewProfileName) {
  // The copy of the default profile is named from the translated new-profile name, made unique, and
  // described by the translated copy description; it is appended with copies of the rules.
  const UID def = NewProfile("kDefaultProfileName", true);
  // Set directly on the profile, so that the source surely carries the default description key,
  // the case in which the copy gets the translated copy description.
  Profile(def)->SetDescription(preflight::DefaultProfileDescriptionKey());
  // Occupies the plain new-profile name, which forces the numbering: "Profile" is taken, so the
  // copy becomes "Profile 1".
  NewProfile("Profile");
  Told* list = WatchProfileList(SessionDataBase(), IID{kList});
  auto c = Make<IDuplicatePreflightProfileCmdData>(kDuplicatePreflightProfileCmdBoss);
  c.data->SetTargetDataBase(SessionDataBase());
  c.data->SetSourceProfile(UIDRef(SessionDataBase(), def));
  ASSERT_EQ(CmdUtils::ProcessCommand(c.cmd), kSuccess);
  EXPECT_EQ(Names(), (std::vector<std::string>{"kDefaultProfileName", "Profile", "Profile 1"}));
  InterfacePtr<IPreflightProfile> copy = Profile(c.data->GetNewProfile().GetUID());
  // The copy's name is finished text and no longer a key, so it can't be mistaken for the default
  // profile's name.
  EXPECT_FALSE(copy->GetName().IsTranslatable());
  EXPECT_EQ(copy->GetDescription().GetUTF8String(), "A copy of the basic profile.");
  EXPECT_EQ(RuleCount(copy), 3);
  EXPECT_EQ(*list, (Told{{80461, kList}, {80440, kList}}));
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  EXPECT_EQ(Names(), (std::vector<std::string>{"kDefaultProfileName", "Profile"}));
}

TEST_F(ProfileCommandsTest, DeleteRemovesProfilesWithTheirRulesAndIgnoresRepeatsAndStrangers) {
  // Each listed profile goes with its rules; a repeated UID, kInvalidUID and a UID that is no
  // profile (a rule) are ignored; the profiles hear 80431, the list 80431 and then 80462; undo
  // brings everything back.
  const UID a = NewProfile("A", true);
  const UID b = NewProfile("B");
  const UID keep = NewProfile("Keep", true);
  // A rule of the profile that stays supplies a UID that is valid but names no profile.
  InterfacePtr<IPreflightRuleInfo> rule(
      InterfacePtr<IPreflightProfileRules>(Profile(keep).get(), kPreflightProfileRulesIID)->QueryRule(0));
  // Noted before the command runs, because afterwards the deleted profile can no longer be asked
  // for its rules.
  const UID ruleOfA = ::GetUID(InterfacePtr<IPreflightRuleInfo>(
      InterfacePtr<IPreflightProfileRules>(Profile(a).get(), kPreflightProfileRulesIID)->QueryRule(0)));
  Told* list = WatchProfileList(SessionDataBase(), IID{kList});
  Told* profileA = WatchProfile(Profile(a), IID{kProfile});
  auto c = Make<IDeletePreflightProfileCmdData>(kDeletePreflightProfileCmdBoss);
  UIDList uids(SessionDataBase());
  // Five entries, but only two deletions: the second a, the invalid UID and the rule's UID drop
  // out.
  for (UID u : {a, a, kInvalidUID, ::GetUID(rule), b}) uids.Append(u);
  c.data->SetProfiles(uids);
  ASSERT_EQ(CmdUtils::ProcessCommand(c.cmd), kSuccess);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Keep"}));
  EXPECT_FALSE(SessionDataBase()->IsValidUID(a));
  EXPECT_FALSE(SessionDataBase()->IsValidUID(ruleOfA));
  EXPECT_TRUE(SessionDataBase()->IsValidUID(::GetUID(rule)));
  EXPECT_EQ(RuleCount(Profile(keep)), 3);
  // Listed twice, the profile is still told just once.
  EXPECT_EQ(*profileA, (Told{{80431, kProfile}}));
  // The list hears one pair for the whole command, not one for each deleted profile.
  EXPECT_EQ(*list, (Told{{80431, kList}, {80462, kList}}));
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  // Undo restores the former order too: A and B return in front of Keep, not behind it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "Keep"}));
  EXPECT_EQ(RuleCount(Profile(a)), 3);
}

TEST_F(ProfileCommandsTest, DeletingTheWorkingProfileFallsBackToTheDefaultName) {
  // The session options named the deleted profile; afterwards they name the default key.
  NewProfile("Work");
  const UID work = SessionProfiles()->GetNthProfileUID(0);
  // The options refer to the working profile by name and not by UID, so deleting the profile would
  // leave a dangling name unless the command reset it.
  SessionOptions()->SetProfileName(QRString("Work"));
  auto c = Make<IDeletePreflightProfileCmdData>(kDeletePreflightProfileCmdBoss);
  UIDList uids(SessionDataBase());
  uids.Append(work);
  c.data->SetProfiles(uids);
  ASSERT_EQ(CmdUtils::ProcessCommand(c.cmd), kSuccess);
  // The key is set even though the session holds no default profile at this point.
  EXPECT_EQ(SessionOptions()->GetProfileName(), preflight::DefaultProfileNameKey());
}

TEST_F(ProfileCommandsTest, EmbeddingReplacesTheDocumentsProfileAndRecordsThePreviousOne) {
  // Embedding twice: the second embed deletes the first copy and names it as previous; unembedding
  // leaves the document without a profile; a document list hears 80554 and 80442.
  IDataBase* doc = NewDocumentDataBase();
  ASSERT_TRUE(doc);
  // Both sources live in no database, so what ends up in the document has to be a copy made by the
  // command.
  InterfacePtr<IPreflightProfile> first = MakeProfile(nullptr, "First", {kOversetRule});
  InterfacePtr<IPreflightProfile> second = MakeProfile(nullptr, "Second", {kOversetRule, kPageCountRule});
  Told* list = WatchProfileList(doc, IID{kList});

  auto e1 = Make<IEmbedPreflightProfileCmdData>(kEmbedPreflightProfileCmdBoss);
  e1.data->SetDataBase(doc);
  e1.data->SetProfile(first);
  ASSERT_EQ(CmdUtils::ProcessCommand(e1.cmd), kSuccess);
  EXPECT_EQ(e1.data->GetPreviousProfileUID(), kInvalidUID);
  EXPECT_TRUE(e1.data->GetPreviousProfileName().IsEmpty());
  // Kept for the next step, where this UID must be reported as the previous profile and must no
  // longer be valid.
  const UID firstCopy = e1.data->GetEmbeddedProfileUID();
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"First"}));

  auto e2 = Make<IEmbedPreflightProfileCmdData>(kEmbedPreflightProfileCmdBoss);
  e2.data->SetDataBase(doc);
  e2.data->SetProfile(second);
  ASSERT_EQ(CmdUtils::ProcessCommand(e2.cmd), kSuccess);
  EXPECT_EQ(e2.data->GetPreviousProfileUID(), firstCopy);
  EXPECT_EQ(e2.data->GetPreviousProfileName().GetUTF8String(), "First");
  EXPECT_FALSE(doc->IsValidUID(firstCopy));
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"Second"}));
  EXPECT_EQ(RuleCount(InterfacePtr<IPreflightProfile>(Manager(doc)->QueryNthProfile(0))), 2);
  EXPECT_EQ(CmdUtils::GetUndoName(doc).GetUTF8String(), "kEmbedPreflightProfileCmd");

  // No profile is set on this data, and that absence is what turns the embed command into an
  // unembed, with an undo name of its own.
  auto un = Make<IEmbedPreflightProfileCmdData>(kEmbedPreflightProfileCmdBoss);
  un.data->SetDataBase(doc);
  ASSERT_EQ(CmdUtils::ProcessCommand(un.cmd), kSuccess);
  EXPECT_TRUE(Names(doc).empty());
  EXPECT_EQ(CmdUtils::GetUndoName(doc).GetUTF8String(), "kUnembedPreflightProfileCmd");
  // One watcher spans all three commands, so two embeds and one unembed add up to three pairs.
  EXPECT_EQ(
      *list,
      (Told{{80554, kList}, {80442, kList}, {80554, kList}, {80442, kList}, {80554, kList}, {80442, kList}}));

  // Only the unembedding is undone, so the second profile returns while the first stays replaced.
  ASSERT_EQ(CmdUtils::Undo(doc), kSuccess);
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"Second"}));
}

TEST_F(ProfileCommandsTest, CommandDataTakeTheirOwnCopiesBackSafely) {
  // Handing the embed data its own held copy, or the update data its own source copy, keeps an
  // equal copy with its rules instead of reading one that is gone or emptying it.
  InterfacePtr<IPreflightProfile> profile = MakeProfile(nullptr, "Held", {kOversetRule, kPageCountRule});
  auto embed = Make<IEmbedPreflightProfileCmdData>(kEmbedPreflightProfileCmdBoss);
  embed.data->SetProfile(profile);
  // The argument is the very copy the data holds. A setter that dropped or cleared its old copy
  // before reading the argument would lose the name and both rules.
  embed.data->SetProfile(InterfacePtr<IPreflightProfile>(embed.data->QueryProfile()));
  InterfacePtr<IPreflightProfile> held(embed.data->QueryProfile());
  ASSERT_TRUE(held);
  EXPECT_EQ(held->GetName().GetUTF8String(), "Held");
  EXPECT_EQ(RuleCount(held), 2);
  auto update = Make<IUpdatePreflightProfileCmdData>(kUpdatePreflightProfileCmdBoss);
  update.data->SetSourceProfile(profile, false);
  // The same hazard for the update data: emptying the stored source before copying would leave 0
  // rules where 2 are expected.
  update.data->SetSourceProfile(InterfacePtr<IPreflightProfile>(update.data->QuerySourceProfile()), false);
  EXPECT_EQ(RuleCount(InterfacePtr<IPreflightProfile>(update.data->QuerySourceProfile())), 2);
}

TEST_F(ProfileCommandsTest, UnembeddingADocumentWithoutProfileAndEmbeddingIntoNoDocument) {
  // Unembedding an empty document records no previous profile; a database that is not a document's
  // fails with 1 and changes nothing.
  IDataBase* doc = NewDocumentDataBase();
  auto un = Make<IEmbedPreflightProfileCmdData>(kEmbedPreflightProfileCmdBoss);
  un.data->SetDataBase(doc);
  ASSERT_EQ(CmdUtils::ProcessCommand(un.cmd), kSuccess);
  EXPECT_EQ(un.data->GetPreviousProfileUID(), kInvalidUID);
  EXPECT_TRUE(un.data->GetPreviousProfileName().IsEmpty());
  // The cast gives both list elements the type IDataBase*, which the braced list needs for its
  // type to be deduced.
  for (IDataBase* wrong : {static_cast<IDataBase*>(nullptr), SessionDataBase()}) {
    auto e = Make<IEmbedPreflightProfileCmdData>(kEmbedPreflightProfileCmdBoss);
    e.data->SetDataBase(wrong);
    e.data->SetProfile(MakeProfile(nullptr, "X"));
    EXPECT_EQ(CmdUtils::ProcessCommand(e.cmd), kFailure);
  }
  // The session database was one of the refused targets, so its own profile list must still be
  // empty.
  EXPECT_EQ(SessionProfiles()->GetProfileCount(), 0);
}

TEST_F(ProfileCommandsTest, UpdateCopiesIntoTheTargetAndReportsWhatChanged) {
  // A full update takes name, description and rules (bits 1, 2, 4) and tells the profile and the
  // list 80441; with name and description only the rules stay (bits 1 and 2 at most); undo puts
  // the old profile back.
  const UID target = NewProfile("Target", true);
  Told* profileTold = WatchProfile(Profile(target), IID{kProfile});
  // The list is watched under the profile's IID here, since that is how the update notice reaches
  // it, unlike the notices for creating or deleting.
  Told* listTold = WatchProfileList(SessionDataBase(), IID{kProfile});
  InterfacePtr<IPreflightProfile> source = MakeProfile(nullptr, "Source", {kPageCountRule});
  source->SetDescription(QRString("New description"));

  auto full = Make<IUpdatePreflightProfileCmdData>(kUpdatePreflightProfileCmdBoss);
  full.data->SetTargetProfile(UIDRef(SessionDataBase(), target));
  full.data->SetSourceProfile(source, false);
  // Setting the target also fills the command's item list, before any processing.
  EXPECT_EQ(full.cmd->GetItemList()->At(0), target);
  ASSERT_EQ(CmdUtils::ProcessCommand(full.cmd), kSuccess);
  // All three bits are set, 1 + 2 + 4 = 7, for name, description and rules.
  EXPECT_EQ(full.data->GetChanges(), 7u);
  EXPECT_EQ(Profile(target)->GetName().GetUTF8String(), "Source");
  EXPECT_EQ(RuleCount(Profile(target)), 1);
  // The data keeps the target as it was before the update, with its three rules, while the target
  // itself is down to one.
  EXPECT_EQ(RuleCount(InterfacePtr<IPreflightProfile>(full.data->QueryPreviousProfile())), 3);
  EXPECT_EQ(*profileTold, (Told{{80441, kProfile}}));
  EXPECT_EQ(*listTold, (Told{{80441, kProfile}}));

  // The source has two rules and the target one by now, so rules copied by mistake would show in
  // the count.
  InterfacePtr<IPreflightProfile> renamed =
      MakeProfile(nullptr, "Renamed", {kOversetRule, kMissingFontsRule});
  auto names = Make<IUpdatePreflightProfileCmdData>(kUpdatePreflightProfileCmdBoss);
  names.data->SetTargetProfile(UIDRef(SessionDataBase(), target));
  names.data->SetSourceProfile(renamed, true);
  ASSERT_EQ(CmdUtils::ProcessCommand(names.cmd), kSuccess);
  // Bits 1 and 2 give 3: the name changes, and so does the description, because the earlier update
  // left "New description" in the target.
  EXPECT_EQ(names.data->GetChanges(), 3u);
  EXPECT_EQ(RuleCount(Profile(target)), 1);

  // Each update is a step of its own: the first undo goes back to "Source", the second to "Target"
  // with its three rules.
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(SessionDataBase()), kSuccess);
  EXPECT_EQ(Profile(target)->GetName().GetUTF8String(), "Target");
  EXPECT_EQ(RuleCount(Profile(target)), 3);
}

TEST_F(ProfileCommandsTest, RenamingTheWorkingProfileRenamesItInTheSessionOptions) {
  // The session options keep naming the working profile after it is renamed.
  const UID work = NewProfile("Work");
  SessionOptions()->SetProfileName(QRString("Work"));
  InterfacePtr<IPreflightProfile> source = MakeProfile(nullptr, "Better");
  auto c = Make<IUpdatePreflightProfileCmdData>(kUpdatePreflightProfileCmdBoss);
  c.data->SetTargetProfile(UIDRef(SessionDataBase(), work));
  // The flag limits the update to name and description, and a rename alone is enough to carry the
  // new name into the session options.
  c.data->SetSourceProfile(source, true);
  ASSERT_EQ(CmdUtils::ProcessCommand(c.cmd), kSuccess);
  EXPECT_EQ(SessionOptions()->GetProfileName().GetUTF8String(), "Better");
}

TEST_F(ProfileCommandsTest, UpdateAllRulesDataBringsEveryListedProfileUpToDate) {
  // Every rule of every listed profile gets its keys again; the object of the UID data hears 80446.
  const UID a = NewProfile("A", true);
  InterfacePtr<IPreflightProfileRules> rules(Profile(a).get(), kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleData> data(InterfacePtr<IPreflightRuleInfo>(rules->QueryRule(0)).get(),
                                        kPreflightRuleDataIID);
  // Emptied behind the command's back, so the key found at the end can only have been put there by
  // the command.
  data->ClearData();
  Told* told = WatchProfileList(SessionDataBase(), IID{kProfile});
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kUpdatePreflightProfileAllRulesDataCmdBoss));
  // This command is created without Make, so the test sets up its undoability, item list and UID
  // data by hand.
  cmd->SetUndoability(ICommand::Undoability::kAutoUndo);
  UIDList items(SessionDataBase());
  items.Append(a);
  cmd->SetItemList(items);
  InterfacePtr<IUIDData> named(cmd.get(), kCommandItemListIID);
  // Names the object that is to hear the notice, here the root of the session database; the
  // profiles to bring up to date travel separately, in the item list.
  named->Set(SessionDataBase(), SessionDataBase()->GetRootUID());
  ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
  EXPECT_TRUE(data->HasData(QRString("max_count")));
  EXPECT_EQ(*told, (Told{{80446, kProfile}}));
}

}  // namespace
