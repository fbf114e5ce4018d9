// The hidden page item rule: page items that the document does not show.
#include "host/IItemVisibilityUtils.h"
#include "host/Session.h"
#include "engine/IPreflightResultRecord.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Reports page items that the host's visibility service says are not visible. Visit judges one
// item and leaves at most one record on it. AggregateResults later passes the records to
// AggregateStandard with one criteria, one problem and one fix text for them all. The rule keeps
// no fields and no rule data, so the records are all that links the two steps.
class HiddenPageItemRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return PageItemObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef item = ObjectUIDRef(object.get());
    // An object with no database behind it cannot be asked about its visibility, so it is passed
    // over without a record.
    if (!item.GetDataBase()) return;
    InterfacePtr<IItemVisibilityUtils> visibility(UtilsBoss::QueryUtils<IItemVisibilityUtils>());
    // Without the visibility service the item counts as visible: the rule stays silent rather than
    // report a state it could not determine.
    if (!visibility || visibility->IsItemVisible(item)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    // There is a single kind of problem here, so the record needs no code to tell cases apart.
    if (record) record->SetSubpart(kSubpartNone);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("kPageItemHiddenCriteria"),
                      Translated("kPageItemHiddenRule_Problem"), Translated("kPageItemHiddenRule_Fix"));
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<HiddenPageItemRule> gHiddenPageItemRuleRecord{kHiddenPageItemRuleImpl};
const preflight::rules::BuiltInRuleRegistration gHiddenPageItemRule{"TRVO_HiddenPageItem"};

}  // namespace
