// The script face of a stored profile ('PLPF'), on the profile's own boss: stored with it, named by
// its UID, its parent the document that holds it or else the application.
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

class PreflightProfileScript final : public CScript {
 public:
  explicit PreflightProfileScript(IQRBoss* boss)
      : CScript(boss), fDataBase(boss ? boss->GetDataBase() : nullptr) {}

  ScriptID GetObjectType(const ScriptInfo&) const override { return PreflightScriptCodes::kProfileType; }
  void SetObjectType(ScriptID, const ScriptInfo&) override {}
  IDataBase* GetDataBase(const ScriptInfo&) const override { return fDataBase; }

  // The document whose database holds the profile (its root), else the application. Found from the
  // database itself: asking the script utilities for this object's document would ask this object
  // for its parent again.
  IQRUnknown* QueryParent(IID iid, const ScriptInfo& context) const override {
    if (fDataBase && fDataBase->GetRootClass() == kDocBoss)
      return fDataBase->Instantiate(fDataBase->GetRootUID(), iid);
    return CScript::QueryParent(iid, context);
  }

  void ReadWrite(IQRStream* s, ImplementationID impl) { CScript::ReadWrite(s, impl); }

 private:
  IDataBase* fDataBase;
};

const preflight::FactoryRecord<PreflightProfileScript, preflight::Persistence::kPersistent>
    gPreflightProfileScriptRecord{kPreflightProfileScriptImpl};

}  // namespace
