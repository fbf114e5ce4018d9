// The fixture of the colour, overprint and blending rule tests: a document fragment opened and
// expanded as a process does (the artwork of its spreads drawn), a rule made with the rule data a
// case gives, its records on the objects it visits and its part of the results tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "DocumentWalk.h"
#include "RuleTestSession.h"

namespace builtintest {

// A finished process whose database holds the expanded document: an object node per object, linked
// from the node of the object that offered it, and a result node per visit that made records.
class ExpandedSource final : public testsupport::FinishedProcessStub {
 public:
  explicit ExpandedSource(ExpandedDocument tree) : fTree(std::move(tree)) {}
  const ExpandedDocument& Tree() const { return fTree; }
  // The node of the object at a position of the tree.
  static uint32 ObjectNode(size_t position) { return kFirstObjectNode + uint32(position); }
  uint32 AddResultNode(IPreflightResultRecordTable* table);

  uint32 GetNodeKind(uint32 node) const override;
  void GetLinkSources(uint32 node, ZorpVector<uint32>* out) const override;
  void GetNodeObjectID(uint32 node, PreflightObjectID* out) const override;
  void GetResultNodes(ZorpVector<uint32>* out) const override;
  IPreflightResultRecordTable* QueryRecordTable(uint32 node) const override;

 private:
  // Result nodes count from 100, object nodes from here.
  static constexpr uint32 kFirstObjectNode = 1000000;
  bool IsObjectNode(uint32 node) const {
    return node >= kFirstObjectNode && node - kFirstObjectNode < fTree.objects.size();
  }
  ExpandedDocument fTree;
  std::map<uint32, InterfacePtr<IPreflightResultRecordTable>> fTables;
};

struct RuleDataValue {
  const char* key;
  ScriptData value;
};

// One case of a rule's table: what the document holds, the rule data, the records expected in
// visit order.
struct FragmentCase {
  const char* name;
  std::string fragment;
  std::vector<RuleDataValue> data;
  std::vector<RecordFacts> expected;
};

class ColourRuleTest : public RuleTest {
 protected:
  void SetUp() override;

  // The rule with its data at the defaults, then `data` stored.
  InterfacePtr<IPreflightRuleInfo> MakeRuleWith(const char* ruleID, const std::vector<RuleDataValue>& data);
  // The expanded document as a results source.
  ExpandedSource Expand(IDocument* document);
  // Visits every object of the source the rule visits, in expansion order, each as its node; the
  // records of each visit, and each visit's table as a result node of the source.
  std::vector<RecordFacts> VisitTree(IPreflightRuleInfo* rule, ExpandedSource* source);
  // The records of every visit.
  std::vector<RecordFacts> Records(const char* ruleID, const std::string& fragment,
                                   const std::vector<RuleDataValue>& data = {});
  // The rule's part of the results tree (RuleTest::Aggregate's form).
  std::string Report(const char* ruleID, const std::string& fragment,
                     const std::vector<RuleDataValue>& data = {});
  std::string Report(IPreflightRuleInfo* rule, IDocument* document);
  // Every case of the table, each traced by its name.
  void RunCases(const char* ruleID, const std::vector<FragmentCase>& cases);
};

// A document of one letter page whose items are `items` (a JSON array's members), with the swatches
// (members too) besides the usual Paper, Black and Registration.
std::string Page(const std::string& items, const std::string& swatches = "", const std::string& more = "");

}  // namespace builtintest

namespace builtintest {

// A rectangle filled with the swatch; `more` adds members (a stroke, overprint ...).
std::string FilledRect(const std::string& fill, const std::string& more = "");
// A graphic frame holding the placed file of `link` (its id), whose file is a fixture of
// fixtures/colour.
std::string PlacedFrame(const std::string& kind, const std::string& link);
// The link of a fixture of fixtures/colour.
std::string FixtureLink(const std::string& id, const std::string& file);

}  // namespace builtintest
