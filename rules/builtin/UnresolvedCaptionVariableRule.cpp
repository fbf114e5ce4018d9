// The unresolved caption variable rule: caption and metadata variables in a text frame that cannot
// show their graphic's facts, grouped by the reason.
#include <vector>

#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/ICaptionDataProvider.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IOwnedItem.h"
#include "host/IOwnedItemStrand.h"
#include "host/IServiceRegistry.h"
#include "host/IStringData.h"
#include "host/ITextContent.h"
#include "host/ITextModel.h"
#include "host/ITextVariable.h"
#include "host/ITextVariableInstance.h"
#include "host/ITextVariableTable.h"
#include "host/IVariableInstanceUtils.h"
#include "host/IWorkspaceOwner.h"
#include "host/Session.h"
#include "host/TextIDs.h"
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

// Finds caption metadata variables that fail to resolve and groups them by the reason given. The
// constructor translates the known failure texts once. Visit collects the variable instances in a
// frame's text range, and VisitInstance resolves each and compares the answer with those texts.
// Report then writes a record with one of these codes as its subpart and the reason as its detail.
// AggregateResults groups by that detail and finds the problem and fix lines by the code, so a
// code that is reported but has no row in kCases would give a node without lines.
constexpr ClassID kNoLink{80436};
constexpr ClassID kNoData{80437};
constexpr ClassID kMultipleLinks{80438};
constexpr ClassID kObscure{80439};

struct CaptionCase {
  ClassID code;
  std::string_view problem, fix;
};
// Each code has exactly one row. Missing and multiple links have different problem texts but share
// the same fix text.
constexpr CaptionCase kCases[] = {
    {kNoLink, "kUnresolvedCaptionVariableRule_NoLinkProblem", "kUnresolvedCaptionVariableRule_NoLinkFix"},
    {kNoData, "kUnresolvedCaptionVariableRule_NoDataProblem", "kUnresolvedCaptionVariableRule_NoDataFix"},
    {kMultipleLinks, "kUnresolvedCaptionVariableRule_MultipleLinksProblem",
     "kUnresolvedCaptionVariableRule_NoLinkFix"},
    {kObscure, "kUnresolvedCaptionVariableRule_ObscureProblem", "kUnresolvedCaptionVariableRule_ObscureFix"},
};

// The result is compared unit by unit with what ResolveInstance answers, so it has to be the
// translated text and not the key.
WideString TranslationOf(std::string_view key) {
  QRString text = Key(key);
  text.Translate();
  return WideString(text.Units());
}

// The variable table of the document's workspace.
InterfacePtr<ITextVariableTable> VariableTableOf(IDataBase* db) {
  if (!db) return nullptr;
  // The document is the root object of its database, and the variable table hangs on the
  // document's workspace rather than on the document itself.
  InterfacePtr<IDocument> document(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  if (!document) return nullptr;
  InterfacePtr<IQRUnknown> workspace(document->GetDocWorkSpace().Instantiate(kWorkspaceIID));
  return InterfacePtr<ITextVariableTable>(workspace, kTextVariableTableIID);
}

// The display name of the provider of the variable's data, translated.
QRString ProviderName(const ITextVariable* variable) {
  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  // The provider is looked up by the class ID the variable names. Without a registry or a provider
  // the name stays empty, and the caller still gets a string to insert.
  InterfacePtr<ICaptionDataProvider> provider(
      registry ? static_cast<ICaptionDataProvider*>(registry->QueryServiceProviderByClassID(
                     kCaptionDataProviderService, variable->GetProviderID(), kCaptionDataProviderIID))
               : nullptr);
  QRString name;
  if (provider) provider->GetName(&name);
  name.Translate();
  return name;
}

class UnresolvedCaptionVariableRule final : public TextRule {
 public:
  explicit UnresolvedCaptionVariableRule(IQRBoss* boss)
      : TextRule(boss),
        fNoLink(TranslationOf("#failedToFindLinkForVariable")),
        fMultipleGrouped(TranslationOf("#foundMultipleGroupedLinksForVariable")),
        fMultipleOverlapping(TranslationOf("#foundMultipleOverlappingLinksForVariable")),
        fNoData(TranslationOf("#failedToGetDataForVariable")) {
    // These three texts need no telling apart later: a match with any of them is reported as
    // kObscure. The four texts above have members of their own because they lead to different
    // codes.
    for (std::string_view key :
         {"#textOversetForVariable", "#metadataVarNoOwnedItem", "#failedToFindLinkInfoProviderForVariable"})
      fOthers.push_back(TranslationOf(key));
  }

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTTextContent}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit || !visit->GetObjectID() || visit->GetObjectID()->GetClassID() != kOTTextContent) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = object ? object->GetUIDRef() : UIDRef();
    if (!ref.GetDataBase()) return;
    InterfacePtr<ITextContent> content(static_cast<ITextContent*>(ref.Instantiate(kTextContentIID)));
    // A frame without text can hold no variable, so it is left before the model and the tables are
    // fetched.
    if (!content || content->GetTextSpan() < 1) return;
    const int32 start = content->GetTextStart();
    const int32 length = content->GetTextSpan();
    InterfacePtr<ITextModel> model(content->QueryTextModel());
    InterfacePtr<ITextVariableTable> variables = VariableTableOf(ref.GetDataBase());
    InterfacePtr<IVariableInstanceUtils> instances(UtilsBoss::QueryUtils<IVariableInstanceUtils>());
    if (!model || !variables || !instances) return;
    std::vector<int32> indexes;
    // The search covers this frame's own part of the text, not the whole model: a frame starting
    // at 120 with a span of 30 passes 120 and 150.
    instances->CollectVariableInstances(model, start, start + length, &indexes);
    InterfacePtr<IOwnedItemStrand> owned(
        static_cast<IOwnedItemStrand*>(model->QueryStrand(kOwnedItemStrand, kOwnedItemStrandIID)));
    // The strand turns a text index into the item anchored there; without it the collected indexes
    // lead nowhere.
    if (!owned) return;
    for (int32 index : indexes) VisitInstance(visit, owned, variables, index);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateGrouped(process, ruleNodes, results, categoryNode,
                     Key("kUnresolvedCaptionVariableRule_Criteria"),
                     [](IPreflightResultNodeData* data, const IPreflightResultRecord* record) {
                       // The loop runs on after a match, which adds nothing twice because no two
                       // rows share a code.
                       for (const CaptionCase& c : kCases) {
                         if (c.code != record->GetSubpart()) continue;
                         data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), Key(c.problem));
                         data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key(c.fix));
                       }
                     });
  }

  // The rule has no data; it asks for its data and changes nothing.
  void UpdateRuleData() override { InterfacePtr<IPreflightRuleData> data = QueryRuleData(); }
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }

 private:
  // Follows one text index to its owned item, from there to the variable instance and its name,
  // and by that name to the variable in the document's table. Each lookup needs the one before it.
  void VisitInstance(IPreflightVisitInfo* visit, const IOwnedItemStrand* owned,
                     const ITextVariableTable* variables, int32 index) const {
    InterfacePtr<IOwnedItem> item(static_cast<IOwnedItem*>(owned->QueryOwnedItem(index, kOwnedItemIID)));
    InterfacePtr<ITextVariableInstance> instance(
        item ? static_cast<ITextVariableInstance*>(item->QueryOwnedObject(kTextVariableInstanceIID))
             : nullptr);
    InterfacePtr<IStringData> name(instance, kVariableNameIID);
    // A missing item or instance ends up as a missing name, so this one test stands for all three.
    if (!name) return;
    InterfacePtr<ITextVariable> variable(
        static_cast<ITextVariable*>(variables->QueryVariableByName(name->GetString())));
    // Variables of other types, and names the table does not know, are passed over without a
    // record.
    if (!variable || variable->GetVariableType() != kCaptionMetadataVariableType) return;
    QRString shown;
    // The returned text is the only sign of failure used here; the shown text is not read. A
    // reason that equals none of the seven known texts leaves no record.
    const QRString reason =
        variable->ResolveInstance(UIDRef(::GetDataBase(instance), ::GetUID(instance)), &shown);
    const WideString text(reason.Units());
    if (text == fNoLink) {
      Report(visit, kNoLink, reason);
    } else if (text == fMultipleGrouped || text == fMultipleOverlapping) {
      Report(visit, kMultipleLinks, reason);
    } else if (text == fNoData) {
      // The reason is already translated, as its match with fNoData proves, so the copy is marked
      // as such before it is inserted into another translated text.
      QRString marked = reason;
      marked.SetTranslated(true);
      // The provider's name becomes part of the detail, and the detail is the grouping key. Two
      // variables without data therefore share a node if their providers have the same name and
      // get separate nodes if not.
      Report(visit, kNoData,
             TranslatedWith("kUnresolvedCaption_NoDataCategoryStr", marked, ProviderName(variable)));
    } else {
      for (const WideString& other : fOthers) {
        if (text != other) continue;
        Report(visit, kObscure, reason);
        // Leaving at the first match keeps it to one record per instance, even if two of the texts
        // have the same translation.
        return;
      }
    }
  }

  // A record of the case whose detail is the text, cleared of the two category words.
  static void Report(IPreflightVisitInfo* visit, ClassID code, const QRString& text) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(code);
    QRString detail = text;
    detail.SetTranslated(true);
    for (std::string_view key :
         {"kCaptionRuleCategoryStringToRemove1", "kCaptionRuleCategoryStringToRemove2"}) {
      const QRString remove = Translated(key);
      // A word whose translation is empty has nothing to cut, so it is skipped before the search.
      if (remove.IsEmpty()) continue;
      const int32 at = detail.IndexOf(remove);
      // Only the first occurrence is cut: a word of 5 characters found at 3 takes out characters 3
      // to 7. The second word is then searched for in the shortened text.
      if (at >= 0) detail.Remove(at, remove.CharCount());
    }
    // The detail is set after the cuts because it both groups the records and names their node.
    record->SetDetail(detail);
  }

  // Filled in the constructor and only read afterwards, so the texts stay in the language that was
  // active when the rule was made.
  WideString fNoLink, fMultipleGrouped, fMultipleOverlapping, fNoData;
  ZorpVector<WideString> fOthers;
};

const preflight::FactoryRecord<UnresolvedCaptionVariableRule> gUnresolvedCaptionVariableRuleRecord{
    kUnresolvedCaptionVariableRuleImpl};
const preflight::rules::BuiltInRuleRegistration gUnresolvedCaptionRule{"TRVO_UnresolvedCaption"};

}  // namespace
