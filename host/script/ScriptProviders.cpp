// The bases of script providers: what a provider answers for the requests it does not serve itself.
#include "host/IScriptProvider.h"
#include "host/IScriptRequestUtils.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace {

// The same object: the same boss, or (for proxies made anew on each request) the same specifier.
bool SameObject(IScript* a, IScript* b, const ScriptInfo& context) {
  // A null matches nothing, not even another null, so an empty entry in a list cannot pass for the
  // object sought.
  if (!a || !b) return false;
  // Sharing a boss settles it without asking for specifiers; the two interface pointers themselves
  // may differ.
  if (GetBossOf(a) == GetBossOf(b)) return true;
  ScriptObjectSpecifier sa;
  ScriptObjectSpecifier sb;
  a->GetScriptObject(&sa, context);
  b->GetScriptObject(&sb, context);
  // Two objects without a specifier value would otherwise compare equal on their empty values.
  // Form and type must agree too, since the value 5 as an ID and 5 in another form, or on another
  // type, name different things.
  return !sa.value.IsEmpty() && sa.form == sb.form && sa.objectType == sb.objectType && sa.value == sb.value;
}

// Whether the element's specifier names it by `form` with `wanted`.
bool SpecifierMatches(IScript* element, const ScriptInfo& context, ScriptID form, const ScriptData& wanted) {
  ScriptObjectSpecifier spec;
  element->GetScriptObject(&spec, context);
  // The form is tested before the value, so an element that names itself by name is not found by
  // an ID that happens to hold the same value.
  if (spec.form != form) return false;
  // Equality of the whole value comes first because it also covers texts, which the integer
  // comparison below cannot read.
  if (spec.value == wanted) return true;
  // Integers of different widths name the same element.
  int64 a = 0;
  int64 b = 0;
  // A stored 64-bit 7 thus matches a wanted 32-bit 7. If either side does not read as an integer
  // the match fails, and the zeros set above are not compared.
  return spec.value.GetInt64(&a) == kSuccess && wanted.GetInt64(&b) == kSuccess && a == b;
}

// Searches the provider's full list in order. Passing self by reference keeps the call to
// AppendAllObjects virtual, so the list is that of the derived provider.
ErrorCode FindBySpecifier(RepresentScriptProvider& self, IScriptRequestData* data, IScript* parent,
                          ScriptID form, const ScriptData& wanted) {
  ScriptObjectList all;
  // The list's own error is passed on, which keeps "this provider has no elements" apart from "no
  // element matches".
  if (ErrorCode e = self.AppendAllObjects(data, parent, &all); e != kSuccess) return e;
  for (const InterfacePtr<IScript>& element : all) {
    if (!element || !SpecifierMatches(element, data->GetRequestContext(), form, wanted)) continue;
    // The first match ends the search, so with duplicate names the earliest element in the list is
    // the answer. It is filed under the desired type, the code to look for it under.
    data->AppendReturnData(parent, data->GetDesiredType(), ScriptData::Object(element.get()));
    return kSuccess;
  }
  return kScriptObjectNotFoundError;
}

}  // namespace

// ---- CScriptProvider --------------------------------------------------------------------------------------

ErrorCode CScriptProvider::AccessProperty(ScriptID, IScriptRequestData*, IScript*) {
  // Derived providers fall back to this for codes they do not know, so an unknown property ends as
  // an error with no answer appended.
  return kScriptPropertyNotFoundError;
}
ErrorCode CScriptProvider::HandleMethod(ScriptID, IScriptRequestData*, IScript*) {
  // Methods share the property's code; its text speaks of property, method or element alike.
  return kScriptPropertyNotFoundError;
}
ErrorCode CScriptProvider::GetObjectByID(IScriptRequestData*, IScript*) {
  return kScriptPropertyNotFoundError;
}
ErrorCode CScriptProvider::GetObjectByName(IScriptRequestData*, IScript*) {
  return kScriptPropertyNotFoundError;
}
// The count has no way to report an error, so a provider without elements looks like one with an
// empty list.
int32 CScriptProvider::GetNumObjects(const IScriptRequestData*, IScript*) { return 0; }
ErrorCode CScriptProvider::AppendNthObject(const IScriptRequestData*, IScript*, int32, ScriptObjectList*) {
  return kScriptPropertyNotFoundError;
}
ErrorCode CScriptProvider::AppendAllObjects(const IScriptRequestData*, IScript*, ScriptObjectList*) {
  return kScriptPropertyNotFoundError;
}
// Here -1 means no position, since 0 is the index of the first element.
int32 CScriptProvider::GetObjectIndex(const IScriptRequestData*, IScript*) { return -1; }
ErrorCode CScriptProvider::AccessID(ScriptID, IScriptRequestData*, IScript*) {
  return kScriptPropertyNotFoundError;
}

// ---- RepresentScriptProvider ----------------------------------------------------------------------------

ErrorCode RepresentScriptProvider::AccessProperty(ScriptID propertyID, IScriptRequestData* data,
                                                  IScript* target) {
  // The ID goes to AccessID before the test for setting below, because AccessID makes that test
  // itself and a derived class may override it.
  if (propertyID == ScriptCodes::kIDProperty) return AccessID(propertyID, data, target);
  if (propertyID != ScriptCodes::kIndexProperty && propertyID != ScriptCodes::kParentProperty)
    return CScriptProvider::AccessProperty(propertyID, data, target);
  // From here the code is the index or the parent, and both follow from where the object stands,
  // so an attempt to set them is refused before anything is looked up.
  if (data->IsPropertySet()) {
    InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
    // Without the request utilities the caller still gets the same error code and loses just the
    // wording that names the property.
    return utils ? utils->ReportReadOnly(data, propertyID) : kReadOnlyScriptPropertyError;
  }
  if (propertyID == ScriptCodes::kIndexProperty) {
    // The index is worked out from the list at the time of the request, so it changes when
    // elements are added or removed before the target. A target that is not found answers -1 as an
    // ordinary value.
    data->AppendReturnData(target, propertyID, ScriptData::Int32(GetObjectIndex(data, target)));
    return kSuccess;
  }
  // The pointer takes over the reference that QueryParent returns and releases it when the
  // function ends.
  InterfacePtr<IScript> parent(
      static_cast<IScript*>(target->QueryParent(kScriptIID, data->GetRequestContext())));
  data->AppendReturnData(target, propertyID, ScriptData::Object(parent.get()));
  return kSuccess;
}

ErrorCode RepresentScriptProvider::HandleMethod(ScriptID methodID, IScriptRequestData* data,
                                                IScript* target) {
  return CScriptProvider::HandleMethod(methodID, data, target);
}

ErrorCode RepresentScriptProvider::GetObjectByID(IScriptRequestData* data, IScript* parent) {
  ScriptData wanted;
  // A request that carries no ID fails here, before the list is built.
  if (ErrorCode e = data->GetRequestedID(&wanted); e != kSuccess) return e;
  // The ID is looked for among the elements' own specifiers, so elements must describe themselves
  // by ID in GetScriptObject to be found.
  return FindBySpecifier(*this, data, parent, ScriptCodes::kFormByID, wanted);
}

ErrorCode RepresentScriptProvider::GetObjectByName(IScriptRequestData* data, IScript* parent) {
  ScriptData wanted;
  if (ErrorCode e = data->GetRequestedName(&wanted); e != kSuccess) return e;
  // Works as the lookup by ID does, but matches just those elements whose specifier is in the name
  // form.
  return FindBySpecifier(*this, data, parent, ScriptCodes::kFormByName, wanted);
}

int32 RepresentScriptProvider::GetNumObjects(const IScriptRequestData* data, IScript* parent) {
  ScriptObjectList all;
  // An error from the list counts as no elements; a caller that needs the reason has to ask for
  // the list itself.
  if (AppendAllObjects(data, parent, &all) != kSuccess) return 0;
  return int32(all.size());
}

ErrorCode RepresentScriptProvider::AppendNthObject(const IScriptRequestData* data, IScript* parent, int32 n,
                                                   ScriptObjectList* objects) {
  // The elements go into a list of this function's own, so the caller's list is left as it was
  // when the call fails.
  ScriptObjectList all;
  if (ErrorCode e = AppendAllObjects(data, parent, &all); e != kSuccess) return e;
  // Positions start at 0: with three elements, 2 is the last and 3 is not found. The negative test
  // must come before the cast to size_t, which would turn -1 into a huge number.
  if (n < 0 || size_t(n) >= all.size()) return kScriptObjectNotFoundError;
  objects->push_back(all[size_t(n)]);
  return kSuccess;
}

// The override point of this class: count, nth element, index and the lookups by ID and name are
// all built on this list. Until a derived class supplies it, they report no elements or pass on
// the error.
ErrorCode RepresentScriptProvider::AppendAllObjects(const IScriptRequestData* data, IScript* parent,
                                                    ScriptObjectList* objects) {
  return CScriptProvider::AppendAllObjects(data, parent, objects);
}

int32 RepresentScriptProvider::GetObjectIndex(const IScriptRequestData* data, IScript* object) {
  // The object itself tells its parent, and the parent's list gives the position, so both must
  // agree on where the object belongs.
  InterfacePtr<IScript> parent(
      static_cast<IScript*>(object->QueryParent(kScriptIID, data->GetRequestContext())));
  ScriptObjectList all;
  if (AppendAllObjects(data, parent, &all) != kSuccess) return -1;
  // SameObject is used rather than comparing pointers, because the list may hold proxies made for
  // this call. The third element gives 2, the same number that AppendNthObject takes.
  for (size_t i = 0; i < all.size(); ++i)
    if (SameObject(all[i].get(), object, data->GetRequestContext())) return int32(i);
  return -1;
}

ErrorCode RepresentScriptProvider::AccessID(ScriptID propertyID, IScriptRequestData* data, IScript* target) {
  // An ID is fixed from the script's side, so setting it is refused whatever form the specifier
  // has.
  if (data->IsPropertySet()) {
    InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
    return utils ? utils->ReportReadOnly(data, propertyID) : kReadOnlyScriptPropertyError;
  }
  ScriptObjectSpecifier spec;
  target->GetScriptObject(&spec, data->GetRequestContext());
  // An object that names itself by name or position has no ID to give, and its value must not be
  // handed out as one.
  if (spec.form != ScriptCodes::kFormByID) return kScriptPropertyNotFoundError;
  data->AppendReturnData(target, propertyID, spec.value);
  return kSuccess;
}

// ---- Objects reached through a property --------------------------------------------------------------

ErrorCode CPropertyObjectScriptProvider::AccessProperty(ScriptID propertyID, IScriptRequestData* data,
                                                        IScript* target) {
  // Definitions are tried in the order they were added, so when a property code is defined twice
  // the first one answers.
  for (const Defined& d : fDefined) {
    if (d.propertyCode != propertyID) continue;
    if (data->IsPropertySet()) {
      InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
      return utils ? utils->ReportReadOnly(data, propertyID) : kReadOnlyScriptPropertyError;
    }
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    // A new proxy is made on each read, with the target as its parent, so nothing is cached here
    // and two reads give different bosses. SameObject's comparison of specifiers is what can still
    // recognise such a pair as equal.
    InterfacePtr<IScript> object(
        utils ? utils->CreateProxyScriptObject(data->GetRequestContext(), d.cls, d.objectType, target, 0)
              : nullptr);
    // Covers both missing script utilities and a class that could not be created; no answer is
    // appended then.
    if (!object) return kInvalidScriptObjectError;
    data->AppendReturnData(target, propertyID, ScriptData::Object(object.get()));
    return kSuccess;
  }
  // Codes that were not defined go to the plain base, so ID, index and parent are not served here
  // unless a derived class does so.
  return CScriptProvider::AccessProperty(propertyID, data, target);
}

// Meant to be called before requests arrive, since AccessProperty knows just the properties added
// so far. No check for duplicates is made.
void CPropertyObjectScriptProvider::DefineObject(ScriptID objectType, ScriptID propertyCode, ClassID cls) {
  fDefined.push_back({objectType, propertyCode, cls});
}
