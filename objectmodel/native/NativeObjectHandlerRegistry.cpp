// Builds the native model's handler of every object type.
#include "objectmodel/native/NativeObjectHandlerRegistry.h"

#include <iterator>
#include <new>

#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandler_Document.h"
#include "objectmodel/native/NativeObjectHandler_Graphic.h"
#include "objectmodel/native/NativeObjectHandler_Layer.h"
#include "objectmodel/native/NativeObjectHandler_Lists.h"
#include "objectmodel/native/NativeObjectHandler_Page.h"
#include "objectmodel/native/NativeObjectHandler_PageItem.h"
#include "objectmodel/native/NativeObjectHandler_Spread.h"
#include "objectmodel/native/NativeObjectHandler_Story.h"
#include "objectmodel/native/NativeObjectHandler_Table.h"
#include "objectmodel/native/NativeObjectHandler_Text.h"
#include "objectmodel/native/NativeObjectHandler_TextFrame.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

// The order in which handlers are made.
constexpr ClassID kHandlerOrder[] = {
    kOTBook,
    kOTDocument,
    kOTSpread,
    kOTPage,
    kOTDocumentLayer,
    kOTSpreadLayer,
    kOTPageItem,
    kOTGroup,
    kOTGraphicFrame,
    kOTGraphic,
    kOTImage,
    kOTPDF,
    kOTEPS,
    kOTQLDD,
    kOTMedia,
    kOTTextFrame,
    kOTTOPFrame,
    kOTTextContent,
    kOTTextColumn,
    kOTStoryList,
    kOTSwatchList,
    kOTCharStyleList,
    kOTParaStyleList,
    kOTObjectStyleList,
    kOTTableStyleList,
    kOTTableCellStyleList,
    kOTStory,
    kOTSwatch,
    kOTCharStyle,
    kOTParaStyle,
    kOTObjectStyle,
    kOTTableStyle,
    kOTTableCellStyle,
    kOTWaxRun,
    kOTWaxRunAdornment,
    kOTTextRange,
    kOTTextParcel,
    kOTTableModel,
    kOTTableFrame,
    kOTTableFrameCell,
    kOTTableFrameArea,
    kOTTableCell,
    kOTTableArea,
    kOTTextFootnote,
    kOTTextNote,
    kOTTextOtherWaxOwner,
    kOTTextInline,
    kOTXRefInText,
    kOTTextCharacter,
    kOTSpelling,
    kOTTextFrameWithLink,
    kOTTrackedChange,
    kOTPageItemWithLink,
    kOTEPSTextItem,
};
// The assert counts entries only, so a type listed twice would still pass; the second handler
// would then replace the first in the map. Adding a type means adding its entry, raising this
// number and giving it a branch in one of the functions below, unless its kind's base is enough.
static_assert(std::size(kHandlerOrder) == 54, "one handler for each native type");

// Builds one handler through the constructor that takes a type and a name, which the handler
// classes inherit from their base. The name comes in by value, so a caller that still needs its
// own passes a copy and one that is finished with it moves it in.
template <class Handler>
std::unique_ptr<NativeObjectHandler> Make(ClassID type, WideString name) {
  // The nothrow form gives null instead of throwing when the handler's memory cannot be had, so
  // failure reaches the callers as an empty pointer, the same answer as for a type that has no
  // handler.
  return std::unique_ptr<NativeObjectHandler>(new (std::nothrow) Handler(type, std::move(name)));
}

// The handlers of page items, their facets and the graphics inside frames; nil for other types.
std::unique_ptr<NativeObjectHandler> MakePageItemHandler(ClassID type, const WideString& name) {
  // The name arrives by const reference and is copied only in the branch that matches, so after a
  // null answer the caller's name is still whole for the next group.
  if (type == kOTPageItem) return Make<NativeObjectHandler_PageItem>(type, name);
  if (type == kOTPageItemWithLink) return Make<NativeObjectHandler_PageItemWithLink>(type, name);
  if (type == kOTGroup) return Make<NativeObjectHandler_Group>(type, name);
  if (type == kOTGraphicFrame) return Make<NativeObjectHandler_GraphicFrame>(type, name);
  if (type == kOTGraphic) return Make<NativeObjectHandler_Graphic>(type, name);
  // Five types share one class, and only the type handed to the constructor tells the instances
  // apart: the handler made for kOTPDF answers kOTPDF from GetType, which its class string and
  // registry position depend on.
  if (type == kOTImage || type == kOTPDF || type == kOTEPS || type == kOTQLDD || type == kOTMedia)
    return Make<NativeObjectHandler_GraphicKind>(type, name);
  if (type == kOTEPSTextItem) return Make<NativeObjectHandler_EPSTextItem>(type, name);
  if (type == kOTTextFrame) return Make<NativeObjectHandler_TextFrame>(type, name);
  if (type == kOTTextFrameWithLink) return Make<NativeObjectHandler_TextFrameWithLink>(type, name);
  if (type == kOTTextColumn) return Make<NativeObjectHandler_TextColumn>(type, name);
  if (type == kOTTextContent) return Make<NativeObjectHandler_TextContent>(type, name);
  if (type == kOTTOPFrame) return Make<NativeObjectHandler_TOPFrame>(type, name);
  if (type == kOTTextInline) return Make<NativeObjectHandler_TextInline>(type, name);
  // Null sends MakeHandler on to the text group.
  return nullptr;
}

// The handlers of text, tables, lists and resources; nil for other types.
std::unique_ptr<NativeObjectHandler> MakeTextHandler(ClassID type, const WideString& name) {
  // Types are compared one by one, so the order of these tests does not matter as long as each
  // type is tested in one group only; the first group that answers wins.
  if (type == kOTTextRange) return Make<NativeObjectHandler_TextRange>(type, name);
  if (type == kOTTextCharacter) return Make<NativeObjectHandler_TextCharacter>(type, name);
  if (type == kOTWaxRun) return Make<NativeObjectHandler_WaxRun>(type, name);
  if (type == kOTWaxRunAdornment) return Make<NativeObjectHandler_WaxRunAdornment>(type, name);
  if (type == kOTTextParcel) return Make<NativeObjectHandler_TextParcel>(type, name);
  if (type == kOTStory) return Make<NativeObjectHandler_Story>(type, name);
  if (type == kOTTextFootnote) return Make<NativeObjectHandler_TextFootnote>(type, name);
  if (type == kOTTextNote) return Make<NativeObjectHandler_TextNote>(type, name);
  if (type == kOTTextOtherWaxOwner) return Make<NativeObjectHandler_TextOtherWaxOwner>(type, name);
  if (type == kOTXRefInText) return Make<NativeObjectHandler_XRefInText>(type, name);
  if (type == kOTTableModel) return Make<NativeObjectHandler_TableModel>(type, name);
  if (type == kOTTableFrame) return Make<NativeObjectHandler_TableFrame>(type, name);
  if (type == kOTTableCell) return Make<NativeObjectHandler_TableCell>(type, name);
  if (type == kOTTableArea) return Make<NativeObjectHandler_TableArea>(type, name);
  if (type == kOTTableFrameCell) return Make<NativeObjectHandler_TableFrameCell>(type, name);
  if (type == kOTTableFrameArea) return Make<NativeObjectHandler_TableFrameArea>(type, name);
  // Null sends MakeHandler on to the list group.
  return nullptr;
}

// Covers the seven list facets, the swatch and style objects found in them, and the spelling and
// tracked-change facets. It is the last group asked, so null here leads to the choice by kind in
// MakeHandler.
std::unique_ptr<NativeObjectHandler> MakeListHandler(ClassID type, const WideString& name) {
  if (type == kOTStoryList) return Make<NativeObjectHandler_StoryList>(type, name);
  if (type == kOTSwatchList) return Make<NativeObjectHandler_SwatchList>(type, name);
  if (type == kOTCharStyleList) return Make<NativeObjectHandler_CharStyleList>(type, name);
  if (type == kOTParaStyleList) return Make<NativeObjectHandler_ParaStyleList>(type, name);
  if (type == kOTObjectStyleList) return Make<NativeObjectHandler_ObjectStyleList>(type, name);
  if (type == kOTTableStyleList) return Make<NativeObjectHandler_TableStyleList>(type, name);
  if (type == kOTTableCellStyleList) return Make<NativeObjectHandler_TableCellStyleList>(type, name);
  if (type == kOTSwatch) return Make<NativeObjectHandler_Swatch>(type, name);
  if (type == kOTCharStyle) return Make<NativeObjectHandler_CharStyle>(type, name);
  if (type == kOTParaStyle) return Make<NativeObjectHandler_ParaStyle>(type, name);
  if (type == kOTObjectStyle) return Make<NativeObjectHandler_ObjectStyle>(type, name);
  if (type == kOTTableStyle) return Make<NativeObjectHandler_TableStyle>(type, name);
  if (type == kOTTableCellStyle) return Make<NativeObjectHandler_TableCellStyle>(type, name);
  if (type == kOTSpelling) return Make<NativeObjectHandler_SpellCheckState>(type, name);
  if (type == kOTTrackedChange) return Make<NativeObjectHandler_TrackedChange>(type, name);
  return nullptr;
}

// The handler of one type: each type has its own, and a type without one gets its kind's base.
std::unique_ptr<NativeObjectHandler> MakeHandler(const objecttypes::ObjectTypeInfo& row) {
  // The handler keeps its own copy of the name, made from the table row's text.
  WideString name{row.name};
  const ClassID type = row.type;
  // These six branches return at once, so they may move the name away.
  if (type == kOTBook) return Make<NativeObjectHandler_Book>(type, std::move(name));
  if (type == kOTDocument) return Make<NativeObjectHandler_Document>(type, std::move(name));
  if (type == kOTSpread) return Make<NativeObjectHandler_Spread>(type, std::move(name));
  if (type == kOTPage) return Make<NativeObjectHandler_Page>(type, std::move(name));
  if (type == kOTDocumentLayer) return Make<NativeObjectHandler_DocumentLayer>(type, std::move(name));
  if (type == kOTSpreadLayer) return Make<NativeObjectHandler_SpreadLayer>(type, std::move(name));
  // The name is passed unmoved here and in the next two lines, because a null answer means it is
  // needed again. Moving it would leave later handlers with an unspecified, probably empty, name.
  if (std::unique_ptr<NativeObjectHandler> pageItem = MakePageItemHandler(type, name)) return pageItem;
  if (std::unique_ptr<NativeObjectHandler> text = MakeTextHandler(type, name)) return text;
  if (std::unique_ptr<NativeObjectHandler> list = MakeListHandler(type, name)) return list;
  // Every type in kHandlerOrder has a branch above, so this switch serves a type added to the list
  // without a class of its own, or one whose handler came back null. The row's kind picks the base
  // that can read the identifier's instance data.
  switch (row.kind) {
    case objecttypes::InstanceKind::kTextRange:
    case objecttypes::InstanceKind::kWaxRun:
      return Make<NativeObjectHandler_FromTypeTable<NativeObjectHandler_TextBase>>(type, std::move(name));
    case objecttypes::InstanceKind::kTableArea:
      return Make<NativeObjectHandler_FromTypeTable<NativeObjectHandler_TableCellBase>>(type,
                                                                                        std::move(name));
    case objecttypes::InstanceKind::kUID:
      return Make<NativeObjectHandler_FromTypeTable<NativeObjectHandler_UIDBased>>(type, std::move(name));
    // Artwork identifiers fit none of the native bases, so such a row gets no handler.
    case objecttypes::InstanceKind::kArtwork:
      break;
  }
  return nullptr;
}

}  // namespace

// Makes the handlers in list order, but stores them in a map keyed by type, so that order decides
// nothing about lookup or position.
NativeObjectHandlerRegistry::NativeObjectHandlerRegistry() {
  for (ClassID type : kHandlerOrder) {
    const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(type);
    // A type missing from the type table, or belonging to another model, is passed over, so the
    // count can be lower than the length of the list.
    if (!row || row->model != objecttypes::ObjectModel::kNative) continue;
    std::unique_ptr<NativeObjectHandler> handler = MakeHandler(*row);
    // A handler that could not be made is left out; its type then answers the neutral defaults.
    if (handler) fByType[type] = std::move(handler);
  }
  // The positional list is filled only once the map is complete, because walking the map is what
  // gives ascending order: types made as 30, 10, 20 end up at positions 2, 0, 1. The pointers are
  // borrowed from the map and stay good because its entries are not changed afterwards.
  fHandlers.reserve(fByType.size());
  for (const auto& [type, handler] : fByType) fHandlers.push_back(handler.get());
}

// Defined here, where the handler class is complete; the header only declares it, and destroying
// the owning pointers needs the full type.
NativeObjectHandlerRegistry::~NativeObjectHandlerRegistry() = default;

// The handler still belongs to the registry, so the pointer must not be deleted or kept beyond the
// registry's life.
const NativeObjectHandler* NativeObjectHandlerRegistry::FindHandler(ClassID type) const {
  auto it = fByType.find(type);
  return it == fByType.end() ? nullptr : it->second.get();
}

const NativeObjectHandler* NativeObjectHandlerRegistry::GetHandlerAt(int32 index) const {
  // The test for a negative index must come before the cast below, which would turn -1 into a huge
  // position. With 54 handlers, 0 to 53 are answered.
  if (index < 0 || index >= GetCount()) return nullptr;
  return fHandlers[size_t(index)];
}
