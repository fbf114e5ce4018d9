// The span columns rule: composed runs of paragraphs whose span-columns or split-column setting
// cannot be applied where they stand.
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IParcelListHolder.h"
#include "host/IStoryThread.h"
#include "host/ITextModel.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/StoryTextRange.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// These codes travel in a record's subpart from Visit to AggregateResults, where they choose the
// advice shown.
constexpr ClassID kSpanCannotApply{80434};
constexpr ClassID kSplitCannotApply{80435};
// The values GetColumnSpanProblem puts in kind, as Visit interprets them.
constexpr int32 kSpanSetting = 1, kSplitSetting = 2;

// The layout itself knows whether a span or split failed, so Visit only finds the parcel holding
// the run and asks its parcel list. The paragraph attributes are not examined here.
class SpanColumnsRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTWaxRun}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    InterfacePtr<IPreflightTextRangeInfo> range(object, kPreflightTextRangeInfoIID);
    InterfacePtr<ITextModel> model(range ? static_cast<ITextModel*>(range->QueryTextModel()) : nullptr);
    // A null range also gives a null model, so this one check covers the later uses of range.
    if (!model) return;
    const RunExtent run = ExaminedExtent(model, range);
    // The thread is chosen by the start of the run, and the parcel key below is looked up in that
    // thread's own parcel list.
    InterfacePtr<IStoryThread> thread(model->QueryStoryThread(run.start));
    InterfacePtr<IParcelListHolder> holder(
        thread ? static_cast<IParcelListHolder*>(thread->QueryParcelListHolder(kParcelListHolderIID))
               : nullptr);
    if (!holder) return;
    const int32 index = holder->GetParcelIndex(ParcelKey(range->GetParcelKey()));
    int32 kind = 0;
    // A negative index means the list does not hold the parcel. It must be tested first, because
    // the index is passed on to the query.
    if (index < 0 || !holder->GetColumnSpanProblem(index, &kind)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    if (kind == kSpanSetting) record->SetSubpart(kSpanCannotApply);
    if (kind == kSplitSetting) record->SetSubpart(kSplitCannotApply);
    // The two values are offsets relative to the start of the examined run: a run from 40 to 65
    // stores 0 and 25.
    record->AddRealValue(0);
    record->AddRealValue(double(run.end - run.start));
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateRemapped(
        process, ruleNodes, results, categoryNode, Translated("kSpanColumnsRule_Criteria"),
        [](IPreflightResultNodeData* data, const IPreflightResultRecord* record) {
          data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), Translated("kSpanColumnsRule_Problem"));
          // The problem line is the same for both settings; only the advice depends on the
          // subpart, and a record with neither code gets no advice line.
          if (record->GetSubpart() == kSpanCannotApply)
            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Translated("kSpanColumnsRule_Fix_Span"));
          else if (record->GetSubpart() == kSplitCannotApply)
            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Translated("kSpanColumnsRule_Fix_Split"));
        });
  }

  // The rule has no settings, so there are no defaults to fill in and nothing to validate.
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<SpanColumnsRule> gSpanColumnsRuleRecord{kSpanColumnsRuleImpl};
const preflight::rules::BuiltInRuleRegistration gSpanColumnsRule{"TRVO_SpanColumns"};

}  // namespace
