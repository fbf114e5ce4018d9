// Tests of the object-model registry with fake object-model services: owners of types, names, the
// two hierarchies with their ancestor closures, routing of per-object requests, and expansion.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightObjectModel.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Runs the plug-in's real object-model registry against fake services whose answers come from
// tables. A test fills Facts() with one table per service class, calls Start with the classes to
// register, and then questions fModel. All fake services share one implementation, which finds its
// table by the class it was created as. The tables have to be filled before Start, since that also
// runs the model's Startup. Expansion calls are logged in Expanded(), and TearDown empties both
// statics so that no test sees another's data.
constexpr ImplementationID kFakeServiceImpl{0x7F200001};
constexpr ImplementationID kFakeServiceSPImpl{0x7F200002};
constexpr ClassID kRegistryBoss{0x7F200010};
constexpr ClassID kServiceA{0x7F200011};
constexpr ClassID kServiceB{0x7F200012};
constexpr ClassID kServiceC{0x7F200013};

// Small type codes keep the tables readable.
constexpr ClassID T(uint32 n) { return ClassID{n}; }

// What one fake service reports. An edge of the type hierarchy can be told from either end: A
// lists 3 among the children of 2, while B names 3 as the parent of 10, a type A doesn't know. A
// type missing from a map gives an empty answer, not an error.
struct ServiceFacts {
  std::vector<ClassID> types;
  std::map<ClassID, std::string> names;
  // Kept apart from types, because a service can claim a type without placing it: B claims 4 but
  // lists only 10 here.
  std::vector<ClassID> hierarchy;
  std::map<ClassID, std::vector<ClassID>> children;
  std::map<ClassID, std::vector<ClassID>> parents;
  // The types this service helps to expand. They need not be its own: B visits 2, which only A
  // claims.
  std::vector<ClassID> visits;
  std::map<ClassID, std::vector<ClassID>> visitChildren;
  std::string description;
  std::string subpart;  // the name this service gives every subpart
};

// Lives as long as the program, not the test, so TearDown has to clear it.
std::map<ClassID, ServiceFacts>& Facts() {
  static std::map<ClassID, ServiceFacts> facts;
  return facts;
}
// Which services expanded, in order.
std::vector<ClassID>& Expanded() {
  static std::vector<ClassID> calls;
  return calls;
}

class FakeService : public CQRUnknown<IPreflightObjectModelService> {
 public:
  using CQRUnknown::CQRUnknown;
  // The object's class is the key to its table. Looking it up with [] adds empty facts for a class
  // that has none, so such a service claims nothing.
  const ServiceFacts& F() const { return Facts()[::GetClass(this)]; }
  // Replaces what the list held, as the other list getters here do; joining the answers of several
  // services is left to the registry.
  void GetObjectTypes(std::vector<ClassID>* out) const override { *out = F().types; }
  bool IsObjectValid(const PreflightObjectID&) const override { return true; }
  IPreflightObject* CreatePreflightObject(const PreflightObjectID&) const override { return nullptr; }
  void GetObjectTypeName(WideString* out, ClassID type) const override {
    auto it = F().names.find(type);
    *out = WideString(it == F().names.end() ? "" : it->second);
  }
  void GetHierarchyTypes(std::vector<ClassID>* out) const override { *out = F().hierarchy; }
  void GetChildTypes(std::vector<ClassID>* out, ClassID type) const override {
    *out = Find(F().children, type);
  }
  void GetParentTypes(std::vector<ClassID>* out, ClassID type) const override {
    *out = Find(F().parents, type);
  }
  void GetVisitTypes(std::vector<ClassID>* out) const override { *out = F().visits; }
  void GetVisitChildTypes(std::vector<ClassID>* out, ClassID type) const override {
    *out = Find(F().visitChildren, type);
  }
  // Logs the class of the service and adds no children to the helper. The log then shows which
  // services were asked, and in what order.
  void IterateChildren(IPreflightExpansionHelper*) override { Expanded().push_back(::GetClass(this)); }
  void HandleDocumentClosed(IDocument*) override {}
  void InvalidateObject(const PreflightObjectID&) override {}
  void GetObjectDescription(QRString* out, const PreflightObjectID&) const override {
    *out = QRString(F().description);
  }
  void GetObjectIDString(QRString* out, const PreflightObjectID&) const override { *out = QRString("id"); }
  bool CanShowObject(const PreflightObjectID&) const override { return true; }
  bool ShowObject(const PreflightObjectID&) const override { return true; }
  void GetObjectPageString(QRString* out, const PreflightObjectID&) const override { *out = QRString("1"); }
  void GetSubpartName(QRString* out, ClassID) const override { *out = QRString(F().subpart); }

 private:
  // Uses find because the map is const and a lookup must not add an entry. The result is a copy,
  // so a missing type can give a fresh empty list.
  static std::vector<ClassID> Find(const std::map<ClassID, std::vector<ClassID>>& m, ClassID t) {
    auto it = m.find(t);
    return it == m.end() ? std::vector<ClassID>{} : it->second;
  }
};

class FakeServiceSP : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override { *name = QRString("FakeObjectModelSP"); }
  // Gives the ID both as the result and through the pointer, which may be null.
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kPreflightObjectModelService;
    return kPreflightObjectModelService;
  }
};

// A helper that only names the object it expands.
class FixedHelper final : public IPreflightExpansionHelper {
 public:
  // Only the type varies. The fakes ignore the rest of the ID, so fixed values and a null database
  // are enough.
  explicit FixedHelper(ClassID type) : fObject(type, 1, 0, nullptr) {}
  IPreflightProcess* GetProcess() const override { return nullptr; }
  IPreflightOptions* QueryProcessOptions() const override { return nullptr; }
  const PreflightObjectID* GetCurrentObjectID() const override { return &fObject; }
  IPreflightObject* GetCurrentObjectBoss() override { return nullptr; }
  IDataBase* GetTargetDocument() override { return nullptr; }
  bool IsClassWanted(ClassID) const override { return true; }
  bool HasNode(const PreflightObjectID&) const override { return false; }
  uint32 AddChild(const PreflightObjectID&, bool) override { return 0; }
  uint32 AddChildSecondary(const PreflightObjectID&) override { return 0; }
  void Postpone(const IQRUnknown*, uint32) override {}
  bool Finish(bool*) override { return false; }

 private:
  PreflightObjectID fObject;
};

// Walks the linked list of the plug-in's factory records and returns the first with this ID, or
// null, which Start checks before it uses the record.
const preflight::ImplementationFactoryRecord* FindRecord(ImplementationID impl) {
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next)
    if (r->implementationID == impl.Get()) return r;
  return nullptr;
}

class PreflightObjectModelTest : public ::testing::Test {
 protected:
  // Starts the session with the services whose facts are set (in this order of registration).
  void Start(const std::vector<ClassID>& services) {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    const preflight::ImplementationFactoryRecord* r = FindRecord(kPreflightObjectModelImpl);
    ASSERT_TRUE(r);
    hostkernel::DefinitionSet set;
    set.source = "object-model registry test";
    // Copies the create and destroy functions and the size from the plug-in's own record, so the
    // registry under test is the real one while the services around it are fakes.
    hostkernel::ImplementationRecord model;
    model.id = kPreflightObjectModelImpl;
    model.create = r->create;
    model.destroy = r->destroy;
    model.size = r->size;
    model.plugin = kVeluPluginID;
    set.implementations.push_back(model);
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeService>(kFakeServiceImpl, "FakeService"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FakeServiceSP>(kFakeServiceSPImpl, "FakeServiceSP"));
    set.classes.push_back(
        {kRegistryBoss, "RegistryBoss", {}, {{kPreflightObjectModelIID, kPreflightObjectModelImpl}}});
    // The classes differ only in their ID, which is what FakeService uses to pick its table. The
    // order of this loop is the order of registration, which decides who owns a shared type: with
    // {A, B}, B owns type 4.
    for (ClassID s : services)
      set.classes.push_back({s,
                             "Service" + std::to_string(s.Get()),
                             {},
                             {{IZorpServiceProvider::kDefaultIID, kFakeServiceSPImpl},
                              {kPreflightObjectModelServiceIID, kFakeServiceImpl}}});
    // The definitions go in while startup is still open; FinishStartup then ends it, and only
    // after that is the model created.
    hostkernel::Status st = hostkernel::ApplyDefinitions(std::move(set));
    ASSERT_TRUE(st.ok()) << st.message;
    st = hostkernel::FinishStartup();
    ASSERT_TRUE(st.ok()) << st.message;
    fModel.reset(static_cast<IPreflightObjectModel*>(CreateObject(kRegistryBoss, kPreflightObjectModelIID)));
    ASSERT_TRUE(fModel);
    fModel->Startup();
  }
  void TearDown() override {
    // Start can return early on a failed check, so the model may be null. After the shutdown test
    // this is a second Shutdown on the same model, which it has to bear.
    if (fModel) fModel->Shutdown();
    // Released before the tables are cleared, since the services read from them.
    fModel.reset();
    Facts().clear();
    Expanded().clear();
  }
  // The start list is taken by value and the model adds to it, so the result also shows whether
  // earlier contents are kept: type 1 with {7} gives back {7}.
  std::vector<ClassID> Ancestors(ClassID t, bool visitHierarchy, std::vector<ClassID> start = {}) {
    if (visitHierarchy)
      fModel->GetAncestorTypesB(t, &start);
    else
      fModel->GetAncestorTypes(t, &start);
    return start;
  }

  // Left open so that Start can still add definitions. Declared before fModel, it is destroyed
  // after it, so the model doesn't outlive its session.
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<IPreflightObjectModel> fModel;
};

// Two models: A serves 1 (document) > 2 (spread) > 3 (page item) and 4 (story, a child of 1); B
// serves 10 (mark) under 3 by naming 3 as its parent, and a second claim on type 4.
void SetUpTwoModels() {
  ServiceFacts a;
  a.types = {T(1), T(2), T(3), T(4)};
  a.names = {{T(1), "OTDocument"}, {T(2), "OTSpread"}, {T(3), "OTPageItem"}, {T(4), "OTStory"}};
  a.hierarchy = {T(1), T(2), T(3), T(4)};
  a.children = {{T(1), {T(2), T(4)}}, {T(2), {T(3)}}};
  // Type 3 is not visited by A, although it is a child of 2 in both of A's hierarchies.
  a.visits = {T(1), T(2), T(4)};
  a.visitChildren = {{T(1), {T(2), T(4)}}, {T(2), {T(3)}}};
  a.description = "from A";
  a.subpart = "";
  ServiceFacts b;
  b.types = {T(10), T(4)};
  b.names = {{T(10), "OTArtworkMark"}, {T(4), "OTStoryB"}};
  b.hierarchy = {T(10)};
  // Joins the two models: with A's edges this gives 10 the chain 3, 2, 1.
  b.parents = {{T(10), {T(3)}}};
  b.visits = {T(2), T(10)};
  // In the visit hierarchy 10 hangs directly under 2, not under 3. Its ancestors are therefore {1,
  // 2} here but {1, 2, 3} in the type hierarchy, which lets a test tell the two apart.
  b.visitChildren = {{T(2), {T(10)}}};
  b.description = "from B";
  b.subpart = "kSubpartFill";
  Facts()[kServiceA] = a;
  Facts()[kServiceB] = b;
}

TEST_F(PreflightObjectModelTest, TheLaterServiceOwnsASharedTypeAndBothVisitIt) {
  // Type 4 is claimed by both: B, registered later, owns it (its name and description win); type 2
  // is visited by both, in registration order.
  SetUpTwoModels();
  Start({kServiceA, kServiceB});
  WideString name;
  fModel->GetObjectTypeName(&name, T(4));
  EXPECT_EQ(name.GetUTF8String(), "OTStoryB");
  QRString description;
  fModel->GetObjectDescription(&description, PreflightObjectID(T(4), 1, 0, nullptr));
  EXPECT_EQ(description.GetUTF8String(), "from B");
  fModel->GetObjectDescription(&description, PreflightObjectID(T(2), 1, 0, nullptr));
  EXPECT_EQ(description.GetUTF8String(), "from A");
  FixedHelper spread(T(2));
  fModel->IterateChildren(&spread);
  EXPECT_EQ(Expanded(), (std::vector<ClassID>{kServiceA, kServiceB}));
  std::vector<ClassID> types;
  fModel->GetObjectTypes(&types);
  // A claims four types and B two, but the shared type 4 is listed once, which leaves five.
  EXPECT_EQ(types, (std::vector<ClassID>{T(1), T(2), T(3), T(4), T(10)}));
}

TEST_F(PreflightObjectModelTest, NamesAndTypesTranslateBothWaysWithNeutralAnswers) {
  // A known name gives its type, an unknown name kInvalidClass; an unknown type an empty name.
  SetUpTwoModels();
  Start({kServiceA, kServiceB});
  ClassID type;
  fModel->GetObjectTypeFromName(&type, WideString("OTSpread"));
  EXPECT_EQ(type, T(2));
  fModel->GetObjectTypeFromName(&type, WideString("OTNothing"));
  EXPECT_EQ(type, kInvalidClass);
  // Starts with a text, so the empty result proves that the call cleared it.
  WideString name("x");
  fModel->GetObjectTypeName(&name, T(99));
  EXPECT_TRUE(name.empty());
}

TEST_F(PreflightObjectModelTest, AncestorClosuresFollowBothHierarchies) {
  // Type hierarchy: 10 reaches 3, 2 and 1 (through B's parent claim); 4 reaches 1; the top adds
  // nothing and keeps what the list held. Visit hierarchy: 10 reaches 2 and 1; 3 reaches 2 and 1.
  SetUpTwoModels();
  Start({kServiceA, kServiceB});
  EXPECT_EQ(Ancestors(T(10), false), (std::vector<ClassID>{T(1), T(2), T(3)}));
  EXPECT_EQ(Ancestors(T(4), false), (std::vector<ClassID>{T(1)}));
  // Type 1 has no parents, so the 7 already in the list is all that comes back.
  EXPECT_EQ(Ancestors(T(1), false, {T(7)}), (std::vector<ClassID>{T(7)}));
  EXPECT_EQ(Ancestors(T(10), true), (std::vector<ClassID>{T(1), T(2)}));
  EXPECT_EQ(Ancestors(T(3), true), (std::vector<ClassID>{T(1), T(2)}));
  std::vector<ClassID> list;
  // Type 3 brings 2 and 1, type 4 brings 1 again; the result holds 1 once, and the types asked
  // about are not added.
  fModel->GetAncestorTypesOfList({T(3), T(4)}, &list);
  EXPECT_EQ(list, (std::vector<ClassID>{T(1), T(2)}));
  // Cleared because these calls add to the list; the earlier answer would otherwise hide a missing
  // type.
  list.clear();
  fModel->GetAncestorTypesOfListB({T(10), T(4)}, &list);
  EXPECT_EQ(list, (std::vector<ClassID>{T(1), T(2)}));
}

TEST_F(PreflightObjectModelTest, IsParentTypeAnswersOnlyForDirectParents) {
  // 2 is a direct parent of 3; 1 is a grandparent of 3 and so not a parent; B's claim makes 3 a
  // parent of 10.
  SetUpTwoModels();
  Start({kServiceA, kServiceB});
  EXPECT_TRUE(fModel->IsParentType(T(2), T(3)));
  EXPECT_FALSE(fModel->IsParentType(T(1), T(3)));
  EXPECT_TRUE(fModel->IsParentType(T(3), T(10)));
  // The relation has a direction: 3 is a child of 2, so the swapped question is false.
  EXPECT_FALSE(fModel->IsParentType(T(3), T(2)));
}

TEST_F(PreflightObjectModelTest, CyclesInAHierarchyEnd) {
  // A service that makes 1 and 2 each other's parents: the closure of each holds both and stops.
  ServiceFacts c;
  c.types = {T(1), T(2)};
  c.names = {{T(1), "OTA"}, {T(2), "OTB"}};
  c.hierarchy = {T(1), T(2)};
  // Each type lists the other as its child, which makes each the other's parent. From 1 the walk
  // reaches 2 and then 1 again, so here a type is among its own ancestors.
  c.children = {{T(1), {T(2)}}, {T(2), {T(1)}}};
  Facts()[kServiceC] = c;
  Start({kServiceC});
  EXPECT_EQ(Ancestors(T(1), false), (std::vector<ClassID>{T(1), T(2)}));
}

TEST_F(PreflightObjectModelTest, SubpartNamesComeFromTheFirstServiceThatAnswers) {
  // A names no subpart, B does: B's answer is taken.
  SetUpTwoModels();
  Start({kServiceA, kServiceB});
  QRString name;
  // The fakes ignore the subpart's ID, so the answer depends only on which service gives a text
  // that isn't empty.
  fModel->GetSubpartName(&name, ClassID{80392});
  EXPECT_EQ(name.GetUTF8String(), "kSubpartFill");
}

TEST_F(PreflightObjectModelTest, WithoutServicesEveryAnswerIsNeutral) {
  // No service: the fixed description, empty texts, false, nil, and no expansion.
  Start({});
  const PreflightObjectID object(T(2), 1, 0, nullptr);
  QRString text;
  fModel->GetObjectDescription(&text, object);
  EXPECT_EQ(text.GetUTF8String(), "[Object With No Service!]");
  // The text still holds the fixed description from the call before, so an empty result shows that
  // it was overwritten.
  fModel->GetObjectIDString(&text, object);
  EXPECT_TRUE(text.IsEmpty());
  fModel->GetObjectPageString(&text, object);
  EXPECT_TRUE(text.IsEmpty());
  fModel->GetSubpartName(&text, ClassID{80392});
  EXPECT_TRUE(text.IsEmpty());
  // A FakeService would answer true to these three, so false can't have come from one.
  EXPECT_FALSE(fModel->IsObjectValid(object));
  EXPECT_FALSE(fModel->CanShowObject(object));
  EXPECT_FALSE(fModel->ShowObject(object));
  EXPECT_EQ(fModel->CreatePreflightObject(object), nullptr);
  FixedHelper helper(T(2));
  fModel->IterateChildren(&helper);
  EXPECT_TRUE(Expanded().empty());
}

TEST_F(PreflightObjectModelTest, ShutdownReleasesTheServicesButKeepsNamesAndHierarchies) {
  // After Shutdown per-object requests find no owner, while names and ancestors still answer.
  SetUpTwoModels();
  Start({kServiceA, kServiceB});
  // The names and edges must have been taken over from the services before this point, because the
  // checks below still expect them.
  fModel->Shutdown();
  QRString text;
  fModel->GetObjectDescription(&text, PreflightObjectID(T(2), 1, 0, nullptr));
  EXPECT_EQ(text.GetUTF8String(), "[Object With No Service!]");
  WideString name;
  fModel->GetObjectTypeName(&name, T(2));
  EXPECT_EQ(name.GetUTF8String(), "OTSpread");
  EXPECT_EQ(Ancestors(T(3), false), (std::vector<ClassID>{T(1), T(2)}));
}

}  // namespace
