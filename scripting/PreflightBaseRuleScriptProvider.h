// The properties every rule object shares, for the rules of a profile and the rules the application
// makes available: its ID, its name (the ID, read-only), its description text, its flag and its
// state. A rule of a profile is changed through the undoable change-rule-info command on a copy of
// its information; a rule of no profile is changed directly. "crel" and "delo" go to the derived
// provider.
#pragma once

#include "host/IScriptProvider.h"

class PreflightBaseRuleScriptProvider : public RepresentScriptProvider {
 public:
  explicit PreflightBaseRuleScriptProvider(IQRBoss* boss) : RepresentScriptProvider(boss) {}

  ErrorCode AccessProperty(ScriptID propertyID, IScriptRequestData* data, IScript* target) override;
  ErrorCode AccessID(ScriptID propertyID, IScriptRequestData* data, IScript* target) override;
  ErrorCode HandleMethod(ScriptID methodID, IScriptRequestData* data, IScript* target) override;

 protected:
  ~PreflightBaseRuleScriptProvider() = default;

  virtual ErrorCode CreateRuleInProfile(IScriptRequestData* data, IScript* target, ScriptID method) = 0;
  virtual ErrorCode DeleteRuleFromProfile(IScriptRequestData* data, IScript* target) = 0;
  virtual ErrorCode AccessRuleIDProperty(ScriptID code, IScriptRequestData* data, IScript* target);
  virtual ErrorCode AccessDescriptionProperty(ScriptID code, IScriptRequestData* data, IScript* target);
  virtual ErrorCode AccessEnabledProperty(ScriptID code, IScriptRequestData* data, IScript* target);
  virtual ErrorCode AccessStateProperty(ScriptID code, IScriptRequestData* data, IScript* target);
};
