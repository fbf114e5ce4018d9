// The session the built-in rule tests run in: the plug-in's implementations registered, the boss
// definitions of the engine, results, native object model, profiles and rules and the page rules
// applied, and fixture documents opened from tests/rules/builtin/fixtures. A rule is made by the
// native rule service, visits objects through a visit information of the test, and aggregates its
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

class IPreflightObject;
class IPreflightResultRecord;

namespace builtintest {

// What one visit of one object gets; records go into its own table.
class TestVisitInfo final : public IPreflightVisitInfo {
 public:
  TestVisitInfo(const PreflightObjectID& object, uint32 node, IPreflightOptions* options);
  ~TestVisitInfo();
  TestVisitInfo(const TestVisitInfo&) = delete;
  TestVisitInfo& operator=(const TestVisitInfo&) = delete;

  IPreflightOptions* QueryProcessOptions() const override;
  const PreflightObjectID* GetObjectID() const override { return &fObject; }
  IPreflightObject* QueryObject() override;
  IPreflightResultRecord* CreateResultRecord() override;

  // Nil when the visit created no record.
  IPreflightResultRecordTable* Table() const { return fTable.get(); }

 private:
  PreflightObjectID fObject;
  uint32 fNode;
  InterfacePtr<IPreflightOptions> fOptions;
  InterfacePtr<IPreflightObject> fVisited;
  InterfacePtr<IPreflightResultRecordTable> fTable;
};

// Hands out the record tables of rule-result nodes, as a process does to the aggregation; knows
// nothing else of a database.
class RecordSource final : public IPreflightProcess {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  uint32 GetProcessID() const override { return 1; }
  void SetProcessID(uint32) override {}
  uint32 GetChangeCount() const override { return 0; }
  ClassID GetTargetClass() const override { return kInvalidClass; }
  void SetTargetClass(ClassID) override {}
  uint32 GetDocumentID() const override { return documentID; }
  void SetDocumentID(uint32 id) override { documentID = id; }
  void SetOptionA(bool16) override {}
  bool16 GetOptionA() const override { return kFalse; }
  bool16 GetOptionB() const override { return kTrue; }
  void SetOptionB(bool16) override {}
  void Reset() override {}
  void SetOptions(const IPreflightOptions*) override {}
  IPreflightOptions* QueryOptions() const override { return nullptr; }
  IPreflightProfile* GetProfile() const override { return nullptr; }
  void SetProfile(IPreflightProfile*) override {}
  uint32 GetState() const override { return 5; }
  bool16 IsPaused() const override { return kFalse; }
  void SetPaused(bool16) override {}
  bool16 IsActive() const override { return kFalse; }
  uint32 GetProgressPhase() const override { return 0; }
  void Process(IdleTimer*, bool16) override {}
  IPreflightAggregatedResults* CreateAggregatedResults() override { return nullptr; }
  uint32 GetDatabaseRootNode() const override { return 1; }
  uint32 GetRootObjectNode() const override { return 0; }
  uint32 GetNodeKind(uint32 node) const override { return fTables.count(node) ? 3 : 0; }
  uint32 GetLinkKind(uint32) const override { return 0; }
  void GetLinkSources(uint32, ZorpVector<uint32>* out) const override { out->clear(); }
  void GetLinkTargets(uint32, ZorpVector<uint32>* out) const override { out->clear(); }
  uint32 GetFirstInLink(uint32) const override { return 0; }
  uint32 GetNextInLink(uint32) const override { return 0; }
  uint32 GetFirstOutLink(uint32) const override { return 0; }
  uint32 GetNextOutLink(uint32) const override { return 0; }
  uint32 GetLinkSource(uint32) const override { return 0; }
  uint32 GetLinkTarget(uint32) const override { return 0; }
  void GetNodeObjectID(uint32, PreflightObjectID* out) const override { *out = PreflightObjectID(); }
  void GetResultNodes(ZorpVector<uint32>* out) const override;
  void GetRuleID(WideString* out, uint32) const override { *out = WideString(); }
  IPreflightResultRecordTable* QueryRecordTable(uint32 node) const override;
  void InvalidateObject(const PreflightObjectID&) override {}
  void InvalidateAll() override {}
  void HandleChange(IPreflightSettingsChangeInfo*) override {}
  void GetDiagnosticText(QRString* out) const override { *out = QRString(); }
  void GetStatusText(QRString* out) const override { *out = QRString(); }
  void GetTreeText(QRString* out) const override { *out = QRString(); }

  // Adds a result node holding the table; answers its number.
  uint32 AddResultNode(IPreflightResultRecordTable* table);

  uint32 documentID = 0;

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
  // result node of `source` when it holds records.
  std::vector<RecordFacts> VisitAll(IPreflightRuleInfo* rule, const std::vector<PreflightObjectID>& objects,
                                    RecordSource* source = nullptr, IPreflightOptions* options = nullptr);
  // Visits, aggregates under the root of a new tree and writes the tree out: one line per node below
  // the root, indented by depth, "name" then " | label: value" for each information line, translated.
  std::string Aggregate(IPreflightRuleInfo* rule, IDocument* document,
                        const std::vector<PreflightObjectID>& objects, IPreflightOptions* options = nullptr);

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::vector<InterfacePtr<IDocument>> fDocuments;
};

}  // namespace builtintest
