// The shared vocabulary of the preflight object tree: object-type codes with their names, instance-
// data kinds and the two type hierarchies, and the subpart codes that say where a problem lies.
#pragma once

#include <span>
#include <string_view>

#include "host/IDs.h"

// Object types (80407, 80410 and 80422 name nothing).
constexpr ClassID kOTBook{80385};
constexpr ClassID kOTDocument{80386};
constexpr ClassID kOTSpread{80387};
constexpr ClassID kOTPage{80388};
constexpr ClassID kOTDocumentLayer{80389};
constexpr ClassID kOTPageItem{80390};
constexpr ClassID kOTGraphic{80391};
constexpr ClassID kOTImage{80392};
constexpr ClassID kOTPDF{80393};
constexpr ClassID kOTEPS{80394};
constexpr ClassID kOTQLDD{80395};
constexpr ClassID kOTTextFrame{80396};
constexpr ClassID kOTTextColumn{80397};
constexpr ClassID kOTGroup{80398};
constexpr ClassID kOTStory{80399};
constexpr ClassID kOTSpreadLayer{80400};
constexpr ClassID kOTGraphicFrame{80401};
constexpr ClassID kOTTextContent{80402};
constexpr ClassID kOTSwatch{80403};
constexpr ClassID kOTCharStyle{80404};
constexpr ClassID kOTParaStyle{80405};
constexpr ClassID kOTObjectStyle{80406};
constexpr ClassID kOTWaxRun{80408};
constexpr ClassID kOTTextParcel{80409};
constexpr ClassID kOTArtworkMark{80411};
constexpr ClassID kOTArtworkGroup{80412};
constexpr ClassID kOTTableModel{80413};
constexpr ClassID kOTTableFrame{80414};
constexpr ClassID kOTTableCell{80415};
constexpr ClassID kOTTextFootnote{80416};
constexpr ClassID kOTTextNote{80417};
constexpr ClassID kOTTextOtherWaxOwner{80418};
constexpr ClassID kOTTextInline{80419};
constexpr ClassID kOTTableStyle{80420};
constexpr ClassID kOTTableCellStyle{80421};
constexpr ClassID kOTTableFrameCell{80423};
constexpr ClassID kOTTOPFrame{80424};
constexpr ClassID kOTArtworkContext{80425};
constexpr ClassID kOTTextRange{80426};
constexpr ClassID kOTXRefInText{80427};
constexpr ClassID kOTTableArea{80428};
constexpr ClassID kOTTableFrameArea{80429};
constexpr ClassID kOTTextCharacter{80430};
constexpr ClassID kOTSpelling{80431};
constexpr ClassID kOTTextFrameWithLink{80432};
constexpr ClassID kOTStoryList{80433};
constexpr ClassID kOTSwatchList{80434};
constexpr ClassID kOTCharStyleList{80435};
constexpr ClassID kOTParaStyleList{80436};
constexpr ClassID kOTObjectStyleList{80437};
constexpr ClassID kOTTableStyleList{80438};
constexpr ClassID kOTTableCellStyleList{80439};
constexpr ClassID kOTWaxRunAdornment{80440};
constexpr ClassID kOTTrackedChange{80441};
constexpr ClassID kOTMedia{80442};
constexpr ClassID kOTPageItemWithLink{80443};
constexpr ClassID kOTEPSTextItem{80444};
// Subpart codes.
constexpr ClassID kSubpartNone{80385};
constexpr ClassID kSubpartNativeStroke{80386};
constexpr ClassID kSubpartNativeFill{80387};
constexpr ClassID kSubpartEffectStroke{80389};
constexpr ClassID kSubpartEffectFill{80390};
constexpr ClassID kSubpartStroke{80391};
constexpr ClassID kSubpartFill{80392};
// Named by the artwork model only ("kSubpartContentMark"); the native model leaves it unnamed.
constexpr ClassID kSubpartContentMark{80393};
constexpr ClassID kSubpartRuleAbove{80394};
constexpr ClassID kSubpartRuleBelow{80395};
constexpr ClassID kSubpartGraphicProxy{80396};
constexpr ClassID kSubpartTextArtwork{80397};
constexpr ClassID kSubpartTextUnderline{80398};
constexpr ClassID kSubpartTextStrikethrough{80399};
constexpr ClassID kSubpartCellLeftBorder{80400};
constexpr ClassID kSubpartCellTopBorder{80401};
constexpr ClassID kSubpartCellRightBorder{80402};
constexpr ClassID kSubpartCellBottomBorder{80403};
constexpr ClassID kSubpartCellDiagonal{80404};
constexpr ClassID kSubpartCellInnerRow{80405};
constexpr ClassID kSubpartCellInnerCol{80406};
constexpr ClassID kSubpartBorder{80407};
constexpr ClassID kSubpartBulletsAndNumbering{80408};
constexpr ClassID kSubpartKenten{80409};
constexpr ClassID kSubpartRuby{80410};

namespace objecttypes {

// How the instance data of an identifier of the type is laid out (ObjectInstanceData.h).
enum class InstanceKind { kUID, kTextRange, kWaxRun, kTableArea, kArtwork };
// Which object model serves the type.
enum class ObjectModel { kNative, kArtwork };

struct ObjectTypeInfo {
  ClassID type;
  std::string_view name;
  ObjectModel model;
  // Listed among the hierarchy types, and so part of the type hierarchy.
  bool inTypeHierarchy;
  // Listed among the visit types, and so part of the visit hierarchy.
  bool inVisitHierarchy;
  InstanceKind kind;
  // The fixed description key and its form with parameters; empty where the handler makes the
  // description from the object (page items, graphics, text, links, adornments).
  std::string_view descriptionKey;
  std::string_view descriptionKeyWithParameter;
};

// Every object type, in ascending code order: 54 native types and 3 artwork types.
std::span<const ObjectTypeInfo> ObjectTypeTable();
// The row of `type`; nil for a code that names no type.
const ObjectTypeInfo* FindObjectType(ClassID type);
// The type named `name` ("OTPage"); kInvalidClass for an unknown name.
ClassID FindObjectTypeByName(std::string_view name);

// The native model's 55 type names in its own order, "OTFont" (which has no code) included.
std::span<const std::string_view> NativeTypeNames();

// The child types of `type` in the type hierarchy, in their given order; empty for a type without
// children or an unknown code.
std::span<const ClassID> GetChildTypes(ClassID type);
// The same in the visit hierarchy, which differs only for OTSpreadLayer.
std::span<const ClassID> GetVisitChildTypes(ClassID type);

// The native model's translatable key of a subpart code ("kSubpartFill"); empty for a code without
// a name, below 80385 or above 80410.
std::string_view GetSubpartKey(ClassID subpart);

}  // namespace objecttypes
