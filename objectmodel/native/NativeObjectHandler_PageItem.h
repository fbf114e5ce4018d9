// The handlers of a page item and of the facets that carry its natures (linked item, group, graphic
// frame), with the descriptions that page items and graphics share. A facet is a child object of its
// own type that carries the page item's own UID, so that a rule visits exactly the nature it checks.
#pragma once

#include "host/IDs.h"
#include "host/UID.h"
#include "objectmodel/native/NativeObjectHandler.h"

// Host numbers the page-item handlers ask for that no host header declares.
// An inline item (an item anchored in text).
constexpr IID kInlineIID{596};
// An item that holds the text of a placed EPS.
constexpr IID kEPSTextItemIID{26115};
// An item whose content is text of its own (not threaded through frames).
constexpr IID kTextContentIID{51730};
// The placed drawing-file class (besides the placed graphics of DocumentIDs.h).
constexpr ClassID kQLDDItemBoss{26119};

namespace nativepageitems {

// The description of a graphic (and of the frames and facets around one): "kPreflightOD_EmbeddedGraphic"
// for embedded content, else the linked file's name (not translatable), else "kPreflightOD_Graphic".
QRString DescribeGraphic(const UIDRef& item);
// The host's name of the item; the translated "kPreflightOD_OtherPageItem" when it has none.
QRString ItemName(const UIDRef& item);
// Whether the item's link exists and points at a resource that passes the host's link-resource test
// (a placed document, whose own links are the item's child links).
bool HasPassingLink(const UIDRef& item);

}  // namespace nativepageitems

// Every handler of this family shows its object as a page item (content through its frame).
class NativeObjectHandler_PageItemBase : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
};

class NativeObjectHandler_PageItem : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // By the first nature the host confirms: a graphic's description, a media item's (or its name), an
  // inline, a group's name, a text frame, an empty graphic frame, else the item's name. Empty for an
  // object that is no page item.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The link facet, one nature facet (or the text-content and EPS-text facets when no nature
  // applies) and the text-on-path facet, each with the item's own UID.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

// The page item seen through its link: the same object and children, but outside both hierarchies,
// so that only the rules that ask for it reach it.
class NativeObjectHandler_PageItemWithLink : public NativeObjectHandler_PageItem {
 public:
  using NativeObjectHandler_PageItem::NativeObjectHandler_PageItem;
  bool IsInTypeHierarchy() const override { return false; }
  bool IsInVisitHierarchy() const override { return false; }
};

class NativeObjectHandler_Group : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_Group", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The grouped items, as OTPageItem children.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

class NativeObjectHandler_GraphicFrame : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // The graphic description of the frame.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The items the frame holds, as OTPageItem children.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};
