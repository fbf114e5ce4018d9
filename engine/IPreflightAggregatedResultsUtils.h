// The toolbox with which rules turn their result records into nodes of the aggregated results: it
// creates the result containers, copies, filters, groups and merges record tables, makes and attaches
// result nodes, and writes numbers and lengths as display texts. On the host's utilities boss; it
// keeps nothing between calls.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/WideString.h"
#include "host/ZorpVector.h"

class IPreflightAggregatedResults;
class IPreflightProcess;
class IPreflightResultNodeInfo;
class IPreflightResultRecord;
class IPreflightResultRecordTable;

// Flags of BuildAggregatedResults (all rules pass 0).
namespace AggregationFlags {
// Stage 1 merges the records of one owner whatever subpart was found for them.
constexpr uint32 kIgnoreFoundSubpart = 1;
// Stage 2 (text ranges) leaves the real value out of its grouping key.
constexpr uint32 kTextIgnoresRealValue = 2;
// Stage 3 (table cells) leaves the real value out of its grouping key.
constexpr uint32 kCellsIgnoreRealValue = 4;
// Stage 4 is skipped.
constexpr uint32 kSkipStage4 = 8;
}  // namespace AggregationFlags

// One new record table per group, each held for the caller.
using PreflightRecordGroups = ZorpVector<InterfacePtr<IPreflightResultRecordTable>>;

// Every Create... and every operation answering a table hands out a reference the caller owns. The
// results source is the process whose records are aggregated; nil where a source is optional. A
// missing object, node data or table ends an operation with its neutral answer.
class IPreflightAggregatedResultsUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80471};

  // A new tree with its root; nil when the host cannot make one.
  virtual IPreflightAggregatedResults* CreateAggregatedResults() = 0;
  virtual IPreflightResultRecord* CreateResultRecord() = 0;
  virtual IPreflightResultRecordTable* CreateResultRecordTable() = 0;
  virtual IPreflightResultNodeInfo* CreateResultNode() = 0;
  // A new table with the records of each listed rule-result node of the source, in list order;
  // always a table (empty for an empty list or a nil source).
  virtual IPreflightResultRecordTable* CopySelectedResults(IPreflightProcess* source,
                                                           const ZorpVector<uint32>& resultNodes) = 0;

  // The merging pipeline: stage 1, stage 2, stage 3 by rows, stage 3 by columns, then stage 4 unless
  // AggregationFlags::kSkipStage4. Nil for a nil table. The input table is never changed.
  virtual IPreflightResultRecordTable* BuildAggregatedResults(IPreflightProcess* source,
                                                              const IPreflightResultRecordTable* table,
                                                              uint32 flags) = 0;
  // Records on drawn artwork onto the page item, text run or table cell that drew them.
  virtual IPreflightResultRecordTable* GroupResultsStage1(IPreflightProcess* source,
                                                          const IPreflightResultRecordTable* table,
                                                          uint32 flags) = 0;
  // Records on touching or overlapping text ranges of one story onto the whole range.
  virtual IPreflightResultRecordTable* GroupResultsStage2(const IPreflightResultRecordTable* table,
                                                          uint32 flags) = 0;
  // Records on adjacent table cells onto the joined area, along rows or along columns.
  virtual IPreflightResultRecordTable* GroupResultsStage3(const IPreflightResultRecordTable* table,
                                                          bool byRows, uint32 flags) = 0;
  // The table itself, with a new reference.
  virtual IPreflightResultRecordTable* GroupResultsStage4(const IPreflightResultRecordTable* table,
                                                          uint32 flags) = 0;

  // A new table of the records at the positions, in list order; nil for an empty list. Positions
  // outside the table are skipped.
  virtual IPreflightResultRecordTable* CollectResultsByIndex(const IPreflightResultRecordTable* table,
                                                             const ZorpVector<uint32>& positions) = 0;
  // The records whose subpart is `code` (exclude false) or is not (exclude true), in table order;
  // nil when nothing matches.
  virtual IPreflightResultRecordTable* FilterResultsByValue(const IPreflightResultRecordTable* table,
                                                            const ClassID& code, bool exclude) = 0;
  // `out` is replaced by one table per key, in ascending key order, each in table order.
  virtual void GroupRecordsBySubpart(const IPreflightResultRecordTable* table,
                                     PreflightRecordGroups& out) = 0;
  virtual void GroupRecordsByDetail(const IPreflightResultRecordTable* table, PreflightRecordGroups& out) = 0;
  virtual void GroupRecordsByObject(const IPreflightResultRecordTable* table, PreflightRecordGroups& out) = 0;
  // Whether the record lies on placed content (an image, PDF, EPS or drawing file, or a page item
  // that is a graphic); rules choose their "placed" or "native" fix text by it.
  virtual bool IsPlacedContent(const IPreflightResultRecord* record) = 0;

  // Lengths in the units of the source's document (the session's when it has none): the first and
  // second measurement units, the text-size unit and the stroke unit.
  virtual QRString& FormatMeasurement(QRString& out, IPreflightProcess* source, const QRReal& points) = 0;
  virtual QRString& FormatSecondMeasurement(QRString& out, IPreflightProcess* source,
                                            const QRReal& points) = 0;
  virtual QRString& FormatStrokeWeight(QRString& out, IPreflightProcess* source, const QRReal& points) = 0;
  virtual QRString& FormatTextSize(QRString& out, IPreflightProcess* source, const QRReal& points) = 0;
  // The number rounded to a whole one, followed by " ppi"; not translatable.
  virtual QRString& FormatPPI(QRString& out, const QRReal& value) = 0;
  // The number rounded to a whole one; not translatable.
  virtual QRString& FormatNumber(QRString& out, const QRReal& value) = 0;
  // The names of the subparts among the record's integer values, joined by ", "; translatable when
  // it is at most one name.
  virtual QRString& JoinSubpartNames(QRString& out, const IPreflightResultRecord* record, bool translate) = 0;

  // A criteria node (kind 2) for the rule under `parent`; answers its ID, 0 when it could not be added.
  virtual uint32 AddCriteriaNode(IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                                 const WideString& ruleID) = 0;
  // An object node named by the object's description, with no location text; not attached.
  virtual IPreflightResultNodeInfo* CreateRecordNode(const PreflightObjectID& object) = 0;
  // An object node with a given name, placed by the rule's sort key; not attached.
  virtual IPreflightResultNodeInfo* CreateRuleNode(const PreflightObjectID& object, const QRString& name,
                                                   const WideString& ruleID) = 0;
  // A named node (kind 1); not attached.
  virtual IPreflightResultNodeInfo* CreateNamedNode(const QRString& name, const WideString& ruleID) = 0;
  // IPreflightAggregatedResults::AddNode; 0 when the parent is not valid.
  virtual uint32 AttachNode(IPreflightAggregatedResults* tree, uint32 parent,
                            IPreflightResultNodeInfo* node) = 0;
  // A criteria node for a rule that could not analyse objects because their links are missing or
  // modified, with one object node (problem and fix) per object of the table.
  virtual void MakeMissingLinkProblem(IPreflightAggregatedResults* tree, uint32 parent,
                                      const IPreflightResultRecordTable* table, const QRString& criteria,
                                      const WideString& ruleID) = 0;
  // The length written in the unit of the session's unit list at `unitIndex`; empty for an index the
  // list does not have. Not translatable.
  virtual QRString& FormatInUnit(QRString& out, const QRReal& points, int16 unitIndex) = 0;
};
constexpr IID kPreflightAggregatedResultsUtilsIID = IPreflightAggregatedResultsUtils::kDefaultIID;
