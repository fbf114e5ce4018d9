// The layer visibility rule: placed PDFs (and drawing files) whose layers the document shows or
// hides otherwise than the file itself does.
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IPlacedFileFormat.h"
#include "host/IPlacedLayerList.h"
#include "host/IPlacedPDFData.h"
#include "host/InterfacePtr.h"
#include "host/PlacedNumbers.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Reports placed files whose layers are shown or hidden in the document otherwise than in the
// file. Visit compares the two states layer by layer and stores the number of differences as the
// record's real value. AggregateResults reads that number back to choose between a text for one
// layer and a text with a count. The rule has no settings, so the count in the record is all that
// passes between the two steps.
class LayerVisibilityRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  // The type alone does not settle the matter: Visit still asks each of these objects for a layer
  // list and for a sign that the file is a PDF.
  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTQLDD, kOTPDF, kOTImage}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = ObjectUIDRef(object.get());
    if (!ref.GetDataBase()) return;
    InterfacePtr<IPlacedLayerList> layers(
        static_cast<IPlacedLayerList*>(ref.Instantiate(IPlacedLayerList::kDefaultIID)));
    if (!layers) return;
    InterfacePtr<IPlacedFileFormat> format(
        static_cast<IPlacedFileFormat*>(ref.Instantiate(IPlacedFileFormat::kDefaultIID)));
    InterfacePtr<IPlacedPDFData> pdf(
        static_cast<IPlacedPDFData*>(ref.Instantiate(IPlacedPDFData::kDefaultIID)));
    // Either sign is enough: PDF data on the object, or a file format recorded as PDF. The format
    // interface may be absent, so it is tested before use.
    if (!pdf && !(format && format->GetFormatType() == placednum::kFormatPDF)) return;
    int32 overridden = 0;
    // Differences count in both directions, shown or hidden. The conversion to bool makes any two
    // nonzero states equal, so only shown against hidden is a difference.
    for (int32 i = 0; i < layers->GetLayerCount(); ++i)
      if (bool(layers->GetDocumentVisibility(i)) != bool(layers->GetFileVisibility(i))) ++overridden;
    // A record is made only for at least one difference, so AggregateResults needs no text for
    // zero layers.
    if (overridden == 0) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    record->AddRealValue(overridden);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    const QRString fix = Translated("kLayerVisibilityRule_Fix");
    // The callback captures utils and fix by reference, so it may be used only while this call is
    // running.
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("Layer visibility override"), QRString(),
                      QRString(), [&](IPreflightResultNodeData* node, const IPreflightResultRecord* record) {
                        // Should a merged record hold several counts, the lowest is the one shown.
                        const QRReal count = record->GetMinRealValue();
                        // The count was stored as a real and is compared as a whole number. One
                        // layer gets its own wording; a count of 3 is formatted and put in place
                        // of ^1.
                        if (int64(count) == 1) {
                          node->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                                               Translated("kLayerVisibilityRule_Problem_1Layer"));
                        } else {
                          QRString number;
                          utils->FormatNumber(number, count);
                          node->AddLabeledInfo(
                              int32(PreflightInfoLabel::kProblem),
                              TranslatedWith("kLayerVisibilityRule_Problem_NLayers ^1", number));
                        }
                        // The fix text is the same for both wordings, so it is added after the
                        // choice.
                        node->AddLabeledInfo(int32(PreflightInfoLabel::kFix), fix);
                      });
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<LayerVisibilityRule> gLayerVisibilityRuleRecord{kLayerVisibilityRuleImpl};
const preflight::rules::BuiltInRuleRegistration gLayerVisibilityRule{"TRVO_LayerVisibility"};

}  // namespace
