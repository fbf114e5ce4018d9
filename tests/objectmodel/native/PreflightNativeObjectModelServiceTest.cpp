// The native object-model service: the types it serves, their hierarchies and names, subpart names,
// and the neutral answers for types it does not serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "NativeModelTestSession.h"
#include "host/IServiceRegistry.h"
#include "host/Session.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using nativetest::NativeModelTestSession;

std::vector<uint32> Codes(const std::vector<ClassID>& types) {
  std::vector<uint32> codes;
  for (ClassID t : types) codes.push_back(t.Get());
  return codes;
}

bool Has(const std::vector<uint32>& codes, uint32 code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

class PreflightNativeObjectModelServiceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fSession.problem(), ""); }
  IPreflightObjectModelService* Service() { return fSession.Service(); }

  NativeModelTestSession fSession;
};

TEST_F(PreflightNativeObjectModelServiceTest, ServesFiftyFourTypesInAscendingOrder) {
  // The native model serves 54 types from 80385 to 80444; the artwork types and the unused codes are not
  // among them.
  std::vector<ClassID> types;
  Service()->GetObjectTypes(&types);
  const std::vector<uint32> codes = Codes(types);
  ASSERT_EQ(codes.size(), 54u);
  EXPECT_EQ(codes.front(), 80385u);
  EXPECT_EQ(codes.back(), 80444u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  for (uint32 absent : {80407u, 80410u, 80411u, 80412u, 80422u, 80425u})
    EXPECT_FALSE(Has(codes, absent)) << absent;
}

TEST_F(PreflightNativeObjectModelServiceTest, HierarchyAndVisitTypesLeaveOutTheirExceptions) {
  // The type hierarchy leaves out the graphics kinds, notes, swatches, styles and two facets; the visit
  // hierarchy leaves out only the page item with a link.
  std::vector<ClassID> types;
  Service()->GetHierarchyTypes(&types);
  const std::vector<uint32> hierarchy = Codes(types);
  EXPECT_EQ(hierarchy.size(), 54u - 14u);
  for (uint32 left : {80392u, 80393u, 80394u, 80395u, 80442u, 80444u, 80417u, 80403u, 80443u, 80404u, 80405u,
                      80406u, 80420u, 80421u})
    EXPECT_FALSE(Has(hierarchy, left)) << left;
  EXPECT_TRUE(Has(hierarchy, 80386u));

  Service()->GetVisitTypes(&types);
  const std::vector<uint32> visit = Codes(types);
  EXPECT_EQ(visit.size(), 53u);
  EXPECT_FALSE(Has(visit, 80443u));
  EXPECT_TRUE(Has(visit, 80392u));
}

TEST_F(PreflightNativeObjectModelServiceTest, NamesAndChildTypes) {
  // Each type answers its name and its children; the spread layer's visit children differ from its type
  // children.
  WideString name;
  Service()->GetObjectTypeName(&name, kOTSpreadLayer);
  EXPECT_EQ(name.GetUTF8String(), "OTSpreadLayer");
  Service()->GetObjectTypeName(&name, kOTSpelling);
  EXPECT_EQ(name.GetUTF8String(), "OTSpelling");

  std::vector<ClassID> types;
  Service()->GetChildTypes(&types, kOTSpread);
  EXPECT_EQ(Codes(types), (std::vector<uint32>{80388, 80400}));
  Service()->GetChildTypes(&types, kOTSpreadLayer);
  EXPECT_EQ(Codes(types), (std::vector<uint32>{80390}));
  Service()->GetVisitChildTypes(&types, kOTSpreadLayer);
  EXPECT_EQ(Codes(types), (std::vector<uint32>{80390, 80415, 80418, 80416, 80409, 80413}));
  Service()->GetChildTypes(&types, kOTDocument);
  EXPECT_EQ(Codes(types), (std::vector<uint32>{80387, 80388, 80389, 80431, 80441, 80433, 80434, 80435, 80436,
                                               80437, 80438, 80439}));
  Service()->GetParentTypes(&types, kOTPage);
  EXPECT_TRUE(types.empty());
}

TEST_F(PreflightNativeObjectModelServiceTest, SubpartNames) {
  // Subpart codes turn into their untranslated keys; unnamed codes and codes outside 80385..80410 give
  // nothing.
  struct Case {
    uint32 code;
    const char* key;
  };
  const Case cases[] = {{80385, "kSubpartNone"},
                        {80392, "kSubpartFill"},
                        {80400, "kSubpartCellLeftBorder"},
                        {80408, "Bullets and Numbering"},
                        {80410, "Ruby"},
                        {80388, ""},
                        {80393, ""},
                        {80384, ""},
                        {80411, ""}};
  for (const Case& c : cases) {
    QRString name("previous");
    Service()->GetSubpartName(&name, ClassID(c.code));
    EXPECT_EQ(name.GetUTF8String(), c.key) << c.code;
    if (*c.key) {
      EXPECT_TRUE(name.IsTranslatable()) << c.code;
      EXPECT_FALSE(name.HasTranslated()) << c.code;
    }
  }
}

TEST_F(PreflightNativeObjectModelServiceTest, TypesWithoutHandlerAnswerNeutrally) {
  // Artwork types and unused codes get the empty defaults of every per-object operation.
  for (uint32 code : {80411u, 80412u, 80425u, 80407u, 80422u, 90000u}) {
    const PreflightObjectID id = objectinstance::MakeUIDObjectID(ClassID(code), 1, UID(5));
    QRString text("x");
    WideString name(std::string_view("x"));
    std::vector<ClassID> types{kOTPage};
    EXPECT_FALSE(Service()->IsObjectValid(id)) << code;
    EXPECT_EQ(Service()->CreatePreflightObject(id), nullptr) << code;
    EXPECT_FALSE(Service()->CanShowObject(id)) << code;
    EXPECT_FALSE(Service()->ShowObject(id)) << code;
    Service()->GetObjectIDString(&text, id);
    EXPECT_TRUE(text.IsEmpty()) << code;
    text = QRString("x");
    Service()->GetObjectPageString(&text, id);
    EXPECT_TRUE(text.IsEmpty()) << code;
    text = QRString("x");
    Service()->GetObjectDescription(&text, id);
    EXPECT_TRUE(text.IsEmpty()) << code;
    Service()->GetObjectTypeName(&name, ClassID(code));
    EXPECT_TRUE(name.empty()) << code;
    Service()->GetChildTypes(&types, ClassID(code));
    EXPECT_TRUE(types.empty()) << code;
  }
}

TEST_F(PreflightNativeObjectModelServiceTest, ExpandsASpreadOnlyWhileItHasANode) {
  // A spread without a node in the process database is not expanded; with one, its pages are offered.
  IDocument* doc = fSession.Open("scope.qdoc");
  ASSERT_NE(doc, nullptr) << fSession.problem();
  InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
  nativetest::FakeExpansionHelper helper(Service(), options);
  helper.SetWanted({kOTPage});
  helper.SetCurrent(fSession.ID(doc, kOTSpread, 60));
  Service()->IterateChildren(&helper);
  EXPECT_TRUE(helper.children.empty());

  helper.nodes.insert(fSession.ID(doc, kOTSpread, 60));
  Service()->IterateChildren(&helper);
  EXPECT_EQ(helper.children, (std::vector<std::string>{"OTPage:61", "OTPage:62"}));
}

TEST_F(PreflightNativeObjectModelServiceTest, InvalidatingKeepsEveryAnswer) {
  // The native model keeps nothing per object: after an invalidation the object expands to the same children.
  IDocument* doc = fSession.Open("scope.qdoc");
  ASSERT_NE(doc, nullptr) << fSession.problem();
  InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
  nativetest::FakeExpansionHelper before(Service(), options);
  before.SetWanted({kOTPage, kOTSpread});
  before.SetCurrent(fSession.ID(doc, kOTDocument, 1));
  Service()->IterateChildren(&before);

  Service()->InvalidateObject(fSession.ID(doc, kOTDocument, 1));
  Service()->HandleDocumentClosed(doc);
  nativetest::FakeExpansionHelper after(Service(), options);
  after.SetWanted({kOTPage, kOTSpread});
  after.SetCurrent(fSession.ID(doc, kOTDocument, 1));
  Service()->IterateChildren(&after);
  EXPECT_EQ(after.children, before.children);
  EXPECT_EQ(after.children.size(), 7u);
}

TEST_F(PreflightNativeObjectModelServiceTest, ProviderDeclaresTheObjectModelService) {
  // The session's service registry lists the native service among the providers of 80394.
  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  ASSERT_TRUE(registry);
  ASSERT_EQ(registry->GetServiceProviderCount(kPreflightObjectModelService), 1);
  InterfacePtr<IPreflightObjectModelService> service(static_cast<IPreflightObjectModelService*>(
      registry->QueryNthServiceProvider(kPreflightObjectModelService, 0, kPreflightObjectModelServiceIID)));
  ASSERT_TRUE(service);
  std::vector<ClassID> types;
  service->GetObjectTypes(&types);
  EXPECT_EQ(types.size(), 54u);
  InterfacePtr<IZorpServiceProvider> provider(service, IZorpServiceProvider::kDefaultIID);
  QRString name;
  provider->GetName(&name);
  EXPECT_EQ(name.GetUTF8String(), "PreflightObjectModelSP");
  EXPECT_TRUE(provider->IsDefaultServiceProvider());
  EXPECT_EQ(provider->GetInstantiationPolicy(), 2);
  EXPECT_EQ(provider->GetThreadingPolicy(), ThreadingPolicy::kAnyThread);
}

// Expands the document as the process does, breadth first through the registry: the types the rules
// visit, their ancestors in the visit hierarchy (expanded) and in the type hierarchy (wanted).
std::vector<std::string> ExpandForVisitTypes(NativeModelTestSession& session, IDocument* doc,
                                             IPreflightOptions* options,
                                             const std::vector<ClassID>& visitTypes) {
  IPreflightObjectModel* model = session.Model();
  std::vector<ClassID> expand;
  model->GetAncestorTypesOfListB(visitTypes, &expand);
  std::vector<ClassID> wanted = expand;
  model->GetAncestorTypesOfList(visitTypes, &wanted);
  std::set<ClassID> wantedSet(wanted.begin(), wanted.end());
  wantedSet.insert(visitTypes.begin(), visitTypes.end());
  const std::set<ClassID> expandSet(expand.begin(), expand.end());
  const std::set<ClassID> visitSet(visitTypes.begin(), visitTypes.end());

  nativetest::FakeExpansionHelper helper(session.Service(), options);
  helper.SetWanted(wantedSet);
  std::vector<PreflightObjectID> queue{session.ID(doc, kOTDocument, 1)};
  helper.nodes.insert(queue.front());
  std::vector<std::string> visited;
  for (size_t next = 0; next < queue.size(); ++next) {
    helper.SetCurrent(queue[next]);
    const size_t before = helper.accepted.size();
    model->IterateChildren(&helper);
    for (size_t i = before; i < helper.accepted.size(); ++i) {
      const PreflightObjectID child = helper.accepted[i];
      const bool seen = std::find(queue.begin(), queue.end(), child) != queue.end();
      if (!seen && expandSet.count(child.GetClassID())) queue.push_back(child);
      if (visitSet.count(child.GetClassID()) &&
          std::find(visited.begin(), visited.end(), nativetest::Describe(child)) == visited.end())
        visited.push_back(nativetest::Describe(child));
    }
  }
  return visited;
}

TEST_F(PreflightNativeObjectModelServiceTest, ExpansionReachesTheVisitedTypesOnly) {
  // Driven through the registry, a document expands only along the types that lead to the visited
  // ones: page items in scope for a page-item rule, pages for a page rule, the layers for a layer rule.
  IDocument* doc = fSession.Open("scope.qdoc");
  ASSERT_NE(doc, nullptr) << fSession.problem();
  InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
  options->SetScope(int32(PreflightLayers::kVisibleAndPrintable));
  struct Case {
    std::vector<ClassID> visit;
    std::vector<std::string> visited;
  };
  const Case cases[] = {
      {{kOTPageItem}, {"OTPageItem:50", "OTPageItem:70", "OTPageItem:75", "OTPageItem:71", "OTPageItem:73"}},
      {{kOTPage}, {"OTPage:41", "OTPage:61", "OTPage:62", "OTPage:81"}},
      {{kOTDocumentLayer}, {"OTDocumentLayer:30", "OTDocumentLayer:31", "OTDocumentLayer:32"}},
      {{kOTSwatchList, kOTSpelling}, {"OTSpelling:1", "OTSwatchList:1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandForVisitTypes(fSession, doc, options, c.visit), c.visited);
}

TEST_F(PreflightNativeObjectModelServiceTest, DescriptionsGoThroughTheRegistry) {
  // The registry routes descriptions and identifier strings of native types to the native service.
  IDocument* doc = fSession.Open("scope.qdoc");
  ASSERT_NE(doc, nullptr) << fSession.problem();
  QRString text;
  fSession.Model()->GetObjectDescription(&text, fSession.ID(doc, kOTSpread, 60));
  EXPECT_EQ(text.GetUTF8String(), "Spread 2-3");
  fSession.Model()->GetObjectDescription(&text, fSession.ID(doc, kOTPage, 41));
  EXPECT_EQ(text.GetUTF8String(), "Page 1");
  fSession.Model()->GetObjectIDString(&text, fSession.ID(doc, kOTPageItem, 70));
  EXPECT_EQ(text.GetUTF8String(), "OCL80390:70");
  fSession.Model()->GetObjectPageString(&text, fSession.ID(doc, kOTPageItem, 71));
  EXPECT_EQ(text.GetUTF8String(), "3");
  EXPECT_TRUE(fSession.Model()->IsObjectValid(fSession.ID(doc, kOTPageItem, 70)));
  EXPECT_FALSE(fSession.Model()->IsObjectValid(fSession.ID(doc, kOTPageItem, 999)));
}

}  // namespace
