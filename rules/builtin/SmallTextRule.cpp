// The small text rule: drawn text smaller than a minimum size, optionally only text that is not one
// dark ink (which prints safely however small).
#include <cmath>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/InterfacePtr.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"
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

constexpr std::string_view kMinSize = "minSize";
constexpr std::string_view kTrapSafeOnly = "minSize_trap_safe_only";
// Both bounds are accepted values of minSize. Only ValidateRuleData applies them; Visit uses the
// stored setting as it is.
constexpr double kLowestSize = 0.1, kHighestSize = 1296.0;
// A single ink above this strength counts as trap-safe.
constexpr double kTrapSafeInk = 0.9;

// Visit measures each text mark at its final size on the page and stores that size when it is
// below the minimum. AggregateResults reads the minimum again from the rule data, since the
// records carry only the sizes found.
class SmallTextRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    InterfacePtr<IPreflightArtworkMarkInfo> mark = QueryVisitedMark(visit);
    if (!mark) return;
    InterfacePtr<IPreflightArtworkTextInfo> text(mark->QueryTextDetail());
    if (!text) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    QRMatrix chars;
    text->GetCharMatrix(&chars);
    // This is the size the type was set at, before any placement scaling. The magnitude is taken
    // so that flipped characters still have a positive size.
    const double typeSize = std::fabs(chars.GetYScale());
    // Type without height has no size to compare and would otherwise fall below every positive
    // minimum.
    if (std::fabs(typeSize) < kRealSlack) return;
    QRReal minSize = 0;
    GetRealRuleData(data.get(), minSize, kMinSize, 0.0);
    bool report = true;
    InterfacePtr<IPreflightArtworkPaintInfo> paint(mark->QueryColorPaint());
    InterfacePtr<IPreflightArtworkCSInfo> space(paint ? paint->QueryColorSpaceInfo() : nullptr);
    // A mark without a colour paint or colour space is skipped whatever the trap-safe option says.
    // A null paint also gives a null space, so this check guards the call on paint in the next
    // line.
    if (!space) return;
    // The option exempts only text in a single ink of sufficient strength. With the option off,
    // such text is measured like any other.
    if (paint->IsSingleInk(kTrapSafeInk)) report = !GetBoolRuleData(data.get(), kTrapSafeOnly, false);
    QRMatrix placed, own, enclosing;
    text->GetTextMatrix(&placed);
    mark->GetMarkMatrix(&own);
    mark->GetEnclosingMatrix(&enclosing);
    // The factors run from the text outwards through the mark to what encloses it. Matrix
    // multiplication depends on order, so they cannot be swapped freely.
    const QRMatrix m = placed * own * enclosing;
    // Type of 12 inside content placed at 25 percent gives 0.25 * 12 = 3, which is below a minimum
    // of 4 and is reported.
    const double size = std::fabs(m.GetYScale()) * typeSize;
    // The slack is taken off the minimum so that text set at exactly the minimum is not reported
    // because of rounding.
    if (!report || !(minSize - kRealSlack > size)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    record->AddRealValue(size);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    QRReal minSize = 0;
    GetRealRuleData(data.get(), minSize, kMinSize, 0.0);
    // Formatted once and captured by reference in the callback below, which therefore must run
    // before this method returns.
    QRString required;
    utils->FormatTextSize(required, process, minSize);
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("kSmallTextRule_Criteria"), QRString(),
                      QRString(), [&](IPreflightResultNodeData* node, const IPreflightResultRecord* record) {
                        node->AddInfo(Translated("kSmallTextRule_Required"), required);
                        QRString actual;
                        utils->FormatTextSize(actual, process, record->GetMinRealValue());
                        // When the record holds more than one size, the smallest is shown, being
                        // furthest below the minimum, and is marked as such.
                        if (!record->GetSingleRealValue(nullptr)) {
                          actual.Append(Translated(" (smallest)"));
                          actual.SetTranslatable(false);
                        }
                        node->AddInfo(Translated("kSmallTextRule_Actual"), actual);
                        node->AddLabeledInfo(
                            int32(PreflightInfoLabel::kFix),
                            Key(utils->IsPlacedContent(record) ? "kSmallTextRule_Fix_Placed"
                                                               : "kSmallTextRule_Fix_Native"));
                      });
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    SetDefaultRealRuleData(data.get(), kMinSize, 4.0);
    SetDefaultBoolRuleData(data.get(), kTrapSafeOnly, false);
    // This key differs from the two read by the rule, so dropping it changes no result.
    RemoveObsoleteRuleData(data.get(), "min_size_trap_safe");
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    if (!data || !data->HasData(key)) return kRuleDataValueError;
    // Only the minimum size has a type and range to check here; other keys that exist in the data
    // are accepted with no look at the value.
    if (!(key == Key(kMinSize))) return kSuccess;
    if (value.GetType() != ScriptData::kReal) return kRuleDataValueError;
    const QRReal v = value.GetReal();
    // Stated as a negated range test so that NaN, which fails both comparisons, is refused as out
    // of range.
    if (!(v >= kLowestSize - kRealSlack && v <= kHighestSize + kRealSlack)) return kRuleDataRangeError;
    return kSuccess;
  }
};

const preflight::FactoryRecord<SmallTextRule> gSmallTextRuleRecord{kSmallTextRuleImpl};
const preflight::rules::BuiltInRuleRegistration gSmallTextRule{"TRVO_SmallText"};

}  // namespace
