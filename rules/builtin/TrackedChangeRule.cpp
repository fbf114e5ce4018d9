// The tracked-change rule: a document whose stories hold tracked changes.
#include "engine/IPreflightResultRecord.h"
#include "host/IStoryList.h"
#include "host/ITrackedChangeUtils.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Reports a document whose stories hold tracked changes, as a single finding for the whole
// document. Visit reaches the story list through the visited object's UIDRef and stops at the
// first story with changes, leaving one record that carries no detail. AggregateResults later
// needs only the first of the rule's results, because its object ID is enough to name the
// document. The class keeps no state between the two steps, so the record is all that passes from
// one to the other.
class TrackedChangeRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTTrackedChange}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = object ? object->GetUIDRef() : UIDRef();
    // A missing object gives an empty UIDRef, so this one test covers both that case and a
    // reference without a database before anything is instantiated.
    if (!ref.GetDataBase()) return;
    InterfacePtr<IStoryList> stories(static_cast<IStoryList*>(ref.Instantiate(kStoryListIID)));
    InterfacePtr<ITrackedChangeUtils> changes(UtilsBoss::QueryUtils<ITrackedChangeUtils>());
    if (!stories || !changes) return;
    const int32 count = stories->GetStoryCount();
    for (int32 i = 0; i < count; ++i) {
      if (!changes->HasTrackedChanges(stories->GetNthStoryRef(i))) continue;
      // One record for the document, however many stories hold changes.
      InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
      if (record) record->SetSubpart(kSubpartNone);
      // This return stands outside the null test, so a record that cannot be made also ends the
      // visit. With changes in the second and third of three stories, the loop ends at i = 1.
      return;
    }
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightResultRecord> first = FirstResult(process, ruleNodes);
    if (!first) return;
    AddDocumentNode(results, categoryNode, first->GetObjectID(), Key("kTrackedChange"),
                    Translated("kTrackedChangeRuleProblem"), QRString(), Translated("kTrackedChangeRuleFix"));
  }

  // The rule has no settings: no defaults are written here, and ValidateRuleData accepts every key
  // and value.
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<TrackedChangeRule> gTrackedChangeRuleRecord{kTrackedChangeRuleImpl};
const preflight::rules::BuiltInRuleRegistration gTrackedChangeRule{"TRVO_TrackedChange"};

}  // namespace
