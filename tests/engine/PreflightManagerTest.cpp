// The preflight manager: document numbers across the host's document life cycle, the choice of a
// document's first options, the hold-back of a new document, and the order of start-up and shut-down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "tests/support/PlugInModuleSession.h"
#include "ManagersTestSession.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcessManager.h"
#include "host/Command.h"
#include "host/HostIDs.h"
#include "host/IClock.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IEventWatcher.h"
#include "host/IIdleTask.h"
#include "host/IIdleTaskMgr.h"
#include "host/IObserver.h"
#include "host/IUIDData.h"
#include "host/IdleTimer.h"
#include "host/Locale.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using enginetest::AsFake;
using enginetest::FakeProcess;
using enginetest::ProcessLog;

// ---- Documents ------------------------------------------------------------------------------------

constexpr ImplementationID kFakeUpdateRuleDataCmdImpl{0x7F000501};

// Logs "cmd:UpdateAllRulesData(<profiles>)" with the number of profiles it was given, and whether its
// data names their profile list.
class FakeUpdateRuleDataCmd : public Command {
 public:
  using Command::Command;

 protected:
  // Logging takes two steps. The command asks itself for the IUIDData kept under its item list
  // IID, then asks that for a profile manager. If either step gives nothing, the entry ends in ")"
  // instead of ", list)". Two profiles with a named list log "cmd:UpdateAllRulesData(2, list)".
  void Do() override {
    InterfacePtr<IUIDData> named(this, kCommandItemListIID);
    // The interface requested must be the one cast to, since static_cast does not check it.
    InterfacePtr<IPreflightProfileManager> list(
        named ? static_cast<IPreflightProfileManager*>(named->Instantiate(kPreflightProfileManagerIID))
              : nullptr);
    ProcessLog().push_back("cmd:UpdateAllRulesData(" + std::to_string(GetItemList()->Length()) +
                           (list ? ", list)" : ")"));
  }
};

// Extends the shared profile list definitions with one command class, so that running the rule
// data update leaves a log entry which tests can count.
hostkernel::DefinitionSet ProfileListsAndRuleDataCommand() {
  hostkernel::DefinitionSet set = enginetest::ProfileLists();
  set.implementations.push_back(hostkernel::MakeHostImplementation<FakeUpdateRuleDataCmd>(
      kFakeUpdateRuleDataCmdImpl, "FakeUpdateRuleDataCmd"));
  // The item list slot is filled by a UID data implementation. That is what lets the fake command
  // read the list's identity from its own kCommandItemListIID.
  set.classes.push_back({kUpdatePreflightProfileAllRulesDataCmdBoss,
                         "kUpdatePreflightProfileAllRulesDataCmdBoss",
                         {},
                         {{kCommandIID, kFakeUpdateRuleDataCmdImpl}, {kCommandItemListIID, kUIDDataImpl}}});
  return set;
}

// Drives a real manager by hand. The hostdoc functions do the document work and the helpers then
// send the matching Handle call, so a test decides what the manager hears and when. Processes and
// commands are fakes that write to the shared ProcessLog.
class PreflightManagerDocumentsTest : public ::testing::Test {
 protected:
  // A fatal assertion here keeps the test body from running, so tests can use the three interfaces
  // without checking them again.
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    ISession* session = GetExecutionContextSession();
    fManager = InterfacePtr<IPreflightManager>(session, kPreflightManagerIID);
    fProcesses = InterfacePtr<IPreflightProcessManager>(session, kPreflightProcessManagerIID);
    fHub = InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
    ASSERT_TRUE(fManager && fProcesses && fHub);
    // A null database selects the session's options; a document's database selects the options of
    // that document. The tests use both forms of this call.
    InterfacePtr<IPreflightOptions> options(fHub->QueryPreflightOptions(nullptr));
    ASSERT_TRUE(options);
    // This is the common starting point: preflight on, and "Working" as the session's profile.
    // Tests that expect "Working" on a document rely on it.
    options->SetPreflightOff(kFalse);
    options->SetProfileName(QRString("Working"));
    // The process number in the name keeps test programs running at the same time out of each
    // other's files.
    fDir = std::filesystem::temp_directory_path() / ("pf-manager-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fDir);
    // Cleared last, so that entries written while the fixture is set up do not count in a test.
    ProcessLog().clear();
  }
  // Runs after the test body's local document pointers are gone, but before the fixture's own
  // members, the session among them, are destroyed.
  void TearDown() override { std::filesystem::remove_all(fDir); }

  void SetSessionPreflightOff(bool off) {
    InterfacePtr<IPreflightOptions> options(fHub->QueryPreflightOptions(nullptr));
    options->SetPreflightOff(off ? kTrue : kFalse);
  }

  // Makes an unsaved document and announces it as created. The manager numbers it at that point,
  // so the order of Create and Open calls in a test fixes the numbers.
  InterfacePtr<IDocument> Create() {
    IDocument* raw = nullptr;
    // EXPECT is used in the helpers that return a value because the ASSERT macros contain a plain
    // return and compile only in void functions.
    EXPECT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    InterfacePtr<IDocument> doc(raw);
    fManager->HandleDocumentCreated(doc);
    return doc;
  }
  // A saved file of a fresh document, which the manager never saw.
  QLFile MakeFile(const std::string& name) {
    // Since no Handle call is made here, the file uses up no document number. The first Open of a
    // made file can therefore still be number 1.
    IDocument* raw = nullptr;
    EXPECT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    InterfacePtr<IDocument> doc(raw);
    const QLFile file(fDir / name);
    // Saving has to come before closing, because it is the file on disk that the later open reads.
    EXPECT_TRUE(hostdoc::SaveDocumentAs(doc, file).ok());
    EXPECT_TRUE(hostdoc::CloseDocument(doc).ok());
    return file;
  }
  // Opens a file and announces it as opened rather than created. The distinction matters to the
  // manager, which may keep an opened document's embedded profile.
  InterfacePtr<IDocument> Open(const QLFile& file) {
    IDocument* raw = nullptr;
    EXPECT_TRUE(hostdoc::OpenDocument(file, hostdoc::OpenMode::kNormal, &raw).ok());
    InterfacePtr<IDocument> doc(raw);
    fManager->HandleDocumentOpened(doc);
    return doc;
  }
  // The manager hears of the close while the database is still open, as the host tells it.
  void Close(InterfacePtr<IDocument>& doc) {
    // The notice must come first, while the document can still be identified by its database. The
    // caller's pointer is emptied at the end, so the same variable can take the reopened document.
    fManager->HandleDocumentClosed(doc);
    EXPECT_TRUE(hostdoc::CloseDocument(doc).ok());
    doc.reset();
  }
  // A process that stays when its document closes (as a book's process does).
  void KeepNumberAlive(uint32 documentID) {
    // The local pointer goes away on return, and the process lives on in the process manager. Its
    // documentID is the reference that keeps the number in use, and turning optionB off belongs to
    // the kind of process that outlasts its document.
    InterfacePtr<IPreflightProcess> p(fProcesses->CreateProcess());
    AsFake(p)->documentID = documentID;
    AsFake(p)->optionB = kFalse;
  }
  // Looks for the pair of live document class and document number. A negative index means there is
  // no such process and becomes a null pointer, so callers can test the result as a bool.
  InterfacePtr<IPreflightProcess> LiveProcess(uint32 documentID) {
    const int32 index = fProcesses->FindProcessIndexByTarget(kLiveDocPreflightBoss, documentID);
    return InterfacePtr<IPreflightProcess>(index < 0 ? nullptr : fProcesses->QueryNthProcess(index));
  }

  // Opens the file without telling the manager, so that a test can prepare the document first.
  InterfacePtr<IDocument> OpenQuietly(const QLFile& file) {
    // The caller has to call HandleDocumentOpened itself once the document is prepared; until then
    // it has no number and no options from the manager.
    IDocument* raw = nullptr;
    EXPECT_TRUE(hostdoc::OpenDocument(file, hostdoc::OpenMode::kNormal, &raw).ok());
    return InterfacePtr<IDocument>(raw);
  }
  // Embeds a profile of that name in the document (its list's first profile).
  void Embed(IDocument* doc, const char* name) {
    // The list is fetched through the manager, so the profile goes into the same list the manager
    // looks at when it chooses the options.
    InterfacePtr<IPreflightProfileManager> list(fManager->QueryProfileManager(doc));
    // The profile is created in the document's own database, which is also where the list that
    // receives it belongs.
    InterfacePtr<IPreflightProfile> p(static_cast<IPreflightProfile*>(
        CreateObject(doc->GetDocDataBase(), enginetest::kFakeProfileBoss, kPreflightProfileIID)));
    p->SetName(QRString(name));
    list->AddProfile(p, -1);
  }

  // The order of these members matters. The clock is built before the object that installs it and
  // before the session, and destruction runs in reverse. The session thus lives wholly under the
  // manual clock, and the interface pointers below it are released before it ends.
  ManualClock fClock;
  ScopedClock fClockInstalled{&fClock};
  // The extra definitions are passed at construction, so the fake update command is already
  // registered when SetUp fetches the managers.
  enginetest::ManagersTestSession fSession{ProfileListsAndRuleDataCommand()};
  InterfacePtr<IPreflightManager> fManager;
  InterfacePtr<IPreflightProcessManager> fProcesses;
  InterfacePtr<IPreflightUtils> fHub;
  std::filesystem::path fDir;
};

TEST_F(PreflightManagerDocumentsTest, NumbersStartAtOneAndZeroMeansNone) {
  // The first document seen is 1, the next 2; nil and unknown numbers give the neutral answers.
  InterfacePtr<IDocument> a = Create();
  InterfacePtr<IDocument> b = Create();
  EXPECT_EQ(fManager->GetDocumentIDOf(a), 1u);
  EXPECT_EQ(fManager->GetDocumentIDOf(b), 2u);
  // GetDocumentID takes a database and GetDocumentIDOf a document; both answer 0 for null.
  EXPECT_EQ(fManager->GetDocumentID(nullptr), 0u);
  EXPECT_EQ(fManager->GetDocumentIDOf(nullptr), 0u);
  EXPECT_EQ(fManager->GetDataBase(1, kFalse), a->GetDocDataBase());
  EXPECT_EQ(InterfacePtr<IDocument>(fManager->QueryDocument(2, kFalse)).get(), b.get());
  EXPECT_TRUE(fManager->GetDocumentFile(1).IsEmpty());  // never saved
  // 99 was never handed out and 0 is never a valid number. Both lookups give null rather than a
  // neighbouring record.
  EXPECT_EQ(fManager->GetDataBase(99, kFalse), nullptr);
  EXPECT_EQ(InterfacePtr<IDocument>(fManager->QueryDocument(0, kFalse)).get(), nullptr);
  EXPECT_TRUE(fManager->GetDocumentFile(99).IsEmpty());
}

TEST_F(PreflightManagerDocumentsTest, AClosedDocumentKeepsItsNumberOnlyWhileAProcessUsesIt) {
  // Closed while a process refers to its number: the record stays (without a database) and the
  // reopened file gets the number back. Closed with nothing referring to it: the record goes and
  // the reopened file gets a new, higher number.
  struct Case {
    bool referenced;
    // Added to the first number to get the expected one. If the first open got n and the other
    // document n + 1, a dropped file comes back as n + 2, while a kept one comes back as n + 0.
    uint32 reopenedAfter;  // numbers handed out between the first open and the reopen
  };
  // Both cases share one manager, so the second does not start again at 1. This is why the
  // expectations are relative to the number read in each round.
  for (const Case c : {Case{true, 0}, Case{false, 2}}) {
    SCOPED_TRACE(c.referenced ? "referenced" : "not referenced");
    const QLFile file = MakeFile(c.referenced ? "kept.qdoc" : "dropped.qdoc");
    InterfacePtr<IDocument> doc = Open(file);
    const uint32 id = fManager->GetDocumentIDOf(doc);
    // The reference must exist before the close, because that is when the manager decides whether
    // the record stays.
    if (c.referenced) KeepNumberAlive(id);
    Close(doc);
    EXPECT_EQ(fManager->GetDataBase(id, kFalse), nullptr);
    // One comparison covers both cases: a kept record still names the file, and a dropped one
    // gives a file that does not match.
    EXPECT_EQ(fManager->GetDocumentFile(id) == file, c.referenced);
    // Another document in between must not take a kept number.
    InterfacePtr<IDocument> other = Create();
    // The manager gets a new document object here, so only the file can link it to the earlier
    // record.
    doc = Open(file);
    EXPECT_EQ(fManager->GetDocumentIDOf(doc), id + c.reopenedAfter);
    // The process made by KeepNumberAlive survives this close. It is removed by the loop below,
    // always from the front, so the next case starts with no reference left over.
    Close(doc);
    Close(other);
    while (fProcesses->GetProcessCount() > 0) fProcesses->RemoveProcess(0);
  }
}

TEST_F(PreflightManagerDocumentsTest, ClosingOneDocumentNeverRenumbersAnotherOpenOne) {
  // With preflight off no process refers to open documents; purging after a close keeps the records
  // of documents that are still open, so their numbers stay.
  SetSessionPreflightOff(true);
  // With a as 1 and b as 2, closing the later document leaves a number free just above one still
  // in use.
  InterfacePtr<IDocument> a = Create();
  InterfacePtr<IDocument> b = Create();
  // This is the precondition of the test: with no process at all, only the fact that a is open can
  // protect its record from the purge.
  ASSERT_EQ(fProcesses->GetProcessCount(), 0);
  Close(b);
  EXPECT_EQ(fManager->GetDocumentIDOf(a), 1u);
  EXPECT_EQ(fManager->GetDataBase(1, kFalse), a->GetDocDataBase());
  // The next number is 3 although 2 is no longer in use, so numbers of dropped records are not
  // handed out again.
  InterfacePtr<IDocument> c = Create();
  EXPECT_EQ(fManager->GetDocumentIDOf(c), 3u);
}

TEST_F(PreflightManagerDocumentsTest, SavingUnderANewNameMovesTheRecordToThatFile) {
  // Save as: same number, new file, and a later reopen of the new file finds the kept record;
  // saving under the same name changes nothing.
  const QLFile first = MakeFile("first.qdoc");
  const QLFile second(fDir / "second.qdoc");
  InterfacePtr<IDocument> doc = Open(first);
  const uint32 id = fManager->GetDocumentIDOf(doc);
  // A plain save sends HandleDocumentSaved, a save under a new name HandleDocumentSavedAs. Only
  // the second is expected to change the recorded file.
  ASSERT_TRUE(hostdoc::SaveDocument(doc).ok());
  fManager->HandleDocumentSaved(doc);
  EXPECT_EQ(fManager->GetDocumentFile(id), first);
  ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, second).ok());
  // Sent after the host has finished saving, when the document already carries its new file name.
  fManager->HandleDocumentSavedAs(doc);
  EXPECT_EQ(fManager->GetDocumentIDOf(doc), id);
  EXPECT_EQ(fManager->GetDocumentFile(id), second);
  // Without this reference the close would drop the record and the reopened second file would get
  // a new number as well.
  KeepNumberAlive(id);
  Close(doc);
  // The first file still exists on disk, but no record names it any more, so it counts as a
  // document not seen before.
  InterfacePtr<IDocument> old = Open(first);
  EXPECT_NE(fManager->GetDocumentIDOf(old), id);
  InterfacePtr<IDocument> reopened = Open(second);
  EXPECT_EQ(fManager->GetDocumentIDOf(reopened), id);
}

TEST_F(PreflightManagerDocumentsTest, AnOpenedDocumentGetsOptionsAndALiveProcess) {
  // Opening sets the document's options through its command (the working profile, not embedded),
  // which creates the live process with those options.
  InterfacePtr<IDocument> doc = Open(MakeFile("a.qdoc"));
  const uint32 id = fManager->GetDocumentIDOf(doc);
  // Exactly one entry is wanted: a missing command and a repeated one would both fail.
  EXPECT_EQ(std::count(ProcessLog().begin(), ProcessLog().end(), "cmd:SetDocumentOptions"), 1);
  InterfacePtr<IPreflightProcess> live = LiveProcess(id);
  ASSERT_TRUE(live);
  // The profile name is checked in two places, here in the copy the process received and below in
  // the options stored with the document.
  EXPECT_EQ(AsFake(live)->optionsProfileName, "Working");
  InterfacePtr<IPreflightOptions> stored(fHub->QueryPreflightOptions(doc->GetDocDataBase()));
  EXPECT_EQ(stored->GetProfileName().GetUTF8String(), "Working");
  EXPECT_FALSE(stored->IsPreflightOff());
  // A cleared flag goes with a working profile that was not embedded; the policy table in the next
  // test shows the flag set for both embedded outcomes.
  EXPECT_FALSE(stored->GetTransientFlag());
}

TEST_F(PreflightManagerDocumentsTest, TheProfilePolicyChoosesBetweenEmbeddedAndWorkingProfile) {
  // Policy 0 with an embedded profile: an opened document keeps its own profile, a created one gets
  // the working profile embedded; policy 1, or no embedded profile, means the working profile.
  struct Case {
    const char* name;
    int32 policy;
    bool opened;
    bool embedded;
    const char* profile;
    bool flag;
  };
  // The columns are policy, opened, embedded, expected profile and expected flag. The second row
  // embeds "Own" but expects "Working" with the flag set, as a created document does not keep the
  // profile it came with.
  const Case cases[] = {
      {"opened, own profile", 0, true, true, "Own", true},
      {"created, own profile", 0, false, true, "Working", true},
      {"opened, working policy", 1, true, true, "Working", false},
      {"opened, nothing embedded", 0, true, false, "Working", false},
  };
  InterfacePtr<IPreflightOptions> session(fHub->QueryPreflightOptions(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessLog().clear();
    // The policy is read from the session's options, so it has to be set before the document is
    // announced.
    session->SetOptionInt(c.policy);
    IDocument* raw = nullptr;
    InterfacePtr<IDocument> doc;
    // Neither branch announces the document. Both leave room for embedding a profile first, which
    // would come too late after the Handle call.
    if (c.opened) {
      doc = OpenQuietly(MakeFile(std::string(c.name) + ".qdoc"));
    } else {
      ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
      // The pointer is declared before the branches because both fill it, so the code below
      // handles opened and created documents alike.
      doc.reset(raw);
    }
    // Left out in the last row, so that policy 0 meets a document whose profile list is empty.
    if (c.embedded) Embed(doc, "Own");
    if (c.opened)
      fManager->HandleDocumentOpened(doc);
    else
      fManager->HandleDocumentCreated(doc);
    InterfacePtr<IPreflightOptions> stored(fHub->QueryPreflightOptions(doc->GetDocDataBase()));
    EXPECT_EQ(stored->GetProfileName().GetUTF8String(), c.profile);
    // An opened document's own profile has its rule data brought up to date first.
    EXPECT_EQ(std::count(ProcessLog().begin(), ProcessLog().end(), "cmd:UpdateAllRulesData(1, list)"),
              c.opened && c.embedded ? 1 : 0);
    ProcessLog().clear();
    EXPECT_EQ(bool(stored->GetTransientFlag()), c.flag);
    InterfacePtr<IPreflightProfileManager> list(fManager->QueryProfileManager(doc));
    // The list is emptied before the document closes, while its database is still there to be
    // changed.
    list->RemoveAllProfiles(false);
    Close(doc);
  }
}

TEST_F(PreflightManagerDocumentsTest, StartUpBringsEverySessionProfilesRuleDataUpToDate) {
  // On the main thread start-up runs the update command once over all session profiles, naming
  // their list; with no profiles it runs nothing.
  fManager->Startup();
  EXPECT_EQ(std::count(ProcessLog().begin(), ProcessLog().end(), "cmd:UpdateAllRulesData(0)"), 0);
  fManager->Shutdown();
  // Session profiles live in the workspace database, so they are created there rather than in a
  // document.
  IDataBase* sessionDB = GetExecutionContextSession()->GetWorkspaceDataBase();
  InterfacePtr<IPreflightProfileManager> list(fManager->QueryProfileManager(nullptr));
  for (const char* name : {"One", "Two"}) {
    InterfacePtr<IPreflightProfile> p(static_cast<IPreflightProfile*>(
        CreateObject(sessionDB, enginetest::kFakeProfileBoss, kPreflightProfileIID)));
    p->SetName(QRString(name));
    list->AddProfile(p, -1);
  }
  // Drops the entries of the first round and of the preparation, leaving only what the second
  // start-up logs.
  ProcessLog().clear();
  fManager->Startup();
  // The exact text checks three things at once: one command and not one per profile, both profiles
  // in it, and the list named.
  EXPECT_EQ(std::count(ProcessLog().begin(), ProcessLog().end(), "cmd:UpdateAllRulesData(2, list)"), 1);
  fManager->Shutdown();
  list->RemoveAllProfiles(false);
}

TEST_F(PreflightManagerDocumentsTest, SuspendedOrSwitchedOffMeansNoOptionsAndNoProcess) {
  // Activity state 0 or the session's preflight off leave a new or opened document untouched.
  struct Case {
    const char* name;
    uint32 activity;
    bool off;
    bool expectProcess;
  };
  // Each of the last two rows changes a single setting: "suspended" leaves the session's preflight
  // on, and "off" keeps activity at 1. Either one alone must be enough to stop the work.
  const Case cases[] = {{"normal", 1, false, true}, {"suspended", 0, false, false}, {"off", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are in place before any document is announced, since they are consulted when
    // the Handle call arrives.
    fManager->SetActivityState(c.activity);
    SetSessionPreflightOff(c.off);
    ProcessLog().clear();
    InterfacePtr<IDocument> created = Create();
    InterfacePtr<IDocument> opened = Open(MakeFile(std::string(c.name) + ".qdoc"));
    // The document number is looked up in the quiet cases too; what must be missing is the process
    // for it.
    EXPECT_EQ(bool(LiveProcess(fManager->GetDocumentIDOf(created))), c.expectProcess);
    EXPECT_EQ(bool(LiveProcess(fManager->GetDocumentIDOf(opened))), c.expectProcess);
    // Two entries in the normal case, one for the created document and one for the opened one.
    EXPECT_EQ(std::count(ProcessLog().begin(), ProcessLog().end(), "cmd:SetDocumentOptions"),
              c.expectProcess ? 2 : 0);
    Close(created);
    Close(opened);
  }
  // The last row set the state to 1, so this shows that the manager reports the value given last
  // and did not stay at the earlier 0.
  EXPECT_EQ(fManager->GetActivityState(), 1u);
}

TEST_F(PreflightManagerDocumentsTest, TheNoLivePreflightProductStartsNothing) {
  // Under the product feature set 512 documents are numbered but get no options and no process.
  LocaleSettings settings = WLocaleSetting::GetCurrent();
  // The first argument is the feature set, and 0x0200 is 512 in decimal. The rest of the current
  // locale settings is kept.
  settings.id = QRLocaleId(0x0200, kRomanScript, 0);
  // Holds only for this scope, so later tests see the former locale again. It must be in force
  // before the first document is announced.
  ScopedLocale locale(settings);
  InterfacePtr<IDocument> opened = Open(MakeFile("product.qdoc"));
  InterfacePtr<IDocument> created = Create();
  // The opened file is number 1 because MakeFile's own document was never announced.
  EXPECT_EQ(fManager->GetDocumentIDOf(opened), 1u);
  EXPECT_EQ(fManager->GetDocumentIDOf(created), 2u);
  EXPECT_EQ(std::count(ProcessLog().begin(), ProcessLog().end(), "cmd:SetDocumentOptions"), 0);
  EXPECT_EQ(fProcesses->GetProcessCount(), 0);
}

TEST_F(PreflightManagerDocumentsTest, ANewDocumentIsHeldBackTwoSeconds) {
  // The live process of a just-opened document gets no slice for 2.0 s; the idle task is told the
  // time left once it is under 500 ms, and 1 ms once the process can run.
  InterfacePtr<IDocument> doc = Open(MakeFile("held.qdoc"));
  InterfacePtr<IPreflightProcess> live = LiveProcess(fManager->GetDocumentIDOf(doc));
  ASSERT_TRUE(live);
  // The log entry is the process number followed by ":Process", so slices given to another process
  // are not counted.
  const std::string ran = std::to_string(live->GetProcessID()) + ":Process";
  // Does one round of the process manager's work and returns the wait it asks for through the out
  // parameter. The 0 it starts from is none of the expected values, so an interval that was not
  // written would show.
  auto run = [this] {
    HostIdleTimer timer(50);
    uint32 interval = 0;
    fProcesses->ProcessPendingWork(&timer, false, &interval);
    return interval;
  };
  struct Case {
    int64 elapsedMs;
    uint32 interval;
    bool ran;
  };
  int64 elapsed = 0;
  // The wait is the time left, limited to 500 ms. At 0 ms, 2000 are left and 500 is reported; at
  // 1600 ms, 400 are left and reported as they are; at 2000 ms nothing is left, the process runs
  // and 1 is reported.
  for (const Case& c : {Case{0, 500, false}, Case{1600, 400, false}, Case{2000, 1, true}}) {
    // The table holds times since the opening while the clock moves by steps, so the steps are 0,
    // 1600 and 400 ms.
    fClock.AdvanceMilliseconds(c.elapsedMs - elapsed);
    elapsed = c.elapsedMs;
    ProcessLog().clear();
    EXPECT_EQ(run(), c.interval) << c.elapsedMs;
    // The count is compared with 1 first and the result with the expected bool, so two slices in
    // one round would fail as well.
    EXPECT_EQ(std::count(ProcessLog().begin(), ProcessLog().end(), ran) == 1, c.ran) << c.elapsedMs;
  }
}

// ---- Start-up and shut-down -----------------------------------------------------------------------

constexpr ImplementationID kRecProfileManagerImpl{0x7F000301};
constexpr ImplementationID kRecRuleManagerImpl{0x7F000302};
constexpr ImplementationID kRecGlobalObserverImpl{0x7F000303};
constexpr ImplementationID kRecAppSettingsObserverImpl{0x7F000304};
constexpr ImplementationID kRecEventWatcherImpl{0x7F000305};
constexpr ImplementationID kRecSpellWatchImpl{0x7F000306};
constexpr ImplementationID kRecProcessManagerImpl{0x7F000307};
constexpr ImplementationID kRecObjectModelImpl{0x7F000308};

// The recording classes share this one log, which is what makes the order of calls across
// different managers visible.
void Record(const std::string& what) { ProcessLog().push_back(what); }

// Behaves as an empty list: no profiles, nothing found, and output lists left untouched. Only the
// request for a default profile is logged.
class RecProfileManager : public CQRUnknown<IPreflightProfileManager> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetProfileCount() const override { return 0; }
  IPreflightProfile* QueryNthProfile(int32) const override { return nullptr; }
  UID GetNthProfileUID(int32) const override { return kInvalidUID; }
  void GetProfileUIDList(UIDList*) const override {}
  int32 FindProfileByName(const QRString&) const override { return -1; }
  int32 GetProfileIndex(const IQRUnknown*) const override { return -1; }
  int32 GetProfileIndexByUID(UID) const override { return -1; }
  void AddProfile(const IQRUnknown*, int32) override {}
  void AddCopyOfProfile(const IPreflightProfile*, int32) override {}
  void RemoveProfile(uint32, bool) override {}
  void RemoveAllProfiles(bool) override {}
  void GetUniqueProfileName(QRString* out, const QRString& base) const override { *out = base; }
  void EnsureDefaultProfile() override { Record("profiles.EnsureDefaultProfile"); }
  void ReadWrite(IQRStream*, ImplementationID) override {}
};

// Logs start and stop and otherwise knows no rules, so start-up can run without any rule service.
class RecRuleManager : public CQRUnknown<IPreflightRuleManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { Record("rules.Startup"); }
  void Shutdown() override { Record("rules.Shutdown"); }
  bool RegisterRuleService(ClassID, const WideString&) override { return false; }
  std::vector<WideString> GetRuleIDs() const override { return {}; }
  IPreflightRuleService* QueryRuleService(const WideString&) const override { return nullptr; }
  IPreflightRuleInfo* CreateRule(const WideString&, IDataBase*) const override { return nullptr; }
  void GetCategories(std::vector<QRString>&) const override {}
  void GetRulesInCategory(const QRString&, std::vector<WideString>&) const override {}
  void GetRuleCategory(QRString*, const WideString&) const override {}
};

// One class serves for both observers; the name given as template argument tells their log entries
// apart. The argument must be an object with static storage, as a string literal is not allowed
// there.
template <const char* kName>
class RecObserver : public CQRUnknown<IObserver> {
 public:
  using CQRUnknown::CQRUnknown;
  void Update(ChangeID, ISubject*, PMIID, void*) override {}
  void AutoAttach() override { Record(std::string(kName) + ".attach"); }
  void AutoDetach() override { Record(std::string(kName) + ".detach"); }
  void SetAttachIID(PMIID) override {}
  PMIID GetAttachIID() const override { return kObserverIID; }
  void SetEnabled(bool16) override {}
  bool16 IsEnabled() const override { return kTrue; }
  void LazyUpdate(ISubject*, PMIID, const LazyNotificationData*) override {}
};
// Named arrays at namespace scope have the fixed address that a template argument of pointer type
// needs.
constexpr char kGlobal[] = "global";
constexpr char kAppSettings[] = "appSettings";

// Asks for no events, since only the start and stop calls matter here.
class RecEventWatcher : public CQRUnknown<IEventWatcher> {
 public:
  using CQRUnknown::CQRUnknown;
  EventMask WatchEvent(HostEvent*) override { return EventMask{}; }
  void StartWatching() override { Record("events.start"); }
  void StopWatching() override { Record("events.stop"); }
};

class RecSpellWatch : public CQRUnknown<IIdleTask> {
 public:
  using CQRUnknown::CQRUnknown;
  uint32 RunTask(uint32, IdleTimer*) override { return 1000; }
  // The delay is part of the entry, so a changed start-up delay fails the order test too.
  void InstallTask(uint32 delayMs) override { Record("spell.install(" + std::to_string(delayMs) + ")"); }
  void UninstallTask() override { Record("spell.uninstall"); }
  const char* TaskName() override { return "RecSpellWatch"; }
};

// Reports no processes and logs only start and stop. Its close notice is silent, so a close entry
// in the log comes from the object model.
class RecProcessManager : public CQRUnknown<IPreflightProcessManager> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { Record("processes.Startup"); }
  void Shutdown() override { Record("processes.Shutdown"); }
  void HandleDocumentClosed(IQRUnknown*) override {}
  void HandleBookContentChange(IBookContent*) override {}
  int32 GetProcessCount() const override { return 0; }
  int32 GetActiveProcessCount() override { return 0; }
  IPreflightProcess* QueryNthProcess(int32) const override { return nullptr; }
  IPreflightProcess* QueryProcess(uint32) const override { return nullptr; }
  int32 FindProcessIndexByTarget(ClassID, uint32) const override { return -1; }
  int32 FindProcessIndexByID(uint32) const override { return -1; }
  int32 FindProcessIndex(const IPreflightProcess*) const override { return -1; }
  bool16 HasProcessForDocument(IQRUnknown*, std::vector<int32>*) override { return kFalse; }
  void RemoveProcess(int32) override {}
  IPreflightProcess* CreateProcess() override { return nullptr; }
  void ProcessPendingWork(IdleTimer*, bool, uint32*) override {}
  void SetNextRunTime(double, IQRUnknown*) override {}
  void BroadcastInvalidateObject(const PreflightObjectID&) override {}
  void BroadcastSettingsChange(IPreflightSettingsChangeInfo*) override {}
  uint32 NewProcessID() override { return 0; }
  uint32 NewJobNumber() override { return 0; }
};

// Unlike the other recording managers it also logs the close of a document, which the last
// lifecycle test depends on.
class RecObjectModel : public CQRUnknown<IPreflightObjectModel> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { Record("objectModel.Startup"); }
  void Shutdown() override { Record("objectModel.Shutdown"); }
  void HandleDocumentClosed(IDocument*) override { Record("objectModel.HandleDocumentClosed"); }
  void InvalidateObject(const PreflightObjectID&) override {}
  bool IsObjectValid(const PreflightObjectID&) const override { return false; }
  IPreflightObject* CreatePreflightObject(const PreflightObjectID&) const override { return nullptr; }
  void GetObjectTypeName(WideString*, ClassID) const override {}
  void GetObjectTypeFromName(ClassID*, const WideString&) const override {}
  void GetObjectDescription(QRString*, const PreflightObjectID&) const override {}
  void GetObjectIDString(QRString*, const PreflightObjectID&) const override {}
  bool CanShowObject(const PreflightObjectID&) const override { return false; }
  bool ShowObject(const PreflightObjectID&) const override { return false; }
  void GetObjectPageString(QRString*, const PreflightObjectID&) const override {}
  void GetSubpartName(QRString*, ClassID) const override {}
  void GetObjectTypes(std::vector<ClassID>*) const override {}
  bool IsParentType(ClassID, ClassID) const override { return false; }
  void GetAncestorTypesOfList(const std::vector<ClassID>&, std::vector<ClassID>*) const override {}
  void GetAncestorTypes(ClassID, std::vector<ClassID>*) const override {}
  void GetAncestorTypesOfListB(const std::vector<ClassID>&, std::vector<ClassID>*) const override {}
  void GetAncestorTypesB(ClassID, std::vector<ClassID>*) const override {}
  void IterateChildren(IPreflightExpansionHelper*) override {}
};

hostkernel::DefinitionSet RecordingManagers() {
  hostkernel::DefinitionSet set;
  set.implementations = {
      hostkernel::MakeHostImplementation<RecProfileManager>(kRecProfileManagerImpl, "RecProfileManager"),
      hostkernel::MakeHostImplementation<RecRuleManager>(kRecRuleManagerImpl, "RecRuleManager"),
      hostkernel::MakeHostImplementation<RecObserver<kGlobal>>(kRecGlobalObserverImpl, "RecGlobalObserver"),
      hostkernel::MakeHostImplementation<RecObserver<kAppSettings>>(kRecAppSettingsObserverImpl,
                                                                    "RecAppObserver"),
      hostkernel::MakeHostImplementation<RecEventWatcher>(kRecEventWatcherImpl, "RecEventWatcher"),
      hostkernel::MakeHostImplementation<RecSpellWatch>(kRecSpellWatchImpl, "RecSpellWatch"),
      hostkernel::MakeHostImplementation<RecProcessManager>(kRecProcessManagerImpl, "RecProcessManager"),
      hostkernel::MakeHostImplementation<RecObjectModel>(kRecObjectModelImpl, "RecObjectModel"),
  };
  // These interfaces are added to the session's class, because the manager looks for its partners
  // on the object it is part of. Each IID must be paired with the matching recorder, or the
  // expected names would appear in the wrong places.
  set.addIns.push_back({kSessionBoss,
                        {{kPreflightObjectModelIID, kRecObjectModelImpl},
                         {kPreflightProcessManagerIID, kRecProcessManagerImpl},
                         {kPreflightRuleManagerIID, kRecRuleManagerImpl},
                         {IID{80439}, kRecGlobalObserverImpl},
                         {IID{80463}, kRecAppSettingsObserverImpl},
                         {IID{80470}, kRecEventWatcherImpl},
                         {IID{80482}, kRecSpellWatchImpl}}});
  // The profile list goes on the workspace instead, as that is where the manager looks for the
  // session's profiles.
  set.addIns.push_back({kWorkspaceBoss, {{kPreflightProfileManagerIID, kRecProfileManagerImpl}}});
  return set;
}

// The same session type as above, but filled with recorders. The log then holds calls made by the
// manager itself, in their order.
class PreflightManagerLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fManager = InterfacePtr<IPreflightManager>(GetExecutionContextSession(), kPreflightManagerIID);
    ASSERT_TRUE(fManager);
    // Entries from building the session would otherwise stand in front of the sequences compared
    // below.
    ProcessLog().clear();
  }
  enginetest::ManagersTestSession fSession{RecordingManagers()};
  InterfacePtr<IPreflightManager> fManager;
};

TEST_F(PreflightManagerLifecycleTest, StartsAndStopsTheMachineryInItsOrder) {
  // Start-up: the object model, processes, the default profile, rules, the two observers, the event
  // watcher, the spell-watch task with 1000 ms. Shut-down: the task, the watcher and the observers
  // first, then rules, processes and the object model.
  fManager->Startup();
  // Comparing the whole list fixes the order and also fails on an extra or a missing call.
  EXPECT_EQ(ProcessLog(),
            (std::vector<std::string>{"objectModel.Startup", "processes.Startup",
                                      "profiles.EnsureDefaultProfile", "rules.Startup", "global.attach",
                                      "appSettings.attach", "events.start", "spell.install(1000)"}));
  ProcessLog().clear();
  fManager->Shutdown();
  // This is not an exact mirror of start-up: the global observer is first both to attach and to
  // detach, and the default profile has no counterpart here.
  EXPECT_EQ(ProcessLog(),
            (std::vector<std::string>{"spell.uninstall", "events.stop", "global.detach", "appSettings.detach",
                                      "rules.Shutdown", "processes.Shutdown", "objectModel.Shutdown"}));
}

TEST_F(PreflightManagerLifecycleTest, HandsOutTheManagersOfItsBoss) {
  // The process and rule managers are the session's; the session's profile list is its workspace's.
  InterfacePtr<IPreflightProcessManager> processes(fManager->QueryProcessManager());
  InterfacePtr<IPreflightRuleManager> rules(fManager->QueryRuleManager());
  InterfacePtr<IPreflightProfileManager> profiles(fManager->QueryProfileManager(nullptr));
  // Asking with the workspace database must lead to the same object as asking with null, which the
  // pointer comparison below checks.
  InterfacePtr<IPreflightProfileManager> sessionDB(
      fManager->QueryProfileManagerForDataBase(GetExecutionContextSession()->GetWorkspaceDataBase()));
  EXPECT_TRUE(processes && rules && profiles);
  EXPECT_EQ(profiles.get(), sessionDB.get());
  EXPECT_TRUE(InterfacePtr<IPreflightObjectModel>(fManager->QueryObjectModel()));
}

TEST_F(PreflightManagerLifecycleTest, AClosedDocumentIsForgottenByTheObjectModelFirst) {
  // The close goes to the object model before the processes; a database without a record is only
  // forwarded, and gets no number.
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  // The document was made without telling the manager, so it has no record when the close arrives.
  ProcessLog().clear();
  fManager->HandleDocumentClosed(doc);
  EXPECT_EQ(ProcessLog(), (std::vector<std::string>{"objectModel.HandleDocumentClosed"}));
  // Number 1 would be the first one handed out, so finding nothing there shows that the close did
  // not create a record.
  EXPECT_EQ(fManager->GetDataBase(1, kFalse), nullptr);
}


// ---- a document opened on a book's behalf, with the built plug-in -----------------------------------

namespace fs = std::filesystem;

// Works with the built plug-in instead of recorders. No Handle call is made in these tests:
// opening a document through the host is enough to set off the plug-in's reaction.
class PreflightManagerBookTest : public moduletest::ModuleTest {
 protected:
  // Goes from the book to its reference, from there to the book data and then to the options. The
  // tests change the returned object directly, and those settings are what a document opened later
  // is compared with.
  InterfacePtr<IPreflightBookOptions> CurrentBookOptions(IBookContent* book) {
    InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
    InterfacePtr<IPreflightBookData> data(ref->CreateBookData());
    return InterfacePtr<IPreflightBookOptions>(data->QueryBookOptions());
  }
  // Uses the interactive open mode, where the tests above open with kNormal and announce the
  // document themselves.
  InterfacePtr<IDocument> OpenForBook(const fs::path& file) {
    IDocument* raw = nullptr;
    EXPECT_TRUE(hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kInteractive, &raw).ok());
    return InterfacePtr<IDocument>(raw);
  }
};

TEST_F(PreflightManagerBookTest, ADocumentThatDoesNotFollowTheCurrentBookTakesTheBooksOptions) {
  // The current book checks all layers with the pasteboard: a document opened for it that does not
  // is given options made from the book's, and its process checks with them.
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  InterfacePtr<IPreflightBookOptions> options = CurrentBookOptions(book);
  // Both settings are changed before the document is opened, because the comparison with the book
  // takes place during the open.
  options->SetModeA(0);
  options->SetFlagB(kTrue);
  InterfacePtr<IDocument> doc = OpenForBook(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  // The book's mode appears as the document's scope and its flag B as OptionPB, so the two checks
  // show that both values were carried over.
  EXPECT_EQ(OptionsOf(db)->GetScope(), 0);
  EXPECT_TRUE(OptionsOf(db)->GetOptionPB());
  InterfacePtr<IPreflightProcess> process = LiveProcess(db);
  ASSERT_TRUE(process);
  EXPECT_TRUE(process->GetOptionA()) << "the book took the process";
  InterfacePtr<IPreflightManager> manager(Hub()->QueryPreflightManager());
  // The activity state must be normal again once the open is over, otherwise documents opened
  // afterwards would get no live process.
  EXPECT_EQ(manager->GetActivityState(), uint32(PreflightActivityState::kNormal));
}

TEST_F(PreflightManagerBookTest, ADocumentThatFollowsTheCurrentBookIsAdoptedAsItIs) {
  // A book that asks what the session asks: the opened document keeps its options and, once it has a
  // live process, the book's record names it.
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  InterfacePtr<IPreflightBookOptions> options = CurrentBookOptions(book);
  InterfacePtr<IPreflightOptions> session = OptionsOf(nullptr);
  // All four settings are copied from the session. A difference in any one could make the document
  // count as not following the book, and it would then be given other options.
  options->SetModeA(session->GetScope());
  options->SetFlagB(session->GetOptionPB());
  options->SetFlagC(session->GetOptionNp());
  options->SetProfileName(session->GetProfileName());
  InterfacePtr<IDocument> doc = OpenForBook(Chapter(1));
  IDataBase* db = ::GetDataBase(doc.get());
  EXPECT_EQ(OptionsOf(db)->GetScope(), session->GetScope());
  // Turns preflight on for this document, so that there is a live process for the book's record to
  // name.
  TheFacade()->SetDocPreflightOn(db);
  InterfacePtr<IPreflightProcess> process = LiveProcess(db);
  ASSERT_TRUE(process);
  InterfacePtr<IPreflightBookData> data(BookUtils()->QueryBookDataForObject(book));
  // The record is looked up by the book's first content entry, which is the chapter that was
  // opened.
  InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(Contents(book).At(0)));
  ASSERT_TRUE(record);
  // Equal process numbers show that the book refers to the document's own live process and not to
  // a second one made for the same chapter.
  EXPECT_EQ(record->GetProcessID(), process->GetProcessID());
}

}  // namespace
