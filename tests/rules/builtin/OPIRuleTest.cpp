// The OPI rule over the drawn artwork of the placed-files example: the OPI context the host's
// markers open and the EPS mark whose paint carries OPI data of a proxy are reported, nothing else
// of the spread's artwork is; the report names the two objects under its criteria.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "RuleTestSession.h"
#include "engine/IPreflightExpansionHelper.h"
#include "host/Binder.h"
#include "host/IDataBase.h"
#include "host/IServiceRegistry.h"
#include "host/ISpreadList.h"
#include "host/Session.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkOPIContext.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "objectmodel/native/ObjectInstanceData.h"

namespace builtintest {
namespace {

constexpr ClassID kArtworkServiceBoss{80661};

// Collects every child offered; everything is wanted and every object has its node.
class CollectingHelper final : public IPreflightExpansionHelper {
 public:
  explicit CollectingHelper(IPreflightOptions* options) : fOptions(options) {}
  void SetCurrent(const PreflightObjectID& id) { fCurrent = id; }
  std::vector<PreflightObjectID> children;
  IPreflightProcess* GetProcess() const override { return nullptr; }
  IPreflightOptions* QueryProcessOptions() const override {
    return InterfacePtr<IPreflightOptions>::Share(fOptions).forget();
  }
  const PreflightObjectID* GetCurrentObjectID() const override { return &fCurrent; }
  IPreflightObject* GetCurrentObjectBoss() override { return nullptr; }
  IDataBase* GetTargetDocument() override { return nullptr; }
  bool IsClassWanted(ClassID) const override { return true; }
  bool HasNode(const PreflightObjectID&) const override { return true; }
  uint32 AddChild(const PreflightObjectID& child, bool) override {
    children.push_back(child);
    return ExpansionResult::kNodeCreated;
  }
  uint32 AddChildSecondary(const PreflightObjectID& child) override { return AddChild(child, false); }
  void Postpone(const IQRUnknown*, uint32) override {}
  bool Finish(bool* isLive) override {
    if (isLive) *isLive = true;
    return false;
  }

 private:
  IPreflightOptions* fOptions;
  PreflightObjectID fCurrent;
};

class OPIRuleTest : public RuleTest {};

TEST_F(OPIRuleTest, TheExamplesOPIImageIsReported) {
  // The plug-in starts its graphics client when it loads; this session registers its parts alone.
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
  IDocument* doc = OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/placed/placed.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  InterfacePtr<IPreflightObjectModelService> service(
      static_cast<IPreflightObjectModelService*>(registry->QueryServiceProviderByClassID(
          kPreflightObjectModelService, kArtworkServiceBoss, kPreflightObjectModelServiceIID)));
  ASSERT_TRUE(service);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<ISpreadList> spreads(
      static_cast<ISpreadList*>(db->Instantiate(db->GetRootUID(), kSpreadListIID)));
  ASSERT_TRUE(spreads);
  InterfacePtr<IPreflightOptions> options = Options();
  CollectingHelper helper(options.get());
  std::vector<PreflightObjectID> all;
  for (int32 s = 0; s < spreads->GetSpreadCount(); ++s)
    all.push_back(ID(doc, kOTSpread, spreads->GetNthSpreadUID(s).Get()));
  for (size_t i = 0; i < all.size(); ++i) {
    helper.children.clear();
    helper.SetCurrent(all[i]);
    service->IterateChildren(&helper);
    all.insert(all.end(), helper.children.begin(), helper.children.end());
  }
  std::vector<PreflightObjectID> visited;
  for (const PreflightObjectID& id : all)
    if (id.GetClassID() == kOTArtworkMark || id.GetClassID() == kOTArtworkContext) visited.push_back(id);
  ASSERT_GT(visited.size(), 10u);
  // The model answers for each context what the context's object answers, without making it; for
  // a mark, and for a context of a tree it never made, it has no answer.
  int opiContexts = 0;
  for (const PreflightObjectID& id : visited) {
    const std::optional<bool> told = artwork::IsOPIContextNode(id);
    if (id.GetClassID() != kOTArtworkContext) {
      EXPECT_FALSE(told.has_value());
      continue;
    }
    InterfacePtr<IPreflightObject> object(service->CreatePreflightObject(id));
    InterfacePtr<IPreflightArtworkOPIContext> opi(object.get(), kPreflightArtworkOPIContextIID);
    ASSERT_TRUE(opi);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(*told, opi->IsOPIContext());
    opiContexts += *told;
  }
  EXPECT_EQ(opiContexts, 1);
  EXPECT_FALSE(artwork::IsOPIContextNode(objectinstance::MakeArtworkObjectID(
                                             kOTArtworkContext, visited.front().GetDocumentID(), {999999, 4}))
                   .has_value());
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_OPI");
  ASSERT_TRUE(rule);
  EXPECT_EQ(Visitor(rule.get())->GetObjectTypesToVisit(),
            (ZorpVector<ClassID>{kOTArtworkContext, kOTArtworkMark}));
  const std::vector<RecordFacts> records = VisitAll(rule.get(), visited);
  EXPECT_EQ(records, (std::vector<RecordFacts>{{kSubpartNone.Get(), {}, ""}, {kSubpartNone.Get(), {}, ""}}));
  const std::string tree = Aggregate(rule.get(), doc, visited);
  EXPECT_EQ(tree.substr(0, tree.find('\n')), "OPI");
  EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), 3) << tree;
  EXPECT_NE(tree.find("low-resolution proxy"), std::string::npos) << tree;
}

}  // namespace
}  // namespace builtintest
