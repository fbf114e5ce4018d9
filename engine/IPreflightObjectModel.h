// The object-model registry: collects the object-model services at start-up and routes every
// per-object request to the service that owns the object's type; keeps the type names and the two
// type hierarchies with their ancestor closures.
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

// Every per-object operation tolerates a type that no service owns: it answers false, nil, an empty
// text, kInvalidClass or, for the description, the untranslated "[Object With No Service!]".
class IPreflightObjectModel : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80420};

  virtual void Startup() = 0;
  // Releases the services; names and hierarchies stay.
  virtual void Shutdown() = 0;
  virtual void HandleDocumentClosed(IDocument* document) = 0;
  virtual void InvalidateObject(const PreflightObjectID& object) = 0;
  virtual bool IsObjectValid(const PreflightObjectID& object) const = 0;
  // A new preflight object boss for the identifier, with a reference for the caller; nil without a
  // service.
  virtual IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const = 0;
  virtual void GetObjectTypeName(WideString* out, ClassID type) const = 0;
  virtual void GetObjectTypeFromName(ClassID* out, const WideString& name) const = 0;
  virtual void GetObjectDescription(QRString* out, const PreflightObjectID& object) const = 0;
  virtual void GetObjectIDString(QRString* out, const PreflightObjectID& object) const = 0;
  virtual bool CanShowObject(const PreflightObjectID& object) const = 0;
  // Brings the object into view in the layout.
  virtual bool ShowObject(const PreflightObjectID& object) const = 0;
  virtual void GetObjectPageString(QRString* out, const PreflightObjectID& object) const = 0;
  // The first non-empty name any service gives the subpart code.
  virtual void GetSubpartName(QRString* out, ClassID subpart) const = 0;
  // Every type that has a name, ascending.
  virtual void GetObjectTypes(std::vector<ClassID>* out) const = 0;
  // Whether `parent` is a direct parent of `type` in the type hierarchy.
  virtual bool IsParentType(ClassID parent, ClassID type) const = 0;
  // `inOut` becomes the union of its content and the ancestors of the given types, ascending: in
  // the type hierarchy, and (the B forms) in the visit hierarchy.
  virtual void GetAncestorTypesOfList(const std::vector<ClassID>& types,
                                      std::vector<ClassID>* inOut) const = 0;
  virtual void GetAncestorTypes(ClassID type, std::vector<ClassID>* inOut) const = 0;
  virtual void GetAncestorTypesOfListB(const std::vector<ClassID>& types,
                                       std::vector<ClassID>* inOut) const = 0;
  virtual void GetAncestorTypesB(ClassID type, std::vector<ClassID>* inOut) const = 0;
  // Lets every visiting service of the expanded object's type expand it.
  virtual void IterateChildren(IPreflightExpansionHelper* helper) = 0;
};
constexpr IID kPreflightObjectModelIID = IPreflightObjectModel::kDefaultIID;
