// A session for the aggregated-results tests: the engine's result classes from their boss-definition
// file, and fakes of the parts that lie around them (the utilities hub with its object model and rule
// manager, the object-model utilities, a process with its database, page items in a database).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/DataBase.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightProcess.h"
#include "host/GridArea.h"
#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/WideString.h"
#include "kernel/Kernel.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleService.h"
#include "tests/support/FinishedProcessStub.h"

class IPreflightAggregatedResultsUtils;
class IPreflightResultRecord;
class IPreflightResultRecordTable;

namespace resultstest {

// The class of the test's page items (a database root that answers IPageItem).
constexpr ClassID kTestPageItemBoss{0x7E00A001};
// The class of the test document's workspace (a database root that answers IUnitPrefs).
constexpr ClassID kTestWorkspaceBoss{0x7E00A002};

// How a fake preflight object answers, by the kind of its identifier.
struct ContextFacts {
  enum class Kind { kNone, kShape, kText, kTable } kind = Kind::kNone;
  UIDRef pageItem;       // shape
  ClassID subpart;       // shape
  UIDRef story;          // text
  uint32 textIndex = 0;  // text
  ClassID adornment;     // text
  UIDRef table, frame;   // table
  GridArea area;         // table
};

// What the fake object model knows of one identifier.
struct ObjectFacts {
  QRString idString;
  QRString description;
  QRString pageString;
  bool canShow = false;
  // The UIDRef of the preflight object (a page item or graphic when it names one).
  UIDRef ref;
  ContextFacts context;
};

// Identifiers the fakes decode: a text range of a story (type OTTextRange or OTWaxRun) and a table
// area; documents are number 1.
PreflightObjectID TextRangeID(ClassID type, uint32 story, int32 start, int32 length);
PreflightObjectID TableAreaID(ClassID type, uint32 table, uint32 frame, const GridArea& area);
PreflightObjectID UIDObjectID(ClassID type, uint32 uid);

class FakeObjectModel final : public IPreflightObjectModel {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  void Startup() override {}
  void Shutdown() override {}
  void HandleDocumentClosed(IDocument*) override {}
  void InvalidateObject(const PreflightObjectID&) override {}
  bool IsObjectValid(const PreflightObjectID& o) const override { return facts.count(o) != 0; }
  IPreflightObject* CreatePreflightObject(const PreflightObjectID& o) const override;
  void GetObjectTypeName(WideString* out, ClassID) const override { *out = WideString(); }
  void GetObjectTypeFromName(ClassID* out, const WideString&) const override { *out = kInvalidClass; }
  void GetObjectDescription(QRString* out, const PreflightObjectID& o) const override;
  void GetObjectIDString(QRString* out, const PreflightObjectID& o) const override;
  bool CanShowObject(const PreflightObjectID& o) const override;
  bool ShowObject(const PreflightObjectID& o) const override;
  void GetObjectPageString(QRString* out, const PreflightObjectID& o) const override;
  void GetSubpartName(QRString* out, ClassID subpart) const override;
  void GetObjectTypes(std::vector<ClassID>* out) const override { out->clear(); }
  bool IsParentType(ClassID, ClassID) const override { return false; }
  void GetAncestorTypesOfList(const std::vector<ClassID>&, std::vector<ClassID>*) const override {}
  void GetAncestorTypes(ClassID, std::vector<ClassID>*) const override {}
  void GetAncestorTypesOfListB(const std::vector<ClassID>&, std::vector<ClassID>*) const override {}
  void GetAncestorTypesB(ClassID, std::vector<ClassID>*) const override {}
  void IterateChildren(IPreflightExpansionHelper*) override {}

  std::map<PreflightObjectID, ObjectFacts> facts;
  std::map<uint32, std::string> subpartNames;
  mutable std::vector<PreflightObjectID> shown;
};

class FakeRuleService final : public IPreflightRuleService {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  std::vector<WideString> GetRuleIDs() const override;
  QRString GetRuleCategory(const WideString&) const override { return QRString(); }
  QRString GetRuleSortKey(const WideString& ruleID) const override;
  IPreflightRuleInfo* CreateRule(const WideString&, IDataBase*) const override { return nullptr; }

  std::map<std::string, std::string> sortKeys;
};

class FakeRuleManager final : public IPreflightRuleManager {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  void AddRef() const override {}
  void Release() const override {}
  void Startup() override {}
  void Shutdown() override {}
  bool RegisterRuleService(ClassID, const WideString&) override { return false; }
  std::vector<WideString> GetRuleIDs() const override { return service.GetRuleIDs(); }
  IPreflightRuleService* QueryRuleService(const WideString& ruleID) const override;
  IPreflightRuleInfo* CreateRule(const WideString&, IDataBase*) const override { return nullptr; }
  void GetCategories(std::vector<QRString>& out) const override { out.clear(); }
  void GetRulesInCategory(const QRString&, std::vector<WideString>& out) const override { out.clear(); }
  void GetRuleCategory(QRString* out, const WideString&) const override { *out = QRString(); }

  mutable FakeRuleService service;
};

// A process with a hand-made node database: object nodes with their objects and incoming links, and
// rule-result nodes with their record tables.
class FakeProcess final : public testsupport::FinishedProcessStub {
 public:
  uint32 GetNodeKind(uint32 node) const override;
  void GetLinkSources(uint32 node, ZorpVector<uint32>* out) const override;
  void GetNodeObjectID(uint32 node, PreflightObjectID* out) const override;
  void GetResultNodes(ZorpVector<uint32>* out) const override;
  IPreflightResultRecordTable* QueryRecordTable(uint32 node) const override;

  // An object node; `sources` are the nodes of its incoming links, in chain order.
  void AddObjectNode(uint32 node, const PreflightObjectID& object, std::vector<uint32> sources = {});
  void AddResultNode(uint32 node, IPreflightResultRecordTable* table);

 private:
  struct Node {
    uint32 kind = 0;
    PreflightObjectID object;
    std::vector<uint32> sources;
    InterfacePtr<IPreflightResultRecordTable> table;
  };
  std::map<uint32, Node> fNodes;
};

// The fakes the hub and the object-model utilities of the current session answer with.
struct Fakes {
  FakeObjectModel model;
  FakeRuleManager rules;
  bool withObjectModel = true;
  bool withRuleManager = true;
  // The preflight manager's one open document: its number and its workspace (nil: none is open).
  uint32 documentID = 0;
  UIDRef documentWorkspace;
  // The units of the workspace's IUnitPrefs.
  int32 horizontalUnit = 0;
  int32 verticalUnit = 0;
  int32 textSizeUnit = 0;
  int32 strokeUnit = 0;
};

class ResultsTestSession {
 public:
  ResultsTestSession();
  ~ResultsTestSession();
  ResultsTestSession(const ResultsTestSession&) = delete;
  ResultsTestSession& operator=(const ResultsTestSession&) = delete;

  // Empty when the session started and every class was defined; otherwise what went wrong.
  const std::string& problem() const { return fProblem; }
  Fakes& fakes() { return *fFakes; }
  // A database whose root (UID 1) is a page item; kept until the session ends.
  IDataBase* PageItemDataBase();
  // A database whose root (UID 1) is a document workspace with the fakes' units.
  IDataBase* WorkspaceDataBase();

  static InterfacePtr<IPreflightAggregatedResultsUtils> Utils();
  static InterfacePtr<IPreflightResultRecord> NewRecord(const PreflightObjectID& object, ClassID subpart = {},
                                                        const std::string& detail = "");
  static InterfacePtr<IPreflightResultRecordTable> NewTable(
      const std::vector<IPreflightResultRecord*>& records = {});

 private:
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::unique_ptr<Fakes> fFakes = std::make_unique<Fakes>();
  std::unique_ptr<hostdb::DataBase> fPageItems;
  std::unique_ptr<hostdb::DataBase> fWorkspace;
  std::string fProblem;
};

}  // namespace resultstest
