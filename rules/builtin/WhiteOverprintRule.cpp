// The white overprint rule: drawn marks painted white and set to overprint, which makes them vanish
// in print.
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/ColourRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Finds marks that are both white and set to overprint, and lists them by the object they belong
// to. Visit reads the mark and its paint through ReadMarkColour and leaves a record only if both
// conditions hold. AggregateResults hands the grouping to AggregateByObject and supplies just the
// lines of each node. This tolerance lets a paint count as white when it is very slightly off.
constexpr double kWhiteTolerance = 0.001;

class WhiteOverprintRule final : public ObjectGroupedRule {
 public:
  using ObjectGroupedRule::ObjectGroupedRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    MarkColour colour;
    // The mark and paint in `colour` may be used only after this call has answered true.
    if (!ReadMarkColour(visit, ProxyMarks::kLeaveOut, IndexedSpace::kKeep, &colour)) return;
    // A white mark that does not overprint, or an overprinting mark in another colour, leaves no
    // record.
    if (!colour.mark->IsOverprint() || !colour.paint->IsWhite(kWhiteTolerance)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(kSubpartNone);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateByObject(process, ruleNodes, results, categoryNode, &kSubpartNone, Key("kWhiteOVPRule_Criteria"),
                      [](const Group& group) {
                        AddProblemPerRecord(group, "kWhiteOVPRule_Problem ^1");
                        // Added after the problem lines, so the fix closes the node.
                        group.node->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kWhiteOVPRule_Fix"));
                      });
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<WhiteOverprintRule> gWhiteOverprintRuleRecord{kWhiteOverprintRuleImpl};
const preflight::rules::BuiltInRuleRegistration gWhiteOverprintRule{"TRVO_WhiteOverprint"};

}  // namespace
