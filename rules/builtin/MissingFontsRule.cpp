// The missing fonts rule: composed runs and their adornments set in a font the document cannot find,
// and fonts that placed files use and the session does not have; grouped by font.
#include <algorithm>
#include <vector>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IFontFamily.h"
#include "host/IFontReference.h"
#include "host/IMissingFontList.h"
#include "host/IPlacedFileFonts.h"
#include "host/IQRFont.h"
#include "host/ITextModel.h"
#include "host/ITextRunAttributes.h"
#include "host/ITextScanner.h"
#include "host/IWaxRun.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightWaxInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "plugin/WaxRunAdornmentReader.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// The missing fonts of the visited object's document; 0 when it is closed or lists none.
int32 MissingFontCount(const PreflightObjectID& object) {
  InterfacePtr<IDocument> document = QueryDocumentOfObject(object);
  InterfacePtr<IMissingFontList> missing(document, kMissingFontListIID);
  return missing ? missing->GetMissingFontCount(0) : 0;
}

// The font's name as the document knows it: its family writes the name of its style; the name the
// run's attributes give when the family cannot.
QRString FontNameOfRun(const IWaxRun* run, const ITextRunAttributes* attributes) {
  // The name is sought from the run's text model to its story, the story's scanner, the font at
  // the run's index, and that font's family. A step that fails leaves the name empty, which
  // triggers the fallback at the end.
  QRString name;
  const uint32 index = attributes->GetFontIndex();
  InterfacePtr<ITextModel> model(run->QueryTextModel());
  const UIDRef story = model ? model->GetStoryRef() : UIDRef();
  InterfacePtr<ITextScanner> scanner(
      story.GetDataBase() ? static_cast<ITextScanner*>(story.Instantiate(kTextScannerIID)) : nullptr);
  InterfacePtr<IQRUnknown> font(scanner && index != kInvalidFontIndex ? scanner->QueryFont(index, 0)
                                                                      : nullptr);
  InterfacePtr<IFontReference> reference(font, kFontReferenceIID);
  if (reference && reference->GetFontUID() != kInvalidUID) {
    // The font UID belongs to the story's database. That database needs no new test: a reference
    // comes from a font the scanner returned, and the scanner is instantiated only when the
    // database exists.
    InterfacePtr<IFontFamily> family(
        static_cast<IFontFamily*>(story.GetDataBase()->Instantiate(reference->GetFontUID(), kFontFamilyIID)));
    if (family) family->GetFontName(reference->GetStyleName(), &name);
  }
  if (name.IsEmpty()) attributes->GetFontName(&name);
  // A font name is data, not a string key, so it must not be run through translation.
  name.SetTranslatable(false);
  return name;
}

// Findings come by two routes. Runs and adornments rely on the document's own record of missing
// fonts, while placed files and EPS text items have their font lists checked against the session.
// Both end in Report, which stores the font name as the record's detail.
class MissingFontsRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    // Visit treats each type other than the two wax run types as a source of placed-file fonts, so
    // a type added here takes that route unless Visit gets a branch for it.
    return {kOTWaxRun, kOTWaxRunAdornment, kOTEPS, kOTPDF, kOTQLDD, kOTEPSTextItem};
  }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit || !visit->GetObjectID()) return;
    const PreflightObjectID id = *visit->GetObjectID();
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    if (!object) return;
    const ClassID type = id.GetClassID();
    if (type == kOTWaxRun || type == kOTWaxRunAdornment) {
      // A document without missing fonts has nothing to report, whatever its runs say.
      if (MissingFontCount(id) == 0) return;
      // The run is needed for adornments too, although their font name comes from the reader, so
      // an adornment whose run cannot be reached is not reported.
      InterfacePtr<IPreflightWaxInfo> wax(object, kPreflightWaxInfoIID);
      InterfacePtr<IWaxRun> run(wax ? static_cast<IWaxRun*>(wax->QueryWaxRun()) : nullptr);
      if (!run) return;
      if (type == kOTWaxRunAdornment) {
        WaxRunAdornmentReader reader(object);
        QRString name;
        bool missing = false;
        // Two conditions must hold: the reader could name the adornment's font, and it marked that
        // font as missing.
        if (!reader.GetAdornmentFontName(&name, &missing) || !missing) return;
        Report(visit, name);
        return;
      }
      InterfacePtr<ITextRunAttributes> attributes(run, kTextRunAttributesIID);
      // The missing flag is tested first, so the longer lookup of the name is made only for runs
      // that will be reported.
      if (!attributes || !attributes->IsFontMissing()) return;
      Report(visit, FontNameOfRun(run, attributes));
      return;
    }
    // Placed EPS, PDF and drawing files and EPS text items: each font the file needs from the system
    // that the session does not have. A font the file carries itself is not missing.
    const UIDRef ref = object->GetUIDRef();
    InterfacePtr<IPlacedFileFonts> fonts(
        ref.GetDataBase() ? static_cast<IPlacedFileFonts*>(ref.Instantiate(IPlacedFileFonts::kDefaultIID))
                          : nullptr);
    if (!fonts) return;
    std::vector<QRString> needed, supplied;
    fonts->GetFontNames(&needed, &supplied);
    InterfacePtr<IDocFontUsage> lookUp(static_cast<IDocFontUsage*>(
        GetExecutionContextSession() ? GetExecutionContextSession()->QueryInterface(kDocFontUsageIID)
                                     : nullptr));
    if (!lookUp) return;
    const QRReal fuzz = 0.7;
    for (const QRString& name : needed) {
      // Names must match exactly to count as supplied. If a file needs A, B and C and supplies B,
      // then B is skipped here; if A is installed and the lookup returns C with another status,
      // only C gets a record.
      if (std::find(supplied.begin(), supplied.end(), name) != supplied.end()) continue;
      InterfacePtr<IQRFont> font(lookUp->QueryFont(name, nullptr, 0x40000000, &fuzz, 0));
      // The reported name is read from the font object, so a lookup that returns none yields no
      // record.
      if (!font || font->GetStatus() == IQRFont::kFontInstalled) continue;
      Report(visit, font->GetFullName(IQRFont::kFontFileName));
    }
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    // The callback captures `utils` by reference, so it may run only while this call lasts.
    AggregateGrouped(
        process, ruleNodes, results, categoryNode, Key("Missing Font"),
        [&](IPreflightResultNodeData* data, const IPreflightResultRecord* record) {
          data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), Translated("kMissingFontRule_Problem"));
          // Placed content is tested first, so an EPS text item that counts as placed gets the
          // placed fix. One that does not gets the problem text alone, with no fix.
          if (utils->IsPlacedContent(record)) {
            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kMissingFontRuleFix_Placed"));
          } else if (record->GetObjectID().GetClassID() != kOTEPSTextItem) {
            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kMissingFontRuleFix_Native"));
          }
        });
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }

 private:
  // Each call makes one record. The name is copied because the parameter is const and the
  // translatable flag has to be cleared before the detail is stored.
  static void Report(IPreflightVisitInfo* visit, const QRString& fontName) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    QRString detail = fontName;
    detail.SetTranslatable(false);
    record->SetDetail(detail);
  }
};

// Both objects are local to this file and nothing here uses them by name; constructing them is
// what ties the rule class to its implementation ID and the rule to its name.
const preflight::FactoryRecord<MissingFontsRule> gMissingFontsRuleRecord{kMissingFontsRuleImpl};
const preflight::rules::BuiltInRuleRegistration gMissingFontsRule{"TRVO_MissingFonts"};

}  // namespace
