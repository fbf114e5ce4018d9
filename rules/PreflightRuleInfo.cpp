// A rule's identity and switch: rule ID, flag, name, description, state and owning profile, streamed
// in that order.
#include "host/IDataBase.h"
#include "host/IQRStream.h"
#include "host/InterfacePtr.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/ReferenceStream.h"

namespace {

class PreflightRuleInfo final : public CQRUnknown<IPreflightRuleInfo> {
 public:
  explicit PreflightRuleInfo(IQRBoss* boss)
      : CQRUnknown(boss), fDataBase(boss ? boss->GetDataBase() : nullptr) {}

  void SetProfile(const IQRUnknown* profile) override {
    if (fDataBase) {
      const UID uid = profile ? ::GetUID(profile) : kInvalidUID;
      if (uid == fProfileUID) return;
      PreDirty();
      fProfileUID = uid;
      return;
    }
    // The profile owns its rules, so the rule holds no count on it; the profile clears this
    // pointer when it lets the rule go or is destroyed (ReleaseProfile).
    InterfacePtr<IPreflightProfile> p(profile, kPreflightProfileIID);
    fProfile = p.get();
  }

  IPreflightProfile* QueryProfile() const override {
    if (fDataBase) {
      if (!fProfileUID.IsValid()) return nullptr;
      return static_cast<IPreflightProfile*>(fDataBase->Instantiate(fProfileUID, kPreflightProfileIID));
    }
    if (fProfile) fProfile->AddRef();
    return const_cast<IPreflightProfile*>(fProfile);
  }

  void ReleaseProfile(const IPreflightProfile* profile) override {
    if (!fDataBase && profile && fProfile == profile) fProfile = nullptr;
  }

  void SetRuleID(const WideString& ruleID) override { Set(fRuleID, ruleID); }
  WideString GetRuleID() const override { return fRuleID; }
  void SetRuleState(int32 state) override { Set(fState, state); }
  int32 GetRuleState() const override { return fState; }
  void SetEnabled(bool enabled) override { Set(fFlag, int32(enabled ? 1 : 0)); }
  bool IsEnabled() const override { return fFlag != 0; }
  void SetName(const QRString& name) override { Set(fName, name); }
  QRString GetName() const override { return fName; }
  void SetDescription(const QRString& description) override { Set(fDescription, description); }
  QRString GetDescription() const override { return fDescription; }

  void CopyFrom(const IPreflightRuleInfo* source) override {
    if (!source || IsEqual(source)) return;
    PreDirty();
    fRuleID = source->GetRuleID();
    fName = source->GetName();
    fFlag = source->IsEnabled() ? 1 : 0;
    fDescription = source->GetDescription();
    fState = source->GetRuleState();
  }

  bool IsEqual(const IPreflightRuleInfo* other) const override {
    return other && other->GetRuleID() == fRuleID && other->GetName() == fName &&
           other->GetDescription() == fDescription && other->IsEnabled() == IsEnabled() &&
           other->GetRuleState() == fState;
  }

  void ReadWrite(IQRStream* s, ImplementationID) override {
    if (s->IsWriting()) {
      fRuleID.ReadWrite(s);
      s->XferInt32(fFlag);
      fName.ReadWrite(s);
      fDescription.ReadWrite(s);
      s->XferInt32(fState);
      // A reference, so that the owner follows the rule into another database.
      s->XferReference(fProfileUID);
      return;
    }
    // Read aside, so that a stream that fails part-way leaves the rule as it was.
    WideString ruleID = fRuleID;
    int32 flag = fFlag;
    QRString name = fName;
    QRString description = fDescription;
    int32 state = fState;
    UID profile = fProfileUID;
    ruleID.ReadWrite(s);
    s->XferInt32(flag);
    name.ReadWrite(s);
    description.ReadWrite(s);
    s->XferInt32(state);
    preflight::rules::ReadWriteReference(s, fDataBase, profile, kPreflightProfileIID, "owners of a rule");
    if (!s->IsOk()) return;
    fRuleID = ruleID, fFlag = flag, fName = name, fDescription = description, fState = state;
    fProfileUID = profile;
  }

 private:
  template <class T>
  void Set(T& field, const T& value) {
    if (field == value) return;
    PreDirty();
    field = value;
  }

  IDataBase* const fDataBase;
  WideString fRuleID;
  int32 fFlag = 0;
  QRString fName;
  QRString fDescription;
  int32 fState = 0;
  UID fProfileUID;
  // Memory mode only: the owning profile, borrowed.
  const IPreflightProfile* fProfile = nullptr;
};

const preflight::FactoryRecord<PreflightRuleInfo, preflight::Persistence::kPersistent>
    gPreflightRuleInfoRecord{kPreflightRuleInfoImpl};

}  // namespace
