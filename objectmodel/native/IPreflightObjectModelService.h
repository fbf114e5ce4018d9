// An object-model service: one provider of the object-model service (80394) that presents part of a
// document as preflight objects. The engine's object-model registry learns from it which object types
// it serves, how they nest, how to expand an object into its children and how to describe, locate and
// show one. The native model and the artwork model each provide one.
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/PreflightObjectID.h"
#include "host/QRString.h"
#include "host/WideString.h"

class IDocument;
class IPreflightExpansionHelper;
class IPreflightObject;

// The service ID under which every object-model service is declared.
constexpr ServiceID kPreflightObjectModelService{80394};

// Every per-object operation answers its neutral default (false, nil, an empty text or list) for a
// type the service does not serve. Type lists come in the service's own order.
class IPreflightObjectModelService : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80415};

  virtual void GetObjectTypes(std::vector<ClassID>* out) const = 0;
  // Whether the object still exists in its document; true when the document is no longer known.
  virtual bool IsObjectValid(const PreflightObjectID& object) const = 0;
  // A new preflight object boss for the identifier, with a reference for the caller; nil when the
  // object cannot be located.
  virtual IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const = 0;
  virtual void GetObjectTypeName(WideString* out, ClassID type) const = 0;
  // The types that take part in the type hierarchy, and each type's children and parents in it.
  virtual void GetHierarchyTypes(std::vector<ClassID>* out) const = 0;
  virtual void GetChildTypes(std::vector<ClassID>* out, ClassID type) const = 0;
  virtual void GetParentTypes(std::vector<ClassID>* out, ClassID type) const = 0;
  // The types that take part in the visit hierarchy, and each type's children in it.
  virtual void GetVisitTypes(std::vector<ClassID>* out) const = 0;
  virtual void GetVisitChildTypes(std::vector<ClassID>* out, ClassID type) const = 0;
  // Offers the children of the object the helper is expanding (its current object) to the helper.
  virtual void IterateChildren(IPreflightExpansionHelper* helper) = 0;
  // Drops whatever the service keeps for the document.
  virtual void HandleDocumentClosed(IDocument* document) = 0;
  // Drops whatever the service keeps for the object.
  virtual void InvalidateObject(const PreflightObjectID& object) = 0;
  virtual void GetObjectDescription(QRString* out, const PreflightObjectID& object) const = 0;
  // A text that names the object within its document ("OCL80390:1234").
  virtual void GetObjectIDString(QRString* out, const PreflightObjectID& object) const = 0;
  virtual bool CanShowObject(const PreflightObjectID& object) const = 0;
  // Brings the object into view in the layout; true when it was shown.
  virtual bool ShowObject(const PreflightObjectID& object) const = 0;
  // The name of the page (or spread) the object lies on; empty when it lies on none.
  virtual void GetObjectPageString(QRString* out, const PreflightObjectID& object) const = 0;
  // The translatable key of a subpart code, not translated; empty for a code the service does not name.
  virtual void GetSubpartName(QRString* out, ClassID subpart) const = 0;
};
constexpr IID kPreflightObjectModelServiceIID = IPreflightObjectModelService::kDefaultIID;
