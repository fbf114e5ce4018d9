// The transparency blending rule: a document whose transparency blending space is not the one the
// profile asks for.
#include <cmath>

#include "engine/IPreflightResultRecord.h"
#include "host/IDocument.h"
#include "host/ITransparencyPrefs.h"
#include "host/PreferenceUtils.h"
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

constexpr std::string_view kSpace = "space";
constexpr int32 kRGBSpace = ITransparencyPrefs::kBlendRGB, kCMYKSpace = ITransparencyPrefs::kBlendCMYK;

bool IsCheckedSpace(int32 space) { return space == kRGBSpace || space == kCMYKSpace; }

// The text of a blending space; a space that is neither RGB nor CMYK is named as unknown rather than
// passed off as one of them.
QRString SpaceText(int32 space) {
  if (space == kCMYKSpace) return Translated("kXPBlendingRule_CMYK");
  if (space == kRGBSpace) return Translated("kXPBlendingRule_RGB");
  return Translated("kXPBlendingRule_Unknown");
}

class TransparencyBlendingRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return DocumentObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = object ? object->GetUIDRef() : UIDRef();
    if (!ref.GetDataBase()) return;
    InterfacePtr<IDocument> document(static_cast<IDocument*>(ref.Instantiate(kDocumentIID)));
    if (!document) return;
    InterfacePtr<ITransparencyPrefs> prefs(
        static_cast<ITransparencyPrefs*>(QueryPreferences(kTransparencyPrefsIID, document.get())));
    if (!prefs) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const int32 required = GetNumberRuleData(data.get(), kSpace, 0);
    if (!IsCheckedSpace(required)) return;
    const int32 current = prefs->GetBlendingSpace();
    if (current == required) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    record->AddRealValue(double(current));
  }

  // The required space is the rule's own setting, not "the other one" of the current space, so
  // that a document blending in neither space is told what it should use.
  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightResultRecord> first = FirstResult(process, ruleNodes);
    if (!first) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    const int32 required = GetNumberRuleData(data.get(), kSpace, 0);
    if (!IsCheckedSpace(required)) return;
    const int32 current = int32(std::trunc(first->GetMinRealValue()));
    AddDocumentRuleNode(results, categoryNode, first->GetObjectID(), Key("kXPBlendingRule_Criteria"),
                        SpaceText(required), Key("kXPBlendingRule_Actual"), SpaceText(current),
                        Key("kXPBlendingRule_Fix"));
  }

  void UpdateRuleData() override { SetDefaultInt32RuleData(QueryRuleData().get(), kSpace, kCMYKSpace); }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }
};

const preflight::FactoryRecord<TransparencyBlendingRule> gTransparencyBlendingRuleRecord{
    kTransparencyBlendingRuleImpl};
const preflight::rules::BuiltInRuleRegistration gTransparencyBlendingRule{"TRVO_TransparencyBlending"};

}  // namespace
