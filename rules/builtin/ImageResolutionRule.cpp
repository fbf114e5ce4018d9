// The image resolution rule: images drawn at an effective resolution below a minimum or above a
// maximum, with limits of their own for colour, grayscale and one-bit images.
#include <cmath>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/InterfacePtr.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkContext.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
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

// Result codes: below the minimum and above the maximum of each kind of image.
constexpr ClassID kColorBelow{80401}, kColorAbove{80402};
constexpr ClassID kGrayBelow{80403}, kGrayAbove{80404};
constexpr ClassID kBWBelow{80405}, kBWAbove{80406};

// Range that ValidateRuleData accepts for a resolution limit, widened at both ends by kRealSlack.
// The tolerance is not held to it.
constexpr double kMinResolution = 1.0, kMaxResolution = 9600.0;

// The four setting keys and two result codes of one kind of image. Keeping them together lets
// Visit pick a kind once and then run the same comparison for all of them.
struct Limits {
  std::string_view minEnabled, minRes, maxEnabled, maxRes;
  ClassID below, above;
};
constexpr Limits kColor{"color_min_enabled", "color_min_res", "color_max_enabled",
                        "color_max_res",     kColorBelow,     kColorAbove};
constexpr Limits kGray{"gray_min_enabled", "gray_min_res", "gray_max_enabled",
                       "gray_max_res",     kGrayBelow,     kGrayAbove};
constexpr Limits kBW{"bw_min_enabled", "bw_min_res", "bw_max_enabled", "bw_max_res", kBWBelow, kBWAbove};
// ValidateRuleData walks this list to find the limit a key belongs to; a kind left out would have
// its limits accepted without a range check.
constexpr const Limits* kAllLimits[] = {&kColor, &kGray, &kBW};
constexpr std::string_view kTolerance = "tolerance";

// The problem format, the key of its required value and the suffix of the effective value, by code.
struct CaseText {
  ClassID code;
  std::string_view problem, requiredKey, suffix;
  // Chooses which end of the recorded values is shown: the lowest for a minimum, the highest for a
  // maximum, so the reader sees the worst one.
  bool lowest;
};
constexpr CaseText kCases[] = {
    {kColorBelow, "Color images must be at least ^1", "color_min_res", " (lowest)", true},
    {kColorAbove, "Color images must be at most ^1", "color_max_res", " (highest)", false},
    {kGrayBelow, "Gray images must be at least ^1", "gray_min_res", " (lowest)", true},
    {kGrayAbove, "Gray images must be at most ^1", "gray_max_res", " (highest)", false},
    {kBWBelow, "BW images must be at least ^1", "bw_min_res", " (lowest)", true},
    {kBWAbove, "BW images must be at most ^1", "bw_max_res", " (highest)", false},
};

// Visit measures one drawn mark and records a code together with the offending resolution.
// AggregateResults merges the records, groups them by object and builds one node for each object.
// The limits are read from the rule data in both steps, so the required value shown is the one set
// when the results are aggregated.
class ImageResolutionRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    InterfacePtr<IPreflightObject> object;
    // The call also fills in object, which the proxy test below needs.
    InterfacePtr<IPreflightArtworkMarkInfo> mark = QueryVisitedMark(visit, &object);
    if (!mark) return;
    // A mark of a drawn proxy stands in for the placed graphic; the graphic itself is judged.
    InterfacePtr<IPreflightArtworkContext> contexts(object.get(), kPreflightArtworkContextIID);
    if (contexts && contexts->CountShapeContexts(kSubpartGraphicProxy, false) > 0) return;
    InterfacePtr<IPreflightArtworkPaintInfo> color(mark->QueryColorPaint());
    if (!color) return;
    InterfacePtr<IPreflightArtworkPaintInfo> alpha(mark->QueryAlphaPaint());
    // The image can sit in the colour paint or in the alpha paint; when both hold one, the colour
    // paint is judged and the alpha paint is ignored.
    const bool image1 = color->GetPaintKind() == uint32(artwork::PaintKind::kImage);
    const bool image2 = alpha && alpha->GetPaintKind() == uint32(artwork::PaintKind::kImage);
    if (!image1 && !image2) return;
    InterfacePtr<IPreflightArtworkCSInfo> space(color->QueryColorSpaceInfo());
    if (!space) return;
    IPreflightArtworkPaintInfo* image = image1 ? color.get() : alpha.get();
    // Both start at zero, so an image that reports no resolution is dropped by the test for
    // positive values further down.
    double x = 0, y = 0;
    image->GetImageResolution(&x, &y);
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    QRReal tolerance = 0;
    GetRealRuleData(data.get(), tolerance, kTolerance, 0);

    const Limits* limits = nullptr;
    // Bit depth is tested before colour space, so a one-bit image is held to the one-bit limits
    // whatever its colour space.
    if (image1 && color->GetImageBitsPerPixel() == 1) {
      limits = &kBW;
    } else if (image1) {
      const uint32 family = space->GetFamily();
      // Gray is either a gray space or a space with exactly one component that maps to the black
      // plate. An image in black ink alone is therefore gray, while one in a single spot ink is
      // held to the colour limits. The size test must come before the map is indexed.
      const bool gray =
          family == uint32(artwork::CSFamily::kGray) ||
          (family == uint32(artwork::CSFamily::kColorants) && space->GetComponentIndexes().size() == 1 &&
           space->GetCMYKPlateMap().size() > size_t(artwork::kBlackPlate) &&
           space->GetCMYKPlateMap()[artwork::kBlackPlate] >= 0);
      limits = gray ? &kGray : &kColor;
    } else if (alpha->GetImageBitsPerPixel() == 1) {
      limits = &kBW;
    } else {
      // An image found only in the alpha paint is judged when it has one bit per pixel; a deeper
      // one has no limits that apply to it.
      return;
    }
    QRReal minRes = 0, maxRes = 0;
    GetRealRuleData(data.get(), minRes, limits->minRes, 0);
    GetRealRuleData(data.get(), maxRes, limits->maxRes, 0);
    const bool minOn = GetBoolRuleData(data.get(), limits->minEnabled, false);
    const bool maxOn = GetBoolRuleData(data.get(), limits->maxEnabled, false);
    if (!minOn && !maxOn) return;

    // The image's resolution as painted, spread over the groups the mark is drawn in. An image
    // placed, or a mark drawn, at a scale that leaves it without extent in one direction has no
    // resolution to judge (it would be infinite).
    QRMatrix enclosing, placement;
    mark->GetEnclosingMatrix(&enclosing);
    image->GetMatrix(&placement);
    // The combined matrix serves only the test for lost extent. The division below uses the
    // enclosing scale alone, because x and y are taken to include the image's own placement
    // already.
    placement.PostConcat(enclosing);
    if (IsDegenerateScale(std::fabs(placement.GetXScale())) ||
        IsDegenerateScale(std::fabs(placement.GetYScale())))
      return;
    // A mirrored group has a negative scale; without the absolute value the resolution would come
    // out negative and fall below any minimum.
    const double sx = std::fabs(enclosing.GetXScale()), sy = std::fabs(enclosing.GetYScale());
    if (IsDegenerateScale(sx) || IsDegenerateScale(sy)) return;
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y)) return;
    // Enlarging spreads the pixels out: 300 in a group scaled by 1.5 gives 300 / 1.5 = 200, which
    // is below the default colour minimum of 250.
    const double ex = x / sx, ey = y / sy;
    // A very small scale that still passed the test above can make the quotient overflow to
    // infinity.
    if (!std::isfinite(ex) || !std::isfinite(ey)) return;

    // One failing direction is enough, and the lower of the two values is recorded. The tolerance
    // loosens the limit: with a minimum of 250 and a tolerance of 0.5 the boundary is 249.5, less
    // the slack, so 249.8 passes and 249 is reported.
    if (minOn && (ex < minRes - tolerance - kRealSlack || ey < minRes - tolerance - kRealSlack))
      Report(visit, limits->below, ey - kRealSlack <= ex ? ey : ex);
    // The mirror image of the minimum test, recording the higher value. It is not an alternative
    // to it: with both limits on at 250 and 1200, an image stretched to 100 by 2400 fails both and
    // leaves two records.
    if (maxOn && (ex > maxRes + tolerance + kRealSlack || ey > maxRes + tolerance + kRealSlack))
      Report(visit, limits->above, ex <= ey + kRealSlack ? ey : ex);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* tree, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils || !tree) return;
    InterfacePtr<IPreflightResultRecordTable> all(utils->CopySelectedResults(process, ruleNodes));
    if (!all || all->GetCount() == 0) return;
    InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, all.get(), 0));
    if (!merged || merged->GetCount() == 0) return;
    const WideString ruleID = GetRuleID();
    // The heading is added only once merged records are known to exist, so a rule without findings
    // adds nothing to the tree.
    const uint32 criteria = utils->AddCriteriaNode(tree, categoryNode, Key("Image Resolution"), ruleID);
    if (criteria == 0) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    PreflightRecordGroups groups;
    // Grouping puts all problems of one object into one node, even when its marks failed different
    // limits.
    utils->GroupRecordsByObject(merged.get(), groups);
    for (const InterfacePtr<IPreflightResultRecordTable>& group : groups) {
      if (!group || group->GetCount() == 0) continue;
      // The first record stands for its group: the node's object ID and the choice of fix text
      // both come from it, which works because the group shares one object.
      InterfacePtr<IPreflightResultRecord> first(group->QueryRecord(0));
      if (!first) continue;
      InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(first->GetObjectID()));
      InterfacePtr<IPreflightResultNodeData> nodeData(node.get(), kPreflightResultNodeDataIID);
      if (!nodeData) continue;
      for (int32 i = 0; i < group->GetCount(); ++i) {
        InterfacePtr<IPreflightResultRecord> record(group->QueryRecord(i));
        if (!record) continue;
        const CaseText* text = nullptr;
        for (const CaseText& c : kCases)
          if (c.code == record->GetSubpart()) text = &c;
        // A record whose code has no row in kCases adds no text to the node.
        if (!text) continue;
        QRReal required = 0;
        GetRealRuleData(data.get(), required, text->requiredKey, 0);
        QRString requiredText;
        utils->FormatPPI(requiredText, required);
        nodeData->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                                 TranslatedWith(text->problem, requiredText));
        QRString effective;
        // A merged record can hold the values of several marks, so the end that matches the kind
        // of limit is taken.
        const QRReal value = text->lowest ? record->GetMinRealValue() : record->GetMaxRealValue();
        utils->FormatPPI(effective, value);
        // Without a single value to show, the suffix says that the figure is an extreme: for 120
        // and 180 under a minimum, the 120 is followed by " (lowest)".
        if (!record->GetSingleRealValue(nullptr)) {
          effective.Append(Translated(text->suffix));
          // The suffix is already translated and joined to a number, so the finished string must
          // not be looked up as a translation key.
          effective.SetTranslatable(false);
        }
        nodeData->AddInfo(Key("Effective Resolution"), effective);
      }
      // This stands after the loop so that the object gets one fix text however many problems were
      // listed.
      nodeData->AddLabeledInfo(int32(PreflightInfoLabel::kFix), utils->IsPlacedContent(first.get())
                                                                    ? Key("kImageResFix_PlacedContent")
                                                                    : Key("kImageResFix_NativeContent"));
      // The node joins the tree only when complete; the early continues above therefore leave no
      // half-filled node behind.
      utils->AttachNode(tree, criteria, node.get());
    }
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // By default the minimum checks are on and the maximum checks off. Each default minimum lies
    // below its maximum, the order that ValidateRuleData demands of later changes.
    SetDefaultBoolRuleData(data.get(), "color_min_enabled", true);
    SetDefaultRealRuleData(data.get(), "color_min_res", 250.0);
    SetDefaultBoolRuleData(data.get(), "color_max_enabled", false);
    SetDefaultRealRuleData(data.get(), "color_max_res", 1200.0);
    SetDefaultBoolRuleData(data.get(), "gray_min_enabled", true);
    SetDefaultRealRuleData(data.get(), "gray_min_res", 250.0);
    SetDefaultBoolRuleData(data.get(), "gray_max_enabled", false);
    SetDefaultRealRuleData(data.get(), "gray_max_res", 1200.0);
    SetDefaultBoolRuleData(data.get(), "bw_min_enabled", true);
    SetDefaultRealRuleData(data.get(), "bw_min_res", 800.0);
    SetDefaultBoolRuleData(data.get(), "bw_max_enabled", false);
    SetDefaultRealRuleData(data.get(), "bw_max_res", 2400.0);
    SetDefaultRealRuleData(data.get(), kTolerance, 0.5);
    // Visit reads a separate pair of limits for each kind of image and never these two keys.
    RemoveObsoleteRuleData(data.get(), "maxRes");
    RemoveObsoleteRuleData(data.get(), "minRes");
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // A key must already be in the rule data to be changed, so the defaults have to be set before
    // a value can be validated.
    if (!data || !data->HasData(key)) return kRuleDataValueError;
    // Only the resolution limits are examined further; for the other keys it is enough that they
    // exist.
    for (const Limits* limits : kAllLimits) {
      const bool isMin = key == Key(limits->minRes), isMax = key == Key(limits->maxRes);
      if (!isMin && !isMax) continue;
      if (value.GetType() != ScriptData::kReal) return kRuleDataValueError;
      const QRReal v = value.GetReal();
      // The negated form refuses NaN too, which would slip through a test for being too small or
      // too large.
      if (!(v >= kMinResolution - kRealSlack && v <= kMaxResolution + kRealSlack)) return kRuleDataRangeError;
      QRReal other = 0;
      // The new value is compared with the stored partner, even if the partner's check is switched
      // off. The order of two changes therefore matters: to move from 250 and 1200 to 1500 and
      // 2400, the maximum must be set first, since 1500 is refused while 1200 is stored.
      GetRealRuleData(data.get(), other, isMin ? limits->maxRes : limits->minRes, 0);
      if (isMin && v > other + kRealSlack) return kRuleDataRangeError;
      if (isMax && v < other - kRealSlack) return kRuleDataRangeError;
      return kSuccess;
    }
    return kSuccess;
  }

 private:
  // The value travels in the record beside the code because AggregateResults does not measure the
  // image again.
  static void Report(IPreflightVisitInfo* visit, ClassID code, double value) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(code);
    record->AddRealValue(value);
  }
};

const preflight::FactoryRecord<ImageResolutionRule> gImageResolutionRuleRecord{kImageResolutionRuleImpl};
const preflight::rules::BuiltInRuleRegistration gImageResolutionRule{"TRVO_ImageResolution"};

}  // namespace
