// The spread handler: a spread's pages and spread layers, within the process's page and layer scope.
#pragma once

#include "objectmodel/native/NativeObjectHandler.h"

class NativeObjectHandler_Spread : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Spread ^1" with the names of its pages, translated; "kPreflightOD_Spread" alone
  // for a spread without pages.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  bool CanShowObject(const PreflightObjectID& object) const override;
  bool ShowObject(const PreflightObjectID& object) const override;
  // Offers the spread's pages in the page scope, then one spread layer for each document layer in
  // the layer scope (all, visible, or visible and printable).
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};
