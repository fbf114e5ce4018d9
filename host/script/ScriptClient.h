// The C++ client of scripting: gets, sets, calls and lists by four-character code, through the same
// dispatch a script's requests take (the definitions route the code and the target's type to a
// provider, inherited types included). The script engine makes its requests through it, and so do
// tests and host code that drive the providers exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/ErrorCode.h"
#include "host/IScript.h"
#include "host/IScriptProvider.h"
#include "host/ScriptData.h"

namespace hostscript {

struct ScriptResult {
  ErrorCode code = kSuccess;
  // The answer (a property's value, a method's result, an element); empty when there is none.
  ScriptData value;
  // The words of a failure for a message; empty on success.
  std::string message;
  bool ok() const { return code == kSuccess; }
};

// Parameters of a method by code, in order.
using ScriptParameters = std::vector<std::pair<ScriptID, ScriptData>>;

class ScriptClient {
 public:
  explicit ScriptClient(const ScriptInfo& context = ScriptInfo()) : fContext(context) {}

  ScriptResult Get(IScript* target, ScriptID property) const;
  ScriptResult Set(IScript* target, ScriptID property, const ScriptData& value) const;
  ScriptResult Call(IScript* target, ScriptID method, const ScriptParameters& parameters = {}) const;

  // Elements of `parent` of `type`.
  ScriptResult Count(IScript* parent, ScriptID type) const;  // the count as a 32-bit integer
  ScriptResult Nth(IScript* parent, ScriptID type, int32 index) const;
  ScriptResult All(IScript* parent, ScriptID type) const;  // a list of objects
  ScriptResult ByName(IScript* parent, ScriptID type, const ScriptData& name) const;
  ScriptResult ByID(IScript* parent, ScriptID type, const ScriptData& id) const;
  // The element's index among its parent's elements of its type (the provider's answer, -1 when it
  // is not among them).
  ScriptResult IndexOf(IScript* element) const;
  // "crel" on the parent for an element of `type`.
  ScriptResult Create(IScript* parent, ScriptID type, const ScriptParameters& parameters = {}) const;

  const ScriptInfo& Context() const { return fContext; }

 private:
  ScriptInfo fContext;
};

// The script object of an object value (nil for any other value or a nil object), with a reference.
InterfacePtr<IScript> ScriptObjectOf(const ScriptData& value);

}  // namespace hostscript
