// The stroke requirements rule: strokes drawn thinner than a minimum weight, optionally only those
// that are not one dark ink (which traps and prints safely however thin).
#include <cmath>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/InterfacePtr.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/DrawnMarkHelpers.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Checks each stroked artwork mark against a minimum weight and reports those that come out
// thinner once the scaling of their matrices is counted in. Visiting stores only the effective
// weight in a record; aggregation later reads the smallest weight of a merged record, formats it
// beside the required one and picks a fix text. Both phases read the minimum from the rule data,
// which is given its defaults, cleared of obsolete keys and checked for range by the last two
// methods of the class.
constexpr std::string_view kMinWidth = "min_width";
constexpr std::string_view kTrapSafeOnly = "min_width_trap_safe_only";
// Both ends are allowed values, and validation widens them by the slack so that rounding does not
// reject a limit itself.
constexpr double kMinWidthLow = 0.001, kMinWidthHigh = 100.0;
// A single ink above this strength counts as trap-safe.
constexpr double kTrapSafeInk = 0.9;

class StrokeRequirementsRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  // Leaves without a record as soon as a piece it needs is missing, so a mark without paint or
  // colour space is never reported.
  void Visit(IPreflightVisitInfo* visit) override {
    InterfacePtr<IPreflightArtworkMarkInfo> mark = QueryVisitedMark(visit);
    if (!mark || mark->GetPaintOperation() != uint32(artwork::PaintOperation::kStroke)) return;
    const double width = mark->GetLineWidth();
    // A stroke of practically zero width is passed over here; without this test it would fall
    // below every ordinary minimum.
    if (std::fabs(width) < kRealSlack) return;
    InterfacePtr<IPreflightArtworkPaintInfo> paint(mark->QueryColorPaint());
    if (!paint) return;
    InterfacePtr<IPreflightArtworkCSInfo> space(paint->QueryColorSpaceInfo());
    if (!space) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    bool checked = true;
    // The option matters only for a single-ink paint: when it is set, such a stroke is exempt,
    // while other paints stay checked whatever the option says.
    if (paint->IsSingleInk(kTrapSafeInk)) checked = !GetBoolRuleData(data.get(), kTrapSafeOnly, false);
    // With the fallback of 0 no weight can lie below the limit, so a rule without a stored minimum
    // reports nothing.
    QRReal minWidth = 0;
    GetRealRuleData(data.get(), minWidth, kMinWidth, 0);
    // The weight is drawn in the mark's own space: an item's transform lies in its marks' matrices,
    // the groups' matrices around them.
    QRMatrix own, enclosing;
    mark->GetMarkMatrix(&own);
    mark->GetEnclosingMatrix(&enclosing);
    const QRMatrix m = own * enclosing;
    // A stroke can be scaled differently along each axis, and the thinner result decides. Width
    // 0.5 with scales 0.2 and 1 gives 0.1 and 0.5, so 0.1 is compared and falls below a minimum of
    // 0.125.
    const double ex = std::fabs(m.GetXScale()) * width, ey = std::fabs(m.GetYScale()) * width;
    const double effective = ex <= ey + kRealSlack ? ex : ey;
    // A weight within the slack of the minimum passes. The negated comparison also lets a weight
    // that is not a number leave without a record.
    if (!checked || !(effective < minWidth - kRealSlack)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    record->AddRealValue(effective);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    QRReal minWidth = 0;
    GetRealRuleData(data.get(), minWidth, kMinWidth, 0);
    QRString weight;
    utils->FormatStrokeWeight(weight, process, minWidth);
    const QRString required = TranslatedWith("Minimum stroke weight: ^1", weight);
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("kStrokeRule_Criteria"), QRString(),
                      QRString(), [&](IPreflightResultNodeData* node, const IPreflightResultRecord* record) {
                        node->AddLabeledInfo(int32(PreflightInfoLabel::kRequired), required);
                        QRString effective;
                        utils->FormatStrokeWeight(effective, process, record->GetMinRealValue());
                        // Without one single value to show, the weight printed is the minimum of
                        // several, and the suffix says so.
                        if (!record->GetSingleRealValue(nullptr)) {
                          effective.Append(Translated(" (smallest)"));
                          effective.SetTranslatable(false);
                        }
                        node->AddInfo(Translated("Effective stroke weight"), effective);
                        // The subparts the merge collected tell which kind of stroke it was.
                        std::string_view fix = "kStrokeRuleFix_NativeStrokes";
                        // The first match wins, so placed content gets its own fix even if a rule
                        // or underline subpart was collected as well.
                        if (utils->IsPlacedContent(record))
                          fix = "kStrokeRuleFix_PlacedContent";
                        else if (record->HasIntValue(kSubpartRuleAbove.Get()) ||
                                 record->HasIntValue(kSubpartRuleBelow.Get()))
                          fix = "kStrokeRuleFix_Rules";
                        else if (record->HasIntValue(kSubpartTextUnderline.Get()) ||
                                 record->HasIntValue(kSubpartTextStrikethrough.Get()))
                          fix = "kStrokeRuleFix_UnderStrike";
                        node->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key(fix));
                      });
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    SetDefaultRealRuleData(data.get(), kMinWidth, 0.125);
    SetDefaultBoolRuleData(data.get(), kTrapSafeOnly, false);
    RemoveObsoleteRuleData(data.get(), "min_width_enabled");
    RemoveObsoleteRuleData(data.get(), "min_width_trap_safe_enabled");
    RemoveObsoleteRuleData(data.get(), "min_width_trap_safe");
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // A key that the rule data does not hold is refused before its value is looked at.
    if (!data || !data->HasData(key)) return kRuleDataValueError;
    // Only the minimum weight is checked further; a value for another existing key is accepted
    // whatever its type.
    if (!(key == Key(kMinWidth))) return kSuccess;
    if (value.GetType() != ScriptData::kReal) return kRuleDataValueError;
    const QRReal v = value.GetReal();
    // Written as a negated range test so that a value that is not a number is refused too.
    if (!(v >= kMinWidthLow - kRealSlack && v <= kMinWidthHigh + kRealSlack)) return kRuleDataRangeError;
    return kSuccess;
  }
};

const preflight::FactoryRecord<StrokeRequirementsRule> gStrokeRequirementsRuleRecord{
    kStrokeRequirementsRuleImpl};
const preflight::rules::BuiltInRuleRegistration gStrokeRequirementsRule{"TRVO_StrokeRequirements"};

}  // namespace
