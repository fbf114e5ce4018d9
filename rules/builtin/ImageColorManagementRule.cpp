// The image colour management rule: placed images whose embedded profile the document overrides,
// CMYK images coloured through a profile, and placed PDF, EPS and drawing files whose CMYK colours
// are converted through their own profiles instead of printing as they are.
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IGraphicProfilePolicy.h"
#include "host/IImageAttributes.h"
#include "host/IImageProfile.h"
#include "host/IInkUtils.h"
#include "host/InterfacePtr.h"
#include "host/PlacedNumbers.h"
#include "host/Session.h"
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

// Checks placed images and graphics for colour profiles that take effect where the rule's switches
// forbid it. Visit reads three boolean switches and leaves a record for each problem, with one of
// three codes in the record's subpart field. AggregateResults merges the records and uses the same
// codes to pair them with the texts in kCases. The codes are what ties the two steps together, so
// a further case needs a code, a row in the table and a Report call.
constexpr ClassID kEmbeddedOverridden{80398};
constexpr ClassID kCMYKUsingProfile{80399};
constexpr ClassID kVectorHonoringCMYK{80400};

// Keys of the three switches. Visit and UpdateRuleData must use the same strings, since Visit
// treats a switch it cannot find as off.
constexpr std::string_view kNoImageOverrides = "no_image_overrides";
constexpr std::string_view kOverridesExcludeUncal = "overrides_exclude_uncal";
constexpr std::string_view kNoCMYKProfiles = "no_cmyk_profiles";

// Ties a result code to the texts shown for it; all three texts pass through Key before they reach
// the results.
struct CMCase {
  ClassID code;
  const char* criteria;
  const char* problem;
  const char* fix;
};
constexpr CMCase kCases[] = {
    {kEmbeddedOverridden, "Image Color Profile Overridden", "kImageCMRuleProblem_EmbeddedOverride",
     "kImageCMRuleFix_EmbeddedOverride"},
    {kCMYKUsingProfile, "Image CMYK Color Profile Active", "kImageCMRuleProblem_CMYKUsingProfile",
     "kImageCMRuleFix_CMYKUsingProfile"},
    {kVectorHonoringCMYK, "Graphic Not Ignoring CMYK Profiles", "kImageCMRuleProblem_VectorHonoringCMYK",
     "kImageCMRuleFix_VectorHonoringCMYK"},
};

class ImageColorManagementRule final : public TextRule {
 public:
  using TextRule::TextRule;

  // These types must stay in step with the branches in Visit: a type added here without a branch
  // there would be visited but never reported.
  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTImage, kOTPDF, kOTEPS, kOTQLDD}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    // Without colour management no profile is used, so none can be overridden or honoured.
    InterfacePtr<IInkUtils> ink(UtilsBoss::QueryUtils<IInkUtils>());
    if (!ink || ink->IsColorManagementOff()) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    if (!object) return;
    PreflightObjectID id;
    object->GetObjectID(&id);
    // The class part of the object's ID is its type, which decides below which host interface is
    // asked for on the same reference.
    const ClassID type = id.GetClassID();
    const UIDRef ref = ObjectUIDRef(object.get());
    if (!ref.GetDataBase()) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();

    // This check does not end the visit, so one image can leave two records: an overridden CMYK
    // image gets kEmbeddedOverridden here and kCMYKUsingProfile further down when both switches
    // are on.
    if (type == kOTImage && GetBoolRuleData(data.get(), kNoImageOverrides, false)) {
      InterfacePtr<IImageProfile> profile(
          static_cast<IImageProfile*>(ref.Instantiate(IImageProfile::kDefaultIID)));
      if (profile && profile->GetProfileState() == placednum::kProfileStateOverridden) {
        QRString embedded;
        profile->GetEmbeddedProfileName(&embedded);
        // An image that embeds no profile (uncalibrated) may be given one, when the rule says so.
        if (!(GetBoolRuleData(data.get(), kOverridesExcludeUncal, false) && embedded.IsEmpty()))
          Report(visit, kEmbeddedOverridden);
      }
    }

    // Everything after this point depends on this one switch, so it may end the visit; the
    // override check has to stay above it.
    if (!GetBoolRuleData(data.get(), kNoCMYKProfiles, false)) return;
    if (type == kOTImage) {
      InterfacePtr<IImageProfile> profile(
          static_cast<IImageProfile*>(ref.Instantiate(IImageProfile::kDefaultIID)));
      if (!profile) return;
      const int32 state = profile->GetProfileState();
      // An image in the working or embedded state is left alone; one in another state, such as
      // overridden, goes on to the colour test.
      if (state == placednum::kProfileStateWorking || state == placednum::kProfileStateEmbedded) return;
      InterfacePtr<IImageAttributes> attributes(
          static_cast<IImageAttributes*>(ref.Instantiate(IImageAttributes::kDefaultIID)));
      int32 colour = 0;
      // The result of GetTagValue is tested before the colour is compared, so an image whose
      // colour tag cannot be read is not reported as CMYK.
      if (attributes && attributes->GetTagValue(placednum::kTagColorCode, 0, &colour) &&
          colour == placednum::kColorCMYK)
        Report(visit, kCMYKUsingProfile);
    } else if (type == kOTPDF || type == kOTEPS || type == kOTQLDD) {
      InterfacePtr<IGraphicProfilePolicy> policy(
          static_cast<IGraphicProfilePolicy*>(ref.Instantiate(IGraphicProfilePolicy::kDefaultIID)));
      // The test is for anything but ignore, so a further policy value would be reported without a
      // change here.
      if (policy && policy->GetProfilePolicy(placednum::kPolicySpaceCMYK) != placednum::kPolicyIgnore)
        Report(visit, kVectorHonoringCMYK);
    }
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    InterfacePtr<IPreflightResultRecordTable> all = CopyResults(process, ruleNodes);
    if (!all || all->GetCount() == 0) return;
    // Merging comes before the split by code, so the three cases below all draw on the same merged
    // table.
    InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, all.get(), 0));
    if (!merged || merged->GetCount() == 0) return;
    // The rows are handled in table order, which makes the order of kCases the order in which the
    // cases are added to the results.
    for (const CMCase& c : kCases)
      AggregateCase(merged.get(), c.code, results, categoryNode, Key(c.criteria), Key(c.problem), Key(c.fix));
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // The three switches default to on, whereas Visit falls back to off when it finds no value.
    SetDefaultBoolRuleData(data.get(), kNoImageOverrides, true);
    SetDefaultBoolRuleData(data.get(), kOverridesExcludeUncal, true);
    SetDefaultBoolRuleData(data.get(), kNoCMYKProfiles, true);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }

 private:
  // Makes a new record on each call, which is what lets one visit report two problems. When no
  // record can be made the problem is dropped silently.
  static void Report(IPreflightVisitInfo* visit, ClassID code) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(code);
  }
};

const preflight::FactoryRecord<ImageColorManagementRule> gImageColorManagementRuleRecord{
    kImageColorManagementRuleImpl};
const preflight::rules::BuiltInRuleRegistration gImageColorManagementRule{"TRVO_ImageColorManagement"};

}  // namespace
