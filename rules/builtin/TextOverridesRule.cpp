// The text overrides rule: local paragraph and character formatting that departs from the applied
// styles, reported on the overridden text itself.
#include <memory>
#include <vector>

#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/AttributeBossList.h"
#include "host/IAttributeStrand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IStyleGroupManager.h"
#include "host/IStyleInfo.h"
#include "host/IStyleResolver.h"
#include "host/ITextAttributeReport.h"
#include "host/ITextModel.h"
#include "host/IWorkspaceOwner.h"
#include "host/Locale.h"
#include "host/TextIDs.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/StoryTextRange.h"
#include "rules/builtin/TextOverridesScan.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Finds stretches of composed text whose local formatting departs from the applied styles and
// reports each as its own piece of text. A visit wraps the story's strands as the source for the
// scan, which returns the stretches, and stores each one as a record with a kind code, a style
// name and two offsets from the start of the run. Aggregation has the records remapped from the
// run to the stretch itself, then turns the code back into the matching problem, style and fix
// texts. The four ignore settings are read only if the scan comes upon overrides.
constexpr std::string_view kIgnoreFont = "ignore_font_overrides";
constexpr std::string_view kIgnoreLanguage = "ignore_language_overrides";
constexpr std::string_view kIgnoreKerningTracking = "ignore_kerning_tracking_overrides";
constexpr std::string_view kIgnoreColor = "ignore_color_overrides";

// These codes are stored as the record's subpart during the visit and compared again in
// aggregation, so both places must keep using the same three.
constexpr ClassID kBothOverridden{80409};
constexpr ClassID kParagraphOverridden{80410};
constexpr ClassID kCharacterOverridden{80411};

// The locale whose first field is this sets text with the Japanese composition attributes, whose
// spacing overrides count as kerning and tracking too.
constexpr uint16 kJapaneseFeatureSet = 1;

// Turns the settings into the attribute classes the scan leaves out of account. A setting that is
// not stored counts as off, so without stored settings the list is empty and all classes count.
std::vector<ClassID> IgnoredClasses(const IPreflightRuleData* data) {
  std::vector<ClassID> ignored;
  if (GetBoolRuleData(data, kIgnoreFont, false)) ignored.push_back(kTextAttrFont);
  if (GetBoolRuleData(data, kIgnoreLanguage, false)) ignored.push_back(kTextAttrLanguage);
  if (GetBoolRuleData(data, kIgnoreKerningTracking, false)) {
    // One setting covers several classes: three in general, six under the Japanese feature set.
    ignored.insert(ignored.end(), {kTextAttrKerningMethod, kTextAttrTracking, kTextAttrManualKerning});
    if (WLocaleSetting::GetLocale().GetFeatureSet() == kJapaneseFeatureSet)
      ignored.insert(ignored.end(), {kTextAttrAkiAfter, kTextAttrAkiBefore, kTextAttrTsume});
  }
  if (GetBoolRuleData(data, kIgnoreColor, false)) ignored.push_back(kTextAttrFillColor);
  return ignored;
}

// Gives an empty name for a missing database, an invalid style or a style without info;
// StylesAtStart relies on that to detect a missing style.
QRString StyleName(IDataBase* db, UID style) {
  QRString name;
  InterfacePtr<IStyleInfo> info(
      db && style != kInvalidUID ? static_cast<IStyleInfo*>(db->Instantiate(style, kStyleInfoIID)) : nullptr);
  if (info) info->GetName(&name);
  return name;
}

// What the scan needs of the story and its document.
class StoryStrands final : public OverrideSource {
 public:
  // Uses both pointers unchecked, so the caller must have tested them. Pieces that cannot be had
  // stay null, and IsComplete tells afterwards whether the object can be used.
  StoryStrands(const ITextModel* model, IDataBase* db)
      : fPara(static_cast<IAttributeStrand*>(model->QueryStrand(kParaAttrStrand, kAttributeStrandIID))),
        fChar(static_cast<IAttributeStrand*>(model->QueryStrand(kCharAttrStrand, kAttributeStrandIID))) {
    InterfacePtr<IDocument> document(
        static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
    // Leaves the resolver null, which makes IsComplete false.
    if (!document) return;
    fResolver.reset(static_cast<IStyleResolver*>(db->Instantiate(db->GetRootUID(), kStyleResolverIID)));
    InterfacePtr<IQRUnknown> workspace(document->GetDocWorkSpace().Instantiate(kWorkspaceIID));
    InterfacePtr<IStyleGroupManager> paragraphs(workspace, kParaStyleGroupManagerIID);
    if (paragraphs) fRootParagraphStyle = paragraphs->GetRootStyleUID();
  }

  // Must be true before the scan runs, since the methods below use the strands and the resolver
  // without a test. The root style is not part of it: without a style group manager it keeps its
  // default value.
  bool IsComplete() const { return fPara && fChar && fResolver; }

  UID ParagraphStyle(int32 at, AttributeBossList* overrides) const override {
    fPara->GetLocalOverrides(at, overrides);
    return fPara->GetStyleUID(at);
  }
  bool IsRootParagraphStyle(UID style) const override { return style == fRootParagraphStyle; }
  // Passes on the extent as the strand gives it, which may begin before `at`; the scan does the
  // limiting to its own range.
  UID CharacterRun(int32 at, AttributeBossList* overrides, int32* start, int32* length) const override {
    fChar->GetLocalOverrides(at, overrides, start, length);
    return fChar->GetStyleUID(at);
  }
  void ResolveStyle(UID style, AttributeBossList* out) const override { fResolver->ResolveStyle(style, out); }

 private:
  InterfacePtr<IAttributeStrand> fPara, fChar;
  InterfacePtr<IStyleResolver> fResolver;
  UID fRootParagraphStyle;
};

// Splits the work in two: Visit sees one composed run at a time and writes records, and
// AggregateResults later works from those records alone, looking up the text again only where both
// kinds of style are overridden.
class TextOverridesRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTWaxRun}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    InterfacePtr<IPreflightTextRangeInfo> range(object, kPreflightTextRangeInfoIID);
    InterfacePtr<ITextModel> model(range ? static_cast<ITextModel*>(range->QueryTextModel()) : nullptr);
    IDataBase* db = range ? range->GetStoryRef().GetDataBase() : nullptr;
    if (!model || !db) return;
    StoryStrands strands(model, db);
    if (!strands.IsComplete()) return;
    // The scan covers this extent and not the whole run, so the closing paragraph end of a thread
    // is not reported.
    const RunExtent run = ExaminedExtent(model, range);
    // Handed over as a function so that the rule data is read only when the scan first meets
    // overrides, not for each run visited.
    const auto ignored = [this] {
      InterfacePtr<IPreflightRuleData> data = QueryRuleData();
      return IgnoredClasses(data.get());
    };
    // A run can yield several records, one for each stretch found.
    for (const OverrideFinding& found : ScanOverridesAskingIgnored(strands, run.start, run.end, ignored)) {
      InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
      if (!record) return;
      // The scan returns a stretch only if at least one of the two styles is valid, so the last
      // branch below can take the character style as given.
      const bool paragraph = found.paragraphStyle != kInvalidUID,
                 character = found.characterStyle != kInvalidUID;
      if (paragraph && character) {
        // No detail is set here because it holds a single style name; aggregation reads both names
        // from the text instead.
        record->SetSubpart(kBothOverridden);
      } else if (paragraph) {
        record->SetSubpart(kParagraphOverridden);
        record->SetDetail(StyleName(db, found.paragraphStyle));
      } else {
        record->SetSubpart(kCharacterOverridden);
        record->SetDetail(StyleName(db, found.characterStyle));
      }
      // The order and base of this pair matter to RemapRunRecords, which adds the two smallest
      // values to the start of the run. For a run at 100 and a stretch [104, 109) the values are 4
      // and 9, which become a text range at 104 of length 5.
      record->AddRealValue(double(found.start - run.start));
      record->AddRealValue(double(found.end - run.start));
    }
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    // The remapping form is needed because the visit's records name the run; the callback then
    // receives records that name the stretch where it could be built.
    AggregateRemapped(
        process, ruleNodes, results, categoryNode, Key("kTextOverridesRule_Criteria"),
        [](IPreflightResultNodeData* data, const IPreflightResultRecord* record) {
          data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), Translated("kTextOverridesRule_Problem"));
          const QRString label = Translated("kTextOverridesRule_StyleName");
          const ClassID code = record->GetSubpart();
          QRString detail = record->GetDetail();
          detail.Translate();
          if (code == kParagraphOverridden) {
            data->AddInfo(label, TranslatedWith("kTextOverridesRule_Actual_Para ^1", detail));
            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kTextOverridesRule_Fix_Para"));
          } else if (code == kCharacterOverridden) {
            data->AddInfo(label, TranslatedWith("kTextOverridesRule_Actual_Char ^1", detail));
            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kTextOverridesRule_Fix_Char"));
          } else if (code == kBothOverridden) {
            // The names are looked up at the start of the remapped text. If either is missing,
            // only the style line is left out and the fix is still added.
            QRString para, chars;
            if (StylesAtStart(record->GetObjectID(), &para, &chars))
              data->AddInfo(label, TranslatedWith("kTextOverridesRule_Actual_Both ^1 ^2", para, chars));
            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kTextOverridesRule_Fix_Both"));
          }
        });
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    for (std::string_view key : {kIgnoreFont, kIgnoreLanguage, kIgnoreKerningTracking, kIgnoreColor})
      SetDefaultBoolRuleData(data.get(), key, false);
  }

  // Has no checks of its own, as the settings are plain switches.
  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }

 private:
  // The names of the paragraph and character styles at the start of the text range, translated;
  // false when either is missing.
  static bool StylesAtStart(const PreflightObjectID& text, QRString* paragraph, QRString* character) {
    // The object is rebuilt from the record's ID because aggregation has no visit to take it from,
    // so each step can fail if the text can no longer be reached.
    InterfacePtr<IPreflightObject> object = CreateObjectOfRecord(text);
    InterfacePtr<IPreflightTextRangeInfo> range(object, kPreflightTextRangeInfoIID);
    InterfacePtr<ITextModel> model(range ? static_cast<ITextModel*>(range->QueryTextModel()) : nullptr);
    IDataBase* db = range ? range->GetStoryRef().GetDataBase() : nullptr;
    if (!model || !db) return false;
    InterfacePtr<IAttributeStrand> para(
        static_cast<IAttributeStrand*>(model->QueryStrand(kParaAttrStrand, kAttributeStrandIID)));
    InterfacePtr<IAttributeStrand> chars(
        static_cast<IAttributeStrand*>(model->QueryStrand(kCharAttrStrand, kAttributeStrandIID)));
    if (!para || !chars) return false;
    const int32 at = range->GetStartIndex();
    *paragraph = StyleName(db, para->GetStyleUID(at));
    *character = StyleName(db, chars->GetStyleUID(at));
    // Tested before translating, so a caller that gets false must not use the two strings: one of
    // them may be filled in.
    if (paragraph->IsEmpty() || character->IsEmpty()) return false;
    paragraph->Translate();
    character->Translate();
    return true;
  }
};

const preflight::FactoryRecord<TextOverridesRule> gTextOverridesRuleRecord{kTextOverridesRuleImpl};
const preflight::rules::BuiltInRuleRegistration gTextOverridesRule{"TRVO_TextOverrides"};

}  // namespace
