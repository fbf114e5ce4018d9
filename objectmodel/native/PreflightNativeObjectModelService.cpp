// The native object-model service: the host's own document structure as preflight objects, every
// question forwarded to the handler of the object's type.
#include "engine/IPreflightExpansionHelper.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandlerRegistry.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Answers questions about preflight objects by finding the handler registered for the object's
// type and passing the call on. Calls that take an identifier go through HandlerOf, those that
// take a type ask the registry directly, and lists of types are gathered by CollectTypes. Where no
// handler is found the answer is neutral: false, null, or an output left empty. Outputs are
// cleared before the lookup, so a caller's old content does not survive a failed one. Subpart
// names are the exception to the forwarding and come from the table in objecttypes.
class PreflightNativeObjectModelService : public CQRUnknown<IPreflightObjectModelService> {
 public:
  using CQRUnknown::CQRUnknown;

  void GetObjectTypes(std::vector<ClassID>* out) const override {
    CollectTypes(out, [](const NativeObjectHandler&) { return true; });
  }

  bool IsObjectValid(const PreflightObjectID& object) const override {
    const NativeObjectHandler* handler = HandlerOf(object);
    return handler && handler->IsValid(object);
  }

  IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const override {
    const NativeObjectHandler* handler = HandlerOf(object);
    // The handler's pointer is handed on as it is; no reference is added or released here.
    return handler ? handler->CreatePreflightObject(object) : nullptr;
  }

  void GetObjectTypeName(WideString* out, ClassID type) const override {
    if (!out) return;
    out->clear();
    if (const NativeObjectHandler* handler = fRegistry.FindHandler(type)) handler->GetTypeName(out);
  }

  void GetHierarchyTypes(std::vector<ClassID>* out) const override {
    CollectTypes(out, [](const NativeObjectHandler& h) { return h.IsInTypeHierarchy(); });
  }

  void GetChildTypes(std::vector<ClassID>* out, ClassID type) const override {
    if (!out) return;
    out->clear();
    if (const NativeObjectHandler* handler = fRegistry.FindHandler(type)) handler->GetChildTypes(out);
  }

  void GetParentTypes(std::vector<ClassID>* out, ClassID type) const override {
    if (!out) return;
    out->clear();
    if (const NativeObjectHandler* handler = fRegistry.FindHandler(type)) handler->GetParentTypes(out);
  }

  void GetVisitTypes(std::vector<ClassID>* out) const override {
    CollectTypes(out, [](const NativeObjectHandler& h) { return h.IsInVisitHierarchy(); });
  }

  void GetVisitChildTypes(std::vector<ClassID>* out, ClassID type) const override {
    if (!out) return;
    out->clear();
    if (const NativeObjectHandler* handler = fRegistry.FindHandler(type)) handler->GetVisitChildTypes(out);
  }

  void IterateChildren(IPreflightExpansionHelper* helper) override {
    // A null helper and a helper without a current object both end up as null here, so one test
    // covers the two.
    const PreflightObjectID* current = helper ? helper->GetCurrentObjectID() : nullptr;
    if (!current) return;
    const NativeObjectHandler* handler = HandlerOf(*current);
    if (!handler) return;
    // A spread is expanded only while it has a node: one dropped by an invalidation meanwhile is not
    // expanded into children nothing would hold.
    if (current->GetClassID() == kOTSpread && !helper->HasNode(*current)) return;
    // Only the helper is passed on, so the handler has to take the object to expand from it, not
    // from an argument.
    handler->IterateChildren(helper);
  }

  // The native model keeps nothing per document or per object.
  void HandleDocumentClosed(IDocument*) override {}
  void InvalidateObject(const PreflightObjectID&) override {}

  void GetObjectDescription(QRString* out, const PreflightObjectID& object) const override {
    if (!out) return;
    *out = QRString();
    const NativeObjectHandler* handler = HandlerOf(object);
    if (!handler) return;
    // Through the registry, so that the object is made by whichever service owns its type.
    InterfacePtr<IPreflightObject> preflightObject = nativeobjectmodel::CreateObjectThroughModel(object);
    // The handler describes the object made above, not the identifier, and the pointer is passed
    // on without a null check. The smart pointer keeps the object until the handler returns.
    handler->GetObjectDescription(out, preflightObject);
  }

  void GetObjectIDString(QRString* out, const PreflightObjectID& object) const override {
    if (!out) return;
    *out = QRString();
    if (const NativeObjectHandler* handler = HandlerOf(object)) handler->GetObjectIDString(out, object);
  }

  bool CanShowObject(const PreflightObjectID& object) const override {
    const NativeObjectHandler* handler = HandlerOf(object);
    return handler && handler->CanShowObject(object);
  }

  bool ShowObject(const PreflightObjectID& object) const override {
    const NativeObjectHandler* handler = HandlerOf(object);
    return handler && handler->ShowObject(object);
  }

  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override {
    if (!out) return;
    *out = QRString();
    if (const NativeObjectHandler* handler = HandlerOf(object)) handler->GetObjectPageString(out, object);
  }

  void GetSubpartName(QRString* out, ClassID subpart) const override {
    if (!out) return;
    *out = QRString();
    // No handler is involved, as a subpart is not an object type. A code without a name, such as
    // 80393, leaves the string empty.
    const std::string_view key = objecttypes::GetSubpartKey(subpart);
    if (!key.empty()) out->SetKey(key);
  }

 private:
  // Goes by the type code alone and does not look at the document or the instance data. The result
  // may be null, and callers must test it before use.
  const NativeObjectHandler* HandlerOf(const PreflightObjectID& object) const {
    return fRegistry.FindHandler(object.GetClassID());
  }

  // Shared by the three type lists, which differ only in the predicate. The result replaces what
  // the vector held and follows the registry's index order, not the order of the codes.
  template <class Predicate>
  void CollectTypes(std::vector<ClassID>* out, Predicate wanted) const {
    if (!out) return;
    out->clear();
    for (int32 i = 0; i < fRegistry.GetCount(); ++i) {
      const NativeObjectHandler* handler = fRegistry.GetHandlerAt(i);
      // The null test must stay ahead of the predicate, which receives the handler by reference.
      if (handler && wanted(*handler)) out->push_back(handler->GetType());
    }
  }

  // Held by value, so the handler pointers used above are looked up in this service's own
  // registry.
  NativeObjectHandlerRegistry fRegistry;
};

// Ties the class to its implementation ID when the static objects are constructed; nothing else in
// the code here refers to the record by name.
const preflight::FactoryRecord<PreflightNativeObjectModelService> gPreflightNativeObjectModelServiceRecord{
    kPreflightNativeObjectModelServiceImpl};

}  // namespace
