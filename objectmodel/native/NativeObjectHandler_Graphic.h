// The handlers of the graphics inside frames: the graphic facet, which tells the kind of placed
// content by the item's class, the kinds themselves, and the text item of a placed EPS.
#pragma once

#include "objectmodel/native/NativeObjectHandler_PageItem.h"

class NativeObjectHandler_Graphic : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // The graphic description.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // One child with the item's UID by its class: OTImage, OTPDF, OTEPS or OTQLDD; none for any other.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};

// OTImage, OTPDF, OTEPS, OTQLDD and OTMedia: described like a graphic, without children.
class NativeObjectHandler_GraphicKind : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_EPSTextItem : public NativeObjectHandler_PageItemBase {
 public:
  using NativeObjectHandler_PageItemBase::NativeObjectHandler_PageItemBase;
  // "kPreflightOD_Graphic", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};
