// The page handler: a page is described by its name and shown as a page item; its items are reached
// through the spread layers, not through the page.
#pragma once

#include "objectmodel/native/NativeObjectHandler.h"

class NativeObjectHandler_Page : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Page ^1" with the page's name, translated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
};
