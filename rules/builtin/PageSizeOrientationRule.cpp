// The page size and orientation rule: the document's page size against a required width and height,
// within a tolerance, optionally either way up.
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultRecord.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Compares the document's page size with a required width and height, and shows at most one result
// node per aggregation. Visit tests the output sides and, when they fail, stores one of three
// codes as the subpart of a record. AggregateResults later takes the code from the first record,
// reads the page size and the rule data again, and picks the texts that fit the code. Both read
// the keys that UpdateRuleData fills with defaults.
constexpr std::string_view kTolerance = "tolerance";
constexpr std::string_view kWidth = "width";
constexpr std::string_view kHeight = "height";
constexpr std::string_view kIgnoreOrientation = "ignore_orientation";

// The codes of the rule's records (subpart field), private to this rule.
constexpr ClassID kPageSizeOrientationMismatch{80395};         // right size turned: only the orientation
constexpr ClassID kPageSizeSizeMismatch{80396};                // wrong size, required orientation
constexpr ClassID kPageSizeSizeAndOrientationMismatch{80397};  // wrong size and other orientation

constexpr QRReal kMinSide = 1.0;
constexpr QRReal kMaxSide = 15552.0;

// Both ends are inclusive: with target 612 and tolerance 0.01, values from 611.99 to 612.01 pass,
// and the slack keeps rounding from refusing a value exactly on a limit.
bool Within(QRReal value, QRReal target, QRReal tolerance) {
  return target - tolerance - kRealSlack <= value && value <= target + tolerance + kRealSlack;
}

struct RequiredSize {
  QRReal tolerance = 0, width = 0, height = 0;
};

// A missing key, or one that does not hold a real, reads as 0, so the defaults must be stored
// before the rule runs for the comparison to mean anything.
RequiredSize ReadRequired(const IPreflightRuleData* data) {
  RequiredSize r;
  GetRealRuleData(data, r.tolerance, kTolerance, 0);
  GetRealRuleData(data, r.width, kWidth, 0);
  GetRealRuleData(data, r.height, kHeight, 0);
  return r;
}

class PageSizeOrientationRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return DocumentObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const QRPageSize size = GetDocumentPageSize(ObjectUIDRef(object.get()));
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const RequiredSize req = ReadRequired(data.get());
    const QRReal w = size.OutputWidth(), h = size.OutputHeight();
    const bool sameWayUp = Within(w, req.width, req.tolerance) && Within(h, req.height, req.tolerance);
    // The required sides are exchanged here: a 792 by 612 page against a required 612 by 792 is
    // turned but not the same way up.
    const bool turned = Within(w, req.height, req.tolerance) && Within(h, req.width, req.tolerance);
    // This test comes first because a square requirement makes both flags true, and such a page
    // must pass whatever the orientation setting is.
    if (sameWayUp) return;
    if (turned && GetBoolRuleData(data.get(), kIgnoreOrientation, false)) return;
    ClassID code = kPageSizeOrientationMismatch;
    if (!turned) {
      // A square requirement is not tall. With 612 by 792 required, a page of another size gets
      // the size code if its design is tall, and the combined code if not.
      const bool requiredTall = req.height > req.width + kRealSlack;
      code =
          requiredTall == size.DesignIsTall() ? kPageSizeSizeMismatch : kPageSizeSizeAndOrientationMismatch;
    }
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(code);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    // The rule visits only the document, so the first record is enough; with no record no node is
    // added.
    InterfacePtr<IPreflightResultRecord> first = FirstResult(process, ruleNodes);
    if (!first) return;
    const PreflightObjectID document = first->GetObjectID();
    const QRPageSize size = GetDocumentPageSize(document);
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const RequiredSize req = ReadRequired(data.get());
    QRString required, current, fix;
    const ClassID code = first->GetSubpart();
    // Orientation texts use the design sides and size texts the output sides, which can differ
    // when the page size carries scale factors.
    if (code == kPageSizeOrientationMismatch) {
      required = GetOrientationText(req.width, req.height);
      current = GetOrientationText(size.DesignWidth(), size.DesignHeight());
      fix = Key("kPageSizeRuleFix_OrientationMismatch");
    } else if (code == kPageSizeSizeMismatch) {
      required = GetSizeText(process, req.width, req.height);
      current = GetSizeText(process, size.OutputWidth(), size.OutputHeight());
      fix = Key("kPageSizeRuleFix_SizeMismatch");
    } else if (code == kPageSizeSizeAndOrientationMismatch) {
      required =
          Joined(GetSizeText(process, req.width, req.height), GetOrientationText(req.width, req.height));
      current = Joined(GetSizeText(process, size.OutputWidth(), size.OutputHeight()),
                       GetOrientationText(size.DesignWidth(), size.DesignHeight()));
      fix = Key("kPageSizeRuleFix_SizeAndOrientationMismatch");
    } else {
      // A subpart that is none of this rule's codes adds no node.
      return;
    }
    AddDocumentRuleNode(results, categoryNode, document, Key("Incorrect page size or orientation"), required,
                        Key("Current"), current, fix);
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // A stored value of the right type is kept, so running this again does not overwrite the
    // user's settings.
    SetDefaultRealRuleData(data.get(), kTolerance, 0.01);
    SetDefaultRealRuleData(data.get(), kWidth, 612.0);
    SetDefaultRealRuleData(data.get(), kHeight, 792.0);
    SetDefaultBoolRuleData(data.get(), kIgnoreOrientation, false);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    if (key == Key(kTolerance) || key == Key(kIgnoreOrientation)) return kSuccess;
    if (!(key == Key(kWidth) || key == Key(kHeight))) return kRuleDataValueError;
    // An integer is refused because GetRealRuleData would ignore it and give 0 as the side.
    if (value.GetType() != ScriptData::kReal) return kRuleDataValueError;
    const QRReal side = value.GetReal();
    // The negated form also refuses NaN, for which both comparisons are false. A side of 0.5 gives
    // the range error, while 1 and 15552 pass.
    if (!(side >= kMinSide - kRealSlack && side <= kMaxSide + kRealSlack)) return kRuleDataRangeError;
    return kSuccess;
  }

  // "^1 by ^2" with the width and height in the document's measurement unit.
  QRString GetSizeText(IPreflightProcess* source, QRReal width, QRReal height) const {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    QRString w, h;
    // Without the utilities both measurements stay empty, but the text is still built.
    if (utils) {
      utils->FormatMeasurement(w, source, width);
      utils->FormatMeasurement(h, source, height);
    }
    return TranslatedWith("^1 by ^2", w, h);
  }

  QRString GetOrientationText(QRReal width, QRReal height) const {
    // The width must exceed the height by more than the slack, so a 500 by 500 size is described
    // as portrait.
    return Translated(width > height + kRealSlack ? "Landscape orientation" : "Portrait orientation");
  }

 private:
  // The first text is taken by value, so appending changes only the local copy.
  static QRString Joined(QRString first, const QRString& second) {
    first.Append(", ");
    first.Append(second);
    return first;
  }
};

const preflight::FactoryRecord<PageSizeOrientationRule> gPageSizeOrientationRuleRecord{
    kPageSizeOrientationRuleImpl};
const preflight::rules::BuiltInRuleRegistration gPageSizeOrientationRule{"TRVO_PageSizeOrientation"};

}  // namespace
