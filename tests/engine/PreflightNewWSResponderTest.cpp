// The new-workspace responder: a new workspace's profile list starts with the default profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "LiveTestSupport.h"
#include "document/DocumentModel.h"
#include "engine/PreflightNewWSResponder.h"
#include "host/IDocument.h"
#include "host/INewWorkspaceSignalData.h"
#include "host/ISignalMgr.h"
#include "rules/IPreflightProfileUtils.h"

namespace {

// Sends the new-workspace signal by hand and checks what it does to a workspace's profile list.
// WorkspaceFakes defines the classes this needs: a signal manager that also carries the signal
// data, a profile with a name and a description, and a list that keeps insertion positions. It
// also adds a profile factory to kUtilsBoss. The test puts the workspace reference in a static,
// the signal data hands it out, and the handling of the signal has to make a profile through the
// factory and insert it in the list. The reference must therefore be set before the signal is
// sent.
constexpr ImplementationID kTestWorkspaceDataImpl{0x7F000901};
constexpr ImplementationID kDescribedProfileImpl{0x7F000902};
constexpr ImplementationID kTestProfileUtilsImpl{0x7F000903};
constexpr ClassID kTestWorkspaceSignalMgrBoss{0x7F000910};
constexpr ClassID kDescribedProfileBoss{0x7F000911};
constexpr ImplementationID kOrderedProfileListImpl{0x7F000904};
constexpr ClassID kTestWorkspaceBoss{0x7F000912};

// Returned by reference so that the test can assign through the call. The signal data object is
// made from a class ID, which leaves no place to pass it the workspace directly.
UIDRef& NewWorkspace() {
  static UIDRef ref;
  return ref;
}

class TestWorkspaceData : public CQRUnknown<INewWorkspaceSignalData> {
 public:
  using CQRUnknown::CQRUnknown;
  UIDRef GetWorkspace() const override { return NewWorkspace(); }
};

// Only the name and the description are kept. CopyFrom and ReadWrite do nothing, so a profile of
// this kind can't be copied or saved with its values.
class DescribedProfile : public CQRUnknown<IPreflightProfile> {
 public:
  using CQRUnknown::CQRUnknown;
  QRString GetName() const override { return fName; }
  void SetName(const QRString& name) override { fName = name; }
  QRString GetDescription() const override { return fDescription; }
  void SetDescription(const QRString& description) override { fDescription = description; }
  void CopyFrom(const IPreflightProfile*) override {}
  void ReadWrite(IQRStream*, ImplementationID) override {}

 private:
  QRString fName, fDescription;
};

// Makes empty profiles in the database asked for.
class TestProfileUtils : public CQRUnknown<IPreflightProfileUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  // In this fake the other ways to get a profile give null or fail, so only CreateProfile yields
  // one.
  IPreflightProfile* CreateProfileCopy(const IPreflightProfile*, IDataBase*) override { return nullptr; }
  void CopyProfileEx(const IPreflightProfile*, IPreflightProfile*, bool, uint32*) override {}
  // Hands the database on to CreateObject, so the new profile lives there; the test checks this
  // with GetDataBase. The caller takes over the reference.
  IPreflightProfile* CreateProfile(IDataBase* db) override {
    return static_cast<IPreflightProfile*>(CreateObject(db, kDescribedProfileBoss, kPreflightProfileIID));
  }
  IPreflightProfile* CreateProfileWithAllRules(IDataBase*) override { return nullptr; }
  void DeleteProfile(const UIDRef&) override {}
  ErrorCode ExportProfileToFile(IQRUnknown*, const QLFile&) override { return kFailure; }
  IPreflightProfile* ImportProfileFromFile(const QLFile&) override { return nullptr; }
};

// A profile list that inserts where it is told.
class OrderedProfileList : public enginetest::FakeProfileManager {
 public:
  using FakeProfileManager::FakeProfileManager;
  // The index is clamped to 0 up to the current count, so with one profile held, -1 inserts before
  // it and 5 after it. Entries at or behind the position move up by one, which is what lets the
  // test tell "put first" from "appended".
  void AddProfile(const IQRUnknown* profile, int32 index) override {
    fAdded.insert(fAdded.begin() + std::clamp<int32>(index, 0, int32(fAdded.size())),
                  InterfacePtr<IPreflightProfile>(profile, kPreflightProfileIID));
  }
  int32 GetProfileCount() const override { return int32(fAdded.size()); }
  // Share takes a reference of its own and forget passes it to the caller, so the caller's release
  // leaves the entry in fAdded intact. An index outside the list gives null.
  IPreflightProfile* QueryNthProfile(int32 i) const override {
    if (i < 0 || i >= GetProfileCount()) return nullptr;
    return InterfacePtr<IPreflightProfile>::Share(fAdded[size_t(i)]).forget();
  }

 private:
  std::vector<InterfacePtr<IPreflightProfile>> fAdded;
};

hostkernel::DefinitionSet WorkspaceFakes() {
  hostkernel::DefinitionSet set;
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestWorkspaceData>(kTestWorkspaceDataImpl, "TestWorkspaceData"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DescribedProfile>(kDescribedProfileImpl, "DescribedProfile"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<TestProfileUtils>(kTestProfileUtilsImpl, "TestProfileUtils"));
  // The signal data sits on the same boss as the signal manager, so code that is handed the
  // manager can ask that object for the workspace.
  set.classes.push_back(
      {kTestWorkspaceSignalMgrBoss,
       "kTestWorkspaceSignalMgrBoss",
       {},
       {{kSignalMgrIID, kSignalMgrImpl}, {kNewWorkspaceSignalDataIID, kTestWorkspaceDataImpl}}});
  set.classes.push_back(
      {kDescribedProfileBoss, "kDescribedProfileBoss", {}, {{kPreflightProfileIID, kDescribedProfileImpl}}});
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<OrderedProfileList>(kOrderedProfileListImpl, "OrderedProfileList"));
  set.classes.push_back({kTestWorkspaceBoss,
                         "kTestWorkspaceBoss",
                         {},
                         {{kPreflightProfileManagerIID, kOrderedProfileListImpl}}});
  // An add-in puts the interface on the existing kUtilsBoss instead of defining a new class.
  set.addIns.push_back({kUtilsBoss, {{kPreflightProfileUtilsIID, kTestProfileUtilsImpl}}});
  return set;
}

TEST(PreflightNewWSResponderTest, ANewWorkspaceGetsTheDefaultProfileFirst) {
  // The new-workspace signal puts a profile named and described by the default keys, made in the
  // workspace's database, at index 0 of the workspace's list, before what the list already held.
  livetest::LiveTestSession session(WorkspaceFakes());
  ASSERT_EQ(session.problem(), "");
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  // A workspace made in the document's database stands for the new one.
  InterfacePtr<IPreflightProfileManager> list(static_cast<IPreflightProfileManager*>(
      CreateObject(doc->GetDocDataBase(), kTestWorkspaceBoss, kPreflightProfileManagerIID)));
  ASSERT_TRUE(list);
  const UIDRef workspace = ::GetUIDRef(list);
  // Made without a database, unlike the default profile, which is expected in the workspace's
  // database.
  InterfacePtr<IPreflightProfile> earlier(
      static_cast<IPreflightProfile*>(CreateObject(kDescribedProfileBoss, kPreflightProfileIID)));
  earlier->SetName(QRString("Earlier"));
  list->AddProfile(earlier, 0);

  // GetWorkspace reads this while the signal is handled, so it has to be set before SendSignal.
  NewWorkspace() = workspace;
  InterfacePtr<ISignalMgr> mgr(
      static_cast<ISignalMgr*>(CreateObject(kTestWorkspaceSignalMgrBoss, kSignalMgrIID)));
  ASSERT_TRUE(mgr);
  EXPECT_EQ(mgr->SendSignal(kNewWorkspaceSignal, ISignalMgr::kReachAll), kSuccess);

  // Stops the test on a wrong count, because QueryNthProfile would give null for a missing entry
  // and the lines below dereference it.
  ASSERT_EQ(list->GetProfileCount(), 2);
  InterfacePtr<IPreflightProfile> first(list->QueryNthProfile(0));
  EXPECT_EQ(first->GetName().GetUTF8String(), "kDefaultProfileName");
  EXPECT_EQ(first->GetDescription().GetUTF8String(), "kDefaultProfileDescription");
  EXPECT_EQ(::GetDataBase(first), workspace.GetDataBase());
  InterfacePtr<IPreflightProfile> second(list->QueryNthProfile(1));
  EXPECT_EQ(second->GetName().GetUTF8String(), "Earlier");
  doc.reset();
  hostdoc::CloseAllDocuments();
}

}  // namespace
