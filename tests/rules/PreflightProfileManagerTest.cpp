// Tests of the profile list: positions, look-ups by name, checked indexes, unique names, the default
// profile, and a session workspace that is saved and opened again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "RulesTestSession.h"
#include "database/DataBaseManager.h"
#include "host/MemoryStream.h"
#include "host/Session.h"
#include "plugin/PreflightGlobals.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"

namespace {

using namespace rulestest;

class PreflightProfileManagerTest : public RulesTest {
 protected:
  // Adds profiles of these names to the session list, in order.
  void AddNamed(const std::vector<const char*>& names) {
    for (const char* n : names) SessionProfiles()->AddProfile(MakeProfile(SessionDataBase(), n), -1);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    InterfacePtr<IPreflightProfileManager> m = SessionProfiles();
    for (int32 i = 0; i < m->GetProfileCount(); ++i)
      out.push_back(InterfacePtr<IPreflightProfile>(m->QueryNthProfile(i))->GetName().GetUTF8String());
    return out;
  }
};

TEST_F(PreflightProfileManagerTest, AddProfileInsertsOrAppends) {
  // Index -1 and the count append; 0 puts the profile first; a profile of another database is refused.
  AddNamed({"A"});
  SessionProfiles()->AddProfile(MakeProfile(SessionDataBase(), "B"), 1);
  SessionProfiles()->AddProfile(MakeProfile(SessionDataBase(), "C"), 0);
  SessionProfiles()->AddProfile(MakeProfile(nullptr, "Loose"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(PreflightProfileManagerTest, FindByNameGivesTheFirstOfTwo) {
  // Two profiles of one name: the lower index; an unknown name: -1.
  AddNamed({"X", "Same", "Same"});
  EXPECT_EQ(SessionProfiles()->FindProfileByName(QRString("Same")), 1);
  EXPECT_EQ(SessionProfiles()->FindProfileByName(QRString("None")), -1);
}

TEST_F(PreflightProfileManagerTest, IndexesOutsideTheListAreRefused) {
  // GetNthProfileUID answers kInvalidUID and RemoveProfile does nothing outside the list.
  AddNamed({"A"});
  EXPECT_EQ(SessionProfiles()->GetNthProfileUID(1), kInvalidUID);
  EXPECT_EQ(SessionProfiles()->GetNthProfileUID(-1), kInvalidUID);
  UID out;
  SessionProfiles()->GetNthProfileUID(&out, 0);
  EXPECT_TRUE(out.IsValid());
  PreDirtyCounter counter(SessionDataBase());
  SessionProfiles()->RemoveProfile(1, true);
  SessionProfiles()->RemoveProfile(uint32(-1), true);
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
}

TEST_F(PreflightProfileManagerTest, RemoveWithDeletionDeletesTheProfileAndItsRules) {
  // The profile boss and its rule bosses leave the database.
  InterfacePtr<IPreflightProfile> p = MakeProfile(SessionDataBase(), "P", {kOversetRule});
  SessionProfiles()->AddProfile(p, -1);
  InterfacePtr<IPreflightProfileRules> rules(p.get(), kPreflightProfileRulesIID);
  const UID rule = ::GetUID(InterfacePtr<IPreflightRuleInfo>(rules->QueryRule(0)));
  const UID profile = ::GetUID(p);
  rules.reset();
  p.reset();
  SessionProfiles()->RemoveAllProfiles(true);
  EXPECT_EQ(SessionProfiles()->GetProfileCount(), 0);
  EXPECT_FALSE(SessionDataBase()->IsValidUID(profile));
  EXPECT_FALSE(SessionDataBase()->IsValidUID(rule));
}

TEST_F(PreflightProfileManagerTest, UniqueNamesFollowTheNumberingRules) {
  // A free name stays (even with digits); a taken one loses a trailing " n" and is numbered from 1;
  // an all-digit name keeps its digits; an empty base is the new-profile name.
  struct Case {
    std::vector<const char*> existing;
    const char* base;
    const char* expected;
  };
  const Case cases[] = {
      {{"Profile", "Profile 1"}, "Profile", "Profile 2"},
      {{"Profile", "Profile 1"}, "Profile 1", "Profile 2"},
      {{"Profile"}, "Profile 7", "Profile 7"},
      {{"Profile12"}, "Profile12", "Profile12 1"},
      {{"2024"}, "2024", "2024 1"},
      {{"2024", "2024 1"}, "2024", "2024 2"},
      {{"Print  3", "Print"}, "Print  3", "Print 1"},
      {{}, "", "Profile"},
      {{"Other"}, "", "Profile 1"},
      {{"A", "A 1", "A 2"}, "A", "A 3"},
      {{"A 1"}, "A 1", "A"},
  };
  for (const Case& c : cases) {
    SessionProfiles()->RemoveAllProfiles(true);
    AddNamed(c.existing);
    QRString name = SessionProfiles()->GetUniqueProfileName(c.base[0] ? QRString(c.base) : QRString());
    EXPECT_EQ(name.GetUTF8String(), c.expected) << "base \"" << c.base << "\"";
  }
}

TEST_F(PreflightProfileManagerTest, TheNewProfileNameIsTranslatedAndNoLongerAKey) {
  // An empty base gives the text of "kNewProfileName", marked not translatable.
  QRString name;
  SessionProfiles()->GetUniqueProfileName(&name, QRString());
  EXPECT_EQ(name.GetUTF8String(), "Profile");
  EXPECT_FALSE(name.IsTranslatable());
}

TEST_F(PreflightProfileManagerTest, EnsureDefaultProfileMakesOneOnlyInAnEmptyList) {
  // An empty list gets the default profile, named and described by the keys, without rules, at the
  // front; a list with a profile is left as it is.
  SessionProfiles()->EnsureDefaultProfile();
  ASSERT_EQ(SessionProfiles()->GetProfileCount(), 1);
  InterfacePtr<IPreflightProfile> p(SessionProfiles()->QueryNthProfile(0));
  EXPECT_EQ(p->GetName().GetUTF8String(), "kDefaultProfileName");
  EXPECT_EQ(p->GetDescription().GetUTF8String(), "kDefaultProfileDescription");
  EXPECT_EQ(InterfacePtr<IPreflightProfileRules>(p.get(), kPreflightProfileRulesIID)->GetRuleCount(), 0);
  SessionProfiles()->EnsureDefaultProfile();
  EXPECT_EQ(SessionProfiles()->GetProfileCount(), 1);
}

TEST_F(PreflightProfileManagerTest, AddCopyOfProfileCopiesIntoTheManagersDatabase) {
  // A profile in no database is copied with its rules into the list's database.
  InterfacePtr<IPreflightProfile> loose = MakeProfile(nullptr, "Loose", {kOversetRule, kPageCountRule});
  SessionProfiles()->AddCopyOfProfile(loose, -1);
  ASSERT_EQ(SessionProfiles()->GetProfileCount(), 1);
  InterfacePtr<IPreflightProfile> copy(SessionProfiles()->QueryNthProfile(0));
  EXPECT_EQ(::GetDataBase(copy), SessionDataBase());
  EXPECT_EQ(InterfacePtr<IPreflightProfileRules>(copy.get(), kPreflightProfileRulesIID)->GetRuleCount(), 2);
}

// ---- the session workspace saved and opened again ---------------------------------------------------

TEST(ProfilePersistenceTest, ProfilesRulesStatesAndTypedDataSurviveSavingTheSession) {
  // A session whose workspace is saved at shut-down: at the next start the profiles, their rules,
  // the rule states and the typed rule data (integer stays integer, real stays real) are back.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("rules-session-" + std::to_string(::getpid()) + ".qws");
  std::filesystem::remove(file);
  hostdb::SetSessionDataBaseFile(file);
  {
    hostkernel::ScopedSession session(hostkernel::ScopedSession::Startup::kLeaveOpen);
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    ASSERT_TRUE(DefineRulesTestClasses().ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    IDataBase* db = GetExecutionContextSession()->GetWorkspaceDataBase();
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<IPreflightProfileManager> profiles(ws, kPreflightProfileManagerIID);
    profiles->EnsureDefaultProfile();
    InterfacePtr<IPreflightRuleManager> rules(static_cast<IPreflightRuleManager*>(
        GetExecutionContextSession()->QueryInterface(kPreflightRuleManagerIID)));
    rules->Startup();
    InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
    InterfacePtr<IPreflightProfileRules> list(first.get(), kPreflightProfileRulesIID);
    InterfacePtr<IPreflightRuleInfo> rule(list->QueryRuleByID(WideString(kPageCountRule)));
    rule->SetRuleState(2);
    InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
    data->SetData(QRString("max_count"), ScriptData::Int32(12));
    data->SetData(QRString("tolerance"), ScriptData::Real(12));
    ASSERT_EQ(::GetDataBase(first), db);
  }
  {
    hostkernel::ScopedSession session(hostkernel::ScopedSession::Startup::kLeaveOpen);
    ASSERT_TRUE(session.status().ok()) << session.status().message;
    ASSERT_TRUE(DefineRulesTestClasses().ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    EXPECT_EQ(hostdb::GetSessionDataBaseProblem(), "");
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<IPreflightProfileManager> profiles(ws, kPreflightProfileManagerIID);
    ASSERT_EQ(profiles->GetProfileCount(), 1);
    InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
    EXPECT_EQ(first->GetName().GetUTF8String(), "kDefaultProfileName");
    InterfacePtr<IPreflightProfileRules> list(first.get(), kPreflightProfileRulesIID);
    ASSERT_EQ(list->GetRuleCount(), 3);
    InterfacePtr<IPreflightRuleInfo> overset(list->QueryRuleByID(WideString(kOversetRule)));
    EXPECT_EQ(overset->GetRuleState(), 3);
    InterfacePtr<IPreflightRuleInfo> rule(list->QueryRuleByID(WideString(kPageCountRule)));
    EXPECT_EQ(rule->GetRuleState(), 2);
    EXPECT_EQ(InterfacePtr<IPreflightProfile>(rule->QueryProfile()).get(), first.get());
    InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
    ScriptData count;
    ScriptData tolerance;
    data->GetData(QRString("max_count"), ScriptData(), &count, nullptr);
    data->GetData(QRString("tolerance"), ScriptData(), &tolerance, nullptr);
    EXPECT_EQ(count, ScriptData::Int32(12));
    EXPECT_EQ(tolerance, ScriptData::Real(12));
    EXPECT_EQ(count.GetType(), ScriptData::kInt32);
    EXPECT_EQ(tolerance.GetType(), ScriptData::kReal);
  }
  hostdb::SetSessionDataBaseFile(std::nullopt);
  std::filesystem::remove(file);
}

}  // namespace
