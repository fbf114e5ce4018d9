// Every known rule by ID with its service and category, and the seeding of the first session
// profile with the default rules.
#include <map>
#include <set>

#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightGlobals.h"
#include "plugin/PreflightImplIDs.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleService.h"
#include "rules/IPreflightScriptRuleManager.h"
#include "rules/IUpdatePreflightProfileCmdData.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/RulesAccess.h"

namespace {

// The rules a new session's first profile has on.
constexpr std::string_view kSeededRules[] = {"TRVO_MissingModifiedGraphics", "TRVO_InaccessibleUrlLinks",
                                             "TRVO_OversetText", "TRVO_MissingFonts",
                                             "TRVO_UnresolvedCaption"};

IServiceRegistry* QueryServiceRegistry() {
  ISession* session = GetExecutionContextSession();
  return session ? static_cast<IServiceRegistry*>(session->QueryInterface(kServiceRegistryIID)) : nullptr;
}

class PreflightRuleManager final : public CQRUnknown<IPreflightRuleManager> {
 public:
  using CQRUnknown::CQRUnknown;

  void Startup() override {
    fServices.clear();
    fRuleIDs.clear();
    if (InterfacePtr<IServiceRegistry> registry{QueryServiceRegistry()}) {
      const int32 count = registry->GetServiceProviderCount(kPreflightRuleService);
      for (int32 i = 0; i < count; ++i) {
        InterfacePtr<IPreflightRuleService> service(static_cast<IPreflightRuleService*>(
            registry->QueryNthServiceProvider(kPreflightRuleService, i, kPreflightRuleServiceIID)));
        if (!service) continue;
        for (const WideString& id : service->GetRuleIDs()) Register(service, id);
      }
    }
    RebuildRuleIDs();
    SeedFirstSessionProfile();
    CompleteDefaultProfile();
  }

  void Shutdown() override { fServices.clear(); }

  bool RegisterRuleService(ClassID providerClass, const WideString& ruleID) override {
    InterfacePtr<IServiceRegistry> registry{QueryServiceRegistry()};
    if (!registry) return false;
    InterfacePtr<IPreflightRuleService> service(
        static_cast<IPreflightRuleService*>(registry->QueryServiceProviderByClassID(
            kPreflightRuleService, providerClass, kPreflightRuleServiceIID)));
    if (!service) return false;
    const std::vector<WideString> ids =
        ruleID.empty() ? service->GetRuleIDs() : std::vector<WideString>{ruleID};
    for (const WideString& id : ids) Register(service, id);
    RebuildRuleIDs();
    return !ids.empty();
  }

  std::vector<WideString> GetRuleIDs() const override { return fRuleIDs; }

  IPreflightRuleService* QueryRuleService(const WideString& ruleID) const override {
    auto it = fServices.find(ruleID);
    if (it == fServices.end()) return nullptr;
    return InterfacePtr<IPreflightRuleService>(it->second).forget();
  }

  IPreflightRuleInfo* CreateRule(const WideString& ruleID, IDataBase* db) const override {
    auto it = fServices.find(ruleID);
    if (it == fServices.end()) {
      // An ID nobody supplies yet may be a script rule whose scripts have not run: a profile read
      // from a file or a script can name one before anything else asked for script rules.
      InterfacePtr<IPreflightScriptRuleManager> scriptRules(GetExecutionContextSession(),
                                                            kPreflightScriptRuleManagerIID);
      if (scriptRules) scriptRules->LoadScriptRules();
      it = fServices.find(ruleID);
    }
    return it == fServices.end() ? nullptr : it->second->CreateRule(ruleID, db);
  }

  void GetCategories(std::vector<QRString>& out) const override {
    out.clear();
    for (const auto& [category, ids] : fRulesByCategory)
      if (!category.IsEmpty()) out.push_back(category);
  }

  void GetRulesInCategory(const QRString& category, std::vector<WideString>& out) const override {
    out.clear();
    auto it = fRulesByCategory.find(category);
    if (it != fRulesByCategory.end()) out.assign(it->second.begin(), it->second.end());
  }

  void GetRuleCategory(QRString* out, const WideString& ruleID) const override {
    if (!out) return;
    auto it = fCategoryByRule.find(ruleID);
    *out = it == fCategoryByRule.end() ? QRString(std::u16string()) : it->second;
  }

 private:
  // A later service replaces an earlier one for the same ID; categories are only ever added to.
  void Register(const InterfacePtr<IPreflightRuleService>& service, const WideString& id) {
    fServices.insert_or_assign(id, service);
    QRString category = service->GetRuleCategory(id);
    if (category.IsNull()) category = QRString(std::u16string());
    fRulesByCategory[category].insert(id);
    fCategoryByRule.insert_or_assign(id, category);
  }

  void RebuildRuleIDs() {
    fRuleIDs.clear();
    for (const auto& [id, service] : fServices) fRuleIDs.push_back(id);
  }

  // A first session profile without rules gets every known rule, the default few of them on,
  // through the update command so that it is recorded like any other change.
  void SeedFirstSessionProfile() {
    InterfacePtr<IPreflightProfileManager> profiles(preflight::rules::QueryProfileManager(nullptr));
    if (!profiles || profiles->GetProfileCount() == 0) return;
    InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
    InterfacePtr<IPreflightProfileRules> firstRules(first.get(), kPreflightProfileRulesIID);
    if (!firstRules || firstRules->GetRuleCount() > 0) return;

    InterfacePtr<IPreflightProfileUtils> utils(preflight::rules::QueryProfileUtils());
    if (!utils) return;
    InterfacePtr<IPreflightProfile> seed(utils->CreateProfileWithAllRules(nullptr));
    if (!seed) return;
    seed->SetName(preflight::DefaultProfileNameKey());
    seed->SetDescription(preflight::DefaultProfileDescriptionKey());
    InterfacePtr<IPreflightProfileRules> seedRules(seed.get(), kPreflightProfileRulesIID);
    for (std::string_view id : kSeededRules) {
      InterfacePtr<IPreflightRuleInfo> rule(seedRules->QueryRuleByID(WideString(id)));
      if (rule) rule->SetRuleState(kRuleStateOn);
    }

    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kUpdatePreflightProfileCmdBoss));
    InterfacePtr<IUpdatePreflightProfileCmdData> data(cmd.get(), kUpdatePreflightProfileCmdDataIID);
    if (!data) return;
    cmd->SetUndoability(ICommand::Undoability::kAutoUndo);
    data->SetTargetProfile(::GetUIDRef(first));
    data->SetSourceProfile(seed, false);
    (void)CmdUtils::ProcessCommand(cmd);
  }

  // The default profile (the first of the session, under the default name; users cannot change it)
  // of a workspace saved while fewer rules were built gains the built-in rules it lacks, each with
  // its default data and the default state, through the add-rule and rule-information commands.
  // Its other rules are left as they are.
  void CompleteDefaultProfile() {
    InterfacePtr<IPreflightProfileManager> profiles(preflight::rules::QueryProfileManager(nullptr));
    if (!profiles || profiles->GetProfileCount() == 0) return;
    InterfacePtr<IPreflightProfile> first(profiles->QueryNthProfile(0));
    InterfacePtr<IPreflightProfileRules> rules(first.get(), kPreflightProfileRulesIID);
    if (!rules || rules->GetRuleCount() == 0) return;
    if (!(first->GetName() == preflight::DefaultProfileNameKey())) return;
    const UIDRef target = ::GetUIDRef(first);
    for (const preflight::rules::BuiltInRuleRow& row : preflight::rules::BuiltInRuleTable()) {
      const WideString id(row.ruleID);
      if (!fServices.count(id) || rules->FindRuleIndexByID(id) >= 0) continue;
      if (!ProcessRuleCommand(kAddProfileRuleCmdBoss, target, id, nullptr)) continue;
      if (!IsSeededOn(row.ruleID)) continue;
      InterfacePtr<IPreflightRuleInfo> added(rules->QueryRuleByID(id));
      if (!added) continue;
      (void)ProcessRuleCommand(kChangeProfileRuleInfoCmdBoss, target, id, added.get());
    }
  }

  static bool IsSeededOn(std::string_view id) {
    for (std::string_view seeded : kSeededRules)
      if (seeded == id) return true;
    return false;
  }

  // Runs a rule command on the profile; with `switchOn`, the command's rule information is that
  // rule's, switched on.
  static bool ProcessRuleCommand(ClassID cls, const UIDRef& profile, const WideString& id,
                                 const IPreflightRuleInfo* switchOn) {
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
    InterfacePtr<IUIDData> named(cmd.get(), kCommandItemListIID);
    InterfacePtr<IStringData> text(cmd.get(), kCommandStringDataIID);
    if (!cmd || !named || !text) return false;
    cmd->SetUndoability(ICommand::Undoability::kAutoUndo);
    named->Set(profile);
    text->Set(QRString(id.Units()));
    if (switchOn) {
      InterfacePtr<IPreflightRuleInfo> info(cmd.get(), kPreflightRuleInfoIID);
      if (!info) return false;
      info->CopyFrom(switchOn);
      info->SetRuleState(kRuleStateOn);
    }
    return CmdUtils::ProcessCommand(cmd) == kSuccess;
  }

  std::map<WideString, InterfacePtr<IPreflightRuleService>> fServices;
  std::vector<WideString> fRuleIDs;
  std::map<QRString, std::set<WideString>> fRulesByCategory;
  std::map<WideString, QRString> fCategoryByRule;
};

const preflight::FactoryRecord<PreflightRuleManager> gPreflightRuleManagerRecord{kPreflightRuleManagerImpl};

}  // namespace
