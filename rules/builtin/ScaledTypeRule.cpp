// The scaled type rule: drawn text scaled unequally in width and height, optionally leaving out the
// widening that justification added.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IDataBase.h"
#include "host/IStoryList.h"
#include "host/ITextAttributeValue.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/InterfacePtr.h"
#include "host/TextIDs.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"
#include "objectmodel/native/IPreflightObject.h"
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

constexpr std::string_view kMaxScale = "max_scale";
constexpr std::string_view kIgnoreJustification = "ignore_justification";

// A ratio as a percentage and whether the type is stretched vertically (ratios above 1).
struct Stretch {
  double percent;
  bool vertical;
};
Stretch StretchOf(double ratio) {
  if (ratio > 1 + kRealSlack) return {ratio * 100, true};
  return {100 / ratio, false};
}

class ScaledTypeRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    InterfacePtr<IPreflightArtworkMarkInfo> mark = QueryVisitedMark(visit);
    if (!mark) return;
    InterfacePtr<IPreflightArtworkTextInfo> text(mark->QueryTextDetail());
    if (!text) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    QRMatrix enclosing, own, chars, placed;
    mark->GetEnclosingMatrix(&enclosing);
    mark->GetMarkMatrix(&own);
    text->GetCharMatrix(&chars);
    text->GetTextMatrix(&placed);
    if (GetBoolRuleData(data.get(), kIgnoreJustification, false) && MayScaleGlyphs(text.get())) {
      if (const IPreflightArtworkTextInfo::ComposedRun& run = text->GetComposedRun(); run.found) {
        const double g = run.justificationGlyphScale;
        if (g > kRealSlack) chars.Scale(1 / g, 1);
      }
    }
    // Type squeezed to nothing in one direction, by its placement or its size, has no ratio to report.
    const QRMatrix placement = placed * own * enclosing;
    if (IsDegenerateScale(std::fabs(placement.GetXScale())) ||
        IsDegenerateScale(std::fabs(placement.GetYScale())))
      return;
    const QRMatrix m = chars * placement;
    const double sx = std::fabs(m.GetXScale()), sy = std::fabs(m.GetYScale());
    if (IsDegenerateScale(sx) || IsDegenerateScale(sy)) return;
    QRReal maxScale = 0;
    GetRealRuleData(data.get(), maxScale, kMaxScale, 100.0);
    const double limit = maxScale / 100;
    const double ratio = sx > sy + kRealSlack ? sx / sy : sy / sx;
    if (!(ratio > limit + kRealSlack)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    record->AddRealValue(std::floor(sy / sx / 0.0001 + 0.5) * 0.0001);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    AggregateStandard(
        process, ruleNodes, results, categoryNode, Key("Non-proportional type scaling"),
        Translated("kScaledTypeRule_Problem"), QRString(),
        [&](IPreflightResultNodeData* node, const IPreflightResultRecord* record) {
          double single = 0;
          Stretch shown{};
          const bool one = record->GetSingleRealValue(&single);
          if (one) {
            shown = StretchOf(single);
          } else {
            const Stretch low = StretchOf(record->GetMinRealValue()),
                          high = StretchOf(record->GetMaxRealValue());
            shown = high.percent > low.percent + kRealSlack ? high : low;
          }
          QRString actual(std::u16string{});
          actual.AppendNumber(shown.percent, 1, kTrue, kFalse);
          actual.Append(Translated(shown.vertical ? " percent (vertically)" : " percent (horizontally)"));
          if (!one) actual.Append(Translated(" (largest)"));
          actual.SetTranslatable(false);
          node->AddInfo(Translated("kScaledTypeRule_Actual"), actual);
          node->AddLabeledInfo(int32(PreflightInfoLabel::kFix),
                               Key(utils->IsPlacedContent(record) ? "kScaledTypeRuleFix_PlacedContent"
                                                                  : "kScaledTypeRuleFix_NativeContent"));
        });
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    SetDefaultRealRuleData(data.get(), kMaxScale, 100.5);
    SetDefaultBoolRuleData(data.get(), kIgnoreJustification, true);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }

 private:
  KeptStoryAnswers fStoryAnswers;

  // False when justification cannot have widened the glyphs of the mark's run: the mark has no
  // story (so no run either), or its story allows no glyph scaling (at most 100 percent) in any
  // paragraph, so every run's justification scale is 1. Most stories allow none, and looking up the run of
  // every mark was a wax iterator made and walked each. The answer is kept with the document's
  // spelling stamp, which moves whenever a story's text or attributes or the styles change.
  bool MayScaleGlyphs(IPreflightArtworkTextInfo* text) {
    UIDRef story;
    text->GetComposedRunStory(&story);
    IDataBase* db = story.GetDataBase();
    // No run is found without a story.
    if (!db || !story.GetUID().IsValid()) return false;
    InterfacePtr<IStoryList> stories(
        static_cast<IStoryList*>(db->Instantiate(db->GetRootUID(), kStoryListIID)));
    InterfacePtr<ITextModel> model(static_cast<ITextModel*>(story.Instantiate(kTextModelIID)));
    InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(story.Instantiate(kTextScannerIID)));
    if (!stories || !model || !scanner) return true;
    return fStoryAnswers.Answer(db, story.GetUID(), stories->GetSpellingStamp(), [&] {
      // Past the last index too: a run may start at the end of its story. A value that varies over
      // the story answers nil, and its runs are looked up one by one.
      InterfacePtr<ITextAttributeValue> widest(
          static_cast<ITextAttributeValue*>(scanner->QueryAttributeOverRange(
              kParaAttrMaxGlyphScale, 0, std::max(model->TotalLength(), 0) + 1, kTextAttributeValueIID)));
      return !widest || widest->GetType() != ITextAttributeValue::Type::kReal || !(widest->GetReal() <= 100.0);
    });
  }
};

const preflight::FactoryRecord<ScaledTypeRule> gScaledTypeRuleRecord{kScaledTypeRuleImpl};
const preflight::rules::BuiltInRuleRegistration gScaledTypeRule{"TRVO_ScaledType"};

}  // namespace
