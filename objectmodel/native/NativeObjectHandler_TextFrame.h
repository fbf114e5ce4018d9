// The handlers of the text natures of page items: text frames and their linked-text facet, frame
// columns, text content, text on a path and inline items.
#pragma once

#include "objectmodel/native/NativeObjectHandler_PageItem.h"

class NativeObjectHandler_TextFrame : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_TextFrame", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The nested page items, then the linked-text facet when the frame has a link whose resource is
  // missing or does not pass the host's link-resource test (a placed text file, not a document).
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

class NativeObjectHandler_TextFrameWithLink : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_EmbeddedGraphic" for embedded text, else the linked resource's short name (not
  // translatable), else "kPreflightOD_TextFrame".
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_TextColumn : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_TextFrame", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_TextContent : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_TextFrame", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The nested page items; a frame column among them would first offer its text parcel.
  void VisitPageItem(IPreflightExpansionHelper* helper, IQRUnknown* child) const override;
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

class NativeObjectHandler_TOPFrame : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_TextOnPath", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The item that holds the path's text, as an OTPageItem child.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

class NativeObjectHandler_TextInline : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_Inline", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // The inline as a group of its own content: (OTGroup, the inline's own UID).
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};
