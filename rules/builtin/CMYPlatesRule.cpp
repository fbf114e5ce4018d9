// The CMY plates rule: drawn marks that put ink on the cyan, magenta or yellow plate.
#include <vector>

#include "engine/IPreflightResultRecord.h"
#include "objectmodel/artwork/IPreflightArtworkImage.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/ColourRuleHelpers.h"

namespace {

using namespace preflight::builtin;
using artwork::CSFamily;
using artwork::PaintKind;

constexpr ClassID kCMYPlatesCode{80390};
// A colour must hold more than a tenth of a percent of an ink to make its plate.
constexpr double kInkThreshold = 0.00100001;
constexpr double kWhiteTolerance = 0.001;
// The first three plates of the CMYK plate map: cyan, magenta, yellow.
constexpr int kCMYPlateCount = 3;

// The components that carry cyan, magenta and yellow, those the space has.
std::vector<int32> CMYComponents(const IPreflightArtworkCSInfo* space) {
  std::vector<int32> out;
  if (!space) return out;
  const std::vector<int32>& map = space->GetCMYKPlateMap();
  for (int plate = 0; plate < kCMYPlateCount && size_t(plate) < map.size(); ++plate)
    if (map[size_t(plate)] >= 0) out.push_back(map[size_t(plate)]);
  return out;
}

bool AnyAbove(const std::vector<double>& values, const std::vector<int32>& components, double threshold) {
  for (int32 k : components)
    if (size_t(k) < values.size() && values[size_t(k)] > threshold) return true;
  return false;
}

// Every entry of the palette in the base's components.
bool IndexedMakesPlates(const IPreflightArtworkCSInfo* indexed) {
  InterfacePtr<IPreflightArtworkCSInfo> base(indexed->QueryBaseColorSpace());
  if (!base) return false;
  const std::vector<int32> components = CMYComponents(base.get());
  const uint32 count = indexed->GetIndexedEntryCount();
  for (uint32 i = 0; i < count; ++i) {
    std::vector<double> values;
    indexed->GetIndexedColorValues(i, &values);
    if (AnyAbove(values, components, kRealSlack)) return true;
  }
  return false;
}

// A shading's colours vary over the mark, so its rendering is scanned for any ink.
bool ShadingMakesPlates(IPreflightArtworkMarkInfo* mark) {
  InterfacePtr<IPreflightArtworkImage> image(mark->RenderToImage(QRMatrix(), false));
  if (!image) return false;
  InterfacePtr<IPreflightArtworkCSInfo> space(image->QueryColorSpaceInfo());
  int32 bounds[4] = {0, 0, 0, 0};
  image->GetBounds(bounds);
  const uint32 step = image->GetBytesPerPixel();
  if (step == 0) return false;
  for (int32 k : CMYComponents(space.get())) {
    for (int32 y = bounds[1]; y < bounds[3]; ++y) {
      const uint8* sample = image->GetSampleAddress(uint32(k), bounds[0], y);
      if (!sample) continue;
      for (int32 x = bounds[0]; x < bounds[2]; ++x, sample += step)
        if (*sample != 0) return true;
    }
  }
  return false;
}

bool MakesCMYPlates(const MarkColour& colour) {
  const CSFamily family = ProcessFamily(colour.space.get());
  // RGB and Lab are separated into all four inks, so only white stays off the plates.
  if (family == CSFamily::kRGB || family == CSFamily::kLab) return !colour.paint->IsWhite(kWhiteTolerance);
  if (family == CSFamily::kGray) return false;
  if (CSFamily(colour.space->GetFamily()) == CSFamily::kIndexed)
    return IndexedMakesPlates(colour.space.get());
  const std::vector<int32> components = CMYComponents(colour.space.get());
  switch (PaintKind(colour.paint->GetPaintKind())) {
    case PaintKind::kConstant: {
      std::vector<double> values;
      colour.paint->GetColorValues(&values);
      return AnyAbove(values, components, kInkThreshold);
    }
    case PaintKind::kImage:
      // Any pixel may carry the ink.
      return !components.empty();
    case PaintKind::kShading:
      return ShadingMakesPlates(colour.mark.get());
    default:
      return false;
  }
}

class CMYPlatesRule final : public ObjectGroupedRule {
 public:
  using ObjectGroupedRule::ObjectGroupedRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    MarkColour colour;
    if (!ReadMarkColour(visit, ProxyMarks::kLeaveOut, IndexedSpace::kKeep, &colour)) return;
    if (!MakesCMYPlates(colour)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(kCMYPlatesCode);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateByObject(process, ruleNodes, results, categoryNode, &kCMYPlatesCode,
                      Key("Cyan, Magenta, or Yellow plate"), [](const Group& group) {
                        AddProblemPerRecord(group, "^1 generates Cyan, Magenta, or Yellow plate.");
                        AddPlacedOrNativeFix(group, "kCMYRuleFix_PlacedContent", "kCMYRuleFix_NativeContent");
                      });
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<CMYPlatesRule> gCMYPlatesRuleRecord{kCMYPlatesRuleImpl};
const preflight::rules::BuiltInRuleRegistration gCMYPlatesRule{"TRVO_CMYPlates"};

}  // namespace
