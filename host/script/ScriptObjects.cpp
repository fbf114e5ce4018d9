// The bases of script objects (CScript, CProxyScript), the parent of proxies, and the host's plain
// proxy objects (preferences, singletons).
#include <string>

#include "host/IDataBase.h"
#include "host/IIntData.h"
#include "host/IQRStream.h"
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "script/ScriptInternals.h"

namespace {

// The form CScript streams: the form number, then the type code.
constexpr int32 kCScriptStreamForm = 1;

// The parent of last resort for both bases: the application's script object, asked for `iid`. Nil
// when there is no application script or it lacks that interface.
IQRUnknown* QueryDefaultParentInterface(IID iid) {
  InterfacePtr<IScript> app(hostscript::QueryApplicationScript());
  return app ? app->QueryInterface(iid) : nullptr;
}

}  // namespace

// ---- CScript --------------------------------------------------------------------------------------------

ScriptID CScript::GetObjectType(const ScriptInfo&) const { return fObjectType; }

void CScript::SetObjectType(ScriptID type, const ScriptInfo&) {
  // Setting the same type again returns before PreDirty(), so it does not mark the object as
  // changed. PreDirty() has to come before the assignment.
  if (type == fObjectType) return;
  PreDirty();
  fObjectType = type;
}

void CScript::GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const {
  if (!out) return;
  *out = ScriptObjectSpecifier{ScriptData::Int32(int32(::GetUID(this).Get())), GetObjectType(context),
                               ScriptCodes::kFormByID};
}

IDataBase* CScript::GetDataBase(const ScriptInfo&) const { return ::GetDataBase(this); }

IQRUnknown* CScript::QueryParent(IID iid, const ScriptInfo&) const {
  // The application has no parent of its own.
  InterfacePtr<IScript> app(hostscript::QueryApplicationScript());
  // Compares bosses, not interface pointers, since the two pointers may be different interfaces of
  // one object. Without this test the application would be its own parent, and a walk up the
  // parents would never end.
  if (app && GetBossOf(app.get()) == GetBossOf(this)) return nullptr;
  return QueryDefaultParentInterface(iid);
}

bool16 CScript::HasBeenDeleted(const ScriptInfo&) const {
  IDataBase* db = ::GetDataBase(this);
  // An object outside a database has no UID to go stale, so it counts as present. Otherwise it is
  // deleted once its UID is no longer valid in its database.
  if (!db) return kFalse;
  return db->IsValidUID(::GetUID(this)) ? kFalse : kTrue;
}

void CScript::ReadWrite(IQRStream* s, ImplementationID) {
  if (!s || !s->IsOk()) return;
  // One routine serves both directions: writing sends form 1, reading overwrites `form` with the
  // stored number. A stored 2 fails the stream before the type is touched.
  int32 form = kCScriptStreamForm;
  s->XferInt32(form);
  if (s->IsReading() && s->IsOk() && form != kCScriptStreamForm) {
    s->SetFailure(StreamState::kCorrupt,
                  "script object stream form " + std::to_string(form) + " is not known");
    return;
  }
  uint32 type = fObjectType.Get();
  s->XferInt32(type);
  // The type is taken only from a successful read, so a truncated stream leaves the old one in
  // place.
  if (s->IsReading() && s->IsOk()) fObjectType = ScriptID(type);
}

// ---- CProxyScript ---------------------------------------------------------------------------------------

ScriptID CProxyScript::GetObjectType(const ScriptInfo&) const { return fObjectType; }

// Unlike CScript::SetObjectType(), this makes no PreDirty() call.
void CProxyScript::SetObjectType(ScriptID type, const ScriptInfo&) { fObjectType = type; }

// Reads 0 when the boss carries no kIntDataIID, so such proxies share the ID 0 in their
// specifiers.
int32 CProxyScript::GetIntData() const {
  InterfacePtr<IIntData> value(this, kIntDataIID);
  return value ? value->Get() : 0;
}

// A proxy is identified by its integer instead of a UID: with 7 in its int data, the specifier
// holds Int32(7), the object type and kFormByID.
void CProxyScript::GetScriptObject(ScriptObjectSpecifier* out, const ScriptInfo& context) const {
  if (!out) return;
  *out =
      ScriptObjectSpecifier{ScriptData::Int32(GetIntData()), GetObjectType(context), ScriptCodes::kFormByID};
}

// The question climbs the parents until one that is no proxy answers with its own database. The
// cast is sound because QueryParent() was asked for kScriptIID. As QueryParent() already falls
// back to the application, the workspace database is reached only when neither yields a script.
IDataBase* CProxyScript::GetDataBase(const ScriptInfo& context) const {
  InterfacePtr<IScript> parent(static_cast<IScript*>(QueryParent(kScriptIID, context)));
  if (parent) return parent->GetDataBase(context);
  ISession* session = GetExecutionContextSession();
  return session ? session->GetWorkspaceDataBase() : nullptr;
}

// A parent that is set decides the answer alone: if it lacks `iid` the result is nil, and the
// application is not tried.
IQRUnknown* CProxyScript::QueryParent(IID iid, const ScriptInfo&) const {
  InterfacePtr<IScriptParent> parent(this, kScriptParentIID);
  if (parent && parent->GetParent()) return parent->QueryParent(iid);
  return QueryDefaultParentInterface(iid);
}

bool16 CProxyScript::HasBeenDeleted(const ScriptInfo& context) const {
  // A proxy lasts as long as what it hangs from.
  InterfacePtr<IScriptParent> parent(this, kScriptParentIID);
  // With no parent set the proxy counts as present. A proxy under another proxy passes the
  // question further up.
  IScript* p = parent ? parent->GetParent() : nullptr;
  return p ? p->HasBeenDeleted(context) : kFalse;
}

namespace hostscript {
namespace {

// Holds the link that CProxyScript looks up as kScriptParentIID on its own boss. GetParent() lends
// the pointer without a new reference, whereas QueryParent() goes through QueryInterface() on the
// parent.
class ScriptParent final : public CQRUnknown<IScriptParent> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetParent(IScript* parent) override { fParent = InterfacePtr<IScript>::Share(parent); }
  IScript* GetParent() const override { return fParent.get(); }
  IQRUnknown* QueryParent(IID iid) const override { return fParent ? fParent->QueryInterface(iid) : nullptr; }

 private:
  InterfacePtr<IScript> fParent;
};

// The host's plain proxy: preferences and singletons whose providers need nothing more of them.
class ProxyScript final : public CProxyScript {
 public:
  using CProxyScript::CProxyScript;
};

// Both bosses pair a ProxyScript with the two interfaces CProxyScript looks for on itself, the
// parent link and the integer. Leaving either out would not fail: the code would fall back to the
// application as parent, or to 0 as ID.
void DefineScriptObjectClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ScriptParent>(kScriptParentImpl, "kScriptParentImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ProxyScript>(kPreferenceScriptImpl, "kPreferenceScriptImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ProxyScript>(kProxyScriptImpl, "kProxyScriptImpl"));
  set.classes.push_back({kPreferenceScriptBoss,
                         "kPreferenceScriptBoss",
                         {},
                         {{kScriptIID, kPreferenceScriptImpl},
                          {kScriptParentIID, kScriptParentImpl},
                          {kIntDataIID, kIntDataImpl}}});
  set.classes.push_back(
      {kProxyScriptBoss,
       "kProxyScriptBoss",
       {},
       {{kScriptIID, kProxyScriptImpl}, {kScriptParentIID, kScriptParentImpl}, {kIntDataIID, kIntDataImpl}}});
}

// Constructed during static initialisation, so only the function's address is passed here.
const hostkernel::HostDefinitions gScriptObjectDefinitions{"script-objects", &DefineScriptObjectClasses};

}  // namespace
}  // namespace hostscript
