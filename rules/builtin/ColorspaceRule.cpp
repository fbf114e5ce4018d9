// The colour space rule: drawn marks painted in a colour space the profile does not allow.
#include <array>
#include <cmath>
#include <string_view>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/ColourRuleHelpers.h"

namespace {

using namespace preflight::builtin;
using artwork::CSFamily;

// Record stores this as the subpart of its records, and AggregateResults passes the same value as
// the filter that decides whether a criteria node is added. Both must use one value, or the
// findings would not appear.
constexpr ClassID kColorspaceCode{80388};

// The codes a record carries as its real value, each with its name and the key that forbids it,
// in code order.
struct SpaceRow {
  std::string_view nameKey;
  std::string_view forbiddenBy;
};
// The position in this table is the code: a record's value 1 names row 1, CMYK. Reordering rows
// without changing SpaceCode would report the wrong space and read the wrong option.
constexpr std::array<SpaceRow, 5> kSpaces = {{{"kPreflightCS_RGB", "no_rgb"},
                                              {"kPreflightCS_CMYK", "no_cmyk"},
                                              {"kPreflightCS_Gray", "no_gray"},
                                              {"kPreflightCS_LAB", "no_lab"},
                                              {"kPreflightCS_Spot", "no_spot"}}};
// Indexes both kSpaces and the flags in Visit, so each enumerator must stay equal to the position
// of its row.
enum SpaceCode : int { kRGB = 0, kCMYK = 1, kGray = 2, kLab = 3, kSpot = 4 };

// The names of the codes joined by ", "; a value that is no code leaves its place empty. Never
// empty: a blank stands in, so that the line still reads as a line.
QRString SpaceList(const ZorpVector<double>& codes) {
  QRString out;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) out.Append(QRString(", "));
    // Record values are doubles, so the fraction is dropped before the range test. The test must
    // come before the index is formed: 4.0 picks the last row, while 5.0 or a negative whole
    // number picks none.
    const double code = std::trunc(codes[i]);
    if (code >= 0 && code < double(kSpaces.size())) out.Append(Translated(kSpaces[size_t(code)].nameKey));
  }
  if (out.IsEmpty()) out = QRString(" ");
  // The names were translated one by one above, so the joined text must not be treated as a key
  // again.
  out.SetTranslatable(false);
  return out;
}

class ColorspaceRule final : public ObjectGroupedRule {
 public:
  using ObjectGroupedRule::ObjectGroupedRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  // One mark can leave two records, one for its spot colorants and one for its process colour,
  // because the two tests are independent.
  void Visit(IPreflightVisitInfo* visit) override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // Read once per mark and indexed by SpaceCode; an option that is absent counts as not
    // forbidden.
    std::array<bool, kSpaces.size()> forbidden{};
    for (size_t i = 0; i < kSpaces.size(); ++i)
      forbidden[i] = GetBoolRuleData(data.get(), kSpaces[i].forbiddenBy, false);
    MarkColour colour;
    // An indexed space is replaced by its base here, so the tests below judge the colours that the
    // index entries are made of. A proxy mark ends the visit.
    if (!ReadMarkColour(visit, ProxyMarks::kLeaveOut, IndexedSpace::kUseBase, &colour)) return;
    const IPreflightArtworkCSInfo* space = colour.space.get();
    const CSFamily own = CSFamily(space->GetFamily());
    const bool namesColorants = own == CSFamily::kNChannel || own == CSFamily::kColorants;
    // This looks at the space's own family, not the process family. An NChannel space with a spot
    // component and a CMYK process space gives code 4 here and code 1 in the switch when both are
    // forbidden.
    if (forbidden[kSpot] && namesColorants && !space->GetSpotComponents().empty()) Record(visit, kSpot);
    // Without a process space this is the space's own family, so plain gray, RGB, CMYK and Lab
    // spaces reach their cases too.
    switch (ProcessFamily(space)) {
      case CSFamily::kGray:
        if (forbidden[kGray]) Record(visit, kGray);
        break;
      case CSFamily::kRGB:
        if (forbidden[kRGB]) Record(visit, kRGB);
        break;
      case CSFamily::kCMYK:
        if (forbidden[kCMYK]) Record(visit, kCMYK);
        break;
      case CSFamily::kLab:
        if (forbidden[kLab]) Record(visit, kLab);
        break;
      // A colorant space that names only spot inks leaves no CMYK record here; its spot components
      // were already tested above.
      case CSFamily::kColorants:
        // A separation or DeviceN space that names a process plate puts CMYK ink down.
        if (forbidden[kCMYK] && NamesProcessPlate(space)) Record(visit, kCMYK);
        break;
      default:
        break;
    }
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // The options are read again because aggregation works from records and keeps nothing from
    // Visit. Indexes are stored as doubles so that SpaceList serves both this list and the
    // records' codes.
    ZorpVector<double> forbidden;
    for (size_t i = 0; i < kSpaces.size(); ++i)
      if (GetBoolRuleData(data.get(), kSpaces[i].forbiddenBy, false)) forbidden.push_back(double(i));
    // Built once outside the callback, since the same requirement is written on every object node.
    const QRString required = TranslatedWith("Color spaces not allowed: ^1", SpaceList(forbidden));
    AggregateByObject(
        process, ruleNodes, results, categoryNode, &kColorspaceCode, Key("Color space not allowed"),
        [&](const Group& group) {
          // AddProblemPerRecord fills only the subpart names, so this loop writes its own lines,
          // with the record's spaces as ^2.
          for (int32 i = 0; i < group.records->GetCount(); ++i) {
            InterfacePtr<IPreflightResultRecord> record(group.records->QueryRecord(i));
            if (!record) continue;
            ZorpVector<double> codes;
            record->GetRealValues(codes);
            group.node->AddLabeledInfo(
                int32(PreflightInfoLabel::kProblem),
                TranslatedWith("^1 uses ^2", SubpartNames(group.utils, record.get()), SpaceList(codes)));
          }
          group.node->AddLabeledInfo(int32(PreflightInfoLabel::kRequired), required);
          AddPlacedOrNativeFix(group, "kColorspaceRuleFix_PlacedContent", "kColorspaceRuleFix_NativeContent");
        });
  }

  // The defaults forbid nothing, so the rule reports only after a profile turns on at least one
  // option.
  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    for (const SpaceRow& row : kSpaces) SetDefaultBoolRuleData(data.get(), row.forbiddenBy, false);
  }

  // Only the key is checked, against the same table that supplies the options; the value is not
  // examined.
  ErrorCode ValidateRuleData(const QRString& key, const ScriptData&) override {
    const std::string name = key.GetUTF8String();
    for (const SpaceRow& row : kSpaces)
      if (name == row.forbiddenBy) return kSuccess;
    return kRuleDataValueError;
  }

 private:
  // One entry of 0 or more is enough: {-1, -1, 2, -1} gives true, while an empty map or one with
  // only negative entries gives false.
  static bool NamesProcessPlate(const IPreflightArtworkCSInfo* space) {
    for (int32 component : space->GetCMYKPlateMap())
      if (component >= 0) return true;
    return false;
  }

  // The subpart marks the record as this rule's, and the real value carries which space was found.
  // AggregateResults depends on both.
  static void Record(IPreflightVisitInfo* visit, SpaceCode code) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kColorspaceCode);
    record->AddRealValue(double(code));
  }
};

const preflight::FactoryRecord<ColorspaceRule> gColorspaceRuleRecord{kColorspaceRuleImpl};
const preflight::rules::BuiltInRuleRegistration gColorspaceRule{"TRVO_Colorspace"};

}  // namespace
