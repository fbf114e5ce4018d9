// The document observer: a document's options keep naming a profile that exists as profiles are
// renamed, removed, embedded and unembedded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LiveTestSupport.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightSettingsChangeInfo.h"
#include "engine/PreflightGlobalObserver.h"
#include "host/IDocument.h"
#include "host/ISubject.h"
#include "plugin/PreflightGlobals.h"

namespace {

using enginetest::ProcessLog;

// One settings change as the settings observers broadcast it.
class Change : public IPreflightSettingsChangeInfo {
 public:
  uint32 GetKind() const override { return kind; }
  void GetChange(uint32* out) const override { *out = 80441; }
  bool GetFlag() const override { return object == nullptr; }
  void* GetObject() const override { return object; }
  void GetObjectRef(UIDRef* out) const override { *out = ref; }
  QRString GetOldValue() const override { return QRString(oldValue); }
  QRString GetNewValue() const override { return QRString(newValue); }

  uint32 kind = 0;
  void* object = nullptr;
  UIDRef ref;
  std::string oldValue, newValue;
};

class PreflightDocObserverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fSession.problem(), "");
    fHub.reset(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightOptions> session(fHub->QueryPreflightOptions(nullptr));
    session->SetProfileName(QRString("Mine"));
    session->SetOptionInt(int32(PreflightProfilePolicy::kWorkingProfile));
    fSessionDB = GetExecutionContextSession()->GetWorkspaceDataBase();
    fMine = AddProfile(fSessionDB, "Mine");
    fOther = AddProfile(fSessionDB, "Other");
    AddProfile(fSessionDB, preflight::DefaultProfileNameKey().GetUTF8String());
    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::OpenDocument(livetest::ModelDocument(), hostdoc::OpenMode::kNormal, &raw).ok());
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
    fOwn = AddProfile(fDB, "Own");
    UseProfile("Mine", false);
    ProcessLog().clear();
  }
  void TearDown() override {
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }

  // A profile in the database's list, made in that database so that it has a UID there.
  UIDRef AddProfile(IDataBase* db, const std::string& name) {
    InterfacePtr<IPreflightProfileManager> list(fHub->QueryProfileManager(db == fSessionDB ? nullptr : db));
    InterfacePtr<IPreflightProfile> p(static_cast<IPreflightProfile*>(
        CreateObject(db, enginetest::kFakeProfileBoss, kPreflightProfileIID)));
    EXPECT_TRUE(list && p);
    if (!list || !p) return UIDRef();
    p->SetName(QRString(name));
    list->AddProfile(p, list->GetProfileCount());
    return ::GetUIDRef(p);
  }
  void UseProfile(const std::string& name, bool embedded) {
    InterfacePtr<IPreflightOptions> stored(fHub->QueryPreflightOptions(fDB));
    stored->SetProfileName(QRString(name));
    stored->SetTransientFlag(embedded);
  }
  // The profile the document's options name, with "*" when embedded.
  std::string Named() {
    InterfacePtr<IPreflightOptions> stored(fHub->QueryPreflightOptions(fDB));
    return stored->GetProfileName().GetUTF8String() + (stored->GetTransientFlag() ? "*" : "");
  }
  void Broadcast(Change& change, ChangeID message = kPreflightSettingsChangedMessage) {
    InterfacePtr<ISubject> subject(fHub->QueryWorkspaceSubject(nullptr));
    subject->Change(message, kPreflightSettingsProtocol, &change);
  }

  livetest::LiveTestSession fSession;
  InterfacePtr<IPreflightUtils> fHub;
  IDataBase* fSessionDB = nullptr;
  UIDRef fMine, fOther, fOwn;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
};

TEST_F(PreflightDocObserverTest, ARenameOfTheDocumentsProfileRenamesItsOptions) {
  // The session profile the document uses is renamed: the options follow, in place (no command),
  // for the plain, undone and redone messages alike.
  Change c;
  c.kind = 1;
  c.ref = fMine;
  c.oldValue = "Mine";
  c.newValue = "Renamed";
  Broadcast(c);
  EXPECT_EQ(Named(), "Renamed");
  c.oldValue = "Renamed";
  c.newValue = "Mine";
  Broadcast(c, kPreflightSettingsUndoneMessage);
  EXPECT_EQ(Named(), "Mine");
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{});
}

TEST_F(PreflightDocObserverTest, ARenameElsewhereLeavesTheOptionsAlone) {
  // A same-named profile embedded in the document is renamed while the options name the session's,
  // and a session profile is renamed while the options name an embedded one: nothing changes.
  Change c;
  c.kind = 1;
  c.ref = fOwn;
  c.oldValue = "Mine";
  c.newValue = "Renamed";
  Broadcast(c);
  EXPECT_EQ(Named(), "Mine");
  UseProfile("Mine", true);
  c.ref = fMine;
  Broadcast(c);
  EXPECT_EQ(Named(), "Mine*");
}

TEST_F(PreflightDocObserverTest, ARenameWithoutOldNameComparesTheProfilesCurrentName) {
  // With no old name the profile's own name at the reference stands in for it.
  Change c;
  c.kind = 1;
  c.ref = fMine;
  c.newValue = "Renamed";
  Broadcast(c);
  EXPECT_EQ(Named(), "Renamed");
}

TEST_F(PreflightDocObserverTest, RemovingTheWorkingProfileSwitchesToTheDefaultProfile) {
  // The document uses the working profile, which is about to go: the default profile takes its place,
  // through the options command.
  Change c;
  c.kind = 6;
  c.ref = fMine;
  c.oldValue = "Mine";
  Broadcast(c);
  EXPECT_EQ(Named(), preflight::DefaultProfileNameKey().GetUTF8String());
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{"cmd:SetDocumentOptions"});
}

TEST_F(PreflightDocObserverTest, RemovingAnotherUsedProfileSwitchesToTheWorkingProfile) {
  // The document uses a session profile other than the working one: it switches to the working one.
  UseProfile("Other", false);
  Change c;
  c.kind = 6;
  c.ref = fOther;
  c.oldValue = "Other";
  Broadcast(c);
  EXPECT_EQ(Named(), "Mine");
}

TEST_F(PreflightDocObserverTest, AnEmbeddedProfileRemovedFromThisDocumentFallsBackToTheWorkingProfile) {
  // Kind 9 for this document while its options name an embedded profile: the working profile, not
  // embedded; for another database, or with the flag clear, nothing happens.
  UseProfile("Own", true);
  Change c;
  c.kind = 9;
  c.object = fSessionDB;
  c.ref = fOwn;
  Broadcast(c);
  EXPECT_EQ(Named(), "Own*");
  c.object = fDB;
  Broadcast(c);
  EXPECT_EQ(Named(), "Mine");
  UseProfile("Other", false);
  Broadcast(c);
  EXPECT_EQ(Named(), "Other");
}

TEST_F(PreflightDocObserverTest, AReplacingEmbedNamesTheDocumentsFirstProfileWithoutTheFlag) {
  // Kind 10 for this document: the name of its first own profile, embedded flag clear.
  UseProfile("Mine", true);
  Change c;
  c.kind = 10;
  c.object = fDB;
  c.ref = fOwn;
  Broadcast(c);
  EXPECT_EQ(Named(), "Own");
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{"cmd:SetDocumentOptions"});
}

TEST_F(PreflightDocObserverTest, OtherKindsAndMessagesLeaveTheOptionsAlone) {
  // Kinds 2, 4, 5, 7, 8 and 11 change nothing, and neither does a message the observer does not follow.
  for (uint32 kind : {2u, 4u, 5u, 7u, 8u, 11u}) {
    Change c;
    c.kind = kind;
    c.object = fDB;
    c.ref = fMine;
    c.oldValue = "Mine";
    c.newValue = "Renamed";
    Broadcast(c);
    EXPECT_EQ(Named(), "Mine") << kind;
  }
  Change rename;
  rename.kind = 1;
  rename.ref = fMine;
  rename.oldValue = "Mine";
  rename.newValue = "Renamed";
  Broadcast(rename, ChangeID{80598});
  EXPECT_EQ(Named(), "Mine");
  EXPECT_EQ(ProcessLog(), std::vector<std::string>{});
}

}  // namespace
