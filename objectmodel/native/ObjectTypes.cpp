// The object-type table, the native type names, the two type hierarchies and the subpart keys.
#include "objectmodel/native/ObjectTypes.h"

#include <algorithm>
#include <iterator>

namespace objecttypes {
namespace {

// Holds the fixed vocabulary of the object tree as constant tables and answers lookups over them:
// from a type code or name to its type, from a type to its child types, and from a subpart code to
// its text. Nothing is built or changed at run time, so the results are pointers, spans and views
// into static data that callers need not free. The rows of kTypes must stay in ascending order of
// code, because FindObjectType bisects them; kHierarchy and kSubparts are scanned from the top and
// may be in any order. Child types are kept apart from kTypes, so a new type with children needs a
// row in both.
constexpr ObjectTypeInfo kTypes[] = {
    {kOTBook, "OTBook", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Book", ""},
    {kOTDocument, "OTDocument", ObjectModel::kNative, true, true, InstanceKind::kUID, "Document", ""},
    {kOTSpread, "OTSpread", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Spread", "kPreflightOD_Spread ^1"},
    {kOTPage, "OTPage", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Page ^1", ""},
    {kOTDocumentLayer, "OTDocumentLayer", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Layer", ""},
    {kOTPageItem, "OTPageItem", ObjectModel::kNative, true, true, InstanceKind::kUID, "", ""},
    {kOTGraphic, "OTGraphic", ObjectModel::kNative, true, true, InstanceKind::kUID, "", ""},
    {kOTImage, "OTImage", ObjectModel::kNative, false, true, InstanceKind::kUID, "", ""},
    {kOTPDF, "OTPDF", ObjectModel::kNative, false, true, InstanceKind::kUID, "", ""},
    {kOTEPS, "OTEPS", ObjectModel::kNative, false, true, InstanceKind::kUID, "", ""},
    {kOTQLDD, "OTQLDD", ObjectModel::kNative, false, true, InstanceKind::kUID, "", ""},
    {kOTTextFrame, "OTTextFrame", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_TextFrame", ""},
    {kOTTextColumn, "OTTextColumn", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_TextFrame", ""},
    {kOTGroup, "OTGroup", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Group", ""},
    {kOTStory, "OTStory", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Story", ""},
    {kOTSpreadLayer, "OTSpreadLayer", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Layer", ""},
    {kOTGraphicFrame, "OTGraphicFrame", ObjectModel::kNative, true, true, InstanceKind::kUID, "", ""},
    {kOTTextContent, "OTTextContent", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_TextFrame", ""},
    {kOTSwatch, "OTSwatch", ObjectModel::kNative, false, true, InstanceKind::kUID, "kPreflightOD_Swatch", ""},
    {kOTCharStyle, "OTCharStyle", ObjectModel::kNative, false, true, InstanceKind::kUID, "Character Style", ""},
    {kOTParaStyle, "OTParaStyle", ObjectModel::kNative, false, true, InstanceKind::kUID, "Paragraph Style", ""},
    {kOTObjectStyle, "OTObjectStyle", ObjectModel::kNative, false, true, InstanceKind::kUID, "Object Style", ""},
    {kOTWaxRun, "OTWaxRun", ObjectModel::kNative, true, true, InstanceKind::kWaxRun, "", ""},
    {kOTTextParcel, "OTTextParcel", ObjectModel::kNative, true, true, InstanceKind::kTextRange, "", ""},
    {kOTArtworkMark, "OTArtworkMark", ObjectModel::kArtwork, true, true, InstanceKind::kArtwork, "", ""},
    {kOTArtworkGroup, "OTArtworkGroup", ObjectModel::kArtwork, true, true, InstanceKind::kArtwork, "", ""},
    {kOTTableModel, "OTTableModel", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Table", ""},
    {kOTTableFrame, "OTTableFrame", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Table", ""},
    {kOTTableCell, "OTTableCell", ObjectModel::kNative, true, true, InstanceKind::kTableArea, "kPreflightOD_TableCell", "kPreflightOD_TableCells ^1"},
    {kOTTextFootnote, "OTTextFootnote", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Footnote", ""},
    {kOTTextNote, "OTTextNote", ObjectModel::kNative, false, true, InstanceKind::kUID, "kPreflightOD_Note", ""},
    {kOTTextOtherWaxOwner, "OTTextOtherWaxOwner", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_TextFrame", ""},
    {kOTTextInline, "OTTextInline", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_Inline", ""},
    {kOTTableStyle, "OTTableStyle", ObjectModel::kNative, false, true, InstanceKind::kUID, "Table Style", ""},
    {kOTTableCellStyle, "OTTableCellStyle", ObjectModel::kNative, false, true, InstanceKind::kUID, "Table Cell Style", ""},
    {kOTTableFrameCell, "OTTableFrameCell", ObjectModel::kNative, true, true, InstanceKind::kTableArea, "kPreflightOD_TableCell", "kPreflightOD_TableCells ^1"},
    {kOTTOPFrame, "OTTOPFrame", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_TextOnPath", ""},
    {kOTArtworkContext, "OTArtworkContext", ObjectModel::kArtwork, true, true, InstanceKind::kArtwork, "", ""},
    {kOTTextRange, "OTTextRange", ObjectModel::kNative, true, true, InstanceKind::kTextRange, "", ""},
    {kOTXRefInText, "OTXRefInText", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_CrossReference ^1", ""},
    {kOTTableArea, "OTTableArea", ObjectModel::kNative, true, true, InstanceKind::kTableArea, "kPreflightOD_TableCell", "kPreflightOD_TableCells ^1"},
    {kOTTableFrameArea, "OTTableFrameArea", ObjectModel::kNative, true, true, InstanceKind::kTableArea, "kPreflightOD_TableCell", "kPreflightOD_TableCells ^1"},
    {kOTTextCharacter, "OTTextCharacter", ObjectModel::kNative, true, true, InstanceKind::kTextRange, "kGlyphDescription ^1 ^2", ""},
    {kOTSpelling, "OTSpelling", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_SpellCheckState", ""},
    {kOTTextFrameWithLink, "OTTextFrameWithLink", ObjectModel::kNative, true, true, InstanceKind::kUID, "", ""},
    {kOTStoryList, "OTStoryList", ObjectModel::kNative, true, true, InstanceKind::kUID, "Story List", ""},
    {kOTSwatchList, "OTSwatchList", ObjectModel::kNative, true, true, InstanceKind::kUID, "Swatch List", ""},
    {kOTCharStyleList, "OTCharStyleList", ObjectModel::kNative, true, true, InstanceKind::kUID, "Char Style List", ""},
    {kOTParaStyleList, "OTParaStyleList", ObjectModel::kNative, true, true, InstanceKind::kUID, "Para Style List", ""},
    {kOTObjectStyleList, "OTObjectStyleList", ObjectModel::kNative, true, true, InstanceKind::kUID, "Object Style List", ""},
    {kOTTableStyleList, "OTTableStyleList", ObjectModel::kNative, true, true, InstanceKind::kUID, "Table Style List", ""},
    {kOTTableCellStyleList, "OTTableCellStyleList", ObjectModel::kNative, true, true, InstanceKind::kUID, "TableCell Style List", ""},
    {kOTWaxRunAdornment, "OTWaxRunAdornment", ObjectModel::kNative, true, true, InstanceKind::kWaxRun, "", ""},
    {kOTTrackedChange, "OTTrackedChange", ObjectModel::kNative, true, true, InstanceKind::kUID, "kPreflightOD_TrackedChange", ""},
    {kOTMedia, "OTMedia", ObjectModel::kNative, false, true, InstanceKind::kUID, "", ""},
    {kOTPageItemWithLink, "OTPageItemWithLink", ObjectModel::kNative, false, false, InstanceKind::kUID, "", ""},
    {kOTEPSTextItem, "OTEPSTextItem", ObjectModel::kNative, false, true, InstanceKind::kUID, "kPreflightOD_Graphic", ""},};

// Differs from kTypes in both order and content: OTSpreadLayer follows OTDocumentLayer here
// although its code is 80400, the three artwork types are absent, and OTFont has no row there. A
// native type added to kTypes must therefore be added here by hand.
constexpr std::string_view kNativeNames[] = {
    "OTBook", "OTDocument", "OTSpread", "OTPage", "OTDocumentLayer", "OTSpreadLayer", "OTPageItem", "OTGroup",
    "OTGraphicFrame", "OTGraphic", "OTImage", "OTPDF", "OTEPS", "OTQLDD", "OTMedia", "OTTextFrame", "OTTOPFrame",
    "OTTextContent", "OTTextColumn", "OTStoryList", "OTSwatchList", "OTCharStyleList", "OTParaStyleList",
    "OTObjectStyleList", "OTTableStyleList", "OTTableCellStyleList", "OTStory", "OTSwatch", "OTCharStyle",
    "OTParaStyle", "OTObjectStyle", "OTTableStyle", "OTTableCellStyle", "OTTableModel", "OTTableFrame",
    "OTTableFrameCell", "OTTableCell", "OTTextFootnote", "OTTextNote", "OTTextOtherWaxOwner", "OTTextInline",
    "OTFont", "OTTextParcel", "OTXRefInText", "OTTableArea", "OTTableFrameArea", "OTTextRange", "OTTextCharacter",
    "OTWaxRun", "OTSpelling", "OTTrackedChange", "OTTextFrameWithLink", "OTWaxRunAdornment", "OTPageItemWithLink",
    "OTEPSTextItem"};
// The array takes its size from its initializer, so this catches a name dropped or added by
// accident. It also catches a lost comma, which would join two neighbouring literals into one and
// leave 54. It does not check the spelling against kTypes.
static_assert(std::size(kNativeNames) == 55);

constexpr ClassID kBookChildren[] = {kOTDocument};
// OTPage is listed here and again under OTSpread, so a type can have more than one parent.
// Stories, swatches and styles are not direct children of the document; they come one level lower,
// under their list types.
constexpr ClassID kDocumentChildren[] = {kOTSpread,         kOTPage,            kOTDocumentLayer,  kOTSpelling,
                                         kOTTrackedChange,  kOTStoryList,       kOTSwatchList,     kOTCharStyleList,
                                         kOTParaStyleList,  kOTObjectStyleList, kOTTableStyleList, kOTTableCellStyleList};
constexpr ClassID kSpreadChildren[] = {kOTPage, kOTSpreadLayer};
constexpr ClassID kSpreadLayerChildren[] = {kOTPageItem};
// Replaces the list above in the visit hierarchy. It keeps OTPageItem and adds five types, of
// which OTTextOtherWaxOwner and OTTableModel appear in no other child list, so the type hierarchy
// does not lead to them from any parent.
constexpr ClassID kSpreadLayerVisitChildren[] = {kOTPageItem,     kOTTableCell,  kOTTextOtherWaxOwner,
                                                 kOTTextFootnote, kOTTextParcel, kOTTableModel};
// Shared by OTPageItem and OTPageItemWithLink, which makes the latter a child of itself. Code that
// follows child types recursively must remember the types it has seen, or it will not end.
constexpr ClassID kPageItemChildren[] = {kOTGroup,      kOTGraphicFrame, kOTTextFrame, kOTGraphic,
                                         kOTTextInline, kOTTOPFrame,     kOTMedia,     kOTPageItemWithLink,
                                         kOTEPSTextItem, kOTTextContent};
// Shared by groups, graphic frames and OTTOPFrame. It closes the loop OTPageItem, OTGroup,
// OTPageItem, which is how nesting of any depth is expressed with a finite set of types.
constexpr ClassID kContainerChildren[] = {kOTPageItem};
// Being listed as a child does not depend on the flags in kTypes: these four have inTypeHierarchy
// false there and are still returned as children of OTGraphic.
constexpr ClassID kGraphicChildren[] = {kOTImage, kOTPDF, kOTEPS, kOTQLDD};
constexpr ClassID kTextFrameChildren[] = {kOTPageItem, kOTTextColumn, kOTTextFrameWithLink};
constexpr ClassID kTextContentChildren[] = {kOTPageItem, kOTTextParcel};
// Names OTGroup directly instead of OTPageItem; other kinds of page item are reached only a step
// further, through the children of the group.
constexpr ClassID kTextInlineChildren[] = {kOTGroup};
// Another loop starts here: a parcel leads to OTTableFrame, that to OTTableFrameCell, and that
// back to OTTextParcel, so a table inside a table cell needs no types of its own.
constexpr ClassID kTextParcelChildren[] = {kOTPageItem, kOTWaxRun, kOTTableFrame, kOTTextFootnote, kOTXRefInText};
constexpr ClassID kWaxRunChildren[] = {kOTWaxRunAdornment};
constexpr ClassID kTableModelChildren[] = {kOTTableCell, kOTTableFrame};
constexpr ClassID kTableFrameChildren[] = {kOTTableFrameCell, kOTTextParcel};
// A cell of the table model leads to OTTableFrameCell and not to parcels; the parcels hang below
// the frame cell, through kParcelOwnerChildren.
constexpr ClassID kTableCellChildren[] = {kOTTableFrameCell};
constexpr ClassID kParcelOwnerChildren[] = {kOTTextParcel};
constexpr ClassID kStoryListChildren[] = {kOTStory};
constexpr ClassID kSwatchListChildren[] = {kOTSwatch};
constexpr ClassID kCharStyleListChildren[] = {kOTCharStyle};
constexpr ClassID kParaStyleListChildren[] = {kOTParaStyle};
constexpr ClassID kObjectStyleListChildren[] = {kOTObjectStyle};
constexpr ClassID kTableStyleListChildren[] = {kOTTableStyle};
constexpr ClassID kTableCellStyleListChildren[] = {kOTTableCellStyle};

// The span only refers to one of the arrays above and does not own it. Those arrays have static
// storage, so the spans stay valid for the whole run and the table can be a constant expression.
struct ChildrenRow {
  ClassID parent;
  std::span<const ClassID> children;
};

// Each parent must appear once, since the search stops at the first match and a second row would
// be ignored. A type with no row, such as OTPage, has no children.
constexpr ChildrenRow kHierarchy[] = {
    {kOTBook, kBookChildren},
    {kOTDocument, kDocumentChildren},
    {kOTSpread, kSpreadChildren},
    {kOTSpreadLayer, kSpreadLayerChildren},
    {kOTPageItem, kPageItemChildren},
    {kOTPageItemWithLink, kPageItemChildren},
    {kOTGroup, kContainerChildren},
    {kOTGraphicFrame, kContainerChildren},
    {kOTTOPFrame, kContainerChildren},
    {kOTGraphic, kGraphicChildren},
    {kOTTextFrame, kTextFrameChildren},
    {kOTTextContent, kTextContentChildren},
    {kOTTextInline, kTextInlineChildren},
    {kOTTextParcel, kTextParcelChildren},
    {kOTWaxRun, kWaxRunChildren},
    {kOTTableModel, kTableModelChildren},
    {kOTTableFrame, kTableFrameChildren},
    {kOTTableCell, kTableCellChildren},
    {kOTTableFrameCell, kParcelOwnerChildren},
    {kOTTextFootnote, kParcelOwnerChildren},
    {kOTTextOtherWaxOwner, kParcelOwnerChildren},
    {kOTStoryList, kStoryListChildren},
    {kOTSwatchList, kSwatchListChildren},
    {kOTCharStyleList, kCharStyleListChildren},
    {kOTParaStyleList, kParaStyleListChildren},
    {kOTObjectStyleList, kObjectStyleListChildren},
    {kOTTableStyleList, kTableStyleListChildren},
    {kOTTableCellStyleList, kTableCellStyleListChildren},
};

// Subpart codes share their numbers with object types: 80385 is both kSubpartNone and kOTBook.
// Both are plain ClassID values, so the compiler will not notice one passed for the other.
struct SubpartRow {
  ClassID code;
  std::string_view key;
};

// Two codes within the range have no row: 80388, which has no constant, and 80393,
// kSubpartContentMark. Both give an empty key. The last three rows hold plain text where the
// others hold the name of the constant.
constexpr SubpartRow kSubparts[] = {
    {kSubpartNone, "kSubpartNone"},
    {kSubpartNativeStroke, "kSubpartNativeStroke"},
    {kSubpartNativeFill, "kSubpartNativeFill"},
    {kSubpartEffectStroke, "kSubpartEffectStroke"},
    {kSubpartEffectFill, "kSubpartEffectFill"},
    {kSubpartStroke, "kSubpartStroke"},
    {kSubpartFill, "kSubpartFill"},
    {kSubpartRuleAbove, "kSubpartRuleAbove"},
    {kSubpartRuleBelow, "kSubpartRuleBelow"},
    {kSubpartGraphicProxy, "kSubpartGraphicProxy"},
    {kSubpartTextArtwork, "kSubpartTextArtwork"},
    {kSubpartTextUnderline, "kSubpartTextUnderline"},
    {kSubpartTextStrikethrough, "kSubpartTextStrikethrough"},
    {kSubpartCellLeftBorder, "kSubpartCellLeftBorder"},
    {kSubpartCellTopBorder, "kSubpartCellTopBorder"},
    {kSubpartCellRightBorder, "kSubpartCellRightBorder"},
    {kSubpartCellBottomBorder, "kSubpartCellBottomBorder"},
    {kSubpartCellDiagonal, "kSubpartCellDiagonal"},
    {kSubpartCellInnerRow, "kSubpartCellInnerRow"},
    {kSubpartCellInnerCol, "kSubpartCellInnerCol"},
    {kSubpartBorder, "kSubpartBorder"},
    // The same texts describe wax-run adornments.
    {kSubpartBulletsAndNumbering, "Bullets and Numbering"},
    {kSubpartKenten, "Kenten"},
    {kSubpartRuby, "Ruby"},
};

// A linear scan is enough for fewer than thirty rows. The pointer returned refers to the static
// table.
const ChildrenRow* FindChildren(ClassID type) {
  for (const ChildrenRow& r : kHierarchy)
    if (r.parent == type) return &r;
  // Reached both by a known type without children and by a code that names no type; callers cannot
  // tell the two apart.
  return nullptr;
}

}  // namespace

std::span<const ObjectTypeInfo> ObjectTypeTable() { return kTypes; }

const ObjectTypeInfo* FindObjectType(ClassID type) {
  // Finds the first row whose code is not below the one asked for, which may belong to a different
  // type. For 80407, which names nothing, it stops at the OTWaxRun row, 80408.
  auto at = std::lower_bound(std::begin(kTypes), std::end(kTypes), type,
                             [](const ObjectTypeInfo& row, ClassID t) { return row.type < t; });
  // The end test has to come first: a code above 80444 yields the end position, which must not be
  // dereferenced. The equality test then turns a near miss, such as 80407 landing on 80408, into
  // null.
  return at != std::end(kTypes) && at->type == type ? &*at : nullptr;
}

// Compares whole names, case included, over native and artwork types alike. Names are not sorted,
// so the rows are scanned one by one.
ClassID FindObjectTypeByName(std::string_view name) {
  for (const ObjectTypeInfo& row : kTypes)
    if (row.name == name) return row.type;
  // Also the answer for "OTFont", which NativeTypeNames lists but kTypes does not; a caller that
  // runs through those names must expect it.
  return kInvalidClass;
}

std::span<const std::string_view> NativeTypeNames() { return kNativeNames; }

std::span<const ClassID> GetChildTypes(ClassID type) {
  const ChildrenRow* r = FindChildren(type);
  // Gives an empty span in place of a null row, so callers can loop over the result without a
  // check.
  return r ? r->children : std::span<const ClassID>();
}

std::span<const ClassID> GetVisitChildTypes(ClassID type) {
  // The single point where the two hierarchies part. Any other type falls through to the shared
  // table, so a change to kHierarchy affects both hierarchies except below OTSpreadLayer.
  if (type == kOTSpreadLayer) return kSpreadLayerVisitChildren;
  return GetChildTypes(type);
}

std::string_view GetSubpartKey(ClassID subpart) {
  for (const SubpartRow& r : kSubparts)
    if (r.code == subpart) return r.key;
  // An empty view, whose data pointer is null; test it with empty() before using the characters.
  return {};
}

}  // namespace objecttypes
