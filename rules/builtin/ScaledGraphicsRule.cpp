// The scaled graphics rule: placed graphics scaled unequally in width and height (how unequally, not
// how much: a graphic at 200 percent both ways is in order).
#include <cmath>

#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IPageItem.h"
#include "host/ITransform.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

constexpr std::string_view kMaxScale = "max_scale";
// A scale this small leaves the graphic without extent in that direction: there is no ratio to
// report (it would be infinite or zero).
constexpr QRReal kDegenerateScale = 1e-8;
// Ratios above this are reported as vertical stretching, others as horizontal.
constexpr QRReal kVerticalRatio = 1.00000001;

// Visit stores the height scale divided by the width scale, while its test uses the larger scale
// over the smaller. The two differ on purpose: AggregateResults can only tell a vertical stretch
// from a horizontal one by the stored form.
class ScaledGraphicsRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTGraphic}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = ObjectUIDRef(object.get());
    InterfacePtr<IPageItem> item(static_cast<IPageItem*>(ref.Instantiate(kPageItemIID)));
    if (!item) return;
    InterfacePtr<ITransform> transform(item.get(), kTransformIID);
    if (!transform) return;
    const QRMatrix m = transform->GetTransformMatrix();
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    QRReal maxScale = 0;
    GetRealRuleData(data.get(), maxScale, kMaxScale, 0);
    // The setting is a percentage and the scales are plain factors, so 100.5 becomes a limit of
    // 1.005.
    const QRReal limit = maxScale / 100;
    // A flipped graphic has a negative scale. Taking magnitudes keeps mirroring from counting as
    // distortion.
    const QRReal x = std::fabs(m.GetXScale()), y = std::fabs(m.GetYScale());
    // The negated comparisons are true for NaN as well, so an unusable scale leaves here and
    // neither division below can have a zero divisor.
    if (!(x >= kDegenerateScale) || !(y >= kDegenerateScale)) return;
    // The larger scale goes on top, so one limit serves both directions: 2 wide and 1 high gives
    // 2, while 1 wide and 1.2 high gives 1.2.
    const QRReal ratio = y > x + kRealSlack ? y / x : x / y;
    if (!(ratio > limit + kRealSlack)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    // This is not the ratio tested above: 2 wide and 1 high is stored as 0.5, and 1 wide and 1.2
    // high as 1.2.
    record->AddRealValue(y / x);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("kScaledGraphics_Criteria"), QRString(),
                      QRString(), [](IPreflightResultNodeData* data, const IPreflightResultRecord* record) {
                        data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), Key("kScaledGraphics_Problem"));
                        // A stored 1.2 is shown as 120 percent vertically. A stored 0.5 is
                        // inverted, 100 / 0.5, and shown as 200 percent horizontally.
                        const QRReal v = record->GetMinRealValue();
                        const bool vertical = v > kVerticalRatio;
                        QRString actual(std::u16string{});
                        actual.AppendNumber(double(vertical ? v * 100 : 100 / v), 1, kTrue, kFalse);
                        actual.Append(Translated(vertical ? " percent (vertically)" : " percent (horizontally)"));
                        // The string now holds a number and a suffix that is already translated,
                        // so it must not be treated as a key to translate again.
                        actual.SetTranslatable(false);
                        data->AddInfo(Translated("kScaledGraphics_Actual"), actual);
                        data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kScaledGraphics_Fix"));
                      });
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    SetDefaultRealRuleData(data.get(), kMaxScale, 100.5);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }
};

const preflight::FactoryRecord<ScaledGraphicsRule> gScaledGraphicsRuleRecord{kScaledGraphicsRuleImpl};
const preflight::rules::BuiltInRuleRegistration gScaledGraphicsRule{"TRVO_ScaledGraphics"};

}  // namespace
