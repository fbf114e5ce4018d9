// Creating, copying and deleting profiles.
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RulesAccess.h"

namespace {

class PreflightProfileUtils final : public CQRUnknown<IPreflightProfileUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  IPreflightProfile* CreateProfileCopy(const IPreflightProfile* source, IDataBase* db) override {
    if (!source) return nullptr;
    InterfacePtr<IPreflightProfile> copy(CreateProfile(db));
    if (copy) CopyProfileEx(source, copy, false, nullptr);
    return copy.forget();
  }

  void CopyProfileEx(const IPreflightProfile* source, IPreflightProfile* target, bool skipRules,
                     uint32* changes) override {
    uint32 bits = 0;
    if (source && target) {
      if (!(source->GetName() == target->GetName())) {
        target->SetName(source->GetName());
        bits |= kProfileNameChanged;
      }
      if (!(source->GetDescription() == target->GetDescription())) {
        target->SetDescription(source->GetDescription());
        bits |= kProfileDescriptionChanged;
      }
      if (!skipRules) {
        InterfacePtr<IPreflightProfileRules> from(source, kPreflightProfileRulesIID);
        InterfacePtr<IPreflightProfileRules> to(target, kPreflightProfileRulesIID);
        if (from && to && (!changes || !to->IsEqual(from))) {
          to->CopyRulesFrom(from);
          bits |= kProfileRulesChanged;
        }
      }
    }
    if (changes) *changes = bits;
  }

  IPreflightProfile* CreateProfile(IDataBase* db) override {
    return static_cast<IPreflightProfile*>(db ? CreateObject(db, kPreflightProfileBoss, kPreflightProfileIID)
                                              : CreateObject(kPreflightProfileBoss, kPreflightProfileIID));
  }

  IPreflightProfile* CreateProfileWithAllRules(IDataBase* db) override {
    InterfacePtr<IPreflightProfile> profile(CreateProfile(db));
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    if (!rules) return nullptr;
    InterfacePtr<IPreflightRuleManager> manager(preflight::rules::QueryRuleManager());
    if (manager) {
      for (const WideString& id : manager->GetRuleIDs()) {
        InterfacePtr<IPreflightRuleInfo> rule(manager->CreateRule(id, db));
        if (rule) rules->AddRule(rule);
      }
    }
    return profile.forget();
  }

  void DeleteProfile(const UIDRef& profile) override {
    IDataBase* db = profile.GetDataBase();
    if (profile.IsNull() || !db->IsValidUID(profile.GetUID())) return;
    {
      // Only a profile boss is deleted: a stray UID of something else is left alone.
      InterfacePtr<IPreflightProfileRules> rules(
          static_cast<IPreflightProfileRules*>(db->Instantiate(profile.GetUID(), kPreflightProfileRulesIID)));
      if (!rules) return;
      rules->RemoveAllRules(true);
    }
    db->DeleteUID(profile.GetUID());
  }
};

const preflight::FactoryRecord<PreflightProfileUtils> gPreflightProfileUtilsRecord{
    kPreflightProfileUtilsImpl};

}  // namespace
