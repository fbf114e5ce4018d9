// The condition indicators rule: conditional text while the document shows and prints the
// indicators of its conditions.
#include "engine/IPreflightResultRecord.h"
#include "host/IAppliedConditions.h"
#include "host/IConditionPrefs.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/TextIDs.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Each offending run leaves one plain record, and the shared standard aggregation turns the
// records into result lines. The rule has no options.
class ConditionIndicatorsRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTWaxRun}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    InterfacePtr<IPreflightTextRangeInfo> range(object, kPreflightTextRangeInfoIID);
    // A null range gives a null model, so the single test below covers both, and the range can be
    // used freely after it.
    InterfacePtr<ITextModel> model(range ? static_cast<ITextModel*>(range->QueryTextModel()) : nullptr);
    if (!model) return;
    InterfacePtr<IConditionPrefs> prefs(
        static_cast<IConditionPrefs*>(model->QueryPreferences(kConditionPrefsIID)));
    // The mode is read through the text model and tested before the costlier look at the run's
    // attributes. Only preferences that were found and hold another mode end the visit; if none
    // are found, the run is still judged by its conditions.
    if (prefs && prefs->GetIndicatorMode() != IConditionPrefs::kShowAndPrintIndicators) return;
    InterfacePtr<ITextScanner> scanner(
        static_cast<ITextScanner*>(range->GetStoryRef().Instantiate(kTextScannerIID)));
    if (!scanner) return;
    // The query covers exactly the visited run, from its start index over its length, so
    // conditions elsewhere in the story do not count against it.
    InterfacePtr<IAppliedConditions> conditions(
        static_cast<IAppliedConditions*>(scanner->QueryAttributeOverRange(
            kTextAttrConditions, range->GetStartIndex(), int32(range->GetLength()), kAppliedConditionsIID)));
    // A run with an empty list of conditions is ordinary text and leaves no record.
    if (!conditions || conditions->GetConditionCount() < 1) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    // There is only one kind of finding, so the record needs no code to tell cases apart; its
    // existence is the result.
    if (record) record->SetSubpart(kSubpartNone);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("Conditional text indicators"),
                      Translated("kConditionIndicatorsRuleProblem"),
                      Translated("kConditionIndicatorsRuleFix"));
  }

  // With no options there are no defaults to set, and validation accepts whatever key and value it
  // is given.
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<ConditionIndicatorsRule> gConditionIndicatorsRuleRecord{
    kConditionIndicatorsRuleImpl};
const preflight::rules::BuiltInRuleRegistration gConditionIndicatorsRule{"TRVO_ConditionIndicators"};

}  // namespace
