// The page-item handler with its facets, and the descriptions of page items and graphics.
#include "objectmodel/native/NativeObjectHandler_PageItem.h"

#include "engine/IPreflightExpansionHelper.h"
#include "host/ILink.h"
#include "host/ILinkResourceUtils.h"
#include "host/ILinkUtils.h"
#include "host/IPageItem.h"
#include "host/IPageItemNameUtils.h"
#include "host/IPageItemUtils.h"
#include "host/ITextOnPath.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"

namespace nativepageitems {

namespace {

// Instantiating the interface is the test itself; the smart pointer gives the reference back when
// the function returns.
bool Has(const UIDRef& ref, IID iid) {
  InterfacePtr<IQRUnknown> face(ref.Instantiate(iid));
  return bool(face);
}

}  // namespace

// Tries embedded content, then the linked file, then a generic key. Callers can tell a file name
// from a key by the translatable flag, and the media case of the page-item description relies on
// that.
QRString DescribeGraphic(const UIDRef& item) {
  QRString out;
  InterfacePtr<ILinkUtils> links(UtilsBoss::QueryUtils<ILinkUtils>());
  // Embedding is tested before the file, so embedded content is reported as such even if a linked
  // file could also be named.
  if (links && links->IsEmbedded(item)) {
    out.SetKey("kPreflightOD_EmbeddedGraphic");
    return out;
  }
  QLFile file;
  if (links && links->GetLinkedFile(item, &file)) {
    out = QRString(file.GetFileName());
    out.SetTranslatable(false);
  }
  // Catches the missing link utilities, an item without a linked file, and a file whose name came
  // back empty.
  if (out.IsEmpty()) out.SetKey("kPreflightOD_Graphic");
  return out;
}

QRString ItemName(const UIDRef& item) {
  QRString name;
  InterfacePtr<IPageItemNameUtils> names(UtilsBoss::QueryUtils<IPageItemNameUtils>());
  if (names) names->GetItemName(item, &name);
  // The fallback is returned already translated, not as a bare key. A caller that wants to
  // recognise it must compare with the translated text, as the group description does.
  if (name.IsEmpty()) return QRString("kPreflightOD_OtherPageItem", QRString::TranslateDuringCall::kYes);
  return name;
}

// Passes through three gates: the item must have a link, the link must be a real link object, and
// its resource must pass the host's test. Failing one, or lacking a host utility, gives false.
bool HasPassingLink(const UIDRef& item) {
  InterfacePtr<ILinkUtils> links(UtilsBoss::QueryUtils<ILinkUtils>());
  if (!links) return false;
  const UIDRef link = links->FindLink(item);
  if (!link.GetDataBase() || link.GetUID() == kInvalidUID || !Has(link, kLinkIID)) return false;
  InterfacePtr<ILinkResourceUtils> resources(UtilsBoss::QueryUtils<ILinkResourceUtils>());
  return resources && resources->IsDocumentResource(link);
}

}  // namespace nativepageitems

using namespace nativepageitems;

namespace {

InterfacePtr<IPageItemUtils> PageItemUtils() {
  return InterfacePtr<IPageItemUtils>(UtilsBoss::QueryUtils<IPageItemUtils>());
}

bool HasInterface(const UIDRef& ref, IID iid) {
  InterfacePtr<IQRUnknown> face(ref.Instantiate(iid));
  return bool(face);
}

// A null object becomes a default reference, which lets the page-item description reject it by the
// same database test as other unusable references.
UIDRef RefOf(const IPreflightObject* object) { return object ? object->GetUIDRef() : UIDRef(); }

// The child carries the page item's own UID; only the type tells facet and item apart, so the type
// must stay part of the child's identity.
void AddFacet(IPreflightExpansionHelper* helper, ClassID type, UID item) {
  helper->AddChild(NativeObjectHandler_UIDBased::MakeChildID(type, helper, item), false);
}

// The nature facet of the item: the first nature the host confirms, in this order.
void AddNatureFacet(IPreflightExpansionHelper* helper, const UIDRef& item, const IPageItemUtils* utils) {
  // The order decides, since the first match returns. An inline text frame gets kOTTextInline and
  // no kOTTextFrame, because the inline test comes before the frame tests. The inline test needs
  // no utilities and so still works when they are missing.
  const UID uid = item.GetUID();
  if (utils) {
    if (utils->IsGraphic(item)) return AddFacet(helper, kOTGraphic, uid);
    if (utils->IsMedia(item)) return AddFacet(helper, kOTMedia, uid);
  }
  if (HasInterface(item, kInlineIID)) return AddFacet(helper, kOTTextInline, uid);
  if (utils) {
    if (utils->IsGroup(item)) return AddFacet(helper, kOTGroup, uid);
    if (utils->IsTextFrame(item)) return AddFacet(helper, kOTTextFrame, uid);
    if (utils->IsGraphicFrame(item)) return AddFacet(helper, kOTGraphicFrame, uid);
  }
  // No nature of its own: what it holds may still be text content or the text of a placed EPS.
  if (HasInterface(item, kTextContentIID)) AddFacet(helper, kOTTextContent, uid);
  // This test and the one above are independent, so an item with both interfaces gets both facets,
  // unlike the exclusive natures before them.
  if (HasInterface(item, kEPSTextItemIID)) AddFacet(helper, kOTEPSTextItem, uid);
}

}  // namespace

// ---- shared showing -------------------------------------------------------------------------------

bool NativeObjectHandler_PageItemBase::CanShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kTest);
}

bool NativeObjectHandler_PageItemBase::ShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kPerform);
}

// ---- page item ------------------------------------------------------------------------------------

void NativeObjectHandler_PageItem::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  if (!out) return;
  *out = QRString();
  const UIDRef item = RefOf(object);
  // The string was cleared above, so an object that is no page item ends with an empty description
  // and not with the caller's earlier text.
  if (!item.GetDataBase() || !HasInterface(item, kPageItemIID)) return;
  InterfacePtr<IPageItemUtils> utils = PageItemUtils();
  // The natures are tested in the same order as in AddNatureFacet, so text and facet agree on what
  // the item is. Change one order and the other has to follow.
  if (utils && utils->IsGraphic(item)) {
    *out = DescribeGraphic(item);
    return;
  }
  // DescribeGraphic can end in its generic key. Only that exact key, still marked translatable, is
  // replaced by the item's name; a file that happens to bear the same name is untranslatable and
  // is kept.
  if (utils && utils->IsMedia(item)) {
    *out = DescribeGraphic(item);
    // A media item that names no file is better told by its own name.
    if (out->IsTranslatable() && out->GetUTF8String() == "kPreflightOD_Graphic") *out = ItemName(item);
    return;
  }
  if (HasInterface(item, kInlineIID)) {
    out->SetKey("kPreflightOD_Inline");
    return;
  }
  if (utils && utils->IsGroup(item)) {
    *out = ItemName(item);
    // ItemName hides whether the item had a name, so its result is compared with the translated
    // fallback. Equal text means no name worth showing, and the group key replaces it.
    if (out->Units() == QRString("kPreflightOD_OtherPageItem", QRString::TranslateDuringCall::kYes).Units())
      out->SetKey("kPreflightOD_Group");
    return;
  }
  if (utils && utils->IsTextFrame(item)) {
    out->SetKey("kPreflightOD_TextFrame");
    return;
  }
  // A filled graphic frame falls through to its own name below, although AddNatureFacet still
  // gives it the kOTGraphicFrame facet.
  if (utils && utils->IsGraphicFrame(item) && !utils->IsFilledGraphicFrame(item)) {
    out->SetKey("kPreflightOD_GraphicFrame");
    return;
  }
  *out = ItemName(item);
}

void NativeObjectHandler_PageItem::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  const UIDRef item = CurrentObjectRef(helper);
  if (!item.GetDataBase() || !HasInterface(item, kPageItemIID)) return;
  const UID uid = item.GetUID();
  // The link facet does not replace the nature: a graphic whose link passes gets
  // kOTPageItemWithLink and kOTGraphic, both with this UID.
  if (HasPassingLink(item)) AddFacet(helper, kOTPageItemWithLink, uid);
  InterfacePtr<IPageItemUtils> utils = PageItemUtils();
  AddNatureFacet(helper, item, utils.get());
  InterfacePtr<ITextOnPath> path(static_cast<ITextOnPath*>(item.Instantiate(kTextOnPathIID)));
  // Having the interface is not enough; only a valid text item UID shows that text runs along the
  // path. This facet also comes on top of the nature.
  if (path && path->GetTextItemUID() != kInvalidUID) AddFacet(helper, kOTTOPFrame, uid);
}

// ---- group and graphic frame ----------------------------------------------------------------------

void NativeObjectHandler_Group::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Group");
}

void NativeObjectHandler_Group::IterateChildren(IPreflightExpansionHelper* helper) const {
  // Unlike the page item's facets, which repeat its UID, the children here are other items, found
  // through the host's hierarchy.
  VisitHierarchyChildren(helper);
}

void NativeObjectHandler_GraphicFrame::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  // Described by its content, not by its own name, so a frame around a linked image bears the
  // file's name.
  if (out) *out = DescribeGraphic(RefOf(object));
}

void NativeObjectHandler_GraphicFrame::IterateChildren(IPreflightExpansionHelper* helper) const {
  VisitHierarchyChildren(helper);
}
