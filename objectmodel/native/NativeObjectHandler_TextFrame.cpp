// The text-frame, linked-text, column, text-content, path-text and inline handlers.
#include "objectmodel/native/NativeObjectHandler_TextFrame.h"

#include "engine/IPreflightExpansionHelper.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/ILinkResourceUtils.h"
#include "host/ILinkUtils.h"
#include "host/ITextOnPath.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/NativeObjectHandler_Text.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

UIDRef RefOf(const IPreflightObject* object) { return object ? object->GetUIDRef() : UIDRef(); }

InterfacePtr<ILinkUtils> LinkUtils() { return InterfacePtr<ILinkUtils>(UtilsBoss::QueryUtils<ILinkUtils>()); }

// The item's link and its resource: whether the item has a link at all, the resource's reference
// and the resource itself (nil when the link names none that can be read).
struct LinkedResource {
  bool hasLink = false;
  UIDRef ref;
  InterfacePtr<ILinkResource> resource;
};

LinkedResource ResourceOfItem(const UIDRef& item) {
  LinkedResource found;
  InterfacePtr<ILinkUtils> links = LinkUtils();
  if (!links || !item.GetDataBase()) return found;
  const UIDRef link = links->FindLink(item);
  if (!link.GetDataBase() || link.GetUID() == kInvalidUID) return found;
  found.hasLink = true;
  InterfacePtr<ILink> linkFace(static_cast<ILink*>(link.Instantiate(kLinkIID)));
  found.ref = UIDRef(link.GetDataBase(), linkFace ? linkFace->GetResourceUID() : kInvalidUID);
  if (found.ref.GetUID() != kInvalidUID)
    found.resource.reset(static_cast<ILinkResource*>(found.ref.Instantiate(kLinkResourceIID)));
  return found;
}

}  // namespace

// ---- text frame -----------------------------------------------------------------------------------

void NativeObjectHandler_TextFrame::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_TextFrame");
}

void NativeObjectHandler_TextFrame::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  VisitHierarchyChildren(helper);
  const UIDRef frame = CurrentObjectRef(helper);
  const LinkedResource linked = ResourceOfItem(frame);
  if (!linked.hasLink) return;
  // A frame showing a placed document is the document's item, not linked text; a frame whose
  // resource cannot be read is linked text all the same, so that its link is checked.
  InterfacePtr<ILinkResourceUtils> resources(UtilsBoss::QueryUtils<ILinkResourceUtils>());
  if (linked.resource && resources && resources->IsDocumentResource(linked.ref)) return;
  helper->AddChild(MakeChildID(kOTTextFrameWithLink, helper, frame.GetUID()), false);
}

void NativeObjectHandler_TextFrameWithLink::GetObjectDescription(QRString* out,
                                                                 IPreflightObject* object) const {
  if (!out) return;
  *out = QRString();
  const UIDRef frame = RefOf(object);
  InterfacePtr<ILinkUtils> links = LinkUtils();
  if (links && frame.GetDataBase() && links->IsEmbedded(frame)) {
    out->SetKey("kPreflightOD_EmbeddedGraphic");
    return;
  }
  const LinkedResource linked = ResourceOfItem(frame);
  if (linked.resource) {
    *out = QRString(linked.resource->GetName(kTrue));
    out->SetTranslatable(false);
  }
  if (out->IsEmpty()) out->SetKey("kPreflightOD_TextFrame");
}

// ---- columns and text content ---------------------------------------------------------------------

void NativeObjectHandler_TextColumn::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_TextFrame");
}

void NativeObjectHandler_TextContent::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_TextFrame");
}

void NativeObjectHandler_TextContent::VisitPageItem(IPreflightExpansionHelper* helper,
                                                    IQRUnknown* child) const {
  if (!helper || !child) return;
  // A frame column offers the text parcel it shows before it is offered as a page item.
  nativetext::AddColumnParcel(helper, child, nativetext::ColumnLink::kPrimary);
  NativeObjectHandler_UIDBased::VisitPageItem(helper, child);
}

void NativeObjectHandler_TextContent::IterateChildren(IPreflightExpansionHelper* helper) const {
  VisitHierarchyChildren(helper);
}

// ---- text on a path and inlines -------------------------------------------------------------------

void NativeObjectHandler_TOPFrame::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_TextOnPath");
}

void NativeObjectHandler_TOPFrame::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  InterfacePtr<ITextOnPath> path(
      static_cast<ITextOnPath*>(CurrentObjectRef(helper).Instantiate(kTextOnPathIID)));
  if (!path) return;
  const UID text = path->GetTextItemUID();
  if (text == kInvalidUID) return;
  helper->AddChild(MakeChildID(kOTPageItem, helper, text), false);
}

void NativeObjectHandler_TextInline::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Inline");
}

void NativeObjectHandler_TextInline::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  const UIDRef inlineItem = CurrentObjectRef(helper);
  if (!inlineItem.GetDataBase() || inlineItem.GetUID() == kInvalidUID) return;
  helper->AddChild(MakeChildID(kOTGroup, helper, inlineItem.GetUID()), false);
}
