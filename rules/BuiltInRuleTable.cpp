// The rows of the built-in rule table and the list of registered rules.
#include "rules/BuiltInRuleTable.h"

#include <array>

namespace preflight::rules {
namespace {

// Holds a constant table of rule rows and a linked list of registrations, and answers lookups by
// rule ID from either one or from both together. Each registration object's constructor puts the
// object at the head of the list, so the list fills while static objects are constructed. The row
// lookup reads the table alone and the registration test reads the list alone; the combined query
// walks the table and keeps the rows whose ID is on the list. Both kinds of lookup compare IDs
// through Matches. A query made before static construction has finished can miss registrations
// that have not run yet.
constexpr std::string_view kLinks = "kLinksRuleCategory";
constexpr std::string_view kColor = "kColorRuleCategory";
constexpr std::string_view kObjects = "kObjectsRuleCategory";
constexpr std::string_view kText = "kTextRuleCategory";
constexpr std::string_view kDocument = "kDocumentRuleCategory";

// Row 29 orders by "Rk" with a lower-case k, which sorts after "RL" and "RM" byte-wise.
constexpr std::array kRows = std::to_array<BuiltInRuleRow>({
    {ClassID{80487}, "TRVO_MissingModifiedGraphics", "kMissingModifiedGraphicsRuleDescription", kLinks, "RA"},
    {ClassID{80527}, "TRVO_InaccessibleUrlLinks", "kInaccessibleUrlLinksRuleDescription", kLinks, "RB"},
    {ClassID{80502}, "TRVO_OPI", "kOPIRuleDescription", kLinks, "RC"},
    {ClassID{80510}, "TRVO_TransparencyBlending", "kTransparencyBlendingRuleDescription", kColor, "RA"},
    {ClassID{80507}, "TRVO_CMYPlates", "kCMYPlatesRuleDescription", kColor, "RB"},
    {ClassID{80494}, "TRVO_Colorspace", "kColorspaceRuleDescription", kColor, "RC"},
    {ClassID{80495}, "TRVO_SpotColorSetup", "kSpotColorSetupRuleDescription", kColor, "RD"},
    {ClassID{80518}, "TRVO_Overprint", "kOverprintRuleDescription", kColor, "RE"},
    {ClassID{80485}, "TRVO_WhiteOverprint", "kWhiteOverprintRuleDescription", kColor, "RF"},
    {ClassID{80519}, "TRVO_Registration", "kRegistrationRuleDescription", kColor, "RG"},
    {ClassID{80484}, "TRVO_ImageResolution", "kImageResolutionRuleDescription", kObjects, "RA"},
    {ClassID{80523}, "TRVO_ScaledGraphics", "kScaledGraphicsRuleDescription", kObjects, "RB"},
    {ClassID{80499}, "TRVO_TransparencyUsage", "kTransparencyUsageRuleDescription", kObjects, "RC"},
    {ClassID{80500}, "TRVO_ImageColorManagement", "kImageColorManagementRuleDescription", kObjects, "RD"},
    {ClassID{80520}, "TRVO_LayerVisibility", "kLayerVisibilityRuleDescription", kObjects, "RE"},
    {ClassID{80488}, "TRVO_StrokeRequirements", "kStrokeRequirementsRuleDescription", kObjects, "RF"},
    {ClassID{80503}, "TRVO_InteractiveContent", "kInteractiveContentRuleDescription", kObjects, "RG"},
    {ClassID{80514}, "TRVO_BleedTrimHazard", "kBleedTrimHazardRuleDescription", kObjects, "RH"},
    {ClassID{80525}, "TRVO_HiddenPageItem", "kHiddenPageItemRuleDescription", kObjects, "RI"},
    {ClassID{80486}, "TRVO_OversetText", "kOversetTextRuleDescription", kText, "RA"},
    {ClassID{80516}, "TRVO_TextOverrides", "kTextOverridesRuleDescription", kText, "RB"},
    {ClassID{80512}, "TRVO_MissingFonts", "kMissingFontsRuleDescription", kText, "RC"},
    {ClassID{80522}, "TRVO_MissingGlyph", "kMissingGlyphRuleDescription", kText, "RD"},
    {ClassID{80524}, "TRVO_SpellCheck", "kSpellCheckRuleDescription", kText, "RE"},
    {ClassID{80496}, "TRVO_FontUsage", "kFontUsageRuleDescription", kText, "RF"},
    {ClassID{80498}, "TRVO_ScaledType", "kScaledTypeRuleDescription", kText, "RG"},
    {ClassID{80489}, "TRVO_SmallText", "kSmallTextRuleDescription", kText, "RH"},
    {ClassID{80517}, "TRVO_CrossReferences", "kCrossReferencesRuleDescription", kText, "RI"},
    {ClassID{80515}, "TRVO_ConditionIndicators", "kConditionIndicatorsRuleDescription", kText, "RJ"},
    {ClassID{80526}, "TRVO_TrackedChange", "kTrackedChangeRuleDescription", kText, "Rk"},
    {ClassID{80528}, "TRVO_UnresolvedCaption", "kUnresolvedCaptionVariableDesc", kText, "RL"},
    {ClassID{80530}, "TRVO_SpanColumns", "kSpanColumnsRuleDescription", kText, "RM"},
    {ClassID{80492}, "TRVO_PageSizeOrientation", "kPageSizeOrientationRuleDescription", kDocument, "RA"},
    {ClassID{80493}, "TRVO_PageCount", "kPageCountRuleDescription", kDocument, "RB"},
    {ClassID{80511}, "TRVO_BlankPages", "kBlankPagesRuleDescription", kDocument, "RC"},
    {ClassID{80491}, "TRVO_BleedSlug", "kBleedSlugRuleDescription", kDocument, "RD"},
    {ClassID{80529}, "TRVO_MultiPageSizes", "kMultiPageSizesRuleDescription", kDocument, "RE"},
});
// to_array deduces the size, so a row added or dropped by mistake shows up only here: 3 links, 7
// colour, 9 object, 13 text and 5 document rows. A deliberate change needs this count updated, and
// the fixed indices 19 and 29 below if rows before them move.
static_assert(kRows.size() == 37);
// The table is a constant: its columns exist before any constructor of any file runs.
static_assert(kRows[19].categoryKey == "kTextRuleCategory" && kRows[29].ordering == "Rk");

// Zero before any constructor runs, whatever the order of the files.
constinit const BuiltInRuleRegistration* gRegistrations = nullptr;

// Compares bytes with UTF-16 units one to one, without decoding, so the match is exact and
// case-sensitive.
bool Matches(std::string_view utf8, const WideString& id) {
  const std::u16string& units = id.Units();
  // ASCII takes one byte and one unit per character, so "TRVO_OPI" needs exactly 8 units. Equal
  // lengths also keep units[i] in range below.
  if (units.size() != utf8.size()) return false;
  // Rule IDs are ASCII.
  for (size_t i = 0; i < utf8.size(); ++i)
    if (units[i] != char16_t(static_cast<unsigned char>(utf8[i]))) return false;
  return true;
}

}  // namespace

// The span views the static array without copying it, so it and pointers to its rows stay valid
// for the whole run.
std::span<const BuiltInRuleRow> BuiltInRuleTable() { return kRows; }

// Finds a row whether or not its rule is registered. An empty ID matches no row and gives null.
const BuiltInRuleRow* FindBuiltInRuleRow(const WideString& ruleID) {
  for (const BuiltInRuleRow& row : kRows)
    if (Matches(row.ruleID, ruleID)) return &row;
  return nullptr;
}

// The list keeps a raw pointer to this object and a view of its ID, and nothing unlinks it, so
// both the object and the text must outlive every lookup.
BuiltInRuleRegistration::BuiltInRuleRegistration(std::string_view ruleID)
    : fRuleID(ruleID), fNext(gRegistrations) {
  // fNext has already taken the old head in the initialiser list. Registering A and then B leaves
  // B, A, null.
  gRegistrations = this;
}

// Never consults the table, so an ID that was registered but has no row still gives true.
bool IsBuiltInRuleRegistered(const WideString& ruleID) {
  for (const BuiltInRuleRegistration* r = gRegistrations; r; r = r->Next())
    if (Matches(r->RuleID(), ruleID)) return true;
  return false;
}

std::vector<const BuiltInRuleRow*> RegisteredBuiltInRules() {
  std::vector<const BuiltInRuleRow*> out;
  // Walking the table rather than the list gives table order whatever the construction order. A
  // rule registered twice yields one row, and a registered ID without a row yields none.
  for (const BuiltInRuleRow& row : kRows)
    if (IsBuiltInRuleRegistered(WideString(row.ruleID))) out.push_back(&row);
  return out;
}

}  // namespace preflight::rules
