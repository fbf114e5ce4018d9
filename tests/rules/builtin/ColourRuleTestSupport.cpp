// The colour rule tests' fixture.
#include "ColourRuleTestSupport.h"

#include <algorithm>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "host/Binder.h"
#include "host/Session.h"
#include "rules/PreflightVisitInfo.h"

namespace builtintest {

// Runs one rule over a document built from a JSON fragment and returns what it recorded, either as
// plain values or as report text. Records and the fragment form of Report open the document and
// make the rule; the document is then expanded into an ExpandedSource. VisitTree visits the
// matching objects and stores each non-empty record table in that source as a result node. The
// other form of Report hands those nodes to the visitor's AggregateResults, so the visit has to
// come first and on the same source. The free functions at the end build the fragments.
void ColourRuleTest::SetUp() {
  RuleTest::SetUp();
  // A fatal assertion in the base SetUp returns only from that function, so the failure has to be
  // tested here before the session is used.
  if (HasFatalFailure()) return;
  // The plug-in starts its graphics client when it loads; this session registers its parts alone.
  ASSERT_TRUE(ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup()));
}

InterfacePtr<IPreflightRuleInfo> ColourRuleTest::MakeRuleWith(const char* ruleID,
                                                              const std::vector<RuleDataValue>& data) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(ruleID);
  if (rule)
    for (const RuleDataValue& d : data) SetData(rule.get(), d.key, d.value);
  return rule;
}

uint32 ExpandedSource::AddResultNode(IPreflightResultRecordTable* table) {
  // The map only grows, so its size gives an unused number: the first table becomes node 100, the
  // second 101.
  const uint32 node = uint32(fTables.size()) + 100;
  fTables[node] = InterfacePtr<IPreflightResultRecordTable>::Share(table);
  return node;
}

uint32 ExpandedSource::GetNodeKind(uint32 node) const {
  // Object nodes are recognised by their range and answer 2, stored tables answer 3, and a number
  // that is neither answers 0.
  if (IsObjectNode(node)) return 2;
  return fTables.count(node) ? 3 : 0;
}

void ExpandedSource::GetLinkSources(uint32 node, ZorpVector<uint32>* out) const {
  out->clear();
  if (!IsObjectNode(node)) return;
  // Parents are positions in the tree, not node numbers. With parent position 2, node 1000005 gets
  // the single source 1000002; the document's -1 leaves the list empty.
  const int32 parent = fTree.parents[node - kFirstObjectNode];
  if (parent >= 0) out->push_back(ObjectNode(size_t(parent)));
}

void ExpandedSource::GetNodeObjectID(uint32 node, PreflightObjectID* out) const {
  *out = IsObjectNode(node) ? fTree.objects[node - kFirstObjectNode] : PreflightObjectID();
}

void ExpandedSource::GetResultNodes(ZorpVector<uint32>* out) const {
  out->clear();
  // The map iterates by ascending node number, which is the order in which the visits added their
  // tables.
  for (const auto& [node, table] : fTables) out->push_back(node);
}

IPreflightResultRecordTable* ExpandedSource::QueryRecordTable(uint32 node) const {
  auto it = fTables.find(node);
  // The reference given away is that of a temporary copy, so the map keeps its own and the node
  // can be queried again.
  return it == fTables.end() ? nullptr : InterfacePtr<IPreflightResultRecordTable>(it->second).forget();
}

ExpandedSource ColourRuleTest::Expand(IDocument* document) {
  ExpandedSource source(ExpandDocument(document, DocumentNumber(document), nullptr));
  source.documentID = DocumentNumber(document);
  return source;
}

std::vector<RecordFacts> ColourRuleTest::VisitTree(IPreflightRuleInfo* rule, ExpandedSource* source) {
  std::vector<RecordFacts> facts;
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule);
  if (!visitor) return facts;
  const ZorpVector<ClassID> types = visitor->GetObjectTypesToVisit();
  InterfacePtr<IPreflightOptions> options = Options();
  const std::vector<PreflightObjectID>& objects = source->Tree().objects;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (std::find(types.begin(), types.end(), objects[i].GetClassID()) == types.end()) continue;
    // The position in the tree fixes the node number, so the visit and the source's lookups agree
    // on which object is meant.
    PreflightVisitInfo visit(objects[i], ExpandedSource::ObjectNode(i), options.get());
    visitor->Visit(&visit);
    InterfacePtr<IPreflightResultRecordTable> table(visit.QueryRecordTable());
    // A visit without records adds no result node, which lets Report tell from an empty node list
    // that there is nothing to aggregate.
    if (!table || table->GetCount() == 0) continue;
    for (int32 r = 0; r < table->GetCount(); ++r) {
      InterfacePtr<IPreflightResultRecord> record(table->QueryRecord(r));
      RecordFacts f;
      f.code = record->GetSubpart().Get();
      ZorpVector<double> reals;
      record->GetRealValues(reals);
      f.reals.assign(reals.begin(), reals.end());
      QRString detail = record->GetDetail();
      detail.Translate();
      f.detail = detail.GetUTF8String();
      facts.push_back(f);
    }
    source->AddResultNode(table.get());
  }
  return facts;
}

std::vector<RecordFacts> ColourRuleTest::Records(const char* ruleID, const std::string& fragment,
                                                 const std::vector<RuleDataValue>& data) {
  IDocument* doc = OpenFragment(fragment);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRuleWith(ruleID, data);
  if (!doc || !rule) return {};
  ExpandedSource source = Expand(doc);
  return VisitTree(rule.get(), &source);
}

std::string ColourRuleTest::Report(const char* ruleID, const std::string& fragment,
                                   const std::vector<RuleDataValue>& data) {
  IDocument* doc = OpenFragment(fragment);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRuleWith(ruleID, data);
  if (!doc || !rule) return {};
  return Report(rule.get(), doc);
}

std::string ColourRuleTest::Report(IPreflightRuleInfo* rule, IDocument* document) {
  ExpandedSource source = Expand(document);
  // The returned facts are not needed here; the call is made for the result nodes it adds to the
  // source.
  VisitTree(rule, &source);
  InterfacePtr<IPreflightAggregatedResultsUtils> utils(
      UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
  InterfacePtr<IPreflightAggregatedResults> tree(utils ? utils->CreateAggregatedResults() : nullptr);
  if (!tree) return {};
  ZorpVector<uint32> nodes;
  source.GetResultNodes(&nodes);
  if (!nodes.empty()) Visitor(rule)->AggregateResults(&source, nodes, tree.get(), tree->GetRootNode());
  return WriteTree(tree.get());
}

void ColourRuleTest::RunCases(const char* ruleID, const std::vector<FragmentCase>& cases) {
  for (const FragmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Vectors are compared element by element, so order and repeats count: two CMYK records must
    // be listed twice.
    EXPECT_EQ(Records(ruleID, c.fragment, c.data), c.expected);
  }
}

std::string Page(const std::string& items, const std::string& swatches, const std::string& more) {
  // The swatch array is left open here so that further members can follow; the text that starts
  // the spreads closes it. The result has no outer braces.
  std::string out = R"("swatches": [{"name": "Paper", "model": "cmyk", "values": [0, 0, 0, 0]},
    {"name": "Black", "model": "cmyk", "values": [0, 0, 0, 100]},
    {"name": "Registration", "kind": "registration"})";
  if (!swatches.empty()) out += ", " + swatches;
  out += R"(], "spreads": [{"pages": [{}], "items": [)" + items + "]}]";
  if (!more.empty()) out += ", " + more;
  return out;
}

}  // namespace builtintest

namespace builtintest {

std::string FilledRect(const std::string& fill, const std::string& more) {
  return R"({"kind": "rectangle", "bounds": [72, 72, 144, 144], "fill": ")" + fill + "\"" +
         (more.empty() ? "" : ", " + more) + "}";
}

std::string PlacedFrame(const std::string& kind, const std::string& link) {
  // The frame is 272 - 72 = 200 wide and high, so the child's bounds of 0 to 200 fill it exactly.
  return R"({"kind": "graphicFrame", "bounds": [72, 72, 272, 272], "children": [{"kind": ")" + kind +
         R"(", "bounds": [0, 0, 200, 200], "link": ")" + link + "\"}]}";
}

std::string FixtureLink(const std::string& id, const std::string& file) {
  return R"({"id": ")" + id + R"(", "path": ")" + std::string(QUILL_TEST_DIR) + "/fixtures/colour/" + file +
         "\"}";
}

}  // namespace builtintest
