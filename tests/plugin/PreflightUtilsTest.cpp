// The utilities hub: how a document's new options become its live process, and what the hub finds
// for the session and for a document (options, subjects, processes, profiles, page names).
#include <gtest/gtest.h>

#include "engine/ManagersTestSession.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/ISpreadList.h"
#include "host/ISubject.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"

namespace {

using enginetest::AsFake;
using enginetest::FakeProcess;
using enginetest::kFakeProfileBoss;
using enginetest::ProcessLog;
using enginetest::ProfileLists;

class PreflightUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    ISession* session = GetExecutionContextSession();
    fHub = InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
    fProcesses = InterfacePtr<IPreflightProcessManager>(session, kPreflightProcessManagerIID);
    fManager = InterfacePtr<IPreflightManager>(session, kPreflightManagerIID);
    ASSERT_TRUE(fHub && fProcesses && fManager);
    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
    fID = fManager->GetDocumentID(fDB);
    fSessionProfiles.reset(fHub->QueryProfileManager(nullptr));
    fDocProfiles.reset(fHub->QueryProfileManager(fDB));
    ASSERT_TRUE(fSessionProfiles && fDocProfiles);
    ProcessLog().clear();
  }
  void TearDown() override {
    fSessionProfiles->RemoveAllProfiles(false);
    fDocProfiles->RemoveAllProfiles(false);
  }

  // A profile of that name in the list's own database.
  InterfacePtr<IPreflightProfile> AddProfile(IPreflightProfileManager* list, IDataBase* db,
                                             const char* name) {
    InterfacePtr<IPreflightProfile> p(
        static_cast<IPreflightProfile*>(CreateObject(db, kFakeProfileBoss, kPreflightProfileIID)));
    p->SetName(QRString(name));
    list->AddProfile(p, -1);
    return p;
  }
  InterfacePtr<IPreflightOptions> Options(bool off, const char* profile, bool embedded) {
    InterfacePtr<IPreflightOptions> o(fHub->CreateOptionsCopy(nullptr));
    o->SetPreflightOff(off ? kTrue : kFalse);
    o->SetProfileName(QRString(profile));
    o->SetTransientFlag(embedded ? kTrue : kFalse);
    return o;
  }
  InterfacePtr<IPreflightProcess> Live() {
    return InterfacePtr<IPreflightProcess>(fHub->QueryDocumentProcess(fDB));
  }
  InterfacePtr<IPreflightOptions> Stored() {
    return InterfacePtr<IPreflightOptions>(fHub->QueryPreflightOptions(fDB));
  }

  enginetest::ManagersTestSession fSession{ProfileLists()};
  InterfacePtr<IPreflightUtils> fHub;
  InterfacePtr<IPreflightProcessManager> fProcesses;
  InterfacePtr<IPreflightManager> fManager;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  uint32 fID = 0;
  InterfacePtr<IPreflightProfileManager> fSessionProfiles;
  InterfacePtr<IPreflightProfileManager> fDocProfiles;
};

TEST_F(PreflightUtilsTest, OptionsWithPreflightOnCreateTheLiveProcessWithTheNamedProfile) {
  // No live process yet: one is made for the document (target 80604), given the session profile of
  // that name, then the options; the options are stored last.
  InterfacePtr<IPreflightProfile> working =
      AddProfile(fSessionProfiles, GetExecutionContextSession()->GetWorkspaceDataBase(), "Working");
  fHub->ApplyDocumentOptions(fDB, Options(false, "Working", false));
  InterfacePtr<IPreflightProcess> live = Live();
  ASSERT_TRUE(live);
  EXPECT_EQ(live->GetDocumentID(), fID);
  EXPECT_EQ(live->GetTargetClass(), kLiveDocPreflightBoss);
  EXPECT_EQ(AsFake(live)->profile.get(), working.get());
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{"1:SetProfile", "1:SetOptions"}));
  EXPECT_EQ(Stored()->GetProfileName().GetUTF8String(), "Working");
}

TEST_F(PreflightUtilsTest, PreflightOffRemovesTheProcessAndStillStoresTheOptions) {
  // Off without a process makes none; off with one removes it. The options are stored either way.
  for (bool hadProcess : {false, true}) {
    SCOPED_TRACE(hadProcess ? "with a process" : "without a process");
    if (hadProcess) fHub->ApplyDocumentOptions(fDB, Options(false, "Working", false));
    ASSERT_EQ(bool(Live()), hadProcess);
    fHub->ApplyDocumentOptions(fDB, Options(true, "Working", false));
    EXPECT_FALSE(Live());
    EXPECT_EQ(fProcesses->GetProcessCount(), 0);
    EXPECT_TRUE(Stored()->IsPreflightOff());
  }
}

TEST_F(PreflightUtilsTest, TheProfileIsChosenAgainOnlyWhenNameOrEmbeddingChanges) {
  // Same name and embedding as the running profile: only the options go to the process. A new name,
  // or the embedded flag, makes the hub look the profile up again.
  IDataBase* sessionDB = GetExecutionContextSession()->GetWorkspaceDataBase();
  InterfacePtr<IPreflightProfile> a = AddProfile(fSessionProfiles, sessionDB, "A");
  InterfacePtr<IPreflightProfile> b = AddProfile(fSessionProfiles, sessionDB, "B");
  fHub->ApplyDocumentOptions(fDB, Options(false, "A", false));
  struct Case {
    const char* name;
    bool embedded;
    std::vector<std::string> log;
    IPreflightProfile* profile;
  };
  const Case cases[] = {
      {"A", false, {"1:SetOptions"}, a},
      {"B", false, {"1:SetProfile", "1:SetOptions"}, b},
      // Embedded: only the document's list is searched, which has no "B"; the process keeps its profile.
      {"B", true, {"1:SetOptions"}, b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(c.embedded ? " embedded" : ""));
    ProcessLog().clear();
    fHub->ApplyDocumentOptions(fDB, Options(false, c.name, c.embedded));
    EXPECT_EQ(ProcessLog(), c.log);
    EXPECT_EQ(AsFake(Live())->profile.get(), c.profile);
  }
}

TEST_F(PreflightUtilsTest, TheEmbeddedFlagTakesTheDocumentsOwnProfileOnly) {
  // With the flag set the session profile of the same name is not used; the document's is.
  IDataBase* sessionDB = GetExecutionContextSession()->GetWorkspaceDataBase();
  AddProfile(fSessionProfiles, sessionDB, "P");
  fHub->ApplyDocumentOptions(fDB, Options(false, "P", true));
  EXPECT_EQ(AsFake(Live())->profile.get(), nullptr);
  InterfacePtr<IPreflightProfile> own = AddProfile(fDocProfiles, fDB, "P");
  fHub->ApplyDocumentOptions(fDB, Options(false, "P", true));
  EXPECT_EQ(AsFake(Live())->profile.get(), own.get());
}

TEST_F(PreflightUtilsTest, APausedProcessIsResumedAndInvalidatedBeforeItGetsTheOptions) {
  // Resume, start over, then the options, in that order.
  fHub->ApplyDocumentOptions(fDB, Options(false, "Working", false));
  AsFake(Live())->paused = kTrue;
  ProcessLog().clear();
  fHub->ApplyDocumentOptions(fDB, Options(false, "Working", false));
  EXPECT_EQ(ProcessLog(),
            (std::vector<std::string>{"1:SetPaused(false)", "1:InvalidateAll", "1:SetOptions"}));
}

TEST_F(PreflightUtilsTest, NilDatabaseOnlyStoresTheSessionOptions) {
  // The session has no live process: its options are copied into the stored ones and nothing else.
  fHub->ApplyDocumentOptions(nullptr, Options(false, "Session choice", false));
  InterfacePtr<IPreflightOptions> session(fHub->QueryPreflightOptions(nullptr));
  EXPECT_EQ(session->GetProfileName().GetUTF8String(), "Session choice");
  EXPECT_EQ(fProcesses->GetProcessCount(), 0);
}

TEST_F(PreflightUtilsTest, SetOptionsOfADocumentGoesThroughItsCommandToTheLiveProcess) {
  // A document's database: the set-options command runs and ends in ApplyDocumentOptions. The
  // session's command is not part of this session, so setting the session's options fails cleanly.
  EXPECT_EQ(fHub->SetOptions(fDB, Options(false, "Working", false)), kSuccess);
  EXPECT_EQ(ProcessLog().front(), "cmd:SetDocumentOptions");
  EXPECT_TRUE(Live());
  EXPECT_EQ(Stored()->GetProfileName().GetUTF8String(), "Working");
  EXPECT_EQ(fHub->SetOptions(nullptr, Options(false, "Other", false)), kFailure);
}

TEST_F(PreflightUtilsTest, FindsOptionsSubjectsAndManagersOfTheSessionAndTheDocument) {
  // Session and document have their own options and workspace subjects; the managers are the
  // session's; the session subject is the session's own.
  InterfacePtr<IPreflightOptions> session(fHub->QueryPreflightOptions(nullptr));
  InterfacePtr<IPreflightOptions> document(fHub->QueryPreflightOptions(fDB));
  ASSERT_TRUE(session && document);
  EXPECT_NE(session.get(), document.get());
  EXPECT_EQ(::GetDataBase(document), fDB);
  InterfacePtr<IPreflightOptions> again(fHub->QueryOptions(fDB));
  EXPECT_EQ(again.get(), document.get());
  InterfacePtr<ISubject> docSubject(fHub->QueryWorkspaceSubject(fDB));
  InterfacePtr<ISubject> sessionWorkspaceSubject(fHub->QueryWorkspaceSubject(nullptr));
  InterfacePtr<ISubject> sessionSubject(fHub->QuerySessionSubject());
  EXPECT_TRUE(docSubject && sessionWorkspaceSubject && sessionSubject);
  EXPECT_EQ(::GetDataBase(docSubject), fDB);
  EXPECT_NE(sessionSubject.get(), sessionWorkspaceSubject.get());
  EXPECT_EQ(InterfacePtr<IPreflightManager>(fHub->QueryPreflightManager()).get(), fManager.get());
  EXPECT_EQ(InterfacePtr<IPreflightProcessManager>(fHub->QueryProcessManager()).get(), fProcesses.get());
  EXPECT_EQ(InterfacePtr<IPreflightProfileManager>(fHub->QueryProfileManagerForDocument(fDoc)).get(),
            fDocProfiles.get());
}

TEST_F(PreflightUtilsTest, ProfileQueriesFallBackAsTheyShould) {
  // First profile: nil for nil or an empty list. Working profile: the one the session options
  // name, else the default profile, else nil.
  IDataBase* sessionDB = GetExecutionContextSession()->GetWorkspaceDataBase();
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(fHub->QueryFirstProfile(nullptr)));
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(fHub->QueryFirstProfile(fDB)));
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(fHub->QueryWorkingProfile()));
  InterfacePtr<IPreflightProfile> def = AddProfile(fSessionProfiles, sessionDB, "kDefaultProfileName");
  InterfacePtr<IPreflightProfile> mine = AddProfile(fSessionProfiles, sessionDB, "Mine");
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(fHub->QueryDefaultProfile()).get(), def.get());
  InterfacePtr<IPreflightOptions> session(fHub->QueryPreflightOptions(nullptr));
  session->SetProfileName(QRString("Missing"));
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(fHub->QueryWorkingProfile()).get(), def.get());
  session->SetProfileName(QRString("Mine"));
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(fHub->QueryWorkingProfile()).get(), mine.get());
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(fHub->QueryFirstProfile(sessionDB)).get(), def.get());
}

TEST_F(PreflightUtilsTest, OptionCopiesAreFreeAndCarryEveryField) {
  // A copy lives in no database and has the source's fields; without a source it has the defaults.
  InterfacePtr<IPreflightOptions> source = Options(false, "Copied", true);
  source->SetScope(2);
  source->SetOptionPB(kTrue);
  InterfacePtr<IPreflightOptions> copy(fHub->CreateOptionsCopy(source));
  ASSERT_TRUE(copy);
  EXPECT_EQ(::GetDataBase(copy), nullptr);
  EXPECT_NE(copy.get(), source.get());
  EXPECT_EQ(copy->GetProfileName().GetUTF8String(), "Copied");
  EXPECT_TRUE(copy->GetTransientFlag());
  EXPECT_EQ(copy->GetScope(), 2);
  EXPECT_TRUE(copy->GetOptionPB());
}

TEST_F(PreflightUtilsTest, PageNamesComeFromTheDocumentsPageList) {
  // A page is named as the document names it; a spread's pages as a list; nil gives an empty text.
  EXPECT_TRUE(fHub->GetPageName(nullptr).IsEmpty());
  EXPECT_TRUE(fHub->GetPageListName(nullptr).IsEmpty());
  InterfacePtr<IDocItemList> pages(fDoc, kDocItemListIID);
  ASSERT_TRUE(pages && pages->GetPageCount() > 0);
  InterfacePtr<IQRUnknown> page(fDB->Instantiate(pages->GetNthPageUID(0), kBossInfoIID));
  EXPECT_EQ(fHub->GetPageName(page).GetUTF8String(), "1");
  InterfacePtr<ISpreadList> spreads(fDoc, kSpreadListIID);
  InterfacePtr<IQRUnknown> spread(fDB->Instantiate(spreads->GetNthSpreadUID(0), kBossInfoIID));
  EXPECT_EQ(fHub->GetPageListName(spread).GetUTF8String(), "1");
}

}  // namespace

namespace {

// The hub with the plug-in's own profile lists and profile and option commands.
class PreflightUtilsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fHub = InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
    ASSERT_TRUE(fHub);
    fSessionDB = GetExecutionContextSession()->GetWorkspaceDataBase();
  }
  InterfacePtr<IPreflightProfile> Profile(UID uid) {
    return InterfacePtr<IPreflightProfile>(
        static_cast<IPreflightProfile*>(fSessionDB->Instantiate(uid, kPreflightProfileIID)));
  }

  enginetest::ManagersTestSession fSession{{}, {"rules.json"}};
  InterfacePtr<IPreflightUtils> fHub;
  IDataBase* fSessionDB = nullptr;
};

TEST_F(PreflightUtilsCommandsTest, NewProfilesGetUniqueNamesAndTheirUID) {
  // The new-profile command runs in the session's list; a taken base name gets the list's unique
  // variant; the new profile's UID comes back.
  UID first, second;
  ASSERT_EQ(fHub->CreateNewProfile(nullptr, QRString("Mine"), QRString("mine"), kFalse, &first), kSuccess);
  ASSERT_EQ(fHub->CreateNewProfile(nullptr, QRString("Mine"), QRString("mine"), kFalse, &second), kSuccess);
  ASSERT_TRUE(first.IsValid() && second.IsValid());
  EXPECT_EQ(Profile(first)->GetName().GetUTF8String(), "Mine");
  EXPECT_EQ(Profile(second)->GetName().GetUTF8String(), "Mine 1");
  InterfacePtr<IPreflightProfileManager> list(fHub->QueryProfileManager(nullptr));
  EXPECT_GE(list->FindProfileByName(QRString("Mine 1")), 0);
}

TEST_F(PreflightUtilsCommandsTest, RenamingAndUpdatingGoThroughTheUpdateCommand) {
  // Name and description are set on the command's copy; an update takes the source's name.
  UID uid;
  ASSERT_EQ(fHub->CreateNewProfile(nullptr, QRString("Before"), QRString("old"), kFalse, &uid), kSuccess);
  const UIDRef ref(fSessionDB, uid);
  ASSERT_EQ(fHub->SetProfileNameAndDescription(ref, kTrue, QRString("After"), kTrue, QRString("new")),
            kSuccess);
  EXPECT_EQ(Profile(uid)->GetName().GetUTF8String(), "After");
  EXPECT_EQ(Profile(uid)->GetDescription().GetUTF8String(), "new");
  UID other;
  ASSERT_EQ(fHub->CreateNewProfile(nullptr, QRString("Source"), QRString("src"), kFalse, &other), kSuccess);
  ASSERT_EQ(fHub->UpdateProfileFrom(ref, Profile(other)), kSuccess);
  EXPECT_EQ(Profile(uid)->GetName().GetUTF8String(), "Source");
}

TEST_F(PreflightUtilsCommandsTest, SetOptionsTakesTheSessionOrTheDocumentCommand) {
  // Nil: the session's command stores the options. A document: its command ends in
  // ApplyDocumentOptions, which makes the live process, and stores them.
  InterfacePtr<IPreflightOptions> options(fHub->CreateOptionsCopy(nullptr));
  options->SetPreflightOff(kFalse);
  options->SetProfileName(QRString("Chosen"));
  ASSERT_EQ(fHub->SetOptions(nullptr, options), kSuccess);
  InterfacePtr<IPreflightOptions> session(fHub->QueryOptions(nullptr));
  EXPECT_EQ(session->GetProfileName().GetUTF8String(), "Chosen");
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  ASSERT_EQ(fHub->SetOptions(doc->GetDocDataBase(), options), kSuccess);
  InterfacePtr<IPreflightProcess> live(fHub->QueryDocumentProcess(doc->GetDocDataBase()));
  ASSERT_TRUE(live);
  EXPECT_EQ(AsFake(live)->optionsProfileName, "Chosen");
  InterfacePtr<IPreflightOptions> stored(fHub->QueryOptions(doc->GetDocDataBase()));
  EXPECT_EQ(stored->GetProfileName().GetUTF8String(), "Chosen");
}

}  // namespace
