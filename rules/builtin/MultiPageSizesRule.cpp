// The multiple page sizes rule: a page whose size or orientation differs from the document's page
// set-up.
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

QRString OrientationText(const QRPageSize& size) {
  return Translated(size.DesignIsWide() ? "kMultiPageSizesLandscape" : "kMultiPageSizesPortrait");
}

class MultiPageSizesRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return PageObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef page = ObjectUIDRef(object.get());
    const QRPageSize document = GetDocumentPageSize(page);
    const QRPageSize size = GetPageSize(page);
    // Both sizes are computed, one from the page set-up and one from the page's bounds under its
    // transform: they are compared with a tolerance, never bit for bit.
    if (IsSamePageSize(document, size)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    if (IsSamePageSize(document, TurnedPageSize(size))) {
      record->SetDetail(OrientationText(size));
    } else {
      record->SetDetail(DescribePageSize(size));
    }
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    // The problem names the document's size, which the first record's object leads to; every record
    // of the rule lies in the same document.
    InterfacePtr<IPreflightResultRecord> first = FirstResult(process, ruleNodes);
    if (!first) return;
    const QRPageSize document = GetDocumentPageSize(first->GetObjectID());
    QRString description = DescribePageSize(document);
    description.Translate();
    const QRString problem =
        TranslatedWith("kMultiPageSizesRule_Problem", description, OrientationText(document));
    const QRString fix = Translated("kMultiPageSizesRule_Fix");
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("kMultiPageSizesCriteria"), problem, fix,
                      [](IPreflightResultNodeData* node, const IPreflightResultRecord* record) {
                        QRString name = node->GetName();
                        name.Translate();
                        QRString detail = record->GetDetail();
                        detail.Translate();
                        node->SetName(TranslatedWith("kMultiPageSizesPageViolationString", name, detail));
                      });
  }

  // The rule has no rule data.
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<MultiPageSizesRule> gMultiPageSizesRuleRecord{kMultiPageSizesRuleImpl};
const preflight::rules::BuiltInRuleRegistration gMultiPageSizesRule{"TRVO_MultiPageSizes"};

}  // namespace
