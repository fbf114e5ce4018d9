// The page count rule: the document's number of pages against an exact count, a minimum, a maximum,
// a multiple or a range.
#include <array>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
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

// Checks the number of pages against one comparison kept in the rule data as a type, a value and a
// second value. Visit reads that requirement and records the page count only when it is not met.
// AggregateResults reads the requirement again to word the criteria, the required count and the
// fix, and takes the actual count from the first record. UpdateRuleData supplies the three
// settings and removes the obsolete ones, and ValidateRuleData limits what may be stored in them.
constexpr std::string_view kComparisonType = "comparison_type";
constexpr std::string_view kComparisonValue = "comparison_value";
// The upper bound of a range; the other comparisons ignore it.
constexpr std::string_view kComparisonValueAux = "comparison_value_aux";
// Keys of the rule's earlier form, one switch and one count per comparison.
constexpr std::array<std::string_view, 6> kObsoleteKeys = {
    "min_enabled", "min_pages", "max_enabled", "max_pages", "multiple_enabled", "multiple_pages"};

// The numbers are what the rule data stores, so they must stay as they are. They also have to run
// without gaps, because TextsOf uses them as an index.
enum class Comparison : int32 { kEqualTo = 1, kMinimum = 2, kMaximum = 3, kMultipleOf = 4, kBetween = 5 };
constexpr int32 kFirstComparison = 1, kLastComparison = 5;
constexpr int32 kMinCount = 1, kMaxCount = 9999;

struct Requirement {
  int32 type = 0, value = 0, aux = 0;
};

// A setting that cannot be read becomes 0. As a type, 0 matches no comparison, so the rule then
// reports nothing.
Requirement ReadRequirement(const IPreflightRuleData* data) {
  return {GetNumberRuleData(data, kComparisonType, 0), GetNumberRuleData(data, kComparisonValue, 0),
          GetNumberRuleData(data, kComparisonValueAux, 0)};
}

bool IsPageCountProblem(const Requirement& r, int32 count) {
  switch (Comparison(r.type)) {
    case Comparison::kEqualTo:
      return count != r.value;
    case Comparison::kMinimum:
      return count < r.value;
    case Comparison::kMaximum:
      return count > r.value;
    // With a value of 4, a count of 10 leaves 2 and is a problem, while 12 leaves 0 and passes.
    case Comparison::kMultipleOf:
      // Every count is a multiple of 1, and a multiple of 0 or less means nothing.
      return r.value >= 2 && count % r.value != 0;
    // Both bounds are allowed counts: for 8 to 16, the counts 8 and 16 pass, 7 and 17 do not.
    case Comparison::kBetween:
      return count < r.value || count > r.aux;
  }
  // Reached for a stored type outside 1 to 5, which counts as no requirement at all.
  return false;
}

struct ComparisonTexts {
  std::string_view criteria, required, fix;
};

// The rows must keep the order of Comparison, since the row is the type minus 1: a multiple, type
// 4, finds row 3. Any other type gives null, and AggregateResults then adds nothing.
const ComparisonTexts* TextsOf(int32 type) {
  static constexpr std::array<ComparisonTexts, 5> kTexts = {{
      {"kPageCountRule_Criteria_EqualTo", "kPageCountRule_Required_EqualTo ^1", "kPageCountRule_Fix_EqualTo"},
      {"kPageCountRule_Criteria_Minimum", "kPageCountRule_Required_Minimum ^1", "kPageCountRule_Fix_Minimum"},
      {"kPageCountRule_Criteria_Maximum", "kPageCountRule_Required_Maximum ^1", "kPageCountRule_Fix_Maximum"},
      {"kPageCountRule_Criteria_MultipleOf", "kPageCountRule_Required_MultipleOf ^1",
       "kPageCountRule_Fix_MultipleOf"},
      {"kPageCountRule_Criteria_Between", "kPageCountRule_Required_Between ^1 ^2",
       "kPageCountRule_Fix_Between"},
  }};
  if (type < kFirstComparison || type > kLastComparison) return nullptr;
  return &kTexts[size_t(type - kFirstComparison)];
}

QRString GetPageCountText(int32 count) {
  // One page has a text of its own, without a number to fill in; every other count, 0 included,
  // goes through the plural text.
  if (count == 1) return Translated("kPageCountRule_Count1");
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  QRString number;
  if (utils) utils->FormatNumber(number, QRReal(count));
  return TranslatedWith("kPageCountRule_CountN ^1", number);
}

class PageCountRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return DocumentObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = ObjectUIDRef(object.get());
    InterfacePtr<IDocument> document(static_cast<IDocument*>(ref.Instantiate(kDocumentIID)));
    // A null document gives null pages, so the single test below covers both.
    InterfacePtr<IDocItemList> pages(document.get(), kDocItemListIID);
    if (!pages) return;
    const int32 count = pages->GetPageCount();
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    if (!IsPageCountProblem(ReadRequirement(data.get()), count)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    record->AddRealValue(QRReal(count));
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    // The page count belongs to the document, so one record says it all. Without a record the
    // requirement was met and no node is added.
    InterfacePtr<IPreflightResultRecord> first = FirstResult(process, ruleNodes);
    if (!first) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const Requirement req = ReadRequirement(data.get());
    const ComparisonTexts* texts = TextsOf(req.type);
    if (!texts) return;
    // Only the range text has a second placeholder; for the others an empty string is passed.
    const QRString aux =
        Comparison(req.type) == Comparison::kBetween ? GetPageCountText(req.aux) : QRString();
    const QRString required = TranslatedWith(texts->required, GetPageCountText(req.value), aux);
    const QRString current = GetPageCountText(int32(first->GetMinRealValue()));
    AddDocumentRuleNode(results, categoryNode, first->GetObjectID(), Translated(texts->criteria), required,
                        Key("kPageCountRule_Actual_Label"), current, Translated(texts->fix));
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // A minimum of 1 is met by any document that has a page, so the defaults report nothing for
    // it.
    SetDefaultInt32RuleData(data.get(), kComparisonType, int32(Comparison::kMinimum));
    SetDefaultInt32RuleData(data.get(), kComparisonValue, 1);
    SetDefaultInt32RuleData(data.get(), kComparisonValueAux, 1);
    for (std::string_view key : kObsoleteKeys) RemoveObsoleteRuleData(data.get(), key);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // A key that the rule data does not hold is refused, so UpdateRuleData has to run before
    // settings are validated.
    if (!data || !data->HasData(key)) return kRuleDataValueError;
    // Only 32-bit integers are checked; a value of another type is stored as it is and read as the
    // default.
    if (value.GetType() != ScriptData::kInt32) return kSuccess;
    const int32 n = value.GetInt32();
    if (key == Key(kComparisonType)) {
      // A bad type and a bad count give different errors: a type of 6 is a value error, a count of
      // 10000 a range error.
      return n >= kFirstComparison && n <= kLastComparison ? kSuccess : kRuleDataValueError;
    }
    if (key == Key(kComparisonValue) || key == Key(kComparisonValueAux)) {
      return n >= kMinCount && n <= kMaxCount ? kSuccess : kRuleDataRangeError;
    }
    return kSuccess;
  }
};

const preflight::FactoryRecord<PageCountRule> gPageCountRuleRecord{kPageCountRuleImpl};
const preflight::rules::BuiltInRuleRegistration gPageCountRule{"TRVO_PageCount"};

}  // namespace
