// The spelling rule: dynamic spelling switched off, or misspelled words in the document, as the
// spell watch last saw them.
#include "engine/IPreflightResultRecord.h"
#include "host/IDocument.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightSpellState.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Visit stores one of these codes as the record's subpart, and AggregateResults uses it to find
// the matching row of kCases.
constexpr ClassID kSpellingNotEnabled{80426};
constexpr ClassID kSpellingErrorsFound{80427};

struct SpellingCase {
  ClassID code;
  std::string_view problem, required, fix;
};
// A new code needs a row here as well; without one its node would be built with empty problem,
// required and fix texts.
constexpr SpellingCase kCases[] = {
    {kSpellingNotEnabled, "kSpellCheck_Problem_NotEnabled", "kSpellCheck_Required_NotEnabled",
     "kSpellCheck_Fix_NotEnabled"},
    {kSpellingErrorsFound, "kSpellCheck_Problem_Errors", "kSpellCheck_Required_Errors",
     "kSpellCheck_Fix_Errors"},
};

// This rule does no spell checking of its own. Visit turns the state kept on the document into at
// most one record, and AggregateResults turns the first record into a node attached to the
// document.
class SpellCheckRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTSpelling}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = object ? object->GetUIDRef() : UIDRef();
    // Without a database the reference cannot be resolved to a document, so the visit ends with no
    // result.
    if (!ref.GetDataBase()) return;
    InterfacePtr<IDocument> document(static_cast<IDocument*>(ref.Instantiate(kDocumentIID)));
    InterfacePtr<IPreflightSpellState> state(document, kPreflightSpellStateIID);
    // Before the spell watch's first look nothing is known.
    if (!state || !state->IsInitialized()) return;
    ClassID code = kSubpartNone;
    // The order matters: with spelling switched off, only that is reported, and the error flag is
    // not consulted. The two problems therefore never appear together from one visit.
    if (!state->GetSpellingOn())
      code = kSpellingNotEnabled;
    else if (state->GetHasSpellingErrors())
      code = kSpellingErrorsFound;
    // Spelling is on and no errors are flagged, so no record is made.
    if (code == kSubpartNone) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(code);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    // The result concerns the document as a whole, so one record is enough and any further ones
    // are ignored.
    InterfacePtr<IPreflightResultRecord> first = FirstResult(process, ruleNodes);
    if (!first) return;
    QRString problem, required, fix;
    for (const SpellingCase& c : kCases) {
      // The codes in the table are distinct, so at most one row fills the three texts.
      if (c.code != first->GetSubpart()) continue;
      problem = Key(c.problem);
      required = Key(c.required);
      fix = Key(c.fix);
    }
    // The node takes its object from the record, which ties it to the object that was visited.
    AddDocumentNode(results, categoryNode, first->GetObjectID(), Key("kSpellCheck_Criteria"), problem,
                    required, fix);
  }

  // The rule has no data; it asks for its data and changes nothing.
  void UpdateRuleData() override { InterfacePtr<IPreflightRuleData> data = QueryRuleData(); }
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<SpellCheckRule> gSpellCheckRuleRecord{kSpellCheckRuleImpl};
const preflight::rules::BuiltInRuleRegistration gSpellCheckRule{"TRVO_SpellCheck"};

}  // namespace
