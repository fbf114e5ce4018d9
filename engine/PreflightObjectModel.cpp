// The object-model registry: the object-model services found at start-up, the owner of each object
// type, the type names, and the two type hierarchies with their ancestor closures.
#include <map>
#include <set>
#include <vector>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightObjectModel.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using TypeSet = std::set<ClassID>;
using Hierarchy = std::map<ClassID, TypeSet>;

// Every ancestor of every type that has parents; a type met again is not followed again, so cycles end.
Hierarchy Closure(const Hierarchy& parents) {
  // With C under B and B under A, the result is C: {A, B} and B: {A}. A has no parents and so gets
  // no entry, which callers treat as having no ancestors. If two types are each other's parent,
  // each ends up among its own ancestors.
  Hierarchy ancestors;
  for (const auto& [type, direct] : parents) {
    TypeSet seen;
    std::vector<ClassID> pending(direct.begin(), direct.end());
    while (!pending.empty()) {
      const ClassID t = pending.back();
      pending.pop_back();
      // Skipping a type already seen also saves work when two paths lead to the same ancestor.
      if (!seen.insert(t).second) continue;
      auto it = parents.find(t);
      if (it != parents.end()) pending.insert(pending.end(), it->second.begin(), it->second.end());
    }
    ancestors[type] = std::move(seen);
  }
  return ancestors;
}

// Adds to what the caller's list already holds and does not replace it. Going through a set leaves
// the list sorted by class ID and free of duplicates. The given types are not added themselves,
// and a type without an entry adds nothing.
void AddAncestors(const Hierarchy& ancestors, const std::vector<ClassID>& types,
                  std::vector<ClassID>* inOut) {
  if (!inOut) return;
  TypeSet all(inOut->begin(), inOut->end());
  for (ClassID t : types) {
    auto it = ancestors.find(t);
    if (it != ancestors.end()) all.insert(it->second.begin(), it->second.end());
  }
  inOut->assign(all.begin(), all.end());
}

// Startup gathers the services and fills the tables from their answers. After that a question
// about one object goes to the service that owns its class, while questions about types are mostly
// answered from the tables.
class PreflightObjectModel final : public CQRUnknown<IPreflightObjectModel> {
 public:
  using CQRUnknown::CQRUnknown;

  // The old services are dropped first, so that a second start does not list them twice. The
  // ancestor sets are worked out after the loop, because one service may name a parent whose own
  // parents come from another.
  void Startup() override {
    ClearServices();
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IServiceRegistry> registry(
        session ? static_cast<IServiceRegistry*>(session->QueryInterface(kServiceRegistryIID)) : nullptr);
    if (!registry) return;
    const int32 count = registry->GetServiceProviderCount(kPreflightObjectModelService);
    for (int32 i = 0; i < count; ++i) {
      InterfacePtr<IPreflightObjectModelService> service(
          static_cast<IPreflightObjectModelService*>(registry->QueryNthServiceProvider(
              kPreflightObjectModelService, i, kPreflightObjectModelServiceIID)));
      if (service) Add(service);
    }
    fAncestorsA = Closure(fParentsA);
    fAncestorsB = Closure(fParentsB);
  }

  void Shutdown() override { ClearServices(); }

  // Closing and invalidating go to each service and not just to an owner, since more than one may
  // hold something about the document or object.
  void HandleDocumentClosed(IDocument* document) override {
    for (auto& s : fServices) s->HandleDocumentClosed(document);
  }
  void InvalidateObject(const PreflightObjectID& object) override {
    for (auto& s : fServices) s->InvalidateObject(object);
  }
  // An object whose class has no owner counts as invalid. CanShowObject and ShowObject answer
  // false in the same way.
  bool IsObjectValid(const PreflightObjectID& object) const override {
    IPreflightObjectModelService* s = Owner(object);
    return s && s->IsObjectValid(object);
  }
  IPreflightObject* CreatePreflightObject(const PreflightObjectID& object) const override {
    IPreflightObjectModelService* s = Owner(object);
    return s ? s->CreatePreflightObject(object) : nullptr;
  }
  // An unknown type gives an empty name, and the reverse look-up below gives kInvalidClass for an
  // unknown name.
  void GetObjectTypeName(WideString* out, ClassID type) const override {
    if (!out) return;
    auto it = fNames.find(type);
    *out = it == fNames.end() ? WideString() : it->second;
  }
  void GetObjectTypeFromName(ClassID* out, const WideString& name) const override {
    if (!out) return;
    auto it = fTypesByName.find(name);
    *out = it == fTypesByName.end() ? kInvalidClass : it->second;
  }
  void GetObjectDescription(QRString* out, const PreflightObjectID& object) const override {
    if (!out) return;
    if (IPreflightObjectModelService* s = Owner(object))
      s->GetObjectDescription(out, object);
    else
      *out = QRString("[Object With No Service!]");
  }
  void GetObjectIDString(QRString* out, const PreflightObjectID& object) const override {
    if (!out) return;
    *out = QRString(std::u16string());
    // The text was emptied above, so an object without an owner yields an empty string and not
    // whatever the caller passed in. GetObjectPageString does the same.
    if (IPreflightObjectModelService* s = Owner(object)) s->GetObjectIDString(out, object);
  }
  bool CanShowObject(const PreflightObjectID& object) const override {
    IPreflightObjectModelService* s = Owner(object);
    return s && s->CanShowObject(object);
  }
  bool ShowObject(const PreflightObjectID& object) const override {
    IPreflightObjectModelService* s = Owner(object);
    return s && s->ShowObject(object);
  }
  void GetObjectPageString(QRString* out, const PreflightObjectID& object) const override {
    if (!out) return;
    *out = QRString(std::u16string());
    if (IPreflightObjectModelService* s = Owner(object)) s->GetObjectPageString(out, object);
  }
  // A subpart has no owner table, so the services are asked in the order they were registered and
  // the first name that is not empty wins.
  void GetSubpartName(QRString* out, ClassID subpart) const override {
    if (!out) return;
    for (const auto& s : fServices) {
      QRString name;
      s->GetSubpartName(&name, subpart);
      if (!name.IsEmpty()) {
        *out = name;
        return;
      }
    }
    *out = QRString(std::u16string());
  }
  void GetObjectTypes(std::vector<ClassID>* out) const override {
    if (!out) return;
    out->clear();
    // The name table has one entry for each type, so the list comes out in class ID order without
    // duplicates.
    for (const auto& [type, name] : fNames) out->push_back(type);
  }
  // Looks at direct parents only. With C under B and B under A, asking whether A is a parent of C
  // gives false; GetAncestorTypes is the call that reaches A.
  bool IsParentType(ClassID parent, ClassID type) const override {
    auto it = fParentsA.find(type);
    return it != fParentsA.end() && it->second.contains(parent);
  }
  void GetAncestorTypesOfList(const std::vector<ClassID>& types, std::vector<ClassID>* inOut) const override {
    AddAncestors(fAncestorsA, types, inOut);
  }
  void GetAncestorTypes(ClassID type, std::vector<ClassID>* inOut) const override {
    AddAncestors(fAncestorsA, {type}, inOut);
  }
  // The B calls use the hierarchy built from the visit types, and the two calls above use the one
  // built from declared parents and children. The two are kept apart and can give different
  // ancestors for the same type.
  void GetAncestorTypesOfListB(const std::vector<ClassID>& types,
                               std::vector<ClassID>* inOut) const override {
    AddAncestors(fAncestorsB, types, inOut);
  }
  void GetAncestorTypesB(ClassID type, std::vector<ClassID>* inOut) const override {
    AddAncestors(fAncestorsB, {type}, inOut);
  }

  // Hands the helper to each service that registered to visit the class of the helper's current
  // object. Nothing happens without a helper, a current object or a visitor for that class.
  void IterateChildren(IPreflightExpansionHelper* helper) override {
    const PreflightObjectID* current = helper ? helper->GetCurrentObjectID() : nullptr;
    if (!current) return;
    auto it = fVisiting.find(current->GetClassID());
    if (it == fVisiting.end()) return;
    // A copy: a service may end the pass, but the list of who visits stays as it was at the start.
    const std::vector<IPreflightObjectModelService*> visiting = it->second;
    for (IPreflightObjectModelService* s : visiting) s->IterateChildren(helper);
  }

 private:
  // Takes one service's types, names, hierarchy and visits into the tables. The reference stored
  // on the first line keeps the service alive for the plain pointers stored after it.
  void Add(const InterfacePtr<IPreflightObjectModelService>& service) {
    fServices.push_back(service);
    IPreflightObjectModelService* s = service.get();
    std::vector<ClassID> types;
    s->GetObjectTypes(&types);
    for (ClassID t : types) {
      // When two services list the same type, the one added later becomes the owner and its name
      // replaces the earlier one in fNames. Both stay in fServices and still get the calls that go
      // to all services.
      fOwners[t] = s;
      WideString name;
      s->GetObjectTypeName(&name, t);
      fNames[t] = name;
      fTypesByName[name] = t;
    }
    std::vector<ClassID> hierarchy;
    s->GetHierarchyTypes(&hierarchy);
    // A link may be reported from either end, as a child or as a parent, and by more than one
    // service. Both loops store it in both directions, and the sets absorb repeats.
    for (ClassID t : hierarchy) {
      std::vector<ClassID> related;
      s->GetChildTypes(&related, t);
      for (ClassID c : related) {
        fChildrenA[t].insert(c);
        fParentsA[c].insert(t);
      }
      related.clear();
      s->GetParentTypes(&related, t);
      for (ClassID p : related) {
        fParentsA[t].insert(p);
        fChildrenA[p].insert(t);
      }
    }
    std::vector<ClassID> visits;
    s->GetVisitTypes(&visits);
    for (ClassID v : visits) {
      std::vector<IPreflightObjectModelService*>& list = fVisiting[v];
      // A service that lists a visit type twice is entered once; otherwise IterateChildren would
      // call it twice for the same object.
      if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(s);
      std::vector<ClassID> children;
      s->GetVisitChildTypes(&children, v);
      for (ClassID c : children) {
        fChildrenB[v].insert(c);
        fParentsB[c].insert(v);
      }
    }
  }

  // Empties the tables that point at services before releasing the services themselves. Names and
  // hierarchies hold no service pointers and are left in place.
  void ClearServices() {
    fOwners.clear();
    fVisiting.clear();
    fServices.clear();
  }

  // The pointer is borrowed from fServices and is good until ClearServices runs. Nil means that no
  // service listed the object's class.
  IPreflightObjectModelService* Owner(const PreflightObjectID& object) const {
    auto it = fOwners.find(object.GetClassID());
    return it == fOwners.end() ? nullptr : it->second;
  }

  // Each service holds one reference here; the other tables borrow from these.
  std::vector<InterfacePtr<IPreflightObjectModelService>> fServices;
  std::map<ClassID, IPreflightObjectModelService*> fOwners;
  std::map<ClassID, std::vector<IPreflightObjectModelService*>> fVisiting;
  std::map<ClassID, WideString> fNames;
  std::map<WideString, ClassID> fTypesByName;
  Hierarchy fChildrenA, fParentsA, fAncestorsA;
  Hierarchy fChildrenB, fParentsB, fAncestorsB;
};

const preflight::FactoryRecord<PreflightObjectModel> gPreflightObjectModelRecord{kPreflightObjectModelImpl};

}  // namespace
