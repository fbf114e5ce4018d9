// The handlers at the top of the native tree: the book, and the document with the objects that hang
// directly under it (spreads, pages, layers, its spelling and tracked changes, its seven lists).
#pragma once

#include "objectmodel/native/NativeObjectHandler.h"

class NativeObjectHandler_Book : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "kPreflightOD_Book", untranslated. A book gets no children from the native model.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
};

class NativeObjectHandler_Document : public NativeObjectHandler_UIDBased {
 public:
  using NativeObjectHandler_UIDBased::NativeObjectHandler_UIDBased;
  // "Document", untranslated.
  void GetObjectDescription(QRString* out, IPreflightObject* object) const override;
  // Offers, in this order: the spreads in the process's page scope, the document layers, the pages
  // in scope (unlinked: the process links them under the document itself), the spelling and tracked-
  // change facets, and the seven list facets. All but the lists only when their type is wanted.
  void IterateChildren(IPreflightExpansionHelper* helper) const override;
};
