// The document responder: the options a new or opened document starts with, the working profile
// embedded in a new document, the page range, saved documents and the document's observers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LiveTestSupport.h"
#include "document/DocumentCommands.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/PreflightDocResponder.h"
#include "host/Command.h"
#include "host/DocumentIDs.h"
#include "host/IDocCreationData.h"
#include "host/IDocument.h"
#include "host/IDocumentSignalData.h"
#include "host/ISignalMgr.h"
#include "plugin/PreflightGlobals.h"
#include "rules/IEmbedPreflightProfileCmdData.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using enginetest::ProcessLog;
using livetest::Record;

constexpr ImplementationID kTestDocSignalDataImpl{0x7F000801};
constexpr ImplementationID kTestCreationDataImpl{0x7F000802};
constexpr ImplementationID kFakeEmbedCmdImpl{0x7F000803};
constexpr ImplementationID kFakeEmbedDataImpl{0x7F000804};
constexpr ClassID kTestDocSignalMgrBoss{0x7F000810};

// The document and creation flag the test's signals carry.
struct SignalData {
  UIDRef document;
  bool fromFile = false;
};
SignalData& Carried() {
  static SignalData data;
  return data;
}
// The database the last embedding went into.
IDataBase*& EmbeddedInto() {
  static IDataBase* db = nullptr;
  return db;
}

class TestDocSignalData : public CQRUnknown<IDocumentSignalData> {
 public:
  using CQRUnknown::CQRUnknown;
  UIDRef GetDocument() const override { return Carried().document; }
  IDocument* QueryDocument() const override {
    IDataBase* db = Carried().document.GetDataBase();
    return db ? static_cast<IDocument*>(db->Instantiate(Carried().document.GetUID(), kDocumentIID)) : nullptr;
  }
  QLFile GetFile() const override { return QLFile(); }
};

class TestCreationData : public CQRUnknown<IDocCreationData> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 IsCreatedFromFile() const override { return Carried().fromFile; }
};

// Embedding as the test sees it: "embed:<profile name>" in the process log.
class FakeEmbedData : public CQRUnknown<IEmbedPreflightProfileCmdData> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetDataBase(IDataBase* db) override { fDB = db; }
  IDataBase* GetDataBase() const override { return fDB; }
  void SetProfile(const IPreflightProfile* profile) override {
    fName = profile ? profile->GetName() : QRString();
  }
  IPreflightProfile* QueryProfile() const override { return nullptr; }
  void SetPreviousProfileUID(UID) override {}
  UID GetPreviousProfileUID() const override { return kInvalidUID; }
  void SetPreviousProfileName(const QRString&) override {}
  QRString GetPreviousProfileName() const override { return {}; }
  void SetEmbeddedProfileUID(UID) override {}
  UID GetEmbeddedProfileUID() const override { return kInvalidUID; }
  QRString fName;
  IDataBase* fDB = nullptr;
};

class FakeEmbedCmd : public Command {
 public:
  using Command::Command;

 protected:
  void Do() override {
    InterfacePtr<IEmbedPreflightProfileCmdData> data(this, kEmbedPreflightProfileCmdDataIID);
    if (!data) return;
    EmbeddedInto() = data->GetDataBase();
    ProcessLog().push_back("embed:" + static_cast<FakeEmbedData*>(data.get())->fName.GetUTF8String());
  }
};

hostkernel::DefinitionSet ResponderFakes() {
  hostkernel::DefinitionSet set;
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestDocSignalData>(kTestDocSignalDataImpl, "TestDocSignalData"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestCreationData>(kTestCreationDataImpl, "TestCreationData"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FakeEmbedCmd>(kFakeEmbedCmdImpl, "FakeEmbedCmd"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FakeEmbedData>(kFakeEmbedDataImpl, "FakeEmbedData"));
  set.classes.push_back({kTestDocSignalMgrBoss,
                         "kTestDocSignalMgrBoss",
                         {},
                         {{kSignalMgrIID, kSignalMgrImpl},
                          {kDocSignalDataIID, kTestDocSignalDataImpl},
                          {kDocCreationDataIID, kTestCreationDataImpl}}});
  set.classes.push_back(
      {kEmbedPreflightProfileCmdBoss,
       "kEmbedPreflightProfileCmdBoss",
       {},
       {{kCommandIID, kFakeEmbedCmdImpl}, {kEmbedPreflightProfileCmdDataIID, kFakeEmbedDataImpl}}});
  return set;
}

class PreflightDocResponderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    ASSERT_TRUE(hub);
    fSessionOptions.reset(hub->QueryPreflightOptions(nullptr));
    ASSERT_TRUE(fSessionOptions);
    // Session choices that differ from every default.
    fSessionOptions->SetProfileName(QRString("Mine"));
    fSessionOptions->SetOptionInt(int32(PreflightProfilePolicy::kEmbeddedProfile));
    fSessionOptions->SetScope(int32(PreflightLayers::kVisibleAndPrintable));
    fSessionOptions->SetOptionPB(kTrue);
    fSessionOptions->SetOptionNp(kTrue);
    fSessionOptions->SetTransientID(uint32(PreflightPageScope::kPageRange));
    AddProfile(nullptr, "Mine");
    AddProfile(nullptr, preflight::DefaultProfileNameKey().GetUTF8String());
    ProcessLog().clear();
  }
  void TearDown() override {
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }

  static void AddProfile(IDataBase* db, const std::string& name) {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightProfileManager> list(hub->QueryProfileManager(db));
    ASSERT_TRUE(list);
    InterfacePtr<IPreflightProfile> p(
        static_cast<IPreflightProfile*>(CreateObject(enginetest::kFakeProfileBoss, kPreflightProfileIID)));
    p->SetName(QRString(name));
    list->AddProfile(p, list->GetProfileCount());
  }

  void NewDocument() {
    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
  }
  void OpenModel() {
    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::OpenDocument(livetest::ModelDocument(), hostdoc::OpenMode::kNormal, &raw).ok());
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
  }
  // Sends a document signal for the test's document to every responder.
  void Send(ServiceID signal, bool fromFile = false) {
    Carried() = {UIDRef(fDB, fDB->GetRootUID()), fromFile};
    InterfacePtr<ISignalMgr> mgr(
        static_cast<ISignalMgr*>(CreateObject(kTestDocSignalMgrBoss, kSignalMgrIID)));
    ASSERT_TRUE(mgr);
    EXPECT_EQ(mgr->SendSignal(signal, ISignalMgr::kReachAll), kSuccess);
  }
  InterfacePtr<IPreflightOptions> Stored() {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    return InterfacePtr<IPreflightOptions>(hub->QueryPreflightOptions(fDB));
  }

  livetest::LiveTestSession fSession{ResponderFakes()};
  InterfacePtr<IPreflightOptions> fSessionOptions;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
};

TEST_F(PreflightDocResponderTest, ANewDocumentTakesTheSessionOptionsWithoutEmbedding) {
  // Without "embed in new documents" the new document's options are the session's, and nothing is
  // embedded; its page range names its one page.
  NewDocument();
  InterfacePtr<IPreflightOptions> stored = Stored();
  EXPECT_EQ(stored->GetProfileName().GetUTF8String(), "Mine");
  EXPECT_EQ(stored->GetOptionInt(), 0);
  EXPECT_EQ(stored->GetScope(), 2);
  EXPECT_TRUE(stored->GetOptionPB());
  EXPECT_TRUE(stored->GetOptionNp());
  EXPECT_EQ(stored->GetTransientID(), 1u);
  EXPECT_FALSE(stored->GetTransientFlag());
  EXPECT_FALSE(stored->GetOptionEm());
  EXPECT_EQ(stored->GetTransientText().GetUTF8String(), "1");
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{});
}

struct EmbedCase {
  const char* name;
  const char* sessionProfile;
  int32 policy;
  std::vector<std::string> log;
  bool embeddedFlag;
};

class PreflightDocResponderEmbedTest : public PreflightDocResponderTest,
                                       public ::testing::WithParamInterface<EmbedCase> {};

TEST_P(PreflightDocResponderEmbedTest, ANewDocumentCarriesTheWorkingProfileWhenAsked) {
  // With "embed in new documents" the session's named profile is embedded unless it is the default
  // profile or missing; the embedded flag is set only under the embedded-profile policy.
  const EmbedCase& c = GetParam();
  fSessionOptions->SetOptionEm(kTrue);
  fSessionOptions->SetProfileName(c.sessionProfile == std::string("default")
                                      ? preflight::DefaultProfileNameKey()
                                      : QRString(c.sessionProfile));
  fSessionOptions->SetOptionInt(c.policy);
  EmbeddedInto() = nullptr;
  NewDocument();
  EXPECT_EQ(ProcessLog(), c.log) << c.name;
  EXPECT_EQ(EmbeddedInto(), c.log.empty() ? nullptr : fDB) << c.name;
  EXPECT_EQ(Stored()->GetTransientFlag() != kFalse, c.embeddedFlag) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Embedding, PreflightDocResponderEmbedTest,
                         ::testing::Values(EmbedCase{"embedded_policy", "Mine", 0, {"embed:Mine"}, true},
                                           EmbedCase{"working_policy", "Mine", 1, {"embed:Mine"}, false},
                                           EmbedCase{"default_profile", "default", 0, {}, false},
                                           EmbedCase{"missing_profile", "Gone", 0, {}, false}),
                         [](const ::testing::TestParamInfo<EmbedCase>& info) {
                           return std::string(info.param.name);
                         });

struct OpenCase {
  const char* name;
  int32 policy;
  std::vector<std::string> ownProfiles;
  const char* profileName;
  bool embeddedFlag;
};

class PreflightDocResponderOpenTest : public PreflightDocResponderTest,
                                      public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PreflightDocResponderOpenTest, AnOpenedDocumentFollowsTheSessionAndItsPolicy) {
  // An opened document takes preflight off, layers, pasteboard and non-printing from the session;
  // under the embedded-profile policy it names its own first profile (flag set) when it has one,
  // else the session's profile; under the working-profile policy always the session's.
  const OpenCase& c = GetParam();
  OpenModel();
  fSessionOptions->SetOptionInt(c.policy);
  fSessionOptions->SetScope(int32(PreflightLayers::kVisible));
  for (const std::string& name : c.ownProfiles) AddProfile(fDB, name);
  Stored()->SetScope(int32(PreflightLayers::kAll));
  Stored()->SetTransientFlag(kFalse);
  Send(kOpenDocumentSignal);
  InterfacePtr<IPreflightOptions> stored = Stored();
  EXPECT_EQ(stored->GetProfileName().GetUTF8String(), c.profileName) << c.name;
  EXPECT_EQ(stored->GetTransientFlag() != kFalse, c.embeddedFlag) << c.name;
  EXPECT_EQ(stored->GetScope(), 1) << c.name;
  EXPECT_TRUE(stored->GetOptionPB()) << c.name;
  EXPECT_TRUE(stored->GetOptionNp()) << c.name;
  // Without a live process the stored options change in place, with no command.
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Opening, PreflightDocResponderOpenTest,
                         ::testing::Values(OpenCase{"own_first_profile", 0, {"A", "B"}, "A", true},
                                           OpenCase{"no_own_profile", 0, {}, "Mine", false},
                                           OpenCase{"working_policy", 1, {"A"}, "Mine", false}),
                         [](const ::testing::TestParamInfo<OpenCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(PreflightDocResponderTest, ANewDocumentMadeFromAFileIsHandledAsOpened) {
  // The creation data's flag turns a new-document signal into the opened-document refresh: its own
  // "embed in new documents" choice is not overwritten and nothing is embedded.
  OpenModel();
  fSessionOptions->SetOptionEm(kTrue);
  Stored()->SetOptionEm(kFalse);
  AddProfile(fDB, "Own");
  Send(kNewDocumentSignal, true);
  EXPECT_FALSE(Stored()->GetOptionEm());
  EXPECT_EQ(Stored()->GetProfileName().GetUTF8String(), "Own");
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{});
}

TEST_F(PreflightDocResponderTest, ALiveProcessLearnsOfTheRefreshThroughTheOptionsCommand) {
  // With a live process the refreshed options go through the document's set-options command.
  OpenModel();
  Record().liveProcessIndex = 0;
  ProcessLog().clear();
  Send(kOpenDocumentSignal);
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{"cmd:SetDocumentOptions"});
  EXPECT_EQ(Stored()->GetProfileName().GetUTF8String(), "Mine");
}

TEST_F(PreflightDocResponderTest, APageRangeSignalNamesEveryPage) {
  // The page-range signal stores the name of all the document's pages as the range text.
  OpenModel();
  Stored()->SetTransientText(QRString("x"));
  ASSERT_EQ(hostdoc::NewPage(fDB, kInvalidUID, -1, nullptr), kSuccess);
  // The host joins the roman-numbered first page and the pages after it into one run.
  EXPECT_EQ(Stored()->GetTransientText().GetUTF8String(), "i-4");
}

TEST_F(PreflightDocResponderTest, SavingReachesThePreflightManager) {
  // A save as reaches the preflight manager, whose record of the document moves to the new file and
  // keeps the document's number; a plain save afterwards keeps both.
  NewDocument();
  InterfacePtr<IPreflightManager> manager(GetExecutionContextSession(), kPreflightManagerIID);
  const uint32 number = manager->GetDocumentIDOf(fDoc);
  ASSERT_NE(number, 0u);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("live-responder-" + std::to_string(::getpid()) + ".qdoc");
  ASSERT_TRUE(hostdoc::SaveDocumentAs(fDoc, QLFile(file.string())).ok());
  EXPECT_EQ(manager->GetDocumentFile(number).GetPathString(), file.string());
  ASSERT_TRUE(hostdoc::SaveDocument(fDoc).ok());
  EXPECT_EQ(manager->GetDocumentFile(number).GetPathString(), file.string());
  EXPECT_EQ(manager->GetDocumentIDOf(fDoc), number);
  std::filesystem::remove(file);
}

TEST_F(PreflightDocResponderTest, TheCloseSignalDetachesTheDocumentsObservers) {
  // After the close signal the content observer no longer hears the document's edits.
  OpenModel();
  Record().invalidated.clear();
  ASSERT_EQ(hostdoc::SetPageSize(fDB, QRPageSize(800, 600)), kSuccess);
  EXPECT_EQ(Record().invalidated.size(), 1u);
  Send(kCloseDocumentSignal);
  Record().invalidated.clear();
  ASSERT_EQ(hostdoc::SetPageSize(fDB, QRPageSize(700, 600)), kSuccess);
  EXPECT_EQ(Record().invalidated.size(), 0u);
}

}  // namespace
