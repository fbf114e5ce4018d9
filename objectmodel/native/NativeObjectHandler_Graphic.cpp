// The graphic facet, the kinds of placed content and the text item of a placed EPS.
#include "objectmodel/native/NativeObjectHandler_Graphic.h"

#include "engine/IPreflightExpansionHelper.h"
#include "host/DocumentIDs.h"
#include "host/IDataBase.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

UIDRef RefOf(const IPreflightObject* object) { return object ? object->GetUIDRef() : UIDRef(); }

// The kind of placed content by the item's class; kInvalidClass for a class that is none.
ClassID GraphicKindOf(ClassID itemClass) {
  if (itemClass == kImageItemBoss) return kOTImage;
  if (itemClass == kPDFItemBoss) return kOTPDF;
  if (itemClass == kEPSItemBoss) return kOTEPS;
  if (itemClass == kQLDDItemBoss) return kOTQLDD;
  return kInvalidClass;
}

}  // namespace

void NativeObjectHandler_Graphic::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  if (out) *out = nativepageitems::DescribeGraphic(RefOf(object));
}

void NativeObjectHandler_Graphic::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  const UIDRef item = CurrentObjectRef(helper);
  if (!item.GetDataBase() || item.GetUID() == kInvalidUID) return;
  const ClassID kind = GraphicKindOf(item.GetDataBase()->GetClass(item.GetUID()));
  if (kind == kInvalidClass) return;
  helper->AddChild(MakeChildID(kind, helper, item.GetUID()), false);
}

void NativeObjectHandler_GraphicKind::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  if (out) *out = nativepageitems::DescribeGraphic(RefOf(object));
}

void NativeObjectHandler_EPSTextItem::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Graphic");
}
