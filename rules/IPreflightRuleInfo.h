// The identity and switch of one rule: its ID, name key, description, state, a stored flag and the
// profile that owns it.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/WideString.h"

class IPreflightProfile;
class IQRStream;

class IPreflightRuleInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80405};

  // A rule in a database stores the profile's UID (nil: none); a rule in no database keeps a plain
  // pointer, which the profile clears when it lets the rule go or is destroyed.
  virtual void SetProfile(const IQRUnknown* profile) = 0;
  // The owning profile with a reference for the caller; nil when the rule has none.
  virtual IPreflightProfile* QueryProfile() const = 0;
  // Every setter marks the rule changed and stores only when the value differs.
  virtual void SetRuleID(const WideString& ruleID) = 0;
  virtual WideString GetRuleID() const = 0;
  // 0 off; 1, 2 and 3 on.
  virtual void SetRuleState(int32 state) = 0;
  virtual int32 GetRuleState() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetName(const QRString& name) = 0;
  virtual QRString GetName() const = 0;
  virtual void SetDescription(const QRString& description) = 0;
  virtual QRString GetDescription() const = 0;
  // Takes rule ID, name, flag, description and state; the owner stays. Nothing happens (and nothing
  // is marked) when the two are already equal.
  virtual void CopyFrom(const IPreflightRuleInfo* source) = 0;
  // Rule ID, name, description, flag and state all equal. Nil is never equal.
  virtual bool IsEqual(const IPreflightRuleInfo* other) const = 0;
  virtual void ReadWrite(IQRStream* s, ImplementationID impl) = 0;
  // Clears the owner of a rule in no database when it is `profile` (whose IPreflightProfile is
  // given), without touching that profile: called by a profile that lets the rule go or is destroyed.
  virtual void ReleaseProfile(const IPreflightProfile* profile) = 0;
};
constexpr IID kPreflightRuleInfoIID = IPreflightRuleInfo::kDefaultIID;
// The protocol of changes to a rule's information.
constexpr IID kPreflightRuleInfoProtocol = kPreflightRuleInfoIID;
