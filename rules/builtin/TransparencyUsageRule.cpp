// The transparency usage rule: page items that use transparency (opacity, blend modes, or placed
// content that holds transparency).
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IPageItem.h"
#include "host/ITransparencyChecker.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Flags page items for which the transparency checker answers nonzero, and shows them as one node
// per object under a shared criteria node. Visit writes a record without detail for such an item.
// AggregateResults copies the selected records, merges them, groups the merged ones by object and
// builds each node completely before attaching it. The steps depend on each other in that order,
// and an empty result at either of the first two ends the work before the tree is touched.
class TransparencyUsageRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return PageItemObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = ObjectUIDRef(object.get());
    InterfacePtr<IPageItem> item(static_cast<IPageItem*>(ref.Instantiate(kPageItemIID)));
    if (!item) return;
    InterfacePtr<ITransparencyCheckerUtils> utils(UtilsBoss::QueryUtils<ITransparencyCheckerUtils>());
    // The checker is asked for by the item's database. Missing utilities give a null checker,
    // which the next test turns into an early return.
    InterfacePtr<ITransparencyChecker> checker(utils ? utils->QueryChecker(ref.GetDataBase()) : nullptr);
    // Zero from TestItem means there is nothing to report, while every other value counts as use;
    // the value itself is not kept.
    if (!checker || checker->TestItem(item.get(), 0, 0) == 0) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    // The subpart's number is stored a second time as an int value, so the record holds it both as
    // its subpart and in its values.
    record->AddIntValue(kSubpartNone.Get());
  }

  // One node per object: a problem line per merged record, naming the subparts it holds, then the
  // fix for placed or native content.
  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils || !results) return;
    InterfacePtr<IPreflightResultRecordTable> all(utils->CopySelectedResults(process, ruleNodes));
    if (!all || all->GetCount() == 0) return;
    InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, all.get(), 0));
    if (!merged || merged->GetCount() == 0) return;
    // The criteria node is made only once merged records are known to exist, so a rule without
    // findings leaves no empty heading in the tree. An answer of 0 means there is no parent for
    // the object nodes.
    const uint32 criteriaNode =
        utils->AddCriteriaNode(results, categoryNode, Key("kXPUsageRule_Criteria"), GetRuleID());
    if (criteriaNode == 0) return;
    PreflightRecordGroups groups;
    utils->GroupRecordsByObject(merged.get(), groups);
    for (const auto& group : groups) {
      // The first record stands for the whole group: it gives the node its object ID and later
      // decides the fix. A null group, or one without a first record, is skipped.
      InterfacePtr<IPreflightResultRecord> first(group ? group->QueryRecord(0) : nullptr);
      if (!first) continue;
      InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(first->GetObjectID()));
      InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
      if (!data) continue;
      // Each merged record adds its own problem line to the same node, so a group of three records
      // gives three problem lines followed by one fix line.
      for (int32 i = 0; i < group->GetCount(); ++i) {
        InterfacePtr<IPreflightResultRecord> record(group->QueryRecord(i));
        if (!record) continue;
        QRString names;
        utils->JoinSubpartNames(names, record.get(), true);
        data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), TranslatedWith("kXPUsageRule_Problem ^1", names));
      }
      // One fix is chosen for the object from its first record alone; the records of a group share
      // their object.
      data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key(utils->IsPlacedContent(first.get())
                                                                     ? "kXPUsageRule_Fix_Placed"
                                                                     : "kXPUsageRule_Fix_Native"));
      // Attaching comes last, so a node that offers no data interface was already skipped above
      // and never shows up without its lines.
      utils->AttachNode(results, criteriaNode, node.get());
    }
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<TransparencyUsageRule> gTransparencyUsageRuleRecord{kTransparencyUsageRuleImpl};
const preflight::rules::BuiltInRuleRegistration gTransparencyUsageRule{"TRVO_TransparencyUsage"};

}  // namespace
