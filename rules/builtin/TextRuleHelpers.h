// What the text rules share beyond the common helpers: the grouped aggregation (one named node per
// detail text), the aggregation of records re-mapped from composed runs onto the text they name,
// the document rule node with problem, required and fix lines, and the document of an object.
#pragma once

#include "host/IDocument.h"
#include "rules/builtin/RuleHelpers.h"

class IPreflightResultRecordTable;

namespace preflight::builtin {

// The document the preflight manager holds under the object's document number, with a reference;
// nil when it is closed.
InterfacePtr<IDocument> QueryDocumentOfObject(const PreflightObjectID& object);

// The preflight object of an identifier, through the session's object model; nil when none can be made.
InterfacePtr<IPreflightObject> CreateObjectOfRecord(const PreflightObjectID& object);

class TextRule : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

 protected:
  ~TextRule() = default;

  // The standard steps on the rule's merged records, then the records grouped by their detail: a
  // named node per group (named by its first record's detail) under one criteria node, and an object
  // node per record under it, whose lines `eachNode` adds. Answers the criteria node (0: none).
  uint32 AggregateGrouped(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                          IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                          const EachNode& eachNode) const;
  // The standard aggregation of records that lie on composed runs and hold a start and an end
  // offset in the run: each record is first moved onto the text range it names.
  uint32 AggregateRemapped(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                           IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                           const EachNode& eachNode) const;
  // One case of a rule whose cases have their own criteria: the records whose code is `code`, each
  // as an object node with the problem and fix lines, under a criteria node made for the first.
  uint32 AggregateCase(const IPreflightResultRecordTable* records, ClassID code,
                       IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                       const QRString& problem, const QRString& fix) const;
  // The one node of a document rule (spelling, tracked changes) under `parent`, named `name`, with
  // its lines in the order problem, required, fix (a null text leaves its line out).
  uint32 AddDocumentNode(IPreflightAggregatedResults* tree, uint32 parent, const PreflightObjectID& document,
                         const QRString& name, const QRString& problem, const QRString& required,
                         const QRString& fix) const;

 private:
  uint32 AggregateTable(IPreflightProcess* process, const IPreflightResultRecordTable* records,
                        IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                        const EachNode& eachNode) const;
};

// The records of `records`, each moved from its composed run onto the text range its two real
// values name (the first two in ascending order, truncated: start and end offset in the run). A
// record whose run cannot be found again keeps its object.
InterfacePtr<IPreflightResultRecordTable> RemapRunRecords(const IPreflightResultRecordTable* records);

}  // namespace preflight::builtin
