// The cross-references rule: cross-references whose destination is gone (unresolved) or whose text
// no longer reads what the destination shows (out of date).
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IDataBase.h"
#include "host/IXRefDestination.h"
#include "host/IXRefSource.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

constexpr std::string_view kOutOfDateKey = "xrefs_out_of_date";
constexpr std::string_view kUnresolvedKey = "xrefs_unresolved";

// Report stores one of these as the record's subpart, and AggregateResults uses the same codes to
// pick the records of each case.
constexpr ClassID kOutOfDate{80420};
constexpr ClassID kUnresolved{80421};

struct XRefCase {
  ClassID code;
  std::string_view criteria, problem, fix;
};
// The order here is the order in which the cases are aggregated, out of date before unresolved. A
// new kind of finding needs a row here as well as a Report call in Visit.
constexpr XRefCase kCases[] = {
    {kOutOfDate, "kXRefsOutOfDate_Criteria", "kXRefsOutOfDate_Problem", "kXRefsOutOfData_Fix"},
    {kUnresolved, "kXRefsUnresolved_Criteria", "kXRefsUnresolved_Problem", "kXRefsUnresolved_Fix"},
};

// Visit judges one cross-reference at a time and marks each finding with a code; AggregateResults
// then handles the records once per code, each with its own criteria, problem and fix texts.
class CrossReferencesRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTXRefInText}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    // A missing object becomes an empty reference, so the database test below is the one exit for
    // both cases.
    const UIDRef ref = object ? object->GetUIDRef() : UIDRef();
    if (!ref.GetDataBase()) return;
    InterfacePtr<IXRefSource> source(static_cast<IXRefSource*>(ref.Instantiate(kXRefSourceIID)));
    if (!source) return;
    // The source stores only the UID of its destination, which is looked up in the source's own
    // database.
    InterfacePtr<IXRefDestination> destination(static_cast<IXRefDestination*>(
        ref.GetDataBase()->Instantiate(source->GetDestinationUID(), kXRefDestinationIID)));
    // A cross-reference without any destination is not judged at all.
    if (!destination) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const int32 state = destination->GetState();
    // Two states count as unresolved: the destination text is gone, or its whole document is gone.
    // Other states are not reported under this option.
    if (GetBoolRuleData(data.get(), kUnresolvedKey, false) &&
        (state == IXRefDestination::kTextGone || state == IXRefDestination::kDocumentGone))
      Report(visit, kUnresolved);
    // This is a separate test, not an else branch. A reference whose destination is in state
    // kTextGone and which is also out of date leaves two records when both options are on.
    if (GetBoolRuleData(data.get(), kOutOfDateKey, false) && destination->IsOutOfDate(source))
      Report(visit, kOutOfDate);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    // Copied once and shared by both cases; with no records the method returns before any case is
    // aggregated.
    InterfacePtr<IPreflightResultRecordTable> records = CopyResults(process, ruleNodes);
    if (!records || records->GetCount() == 0) return;
    // AggregateCase receives the code so that each pass can tell its own records from those of the
    // other case.
    for (const XRefCase& c : kCases)
      AggregateCase(records.get(), c.code, results, categoryNode, Key(c.criteria), Key(c.problem),
                    Key(c.fix));
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // Both checks are on by default, while Visit falls back to false when an option cannot be
    // read. Without these defaults the rule would therefore report nothing.
    SetDefaultBoolRuleData(data.get(), kOutOfDateKey, true);
    SetDefaultBoolRuleData(data.get(), kUnresolvedKey, true);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }

 private:
  // If no record can be created, the finding is dropped and the visit carries on with the next
  // test.
  static void Report(IPreflightVisitInfo* visit, ClassID code) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(code);
  }
};

const preflight::FactoryRecord<CrossReferencesRule> gCrossReferencesRuleRecord{kCrossReferencesRuleImpl};
const preflight::rules::BuiltInRuleRegistration gCrossReferencesRule{"TRVO_CrossReferences"};

}  // namespace
