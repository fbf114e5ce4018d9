// The layer handlers: a document layer, and a spread layer, whose children are found by drawing it
// for inspection and noting every page item the host draws within the process's page scope.
#pragma once

#include "objectmodel/native/NativeObjectHandler.h"

class NativeObjectHandler_DocumentLayer : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Layer", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_SpreadLayer : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Layer", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // Draws the layer once (the whole spread, when every page is in scope and the pasteboard counts)
  // or once per page in scope, clipped to the page grown by the document's bleed. Items directly on
  // the layer are offered as primary children, nested ones as secondary children; non-printing items
  // are not drawn unless the options check them.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};
