// Builds the native model's handler of every object type.
#include "objectmodel/native/NativeObjectHandlerRegistry.h"

#include <iterator>
#include <new>

#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandler_Document.h"
#include "objectmodel/native/NativeObjectHandler_Graphic.h"
#include "objectmodel/native/NativeObjectHandler_Layer.h"
#include "objectmodel/native/NativeObjectHandler_Page.h"
#include "objectmodel/native/NativeObjectHandler_PageItem.h"
#include "objectmodel/native/NativeObjectHandler_Spread.h"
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
static_assert(std::size(kHandlerOrder) == 54, "one handler for each native type");

bool IsStyleList(ClassID type) {
  return type == kOTCharStyleList || type == kOTParaStyleList || type == kOTObjectStyleList ||
         type == kOTTableStyleList || type == kOTTableCellStyleList;
}

template <class Handler>
std::unique_ptr<NativeObjectHandler> Make(ClassID type, WideString name) {
  return std::unique_ptr<NativeObjectHandler>(new (std::nothrow) Handler(type, std::move(name)));
}

// The handlers of page items, their facets and the graphics inside frames; nil for other types.
std::unique_ptr<NativeObjectHandler> MakePageItemHandler(ClassID type, const WideString& name) {
  if (type == kOTPageItem) return Make<NativeObjectHandler_PageItem>(type, name);
  if (type == kOTPageItemWithLink) return Make<NativeObjectHandler_PageItemWithLink>(type, name);
  if (type == kOTGroup) return Make<NativeObjectHandler_Group>(type, name);
  if (type == kOTGraphicFrame) return Make<NativeObjectHandler_GraphicFrame>(type, name);
  if (type == kOTGraphic) return Make<NativeObjectHandler_Graphic>(type, name);
  if (type == kOTImage || type == kOTPDF || type == kOTEPS || type == kOTQLDD || type == kOTMedia)
    return Make<NativeObjectHandler_GraphicKind>(type, name);
  if (type == kOTEPSTextItem) return Make<NativeObjectHandler_EPSTextItem>(type, name);
  if (type == kOTTextFrame) return Make<NativeObjectHandler_TextFrame>(type, name);
  if (type == kOTTextFrameWithLink) return Make<NativeObjectHandler_TextFrameWithLink>(type, name);
  if (type == kOTTextColumn) return Make<NativeObjectHandler_TextColumn>(type, name);
  if (type == kOTTextContent) return Make<NativeObjectHandler_TextContent>(type, name);
  if (type == kOTTOPFrame) return Make<NativeObjectHandler_TOPFrame>(type, name);
  if (type == kOTTextInline) return Make<NativeObjectHandler_TextInline>(type, name);
  return nullptr;
}

// The handler of one type: the document structure has its own; every other type gets its kind's base
// until its own handler takes over.
std::unique_ptr<NativeObjectHandler> MakeHandler(const objecttypes::ObjectTypeInfo& row) {
  WideString name{row.name};
  const ClassID type = row.type;
  if (type == kOTBook) return Make<NativeObjectHandler_Book>(type, std::move(name));
  if (type == kOTDocument) return Make<NativeObjectHandler_Document>(type, std::move(name));
  if (type == kOTSpread) return Make<NativeObjectHandler_Spread>(type, std::move(name));
  if (type == kOTPage) return Make<NativeObjectHandler_Page>(type, std::move(name));
  if (type == kOTDocumentLayer) return Make<NativeObjectHandler_DocumentLayer>(type, std::move(name));
  if (type == kOTSpreadLayer) return Make<NativeObjectHandler_SpreadLayer>(type, std::move(name));
  if (std::unique_ptr<NativeObjectHandler> pageItem = MakePageItemHandler(type, name)) return pageItem;
  switch (row.kind) {
    case objecttypes::InstanceKind::kTextRange:
    case objecttypes::InstanceKind::kWaxRun:
      return Make<NativeObjectHandler_FromTypeTable<NativeObjectHandler_TextBase>>(type, std::move(name));
    case objecttypes::InstanceKind::kTableArea:
      return Make<NativeObjectHandler_FromTypeTable<NativeObjectHandler_TableCellBase>>(type,
                                                                                        std::move(name));
    case objecttypes::InstanceKind::kUID:
      if (IsStyleList(type))
        return Make<NativeObjectHandler_FromTypeTable<NativeObjectHandler_StyleListBase>>(type,
                                                                                          std::move(name));
      return Make<NativeObjectHandler_FromTypeTable<NativeObjectHandler_UIDBased>>(type, std::move(name));
    case objecttypes::InstanceKind::kArtwork:
      break;
  }
  return nullptr;
}

}  // namespace

NativeObjectHandlerRegistry::NativeObjectHandlerRegistry() {
  for (ClassID type : kHandlerOrder) {
    const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(type);
    if (!row || row->model != objecttypes::ObjectModel::kNative) continue;
    std::unique_ptr<NativeObjectHandler> handler = MakeHandler(*row);
    // A handler that could not be made is left out; its type then answers the neutral defaults.
    if (handler) fByType[type] = std::move(handler);
  }
  fHandlers.reserve(fByType.size());
  for (const auto& [type, handler] : fByType) fHandlers.push_back(handler.get());
}

NativeObjectHandlerRegistry::~NativeObjectHandlerRegistry() = default;

const NativeObjectHandler* NativeObjectHandlerRegistry::FindHandler(ClassID type) const {
  auto it = fByType.find(type);
  return it == fByType.end() ? nullptr : it->second.get();
}

const NativeObjectHandler* NativeObjectHandlerRegistry::GetHandlerAt(int32 index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return fHandlers[size_t(index)];
}
