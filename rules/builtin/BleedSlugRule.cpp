// The bleed and slug rule: the document's bleed and slug, side by side, against required sizes (at
// least, at most, exactly, or between two sizes, within a tolerance); bleed and slug are checked
// separately and can be switched on and off each.
#include <array>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Compares the four bleed sizes and four slug sizes of a document with sizes held in the rule data
// and reports the sides that miss them. Visit reads the current sizes, and CheckBleedSlug turns
// the comparison type into calls of CompareBleedSlugSides, which store a code and side numbers in
// a result record. AggregateResults later merges those records, reads the document and the rule
// data again, and picks the texts by code and the lines by side number. The side numbers 0 to 3
// tie both halves together: Side, the key arrays and kSideNames must keep the same order.
constexpr std::string_view kTolerance = "tolerance";
constexpr std::string_view kSlugEnabled = "slug_enabled";
constexpr std::string_view kSlugComparison = "slug_comparison_type";
constexpr std::string_view kBleedEnabled = "bleed_enabled";
constexpr std::string_view kBleedComparison = "bleed_comparison_type";

// The four side keys of one rectangle, in side order (left, top, right, bottom).
using SideKeys = std::array<std::string_view, 4>;
// ReadRect passes the values to the QRRect constructor by position, so reordering the keys would
// silently swap sides.
constexpr SideKeys kSlugKeys = {"slug_l", "slug_t", "slug_r", "slug_b"};
constexpr SideKeys kSlugAuxKeys = {"slug_l_aux", "slug_t_aux", "slug_r_aux", "slug_b_aux"};
constexpr SideKeys kBleedKeys = {"bleed_l", "bleed_t", "bleed_r", "bleed_b"};
constexpr SideKeys kBleedAuxKeys = {"bleed_l_aux", "bleed_t_aux", "bleed_r_aux", "bleed_b_aux"};

// Keys of earlier versions, removed after the defaults in this order.
constexpr std::string_view kObsoleteKeys[] = {
    "slug_min_enabled", "slug_min_l",  "slug_min_r",        "slug_min_t",  "slug_min_b",
    "slug_max_enabled", "slug_max_l",  "slug_max_r",        "slug_max_t",  "slug_max_b",
    "bleed_min_enabled", "bleed_min_l", "bleed_min_r",      "bleed_min_t", "bleed_min_b",
    "bleed_max_enabled", "bleed_max_l", "bleed_max_r",      "bleed_max_t", "bleed_max_b"};

// The codes of the rule's records (subpart field), private to this rule.
constexpr ClassID kBleedTooSmall{80391};
constexpr ClassID kBleedTooLarge{80392};
constexpr ClassID kSlugTooSmall{80393};
constexpr ClassID kSlugTooLarge{80394};

// The numbers are stored in the rule data, so they must not be renumbered. ValidateRuleData also
// relies on them running from 1 to 4 without a gap.
enum ComparisonType : int32 { kEqualTo = 1, kAtMost = 2, kAtLeast = 3, kBetween = 4 };

// Limits the required sizes in ValidateRuleData only; the document's own bleed and slug are not
// held to it.
constexpr QRReal kMaxSize = 432.0;
constexpr QRReal kDefaultTolerance = 0.01;

// Side values by index 0 left, 1 top, 2 right, 3 bottom.
QRReal Side(const QRRect& r, int32 i) {
  switch (i) {
    case 0:
      return r.Left();
    case 1:
      return r.Top();
    case 2:
      return r.Right();
    default:
      return r.Bottom();
  }
}

// The result is four independent sizes in the shape of a rectangle, not an area: sizes of 18 on
// all sides give a rectangle of zero width. Read it through Side, not through width, height or
// emptiness.
QRRect ReadRect(const IPreflightRuleData* data, const SideKeys& keys) {
  QRReal v[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4; ++i) GetRealRuleData(data, v[i], keys[i], 0);
  return QRRect(v[0], v[1], v[2], v[3]);
}

// With kBetween, required is the lower limit and aux the upper one. The other comparison types use
// required alone, even kAtMost, where it is the upper limit.
struct RequiredRects {
  QRRect required, aux;
};
RequiredRects ReadBleedRects(const IPreflightRuleData* data) {
  return {ReadRect(data, kBleedKeys), ReadRect(data, kBleedAuxKeys)};
}
RequiredRects ReadSlugRects(const IPreflightRuleData* data) {
  return {ReadRect(data, kSlugKeys), ReadRect(data, kSlugAuxKeys)};
}

// The document's bleed and slug; false when its preferences cannot be reached.
bool GetDocumentBleedSlug(const PreflightObjectID& object, QRRect* bleed, QRRect* slug) {
  InterfacePtr<IDocumentPrefs> prefs = QueryDocumentPrefs(ObjectUIDRef(object));
  // Both outputs stay untouched on this path, so callers must leave when the result is false.
  if (!prefs) return false;
  *bleed = SideRect(prefs->GetBleed());
  *slug = SideRect(prefs->GetSlug());
  return true;
}

// One record naming every side at which P falls short of Q by more than the tolerance.
bool CompareBleedSlugSides(const QRRect& p, const QRRect& q, QRReal tolerance, ClassID code,
                           IPreflightVisitInfo* visit) {
  // Holds side numbers, not sizes. They are doubles because the record takes real values;
  // AddBleedSlugSideLines turns them back into integers.
  ZorpVector<double> faulty;
  for (int32 i = 0; i < 4; ++i)
    if (Side(q, i) - tolerance - kRealSlack > Side(p, i)) faulty.push_back(double(i));
  // Leaving before CreateResultRecord keeps a document that meets the sizes free of records. With
  // a required 9 and a tolerance of 0.01, a side of 8 is named, since 8.99 is above 8, while a
  // side of 9 or more is not.
  if (faulty.empty()) return false;
  InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
  if (!record) return false;
  // The code is all that tells AggregateResults whether the record is about bleed or slug, and
  // whether it is too small or too large.
  record->SetSubpart(code);
  record->AddRealValues(faulty);
  return true;
}

// The one-way comparison serves both directions: current against required finds sides that are too
// small, and the swapped order finds sides that are too large. A type outside the enum, such as
// the fallback 0 passed by Visit, checks nothing.
void CheckBleedSlug(const IPreflightRuleData* data, const QRRect& current, int32 type, const RequiredRects& req,
                    ClassID tooSmall, ClassID tooLarge, IPreflightVisitInfo* visit) {
  QRReal t = 0;
  GetRealRuleData(data, t, kTolerance, kDefaultTolerance);
  switch (type) {
    // Can give two records for one document. With 9 required on all sides and a current left of 6
    // and right of 12, the first call records side 0 as too small and the second side 2 as too
    // large.
    case kEqualTo:
      CompareBleedSlugSides(current, req.required, t, tooSmall, visit);
      CompareBleedSlugSides(req.required, current, t, tooLarge, visit);
      return;
    case kAtMost:
      CompareBleedSlugSides(req.required, current, t, tooLarge, visit);
      return;
    case kAtLeast:
      CompareBleedSlugSides(current, req.required, t, tooSmall, visit);
      return;
    case kBetween:
      CompareBleedSlugSides(current, req.required, t, tooSmall, visit);
      // The upper limit comes from aux here, and AggregateResults has to make the same choice when
      // it prints the maximum.
      CompareBleedSlugSides(req.aux, current, t, tooLarge, visit);
      return;
    default:
      return;
  }
}

constexpr std::string_view kSideNames[] = {"kBleedSlugLeftSide", "kBleedSlugTopSide", "kBleedSlugRightSide",
                                           "kBleedSlugBottomSide"};

// The texts of one code's lines on the document's node.
struct CaseTexts {
  std::string_view problem, requiredFormat, currentFormat, fix;
};

// Has no fields of its own: each method fetches the rule data anew, so nothing is carried from
// Visit to AggregateResults except through the result records.
class BleedSlugRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return DocumentObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit || !visit->GetObjectID()) return;
    QRRect bleed, slug;
    if (!GetDocumentBleedSlug(*visit->GetObjectID(), &bleed, &slug)) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // The switches only decide whether records are made. AggregateResults does not look at them
    // and reports whichever records it finds.
    if (GetBoolRuleData(data.get(), kBleedEnabled, false)) {
      CheckBleedSlug(data.get(), bleed, GetNumberRuleData(data.get(), kBleedComparison, 0),
                     ReadBleedRects(data.get()), kBleedTooSmall, kBleedTooLarge, visit);
    }
    if (GetBoolRuleData(data.get(), kSlugEnabled, false)) {
      CheckBleedSlug(data.get(), slug, GetNumberRuleData(data.get(), kSlugComparison, 0),
                     ReadSlugRects(data.get()), kSlugTooSmall, kSlugTooLarge, visit);
    }
  }

  // Builds one node for the document, with a block of lines for each record whose code it knows.
  // The records hold no sizes, so the current and required values shown are those in force when
  // this runs, not those seen by Visit.
  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    InterfacePtr<IPreflightResultRecordTable> all(utils->CopySelectedResults(process, ruleNodes));
    if (!all) return;
    InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, all.get(), 0));
    // Without records there is nothing to report, and no node is created.
    if (!merged || merged->GetCount() == 0) return;
    InterfacePtr<IPreflightResultRecord> first(merged->QueryRecord(0));
    if (!first) return;
    // The first record's object stands for all of them: its bleed and slug are printed for every
    // record in the loop.
    const PreflightObjectID document = first->GetObjectID();
    QRRect bleed, slug;
    if (!GetDocumentBleedSlug(document, &bleed, &slug)) return;
    InterfacePtr<IPreflightResultNodeInfo> node(
        utils->CreateRuleNode(document, Key("Bleed and slug"), GetRuleID()));
    InterfacePtr<IPreflightResultNodeData> nodeData(node.get(), kPreflightResultNodeDataIID);
    if (!nodeData) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const RequiredRects bleedReq = ReadBleedRects(data.get());
    const RequiredRects slugReq = ReadSlugRects(data.get());
    // Needed because a too-large code comes from three comparison types. For a range of 9 to 18
    // the maximum shown must be 18 from aux; for at most 9 it must be 9 from required.
    const bool bleedBetween = GetNumberRuleData(data.get(), kBleedComparison, 0) == kBetween;
    const bool slugBetween = GetNumberRuleData(data.get(), kSlugComparison, 0) == kBetween;
    for (int32 i = 0; i < merged->GetCount(); ++i) {
      InterfacePtr<IPreflightResultRecord> record(merged->QueryRecord(i));
      if (!record) continue;
      const ClassID code = record->GetSubpart();
      CaseTexts texts;
      QRRect required, current;
      if (code == kBleedTooSmall) {
        texts = {"Bleed size too small", "^1 bleed minimum ^2", "^1 bleed ^2", "kBleedSlugRuleFix_Bleed"};
        required = bleedReq.required, current = bleed;
      } else if (code == kBleedTooLarge) {
        texts = {"Bleed size too large", "^1 bleed maximum ^2", "^1 bleed ^2", "kBleedSlugRuleFix_Bleed"};
        required = bleedBetween ? bleedReq.aux : bleedReq.required, current = bleed;
      } else if (code == kSlugTooSmall) {
        texts = {"Slug size too small", "^1 slug minimum ^2", "^1 slug ^2", "kBleedSlugRuleFix_Slug"};
        required = slugReq.required, current = slug;
      } else if (code == kSlugTooLarge) {
        texts = {"Slug size too large", "^1 slug maximum ^2", "^1 slug ^2", "kBleedSlugRuleFix_Slug"};
        required = slugBetween ? slugReq.aux : slugReq.required, current = slug;
      } else {
        // A code that is not one of this rule's four adds no lines, and the remaining records are
        // still handled.
        continue;
      }
      ZorpVector<double> sides;
      record->GetRealValues(sides);
      AddBleedSlugSideLines(utils.get(), process, sides, nodeData.get(), texts, required, current);
    }
    utils->AttachNode(results, categoryNode, node.get());
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    SetDefaultBoolRuleData(data.get(), kSlugEnabled, false);
    SetDefaultInt32RuleData(data.get(), kSlugComparison, kAtLeast);
    for (std::string_view k : kSlugKeys) SetDefaultRealRuleData(data.get(), k, 18.0);
    // The second size starts equal to the first, so choosing kBetween with the defaults unchanged
    // asks for 18 on each side, within the tolerance.
    for (std::string_view k : kSlugAuxKeys) SetDefaultRealRuleData(data.get(), k, 18.0);
    SetDefaultBoolRuleData(data.get(), kBleedEnabled, true);
    SetDefaultInt32RuleData(data.get(), kBleedComparison, kAtLeast);
    for (std::string_view k : kBleedKeys) SetDefaultRealRuleData(data.get(), k, 9.0);
    for (std::string_view k : kBleedAuxKeys) SetDefaultRealRuleData(data.get(), k, 9.0);
    SetDefaultRealRuleData(data.get(), kTolerance, kDefaultTolerance);
    for (std::string_view k : kObsoleteKeys) RemoveObsoleteRuleData(data.get(), k);
  }

  // Checks run from general to specific: the default check, then the tolerance, which has no
  // further limit here, then switches and comparison types. Any key left over is taken for a side
  // size, so a new setting of another kind needs its own branch before that point.
  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    if (DefaultValidateRuleData(this, key, value) != kSuccess) return kRuleDataValueError;
    if (key == Key(kTolerance)) return kSuccess;
    // The switches and the comparison types share one check: a 32-bit integer must be a comparison
    // type; any other value is stored as it is.
    if (key == Key(kBleedComparison) || key == Key(kSlugComparison) || key == Key(kSlugEnabled) ||
        key == Key(kBleedEnabled)) {
      if (value.GetType() != ScriptData::kInt32) return kSuccess;
      const int32 type = value.GetInt32();
      return type >= kEqualTo && type <= kBetween ? kSuccess : kRuleDataValueError;
    }
    if (value.GetType() != ScriptData::kReal) return kRuleDataValueError;
    const QRReal size = value.GetReal();
    // The condition is written as a negated "within range" so that a NaN, for which both
    // comparisons are false, is rejected as well.
    if (!(size >= 0 - kRealSlack && size <= kMaxSize + kRealSlack)) return kRuleDataRangeError;
    return kSuccess;
  }

 private:
  // Writes one record's problem, required sizes, current sizes and fix. Both size texts are built
  // in the same loop, so their entries match by position: sides 0 and 2 give a left and a right
  // entry in each, parted by "; ".
  static void AddBleedSlugSideLines(IPreflightAggregatedResultsUtils* utils, IPreflightProcess* source,
                                    const ZorpVector<double>& sides, IPreflightResultNodeData* data,
                                    const CaseTexts& texts, const QRRect& required, const QRRect& current) {
    data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), Translated(texts.problem));
    QRString requiredText, currentText;
    bool firstSide = true;
    for (double s : sides) {
      const int32 side = int32(s);
      // The number came from a record and indexes kSideNames, so anything outside 0 to 3 is
      // skipped before the lookup.
      if (side < 0 || side > 3) continue;
      const QRString name = Translated(kSideNames[side]);
      QRString requiredValue, currentValue;
      utils->FormatMeasurement(requiredValue, source, Side(required, side));
      utils->FormatMeasurement(currentValue, source, Side(current, side));
      // The side name fills ^1 and the formatted size fills ^2, so the argument order must follow
      // the format texts.
      const QRString requiredLine = TranslatedWith(texts.requiredFormat, name, requiredValue);
      const QRString currentLine = TranslatedWith(texts.currentFormat, name, currentValue);
      if (firstSide) {
        requiredText = requiredLine, currentText = currentLine;
        firstSide = false;
        continue;
      }
      requiredText.Append("; ");
      requiredText.Append(requiredLine);
      currentText.Append("; ");
      currentText.Append(currentLine);
    }
    // The texts are joined from pieces already translated and from measurements, so they are
    // marked as not to be translated again.
    requiredText.SetTranslatable(false);
    currentText.SetTranslatable(false);
    data->AddLabeledInfo(int32(PreflightInfoLabel::kRequired), requiredText);
    data->AddInfo(Translated("Current values"), currentText);
    data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Translated(texts.fix));
  }
};

// The class sits in an unnamed namespace and cannot be named from other files; these two objects
// tie it to its implementation ID and its rule name.
const preflight::FactoryRecord<BleedSlugRule> gBleedSlugRuleRecord{kBleedSlugRuleImpl};
const preflight::rules::BuiltInRuleRegistration gBleedSlugRule{"TRVO_BleedSlug"};

}  // namespace
