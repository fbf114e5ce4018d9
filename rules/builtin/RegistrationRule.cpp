// The registration rule: drawn marks painted in the colour "All", which prints on every plate.
#include "engine/IPreflightResultRecord.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/ColourRuleHelpers.h"

namespace {

using namespace preflight::builtin;
using artwork::CSFamily;

// Reports artwork marks whose colour space belongs to one of two families and has a non-empty
// component list. Visit writes one record per such mark, and AggregateByObject then gathers the
// records into groups, for which the callback adds the problem and fix lines. The rule has no
// settings of its own.
class RegistrationRule final : public ObjectGroupedRule {
 public:
  using ObjectGroupedRule::ObjectGroupedRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    MarkColour colour;
    // A false answer ends the visit before colour.space is used, so the lines below rely on it
    // having been filled.
    if (!ReadMarkColour(visit, ProxyMarks::kLeaveOut, IndexedSpace::kUseBase, &colour)) return;
    const CSFamily family = CSFamily(colour.space->GetFamily());
    if (family != CSFamily::kNChannel && family != CSFamily::kColorants) return;
    if (colour.space->GetAllComponents().empty()) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    // The subpart is the same constant that AggregateResults hands to AggregateByObject, so change
    // the two together.
    if (record) record->SetSubpart(kSubpartNone);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateByObject(process, ruleNodes, results, categoryNode, &kSubpartNone,
                      Key("Registration color not allowed."), [](const Group& group) {
                        // Problems are added for the group's records, then the fix, with one key
                        // for placed content and another for native content.
                        AddProblemPerRecord(group, "^1: Registration is applied.");
                        AddPlacedOrNativeFix(group, "kRegistrationRuleFix_PlacedContent",
                                             "kRegistrationRuleFix_NativeContent");
                      });
  }

  // There is no rule data to default, and validation therefore accepts whatever key and value it
  // is given.
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<RegistrationRule> gRegistrationRuleRecord{kRegistrationRuleImpl};
const preflight::rules::BuiltInRuleRegistration gRegistrationRule{"TRVO_Registration"};

}  // namespace
