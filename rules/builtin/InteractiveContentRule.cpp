// The interactive content rule: buttons, multi-state objects, form fields, animations and media,
// which print as still pictures or not at all.
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultNodeData.h"
#include "host/IAnimationUtils.h"
#include "host/ILegacyMediaUtils.h"
#include "host/IMediaContent.h"
#include "host/IPageItemUtils.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Finds page items that are interactive, animated or media, each kind under a switch of its own.
// Visit asks several host services about one item, weighs the answers against the switches and
// leaves a record with its own code for each problem. AggregateResults gathers all records under
// one criteria and finds the texts for each by its code in kCases. A further kind needs a switch
// with a default, a code, a row in the table and a test in Visit.
constexpr std::string_view kNoVideo = "no_Video";
constexpr std::string_view kNoAudio = "no_Audio";
constexpr std::string_view kNoAnimatedObject = "no_AnimatedObject";
constexpr std::string_view kNoMSO = "no_MSO";
constexpr std::string_view kNoButton = "no_Button";
constexpr std::string_view kNoLegacyMedia = "no_GlimrIncompatible";
constexpr std::string_view kNoFormField = "no_FormField";

// The codes of the rule's records (subpart field), private to this rule.
constexpr ClassID kButton{80407};
// Shared by audio and video: they have separate switches but the same problem and fix texts.
constexpr ClassID kMedia{80408};
constexpr ClassID kAnimated{80430};
constexpr ClassID kMultiState{80431};
constexpr ClassID kLegacyAudio{80432};
constexpr ClassID kLegacyVideo{80433};
constexpr ClassID kFormField{80440};

struct CaseTexts {
  ClassID code;
  std::string_view problem, fix;
};
// AggregateResults passes on empty standard texts, so a code without a row here would be listed
// with no problem or fix from this rule.
constexpr CaseTexts kCases[] = {
    {kButton, "kInteractiveContentRuleProblem_Button", "kInteractiveContentRuleFix_Button"},
    {kMedia, "kInteractiveContentRuleProblem_Media", "kInteractiveContentRuleFix_Media"},
    {kAnimated, "kInteractiveContentRuleProblem_Animated", "kInteractiveContentRuleFix_Animated"},
    {kMultiState, "kInteractiveContentRuleProblem_MSO", "kInteractiveContentRuleFix_MSO"},
    {kLegacyAudio, "kInteractiveContentRuleProblem_LegacyAudio", "kInteractiveContentRuleFix_LegacyAudio"},
    {kLegacyVideo, "kInteractiveContentRuleProblem_LegacyVideo", "kInteractiveContentRuleFix_LegacyVideo"},
    {kFormField, "kInteractiveContentRuleProblem_FormField", "kInteractiveContentRuleFix_FormField"},
};

// A kind that neither this function nor IsAudioKind accepts counts as neither, and then the audio
// and video switches do not apply to it.
bool IsVideoKind(int32 kind) {
  return kind == IMediaContent::kVideo || kind == IMediaContent::kStreamingVideo || kind == IMediaContent::kMovie ||
         kind == IMediaContent::kAnimationMovie;
}
bool IsAudioKind(int32 kind) { return kind == IMediaContent::kAudio || kind == IMediaContent::kStreamingAudio; }

class InteractiveContentRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return PageItemObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef item = ObjectUIDRef(object.get());
    if (!item.GetDataBase()) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // A switch that cannot be read counts as off, so missing rule data means no reports.
    auto on = [&](std::string_view key) { return GetBoolRuleData(data.get(), key, false); };
    InterfacePtr<IPageItemUtils> items(UtilsBoss::QueryUtils<IPageItemUtils>());
    // What the item is stays separate from whether it is a problem, because the form field test
    // below needs the plain fact even when the button or multi-state switch is off.
    const bool button = items && items->IsButton(item);
    const bool multiState = items && items->IsMultiStateObject(item);
    const bool buttonProblem = button && on(kNoButton);
    const bool multiStateProblem = multiState && on(kNoMSO);
    // Buttons and multi-state objects are never reported as form fields. A button with its own
    // switch off is thus not reported under this one instead.
    const bool formFieldProblem =
        !button && !multiState && on(kNoFormField) && items && items->IsFormField(item);
    InterfacePtr<IAnimationUtils> animation(UtilsBoss::QueryUtils<IAnimationUtils>());
    const bool animatedProblem = on(kNoAnimatedObject) && animation && animation->IsAnimated(item);
    bool video = false, audio = false, legacy = false;
    if (items && items->IsMedia(item)) {
      InterfacePtr<IMediaContent> media(static_cast<IMediaContent*>(item.Instantiate(kMediaContentIID)));
      if (media) {
        const int32 kind = media->GetMediaKind();
        video = IsVideoKind(kind);
        audio = IsAudioKind(kind);
      }
      InterfacePtr<ILegacyMediaUtils> legacyMedia(UtilsBoss::QueryUtils<ILegacyMediaUtils>());
      // Asked even when the media content could not be read, so an item can be legacy without
      // being known as audio or video.
      legacy = legacyMedia && legacyMedia->IsLegacyMedia(item);
    }

    // Each call makes a separate record, so one item can be reported several times: an animated
    // button with both switches on gets kAnimated and kButton.
    auto add = [&](ClassID code) {
      InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
      if (record) record->SetSubpart(code);
    };
    if (animatedProblem) add(kAnimated);
    if (multiStateProblem) add(kMultiState);
    // Legacy media not known to be audio is reported as video, which includes media whose kind was
    // not recognised.
    if (legacy && on(kNoLegacyMedia)) add(audio ? kLegacyAudio : kLegacyVideo);
    // An item has one media kind, so this adds one record at most. It does not exclude the legacy
    // report: a legacy video with both switches on gets kLegacyVideo and kMedia.
    if ((audio && on(kNoAudio)) || (video && on(kNoVideo))) add(kMedia);
    if (buttonProblem) add(kButton);
    if (formFieldProblem) add(kFormField);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    // The problem and fix texts are left empty here because they differ from record to record; the
    // callback adds them by code.
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("Interactive element"), QRString(), QRString(),
                      [](IPreflightResultNodeData* data, const IPreflightResultRecord* record) {
                        for (const CaseTexts& c : kCases) {
                          if (record->GetSubpart() != c.code) continue;
                          data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), Translated(c.problem));
                          data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Translated(c.fix));
                          return;
                        }
                      });
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // This list must name every switch Visit reads; one left out would get no default and be read
    // as off.
    for (std::string_view key : {kNoVideo, kNoAudio, kNoAnimatedObject, kNoMSO, kNoButton, kNoLegacyMedia, kNoFormField})
      SetDefaultBoolRuleData(data.get(), key, true);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }
};

const preflight::FactoryRecord<InteractiveContentRule> gInteractiveContentRuleRecord{kInteractiveContentRuleImpl};
const preflight::rules::BuiltInRuleRegistration gInteractiveContentRule{"TRVO_InteractiveContent"};

}  // namespace
