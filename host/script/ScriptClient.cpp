// The dispatch of scripting requests: from the target's type and the code, through the definitions,
// to the provider that answers.
#include "script/ScriptClient.h"

#include "script/ScriptDefinitions.h"
#include "script/ScriptInternals.h"
#include "script/ScriptRequest.h"

namespace hostscript {
namespace {

// An empty message is replaced by the general text for the code, so callers can pass on a
// provider's words without testing whether it gave any.
ScriptResult Failure(ErrorCode code, std::string message) {
  ScriptResult r;
  r.code = code;
  r.message = message.empty() ? ErrorText(code) : std::move(message);
  return r;
}

std::string TypeName(const ScriptDefinitions& defs, ScriptID type) {
  const TypeDef* t = defs.FindType(type);
  return t ? t->name : "object of type '" + CodeText(type) + "'";
}

// The target's type, when the target can take a request.
struct Target {
  // One share of the definitions is held for the whole request, so the element and method
  // definitions looked up in them are used while their owner is still held.
  std::shared_ptr<const ScriptDefinitions> defs;
  ScriptID type;
};

// Nullopt means success, with out filled in; a value is the failure that the caller returns as it
// is. Null is tested first because the later tests call the target, and deletion is tested before
// the type is asked for.
std::optional<ScriptResult> CheckTarget(IScript* target, const ScriptInfo& context, Target* out) {
  if (!target) return Failure(kInvalidScriptObjectError, "the object is nil");
  if (target->HasBeenDeleted(context))
    return Failure(kInvalidScriptObjectError, "the object no longer exists");
  out->defs = CurrentScriptDefinitions();
  out->type = target->GetObjectType(context);
  if (!out->defs->FindType(out->type))
    return Failure(kScriptPropertyNotFoundError,
                   "the object's type '" + CodeText(out->type) + "' is not known");
  return std::nullopt;
}

// As with CheckTarget, nullopt means success and out then holds a provider that is not null. The
// text in what opens the failure message, as in "the method 'x': its provider (class 12) cannot be
// made".
std::optional<ScriptResult> Provider(ClassID cls, const std::string& what,
                                     InterfacePtr<IScriptProvider>* out) {
  out->reset(QueryProvider(cls));
  if (*out) return std::nullopt;
  return Failure(kFailure, what + ": its provider (class " + std::to_string(cls.Get()) + ") cannot be made");
}

// The result of a provider's answer: its code, its words, and the answer under `code`.
ScriptResult Finish(ErrorCode code, const ScriptRequest& request, const IScript* target,
                    ScriptID answerCode) {
  // The answer is looked up only on success. On failure the request's own words are used, or the
  // general text for the code if it has none.
  if (code != kSuccess) return Failure(code, request.ErrorText());
  ScriptResult r;
  // A missing answer is no error: the result is still a success, with its value left as
  // constructed.
  if (const ScriptData* v = request.FindAnswer(target, answerCode)) r.value = *v;
  return r;
}

// Parameters go into the request in the order given, and a repeated code is set again, not
// rejected here.
void AddParameters(ScriptRequest& request, const ScriptParameters& parameters) {
  for (const auto& [code, value] : parameters) request.SetValue(code, value);
}

// The target stays beside the element because the element pointer comes from the definitions that
// the target holds.
struct ElementRoute {
  Target target;
  InterfacePtr<IScriptProvider> provider;
  const ElementDef* element = nullptr;
};

// The lookup runs from the parent's type to the element definition and then to the provider that
// definition names. It stops at the first failure, so the fields of out may be used only after
// nullopt. A null parent is reported by CheckTarget, so callers need not test for it.
std::optional<ScriptResult> RouteElements(IScript* parent, ScriptID type, const ScriptInfo& context,
                                          ElementRoute* out) {
  if (auto bad = CheckTarget(parent, context, &out->target)) return bad;
  out->element = out->target.defs->FindElement(out->target.type, type);
  if (!out->element)
    return Failure(kScriptPropertyNotFoundError, "the " + TypeName(*out->target.defs, out->target.type) +
                                                     " has no elements of type '" + CodeText(type) + "'");
  return Provider(out->element->provider, "the elements '" + out->element->name + "'", &out->provider);
}

}  // namespace

// A value that is not an object gives a null pointer, so the caller must test the result.
InterfacePtr<IScript> ScriptObjectOf(const ScriptData& value) {
  if (value.GetType() != ScriptData::kObject) return InterfacePtr<IScript>();
  return InterfacePtr<IScript>(static_cast<IScript*>(value.QueryObject(kScriptIID)));
}

ScriptResult ScriptClient::Get(IScript* target, ScriptID property) const {
  Target t;
  if (auto bad = CheckTarget(target, fContext, &t)) return *bad;
  // The route is looked up by the target's actual type, so the same property code can lead to
  // different providers for different types.
  const PropertyRoute route = t.defs->FindProperty(t.type, property);
  if (!route)
    return Failure(kScriptPropertyNotFoundError,
                   "the " + TypeName(*t.defs, t.type) + " has no property '" + CodeText(property) + "'");
  InterfacePtr<IScriptProvider> provider;
  if (auto bad = Provider(route.provider(), "the property '" + CodeText(property) + "'", &provider))
    return *bad;
  ScriptRequest request(RequestKind::kGet, fContext);
  // A property of an element asks about elements of the element's own type (its index, its ID).
  request.SetDesiredType(t.type);
  // The provider leaves its answer in the request, and Finish reads it back under the same target
  // and property code.
  const ErrorCode code = provider->AccessProperty(property, &request, target);
  return Finish(code, request, target, property);
}

// This takes the same path as Get; the request kind and the value placed in the request tell the
// provider to write.
ScriptResult ScriptClient::Set(IScript* target, ScriptID property, const ScriptData& value) const {
  Target t;
  if (auto bad = CheckTarget(target, fContext, &t)) return *bad;
  const PropertyRoute route = t.defs->FindProperty(t.type, property);
  if (!route)
    return Failure(kScriptPropertyNotFoundError,
                   "the " + TypeName(*t.defs, t.type) + " has no property '" + CodeText(property) + "'");
  InterfacePtr<IScriptProvider> provider;
  if (auto bad = Provider(route.provider(), "the property '" + CodeText(property) + "'", &provider))
    return *bad;
  ScriptRequest request(RequestKind::kSet, fContext);
  request.SetDesiredType(t.type);
  // The value travels under the property's own code and must be in the request before
  // AccessProperty is called.
  request.SetValue(property, value);
  const ErrorCode code = provider->AccessProperty(property, &request, target);
  return Finish(code, request, target, property);
}

// The parameters are handed over under their own codes without being compared with the method's
// definition, so accepting or refusing them is left to the provider. The answer is read under the
// method's code.
ScriptResult ScriptClient::Call(IScript* target, ScriptID method, const ScriptParameters& parameters) const {
  Target t;
  if (auto bad = CheckTarget(target, fContext, &t)) return *bad;
  const MethodDef* def = t.defs->FindMethod(t.type, method);
  if (!def)
    return Failure(kScriptPropertyNotFoundError,
                   "the " + TypeName(*t.defs, t.type) + " has no method '" + CodeText(method) + "'");
  InterfacePtr<IScriptProvider> provider;
  if (auto bad = Provider(def->provider, "the method '" + def->name + "'", &provider)) return *bad;
  ScriptRequest request(RequestKind::kMethod, fContext);
  AddParameters(request, parameters);
  const ErrorCode code = provider->HandleMethod(method, &request, target);
  return Finish(code, request, target, method);
}

ScriptResult ScriptClient::Count(IScript* parent, ScriptID type) const {
  ElementRoute route;
  if (auto bad = RouteElements(parent, type, fContext, &route)) return *bad;
  ScriptRequest request(RequestKind::kElements, fContext);
  request.SetDesiredType(type);
  ScriptResult r;
  // GetNumObjects returns a plain number, not an error code, so the failures reported here are
  // those of the routing.
  r.value = ScriptData::Int32(route.provider->GetNumObjects(&request, parent));
  return r;
}

// The index is passed on unchanged, so its base and range are the provider's to decide. If several
// objects are appended, the first is the result.
ScriptResult ScriptClient::Nth(IScript* parent, ScriptID type, int32 index) const {
  ElementRoute route;
  if (auto bad = RouteElements(parent, type, fContext, &route)) return *bad;
  ScriptRequest request(RequestKind::kElements, fContext);
  request.SetDesiredType(type);
  ScriptObjectList objects;
  const ErrorCode code = route.provider->AppendNthObject(&request, parent, index, &objects);
  if (code != kSuccess) return Failure(code, request.ErrorText());
  ScriptResult r;
  // Nothing appended is a null object (the providers that append nothing past the end).
  r.value = ScriptData::Object(objects.empty() ? nullptr : objects.front().get());
  return r;
}

// A parent with no such elements gives a success with an empty list, in contrast to Nth, which
// gives a null object. The order is the one in which the provider appended.
ScriptResult ScriptClient::All(IScript* parent, ScriptID type) const {
  ElementRoute route;
  if (auto bad = RouteElements(parent, type, fContext, &route)) return *bad;
  ScriptRequest request(RequestKind::kElements, fContext);
  request.SetDesiredType(type);
  ScriptObjectList objects;
  const ErrorCode code = route.provider->AppendAllObjects(&request, parent, &objects);
  if (code != kSuccess) return Failure(code, request.ErrorText());
  ScriptData::List items;
  // The list built here takes plain pointers from objects, which keeps its own references until
  // the function returns.
  for (const InterfacePtr<IScript>& o : objects) items.push_back(ScriptData::Object(o.get()));
  ScriptResult r;
  r.value = ScriptData::ListOf(std::move(items));
  return r;
}

// The name goes in as script data, not as text. The object found is expected as the request's
// answer, filed for the parent under the element type's code, and not as a return value.
ScriptResult ScriptClient::ByName(IScript* parent, ScriptID type, const ScriptData& name) const {
  ElementRoute route;
  if (auto bad = RouteElements(parent, type, fContext, &route)) return *bad;
  ScriptRequest request(RequestKind::kElements, fContext);
  request.SetDesiredType(type);
  request.SetRequestedName(name);
  const ErrorCode code = route.provider->GetObjectByName(&request, parent);
  return Finish(code, request, parent, type);
}

// This differs from ByName only in the key that is set and the provider method that is called; the
// answer is read the same way.
ScriptResult ScriptClient::ByID(IScript* parent, ScriptID type, const ScriptData& id) const {
  ElementRoute route;
  if (auto bad = RouteElements(parent, type, fContext, &route)) return *bad;
  ScriptRequest request(RequestKind::kElements, fContext);
  request.SetDesiredType(type);
  request.SetRequestedID(id);
  const ErrorCode code = route.provider->GetObjectByID(&request, parent);
  return Finish(code, request, parent, type);
}

// The search goes upwards: the element gives its parent, and the parent's type together with the
// element's own type gives the provider.
ScriptResult ScriptClient::IndexOf(IScript* element) const {
  Target t;
  if (auto bad = CheckTarget(element, fContext, &t)) return *bad;
  // An element without a parent leaves this null, and RouteElements then reports that the object
  // is nil.
  InterfacePtr<IScript> parent(static_cast<IScript*>(element->QueryParent(kScriptIID, fContext)));
  ElementRoute route;
  if (auto bad = RouteElements(parent, t.type, fContext, &route)) return *bad;
  ScriptRequest request(RequestKind::kElements, fContext);
  request.SetDesiredType(t.type);
  ScriptResult r;
  // The provider is given the element itself here, whereas the other element requests pass the
  // parent.
  r.value = ScriptData::Int32(route.provider->GetObjectIndex(&request, element));
  return r;
}

ScriptResult ScriptClient::Create(IScript* parent, ScriptID type, const ScriptParameters& parameters) const {
  ElementRoute route;
  if (auto bad = RouteElements(parent, type, fContext, &route)) return *bad;
  // The refusal comes from the definitions alone, before a request is built, so the provider is
  // not asked to create such an element.
  if (!route.element->canCreate)
    return Failure(kScriptActionRefusedError, "elements '" + route.element->name + "' cannot be created");
  ScriptRequest request(RequestKind::kMethod, fContext);
  // The creation method has one code for all types, so the desired type is what tells the provider
  // which element to make.
  request.SetDesiredType(type);
  AddParameters(request, parameters);
  // Creation is sent to the parent as a method call, and the answer is therefore read under the
  // method's code, not under the element type as in ByName.
  const ErrorCode code = route.provider->HandleMethod(ScriptCodes::kCreateMethod, &request, parent);
  return Finish(code, request, parent, ScriptCodes::kCreateMethod);
}

}  // namespace hostscript
