// The font usage rule: drawn text set in a font of a technology the profile does not allow, in a
// protected font (restricted embedding, or a subscription desktop font) or in a multiple-master
// font; grouped by font.
#include <algorithm>
#include <cmath>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/InterfacePtr.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkTextInfo.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/DrawnMarkHelpers.h"
#include "rules/builtin/TextRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// These two lie outside the font types 1 to 9, so a record can carry either kind of code in the
// same real value.
constexpr int32 kProtectedCode = 80423;
constexpr int32 kMultipleMasterCode = 80424;

// Links a code to the option that forbids it and to the key of its display name. Visit uses the
// option key, and aggregation uses the text.
struct TechnologyRow {
  int32 code;
  std::string_view key, text;
};
// The font types of the text info (1 to 9) and the rule's own two codes.
constexpr TechnologyRow kTechnologies[] = {
    {1, "no_Type1", "kFontType_Type1"},
    {2, "no_TrueType", "kFontType_TrueType"},
    {3, "no_CID", "kFontType_CID"},
    {4, "no_KTC", "kFontType_KTC"},
    {5, "no_Bitmap", "kFontType_Bitmap"},
    {6, "no_OpenTypeCFF", "kFontType_OpenTypeCFF"},
    {7, "no_OpenTypeCID", "kFontType_OpenTypeCID"},
    {8, "no_OpenTypeTT", "kFontType_OpenTypeTT"},
    {9, "no_Type3", "kFontType_Type3"},
    {kProtectedCode, "no_protected", "kFontType_Protected"},
    {kMultipleMasterCode, "no_MultipleMaster", "kFontType_MultipleMaster"},
};

// Searches by code and not by position, because the last two codes are not consecutive with the
// rest. Callers must handle null unless they know the code is in the table.
const TechnologyRow* RowOf(int32 code) {
  for (const TechnologyRow& row : kTechnologies)
    if (row.code == code) return &row;
  return nullptr;
}

// Visit writes one record per broken option, with the font name as its detail; AggregateResults
// then lists the codes of a grouped record in one problem line.
class FontUsageRule final : public TextRule {
 public:
  using TextRule::TextRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return ArtworkMarkObjectTypes(); }

  void Visit(IPreflightVisitInfo* visit) override {
    InterfacePtr<IPreflightArtworkMarkInfo> mark = QueryVisitedMark(visit);
    if (!mark) return;
    InterfacePtr<IPreflightArtworkTextInfo> text(mark->QueryTextDetail());
    // Marks without text detail, and text whose font is not available, are not judged.
    if (!text || !text->IsFontAvailable()) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    int32 type = text->GetFontType();
    // A font embedded in placed content is judged by its base technology.
    if (text->WasEmbedded()) {
      // The outline kind decides: 6 (OpenType CFF) becomes 1 (Type 1), 7 (OpenType CID) becomes 3
      // (CID) and 8 (OpenType TrueType) becomes 2 (TrueType). So for an embedded font of type 6,
      // no_Type1 applies and no_OpenTypeCFF does not.
      if (type == 6)
        type = 1;
      else if (type == 7)
        type = 3;
      else if (type == 8)
        type = 2;
    }
    // The codes the mark breaks; its font's name and its composed run are asked only when it breaks
    // one, which few marks do.
    int32 codes[3] = {0, 0, 0};
    // Each of the three tests below adds at most one code, so the count cannot pass the array's
    // size. A further test would need a larger array.
    int count = 0;
    // The range test must come first: it guarantees that RowOf finds a row, and its result is used
    // without a null test.
    if (type >= 1 && type <= 9 && GetBoolRuleData(data.get(), RowOf(type)->key, false)) codes[count++] = type;
    // Protection and design axes are judged apart from the technology, so a protected Type 1 font
    // can leave records for both 1 and 80423.
    if (text->IsProtected() && GetBoolRuleData(data.get(), "no_protected", false))
      codes[count++] = kProtectedCode;
    if (text->HasDesignAxes() && GetBoolRuleData(data.get(), "no_MultipleMaster", false))
      codes[count++] = kMultipleMasterCode;
    if (count == 0) return;
    // A missing font is the missing-fonts rule's to report, once.
    if (text->IsComposedRunFontMissing()) return;
    QRString name;
    text->GetFontName(&name);
    // A font name is data and not a key, so it must be kept out of translation.
    name.SetTranslatable(false);
    // The records of one mark share the same font name and differ only in their code.
    for (int i = 0; i < count; ++i) Report(visit, name, codes[i]);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    // The callback below uses utils to choose the fix text, so aggregation does not start without
    // it.
    if (!utils) return;
    AggregateGrouped(process, ruleNodes, results, categoryNode, Key("kFontTypeRule_Criteria"),
                     [&](IPreflightResultNodeData* node, const IPreflightResultRecord* record) {
                       ZorpVector<double> codes;
                       record->GetRealValues(codes);
                       // Sorting gives a fixed order whatever order the records came in. Codes
                       // {80424, 6, 80423} become 6, 80423, 80424, which puts the technology
                       // before the protected and multiple-master names.
                       std::sort(codes.begin(), codes.end());
                       QRString list(std::u16string{});
                       for (size_t i = 0; i < codes.size(); ++i) {
                         if (i) list.Append(", ");
                         // The stored double is turned back into a table code; a number without a
                         // row adds an empty name but keeps its separator.
                         list.Append(TechnologyText(int32(codes[i])));
                       }
                       list.SetTranslatable(false);
                       QRString problem = Translated("kFontTypeRule_Problem ^1");
                       // The text is already translated here, and it is marked so before the list
                       // of names replaces ^1.
                       problem.SetTranslatable(false);
                       StringUtils::ReplaceStringParameters(&problem, list);
                       node->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), problem);
                       // One fix line per node; the record's content, placed or native, selects
                       // which advice is shown.
                       node->AddLabeledInfo(int32(PreflightInfoLabel::kFix),
                                            Key(utils->IsPlacedContent(record) ? "kFonTypeRuleFix_Placed"
                                                                               : "kFonTypeRuleFix_Native"));
                     });
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // None of these technologies is forbidden by default, so a profile has to opt in to each one.
    for (std::string_view key : {"no_OpenTypeCFF", "no_OpenTypeCID", "no_OpenTypeTT", "no_MultipleMaster",
                                 "no_Type1", "no_TrueType", "no_CID", "no_KTC", "no_Bitmap"})
      SetDefaultBoolRuleData(data.get(), key, false);
    // Protected fonts are the exception: they are reported unless the profile turns this option
    // off.
    SetDefaultBoolRuleData(data.get(), "no_protected", true);
    // This key gets no default above, so for type 9 Visit falls back to false when the data does
    // not hold it.
    RemoveObsoleteRuleData(data.get(), "no_Type3");
    RemoveObsoleteRuleData(data.get(), "no_SVG");
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    return DefaultValidateRuleData(this, key, value);
  }

 private:
  // The translated name of a code of the table; empty for any other number.
  static QRString TechnologyText(int32 code) {
    // Falling back to an empty string keeps an unknown code from ending the aggregation.
    const TechnologyRow* row = RowOf(code);
    return row ? Translated(row->text) : QRString(std::u16string{});
  }

  // The detail carries the font name and the real value the broken code, which aggregation reads
  // back through GetRealValues. The subpart stays neutral because the code already tells the cases
  // apart.
  static void Report(IPreflightVisitInfo* visit, const QRString& name, int32 code) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kSubpartNone);
    record->SetDetail(name);
    record->AddRealValue(code);
  }
};

const preflight::FactoryRecord<FontUsageRule> gFontUsageRuleRecord{kFontUsageRuleImpl};
const preflight::rules::BuiltInRuleRegistration gFontUsageRule{"TRVO_FontUsage"};

}  // namespace
