// The session the built-in rule tests run in: the plug-in's implementations registered, the boss
// definitions of the engine, results, native object model, profiles and rules and the page rules
// applied, and fixture documents opened from tests/rules/builtin/fixtures. A rule is made by the
// native rule service, visits objects through the visit information the process uses, and aggregates its
// records from a results source that hands them out by result node.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/ScriptData.h"
#include "kernel/Kernel.h"
#include "objectmodel/native/ObjectTypes.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/IPreflightVisitInfo.h"
#include "tests/support/FinishedProcessStub.h"

class IPreflightAggregatedResults;
class IPreflightObject;
class IPreflightResultRecord;

namespace builtintest {

// Hands out the record tables of rule-result nodes, as a process does to the aggregation; knows
// nothing else of a database.
class RecordSource final : public testsupport::FinishedProcessStub {
 public:
  uint32 GetNodeKind(uint32 node) const override { return fTables.count(node) ? 3 : 0; }
  void GetResultNodes(ZorpVector<uint32>* out) const override;
  IPreflightResultRecordTable* QueryRecordTable(uint32 node) const override;

  // Adds a result node holding the table; answers its number.
  uint32 AddResultNode(IPreflightResultRecordTable* table);

 private:
  std::map<uint32, InterfacePtr<IPreflightResultRecordTable>> fTables;
};

// One record as a test compares it.
struct RecordFacts {
  uint32 code = 0;
  std::vector<double> reals;
  std::string detail;
  friend bool operator==(const RecordFacts&, const RecordFacts&) = default;
};
std::ostream& operator<<(std::ostream& os, const RecordFacts& r);

class RuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a fixture of tests/rules/builtin/fixtures; fails the test when it cannot be opened.
  IDocument* Open(const std::string& fixture);
  // Opens any document file.
  IDocument* OpenFile(const std::string& path);
  // Opens a document made of the members of a file's top-level object (`"spreads": [...]` and the
  // rest, without format and version), written to a file of its own.
  IDocument* OpenFragment(const std::string& members);
  // The document's first story; a null ref when it has none.
  static UIDRef FirstStory(IDocument* document);
  uint32 DocumentNumber(IDocument* document) const;
  PreflightObjectID ID(IDocument* document, ClassID type, uint32 uid) const;
  PreflightObjectID DocumentID(IDocument* document) const;
  // The pages of the document, in document order.
  std::vector<PreflightObjectID> PageIDs(IDocument* document) const;
  // A new rule made by the native rule service in no database, its data at the defaults.
  InterfacePtr<IPreflightRuleInfo> MakeRule(const char* ruleID) const;
  // Stores a value in the rule's data.
  static void SetData(IPreflightRuleInfo* rule, const char* key, const ScriptData& value);
  static InterfacePtr<IPreflightRuleVisitor> Visitor(IPreflightRuleInfo* rule);
  // Free options at the defaults, with the layer scope given.
  InterfacePtr<IPreflightOptions> Options(int32 scope = 0) const;

  // Visits each object once; the records of each visit (in visit order), and each visit's table as a
  // result node of `source` when it holds records. With `pass` the visits share that pass; without,
  // each has a pass of its own.
  std::vector<RecordFacts> VisitAll(IPreflightRuleInfo* rule, const std::vector<PreflightObjectID>& objects,
                                    RecordSource* source = nullptr, IPreflightOptions* options = nullptr,
                                    uint64 pass = 0);
  // Visits, aggregates under the root of a new tree and writes the tree out: one line per node below
  // the root, indented by depth, "name" then " | label: value" for each information line, translated.
  std::string Aggregate(IPreflightRuleInfo* rule, IDocument* document,
                        const std::vector<PreflightObjectID>& objects, IPreflightOptions* options = nullptr);
  // A record made by hand, as a process's merge would hand it to the aggregation.
  struct MadeRecord {
    PreflightObjectID object;
    ClassID subpart;
    std::vector<double> reals;
    std::string detail;
  };
  // Aggregates the records (one result node) and writes the tree out as Aggregate does.
  std::string AggregateRecords(IPreflightRuleInfo* rule, IDocument* document,
                               const std::vector<MadeRecord>& records);
  // The tree below its root in Aggregate's form.
  static std::string WriteTree(IPreflightAggregatedResults* tree);

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::vector<InterfacePtr<IDocument>> fDocuments;
};

}  // namespace builtintest
