/*
 * Runs a preflight rule over the marks that a document's spreads draw. Run opens a fragment, makes
 * the rule and sets its data, then asks Marks for the objects to visit. Marks filters what Expand
 * finds by walking down from the spreads through the object-model service, which hands children
 * back through a helper that stores them. WithoutObjectNames and ExpectRecordsNear make the
 * resulting trees and records comparable.
 */
#include "ArtworkRuleTestSupport.h"

#include <gtest/gtest.h>

#include "engine/IPreflightExpansionHelper.h"
#include "host/Binder.h"
#include "host/IDataBase.h"
#include "host/IServiceRegistry.h"
#include "host/ISpreadList.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelService.h"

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
  // Points into the helper itself, so what a caller reads through it changes at the next
  // SetCurrent.
  const PreflightObjectID* GetCurrentObjectID() const override { return &fCurrent; }
  IPreflightObject* GetCurrentObjectBoss() override { return nullptr; }
  IDataBase* GetTargetDocument() override { return nullptr; }
  bool IsClassWanted(ClassID) const override { return true; }
  bool HasNode(const PreflightObjectID&) const override { return true; }
  uint32 AddChild(const PreflightObjectID& child, bool) override {
    children.push_back(child);
    return ExpansionResult::kNodeCreated;
  }
  // Secondary children join the same list, so Expand walks them like the others.
  uint32 AddChildSecondary(const PreflightObjectID& child) override { return AddChild(child, false); }
  void Postpone(const IQRUnknown*, uint32) override {}
  bool Finish(bool* isLive) override {
    if (isLive) *isLive = true;
    return false;
  }

 private:
  // Borrowed: the InterfacePtr in Expand is declared before the helper and so outlives it.
  IPreflightOptions* fOptions;
  PreflightObjectID fCurrent;
};

}  // namespace

// Turns "  Text frame | Problem: x" into "  * | Problem: x": the indent and everything from the
// first " | " stay. A last line without a line break gains one.
std::string WithoutObjectNames(const std::string& tree) {
  std::string out;
  size_t start = 0;
  while (start < tree.size()) {
    size_t end = tree.find('\n', start);
    if (end == std::string::npos) end = tree.size();
    const std::string line = tree.substr(start, end - start);
    const size_t info = line.find(" | ");
    const size_t indent = line.find_first_not_of(' ');
    // Lines with no " | ", such as a criteria heading, keep their text.
    if (info == std::string::npos || indent == std::string::npos)
      out += line;
    else
      out += line.substr(0, indent) + "*" + line.substr(info);
    out += "\n";
    start = end + 1;
  }
  return out;
}

void ArtworkRuleTest::SetUp() {
  RuleTest::SetUp();
  // The plug-in starts its graphics client when it loads; this session registers its parts alone.
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
}

// Returns the spreads first, then their descendants level by level. Repeats are not removed, so an
// object offered twice is listed and expanded twice.
std::vector<PreflightObjectID> ArtworkRuleTest::Expand(IDocument* document) {
  std::vector<PreflightObjectID> all;
  if (!document) return all;
  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  InterfacePtr<IPreflightObjectModelService> service(
      static_cast<IPreflightObjectModelService*>(registry->QueryServiceProviderByClassID(
          kPreflightObjectModelService, kArtworkServiceBoss, kPreflightObjectModelServiceIID)));
  EXPECT_TRUE(service) << "no artwork object-model service";
  if (!service) return all;
  IDataBase* db = document->GetDocDataBase();
  InterfacePtr<ISpreadList> spreads(
      static_cast<ISpreadList*>(db->Instantiate(db->GetRootUID(), kSpreadListIID)));
  if (!spreads) return all;
  InterfacePtr<IPreflightOptions> options = Options();
  CollectingHelper helper(options.get());
  for (int32 s = 0; s < spreads->GetSpreadCount(); ++s)
    all.push_back(ID(document, kOTSpread, spreads->GetNthSpreadUID(s).Get()));
  // The list is also the work queue: it grows inside the loop, so the size is read anew each time
  // and an index is used, since insertion can invalidate iterators.
  for (size_t i = 0; i < all.size(); ++i) {
    // The helper is reused, so children left from the previous object would be added again.
    helper.children.clear();
    helper.SetCurrent(all[i]);
    service->IterateChildren(&helper);
    all.insert(all.end(), helper.children.begin(), helper.children.end());
  }
  return all;
}

std::vector<PreflightObjectID> ArtworkRuleTest::Marks(IDocument* document) {
  std::vector<PreflightObjectID> marks;
  for (const PreflightObjectID& id : Expand(document))
    if (id.GetClassID() == kOTArtworkMark) marks.push_back(id);
  return marks;
}

void ExpectRecordsNear(const std::vector<RecordFacts>& got, const std::vector<RecordFacts>& expected,
                       double tolerance) {
  // The size assertions leave the function before the loops could index past the shorter vector.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code, expected[i].code);
    EXPECT_EQ(got[i].detail, expected[i].detail);
    ASSERT_EQ(got[i].reals.size(), expected[i].reals.size());
    for (size_t j = 0; j < got[i].reals.size(); ++j)
      EXPECT_NEAR(got[i].reals[j], expected[i].reals[j], tolerance);
  }
}

std::vector<RecordFacts> ArtworkRuleTest::Run(const char* ruleID, const std::string& fragment,
                                              const RuleDataList& data, std::string* tree) {
  IDocument* doc = OpenFragment(fragment);
  // ASSERT_TRUE needs a void function, hence the check followed by a return.
  EXPECT_TRUE(doc);
  if (!doc) return {};
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(ruleID);
  if (!rule) return {};
  for (const auto& [key, value] : data) SetData(rule.get(), key, value);
  const std::vector<PreflightObjectID> marks = Marks(doc);
  // Without this, a fragment that draws nothing would pass a case expecting no records.
  EXPECT_FALSE(marks.empty());
  if (tree) *tree = Aggregate(rule.get(), doc, marks);
  return VisitAll(rule.get(), marks);
}

}  // namespace builtintest
