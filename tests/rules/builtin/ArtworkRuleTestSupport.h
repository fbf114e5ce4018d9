// The artwork rules' test fixture: documents drawn into artwork through the artwork object-model
// service, and the drawn marks the rules visit.
#pragma once

#include <string>
#include <vector>

#include "RuleTestSession.h"

namespace builtintest {

// The tree with each object node's name written as "*": the object model names the nodes, and these
// tests judge the lines the rules write.
std::string WithoutObjectNames(const std::string& tree);

// Rule data keys and the values set on a rule before its visits.
using RuleDataList = std::vector<std::pair<const char*, ScriptData>>;

// A case of the drawn-mark rules: a document fragment, the rule's data and the records expected.
struct MarkCase {
  const char* name;
  std::string fragment;
  RuleDataList data;
  std::vector<RecordFacts> expected;
};

// The records as expected, the real values within `tolerance`.
void ExpectRecordsNear(const std::vector<RecordFacts>& got, const std::vector<RecordFacts>& expected,
                       double tolerance);

class ArtworkRuleTest : public RuleTest {
 protected:
  void SetUp() override;

  // The fragment opened, the rule made with the data set, and every drawn mark visited: the records
  // the visits wrote; `tree`, when given, receives the aggregated results' tree.
  std::vector<RecordFacts> Run(const char* ruleID, const std::string& fragment, const RuleDataList& data,
                               std::string* tree = nullptr);

  // Every artwork mark of every spread of the document, in drawing order.
  std::vector<PreflightObjectID> Marks(IDocument* document);

 private:
  std::vector<PreflightObjectID> Expand(IDocument* document);
};

}  // namespace builtintest
