// Reading a drawn mark's colour, and the object-grouped aggregation of the colour rules.
#include "rules/builtin/ColourRuleHelpers.h"

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/native/ObjectTypes.h"
#include "rules/IPreflightVisitInfo.h"

namespace preflight::builtin {

// Fields are filled in order, so a failed call can leave the earlier ones set. Callers must use
// the result only after true is returned.
bool ReadMarkColour(IPreflightVisitInfo* visit, ProxyMarks proxies, IndexedSpace indexed, MarkColour* out) {
  if (!visit || !out) return false;
  out->object.reset(visit->QueryObject());
  if (!out->object) return false;
  // This test needs only the object and its context, so it runs before the paint and colour space
  // are queried. An object without a context is treated as no proxy.
  if (proxies == ProxyMarks::kLeaveOut) {
    // A proxy is a stand-in for the placed file's own content, which is what prints.
    InterfacePtr<IPreflightArtworkContext> context(out->object.get(), kPreflightArtworkContextIID);
    if (context && context->CountShapeContexts(kSubpartGraphicProxy, false) > 0) return false;
  }
  out->mark = InterfacePtr<IPreflightArtworkMarkInfo>(out->object.get(), kPreflightArtworkMarkInfoIID);
  if (!out->mark) return false;
  out->paint.reset(out->mark->QueryColorPaint());
  if (!out->paint) return false;
  out->space.reset(out->paint->QueryColorSpaceInfo());
  if (!out->space) return false;
  // Only one level is replaced, and the base's own family is not tested again. With
  // IndexedSpace::kKeep the caller receives the indexed space itself.
  if (indexed == IndexedSpace::kUseBase && out->space->GetFamily() == uint32(artwork::CSFamily::kIndexed)) {
    // The base is queried before reset lets go of the indexed space it comes from, because the
    // argument is evaluated first.
    out->space.reset(out->space->QueryBaseColorSpace());
    if (!out->space) return false;
  }
  return true;
}

// A null space gives kNone, so callers can switch on the result without a test of their own.
artwork::CSFamily ProcessFamily(const IPreflightArtworkCSInfo* space) {
  if (!space) return artwork::CSFamily::kNone;
  InterfacePtr<IPreflightArtworkCSInfo> process(space->QueryProcessColorSpace());
  return artwork::CSFamily(process ? process->GetFamily() : space->GetFamily());
}

// Works in stages: copy the rule's results, merge them, test the filter, add the criteria node,
// then build one node per object.
void ObjectGroupedRule::AggregateByObject(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                                          IPreflightAggregatedResults* tree, uint32 parent,
                                          const ClassID* filter, const QRString& criteria,
                                          const AddLines& addLines) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !tree) return;
  InterfacePtr<IPreflightResultRecordTable> all(utils->CopySelectedResults(process, ruleNodes));
  // Each empty stage returns before the criteria node is added, so a rule with no findings leaves
  // no empty heading in the tree.
  if (!all || all->GetCount() == 0) return;
  InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, all.get(), 0));
  if (!merged || merged->GetCount() == 0) return;
  // The filter is only a gate. The filtered table is dropped after the count, and grouping below
  // uses the whole merged table, so a callback can also meet records with another subpart.
  if (filter) {
    InterfacePtr<IPreflightResultRecordTable> filtered(
        utils->FilterResultsByValue(merged.get(), *filter, false));
    if (!filtered || filtered->GetCount() == 0) return;
  }
  const uint32 criteriaNode = utils->AddCriteriaNode(tree, parent, criteria, GetRuleID());
  // A node id of 0 means that there is no parent to attach object nodes to.
  if (criteriaNode == 0) return;
  PreflightRecordGroups groups;
  utils->GroupRecordsByObject(merged.get(), groups);
  for (const auto& group : groups) {
    // The first record supplies the object id for the whole group; a null group or one without a
    // first record is skipped and the others still go on.
    InterfacePtr<IPreflightResultRecord> first(group ? group->QueryRecord(0) : nullptr);
    if (!first) continue;
    InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(first->GetObjectID()));
    InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
    if (!data) continue;
    // Group holds borrowed pointers that live only for this pass of the loop, so addLines must not
    // keep them. The lines are written before the node is attached to the tree.
    addLines(Group{utils.get(), group.get(), data.get()});
    utils->AttachNode(tree, criteriaNode, node.get());
  }
}

// Returns an empty string when either argument is null, so the problem line is still written with
// nothing in place of ^1.
QRString ObjectGroupedRule::SubpartNames(IPreflightAggregatedResultsUtils* utils,
                                         const IPreflightResultRecord* record) {
  QRString names;
  if (utils && record) utils->JoinSubpartNames(names, record, true);
  return names;
}

// For rules whose problem text needs only the subpart names; a record that cannot be fetched is
// skipped without ending the loop.
void ObjectGroupedRule::AddProblemPerRecord(const Group& group, std::string_view problem) {
  for (int32 i = 0; i < group.records->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(group.records->QueryRecord(i));
    if (!record) continue;
    group.node->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                               TranslatedWith(problem, SubpartNames(group.utils, record.get())));
  }
}

void ObjectGroupedRule::AddPlacedOrNativeFix(const Group& group, std::string_view placed,
                                             std::string_view native) {
  // All records of a group are on one object, so the first one decides for the whole group.
  // Without a first record the native text is used.
  InterfacePtr<IPreflightResultRecord> first(group.records->QueryRecord(0));
  const bool isPlaced = first && group.utils->IsPlacedContent(first.get());
  group.node->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key(isPlaced ? placed : native));
}

}  // namespace preflight::builtin
