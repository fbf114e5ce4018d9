// The shared aggregation forms of the text rules.
#include "rules/builtin/TextRuleHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "plugin/IPreflightUtils.h"

namespace preflight::builtin {

// Gives the text rules their common ways of turning result records into a tree of nodes, along
// with lookups from a record's ID back to its document or object. The forms share one path: take
// the records, merge or filter them, add a criteria node once something is left to show, and
// attach a node for each record beneath it. Callers fill in a record's node through a callback or
// pass fixed texts. A return of 0 means that nothing was added under the criteria, and null tables
// pass through the chain to that same result.
InterfacePtr<IDocument> QueryDocumentOfObject(const PreflightObjectID& object) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
  if (!manager || object.GetDocumentID() == 0) return nullptr;
  return InterfacePtr<IDocument>(manager->QueryDocument(object.GetDocumentID(), kFalse));
}

// Null when the utilities or the object model cannot be had, so callers must test the result.
InterfacePtr<IPreflightObject> CreateObjectOfRecord(const PreflightObjectID& object) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
  return InterfacePtr<IPreflightObject>(model ? model->CreatePreflightObject(object) : nullptr);
}

// Builds a new table in which each record names the stretch of text it is about instead of the run
// that was visited. The source records are not changed. The real values are used up here and not
// copied, so later steps cannot read the offsets.
InterfacePtr<IPreflightResultRecordTable> RemapRunRecords(const IPreflightResultRecordTable* records) {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
  InterfacePtr<IPreflightObjectModelUtils> builders(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  // The object model and the builders are not required: without them the records are still copied,
  // but keep the ID of their run.
  if (!utils || !records) return nullptr;
  InterfacePtr<IPreflightResultRecordTable> out(utils->CreateResultRecordTable());
  if (!out) return nullptr;
  for (int32 i = 0; i < records->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(records->QueryRecord(i));
    InterfacePtr<IPreflightResultRecord> moved(utils->CreateResultRecord());
    if (!record || !moved) continue;
    // Set first as the fallback; it is replaced below only if a text range ID can be built.
    moved->SetObjectID(record->GetObjectID());
    moved->SetObjectNode(record->GetObjectNode());
    InterfacePtr<IPreflightObject> object(model ? model->CreatePreflightObject(record->GetObjectID())
                                                : nullptr);
    InterfacePtr<IPreflightTextRangeInfo> range(object, kPreflightTextRangeInfoIID);
    ZorpVector<double> reals;
    record->GetRealValues(reals);
    std::vector<double> sorted(reals.begin(), reals.end());
    // Sorting makes the smaller offset the start whatever order the values come back in, so the
    // length cannot be negative.
    std::sort(sorted.begin(), sorted.end());
    // A record with fewer than two values has no stretch to point at and keeps its run.
    if (range && builders && sorted.size() >= 2) {
      const int32 a = int32(std::trunc(sorted[0]));
      const int32 b = int32(std::trunc(sorted[1]));
      PreflightObjectID text;
      // The offsets count from the start of the run: for a run at 50 with values 3 and 8 the new
      // ID covers 5 characters from 53.
      builders->MakeTextRangeObjectID(text, range->GetStoryRef(), range->GetStartIndex() + a, b - a);
      if (!text.IsNil()) moved->SetObjectID(text);
    }
    moved->SetSubpart(record->GetSubpart());
    moved->SetDetail(record->GetDetail());
    out->AddRecord(moved);
  }
  return out;
}

// Merges the records before it adds anything to the tree, so an empty result leaves no criteria
// heading behind. Returns the criteria node, or 0 if none was added.
uint32 TextRule::AggregateTable(IPreflightProcess* process, const IPreflightResultRecordTable* records,
                                IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                                const EachNode& eachNode) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !tree || !records || records->GetCount() == 0) return 0;
  InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, records, 0));
  if (!merged || merged->GetCount() == 0) return 0;
  const uint32 criteriaNode = utils->AddCriteriaNode(tree, parent, criteria, GetRuleID());
  if (criteriaNode == 0) return 0;
  for (int32 i = 0; i < merged->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(merged->QueryRecord(i));
    if (!record) continue;
    InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(record->GetObjectID()));
    InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
    if (!data) continue;
    // The callback fills the node before it is attached; an empty callback is allowed and leaves
    // the node without extra lines.
    if (eachNode) eachNode(data.get(), record.get());
    utils->AttachNode(tree, criteriaNode, node.get());
  }
  return criteriaNode;
}

// Remaps before merging, so the merge works on the IDs of the stretches and not on those of the
// runs. Suited to rules whose visits store a start and an end offset as real values.
uint32 TextRule::AggregateRemapped(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                                   IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                                   const EachNode& eachNode) const {
  InterfacePtr<IPreflightResultRecordTable> all = CopyResults(process, ruleNodes);
  InterfacePtr<IPreflightResultRecordTable> moved = RemapRunRecords(all.get());
  return AggregateTable(process, moved.get(), tree, parent, criteria, eachNode);
}

// Adds a level between the criteria and the records: one named node for each detail text. The
// records keep the IDs they were visited with, as no remapping takes place.
uint32 TextRule::AggregateGrouped(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                                  IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                                  const EachNode& eachNode) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !tree) return 0;
  InterfacePtr<IPreflightResultRecordTable> all = CopyResults(process, ruleNodes);
  if (!all || all->GetCount() == 0) return 0;
  InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, all.get(), 0));
  if (!merged || merged->GetCount() == 0) return 0;
  const WideString ruleID = GetRuleID();
  const uint32 criteriaNode = utils->AddCriteriaNode(tree, parent, criteria, ruleID);
  if (criteriaNode == 0) return 0;
  PreflightRecordGroups groups;
  utils->GroupRecordsByDetail(merged.get(), groups);
  for (const InterfacePtr<IPreflightResultRecordTable>& group : groups) {
    if (!group || group->GetCount() == 0) continue;
    InterfacePtr<IPreflightResultRecord> first(group->QueryRecord(0));
    // The group takes its name from the first record, which can stand for the rest because the
    // records were grouped by that detail.
    InterfacePtr<IPreflightResultNodeInfo> named(
        utils->CreateNamedNode(first ? first->GetDetail() : QRString(), ruleID));
    const uint32 groupNode = named ? utils->AttachNode(tree, criteriaNode, named.get()) : 0;
    // Without a group node its records have nowhere to hang, so the whole group is passed over and
    // the next one is tried.
    if (groupNode == 0) continue;
    for (int32 i = 0; i < group->GetCount(); ++i) {
      InterfacePtr<IPreflightResultRecord> record(group->QueryRecord(i));
      if (!record) continue;
      InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(record->GetObjectID()));
      InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
      if (!data) continue;
      if (eachNode) eachNode(data.get(), record.get());
      utils->AttachNode(tree, groupNode, node.get());
    }
  }
  return criteriaNode;
}

// Serves rules that store a case code in their records: it picks the records with `code` and gives
// each the same problem and fix. It takes the table as it is, without merging, so a caller can run
// it once for each code on the same table.
uint32 TextRule::AggregateCase(const IPreflightResultRecordTable* records, ClassID code,
                               IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                               const QRString& problem, const QRString& fix) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !tree || !records) return 0;
  InterfacePtr<IPreflightResultRecordTable> picked(utils->FilterResultsByValue(records, code, false));
  if (!picked || picked->GetCount() == 0) return 0;
  const uint32 criteriaNode = utils->AddCriteriaNode(tree, parent, criteria, GetRuleID());
  if (criteriaNode == 0) return 0;
  for (int32 i = 0; i < picked->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(picked->QueryRecord(i));
    if (!record) continue;
    InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(record->GetObjectID()));
    InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
    if (!data) continue;
    data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), problem);
    data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), fix);
    utils->AttachNode(tree, criteriaNode, node.get());
  }
  return criteriaNode;
}

// Adds a node for the document as a whole directly under `parent`, with no criteria node between.
// Returns the value from attaching it, or 0 if the node could not be built.
uint32 TextRule::AddDocumentNode(IPreflightAggregatedResults* tree, uint32 parent,
                                 const PreflightObjectID& document, const QRString& name,
                                 const QRString& problem, const QRString& required,
                                 const QRString& fix) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !tree) return 0;
  InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRuleNode(document, name, GetRuleID()));
  InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
  if (!data) return 0;
  // A null string leaves its line out, so callers pass one for each text that does not apply.
  if (!problem.IsNull()) data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), problem);
  if (!required.IsNull()) data->AddLabeledInfo(int32(PreflightInfoLabel::kRequired), required);
  if (!fix.IsNull()) data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), fix);
  return utils->AttachNode(tree, parent, node.get());
}

}  // namespace preflight::builtin
