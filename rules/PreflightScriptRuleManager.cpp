// The session's registry of script rules: it locates the script-rules folder, runs every file in it
// (subfolders too, links followed) once per session at the first need, and keeps one script object
// per registered rule ID.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "engine/IPreflightManager.h"
#include "host/CAlert.h"
#include "host/IFolderLocator.h"
#include "host/IIntData.h"
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "host/InterfacePtr.h"
#include "host/ScriptCodes.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleService.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "rules/IPreflightScriptRuleManager.h"
#include "rules/PreflightRuleIDs.h"
#include "scripting/PreflightScriptCodes.h"

namespace {

namespace fs = std::filesystem;

// The folder locator's name of the script-rules folder, and the folder's own name (a key).
constexpr std::string_view kScriptRulesLocation = "kPreflightScriptRulesLocation";
constexpr std::string_view kScriptRulesFolderKey = "kPreflightScriptRulesFolder";
// The warning that a rule script failed while it ran ("^1" is "file:line: text").
constexpr std::string_view kRuleScriptFailedAlert = "kPreflightRuleScriptFailed";
// The extension of a shortcut that stands for the folder when the folder itself is missing.
constexpr std::u16string_view kShortcutExtension = u".lnk";

InterfacePtr<IFolderLocator> Locator() {
  return InterfacePtr<IFolderLocator>(GetExecutionContextSession(), kFolderLocatorIID);
}

InterfacePtr<IPreflightRuleManager> RuleManager() {
  InterfacePtr<IPreflightManager> manager(GetExecutionContextSession(), kPreflightManagerIID);
  return InterfacePtr<IPreflightRuleManager>(manager ? manager->QueryRuleManager() : nullptr);
}

QRString TranslatedName(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kYes); }

// The folder a stored location stands for: the folder itself, or the folder a shortcut (a link)
// leads to. Empty when it does not resolve to a folder.
fs::path ResolveFolder(const fs::path& location) {
  std::error_code ec;
  const fs::path target = fs::canonical(location, ec);
  if (ec || !fs::is_directory(target, ec)) return fs::path();
  return target;
}

class PreflightScriptRuleManager final : public CQRUnknown<IPreflightScriptRuleManager> {
 public:
  using CQRUnknown::CQRUnknown;

  void Initialize() override {
    fInitialized = true;
    InterfacePtr<IFolderLocator> locator = Locator();
    if (!locator) return;
    QLFile scripts;
    if (locator->GetFolder(&scripts, QRString(FolderKeys::kApplicationScripts), 0) != kSuccess) return;
    QLFile folder = scripts;
    folder.AppendName(TranslatedName(kScriptRulesFolderKey).Units());
    (void)locator->SetFolder(QRString(kScriptRulesLocation), folder);
    std::error_code ec;
    if (fs::exists(folder.GetPath(), ec)) return;
    QLFile shortcut = folder;
    std::u16string name = TranslatedName(kScriptRulesFolderKey).Units();
    name += kShortcutExtension;
    if (shortcut.SetFileName(name) && fs::exists(fs::symlink_status(shortcut.GetPath(), ec)))
      (void)locator->SetFolder(QRString(kScriptRulesLocation), shortcut);
  }

  void Shutdown() override {
    fRegistry.clear();
    fInitialized = false;
  }

  void LoadScriptRules() override {
    if (fLoaded || fLoading || !fInitialized) return;
    fLoading = true;
    RunFolder();
    fLoaded = true;
    fLoading = false;
    if (InterfacePtr<IPreflightRuleManager> rules = RuleManager())
      (void)rules->RegisterRuleService(kPreflightScriptRuleServiceBoss, WideString());
  }

  IPreflightRuleInfo* QueryScriptRuleInfo(const WideString& ruleID) override {
    if (!fLoaded) LoadScriptRules();
    auto it = fRegistry.find(ruleID);
    if (it == fRegistry.end()) {
      InterfacePtr<IPreflightRuleInfo> made = MakeScriptRule(ruleID);
      if (!made) return nullptr;
      it = fRegistry.emplace(ruleID, made).first;
      if (!fLoading) {
        InterfacePtr<IPreflightRuleManager> rules = RuleManager();
        InterfacePtr<IPreflightRuleService> owner(rules ? rules->QueryRuleService(ruleID) : nullptr);
        if (rules && !owner) (void)rules->RegisterRuleService(kPreflightScriptRuleServiceBoss, ruleID);
      }
    }
    return InterfacePtr<IPreflightRuleInfo>(it->second).forget();
  }

  void RemoveScriptRule(const WideString& ruleID) override { fRegistry.erase(ruleID); }

  IPreflightRuleInfo* FindScriptRuleObject(const WideString& ruleID) override {
    if (!fLoaded) LoadScriptRules();
    auto it = fRegistry.find(ruleID);
    return it == fRegistry.end() ? nullptr : InterfacePtr<IPreflightRuleInfo>(it->second).forget();
  }

  int32 GetScriptRuleCount() const override { return int32(fRegistry.size()); }

  WideString GetNthScriptRuleID(int32 index) const override {
    if (index < 0 || index >= GetScriptRuleCount()) return WideString();
    return std::next(fRegistry.begin(), index)->first;
  }

  bool IsScriptRuleID(const WideString& ruleID) const override {
    auto it = fRegistry.find(ruleID);
    if (it == fRegistry.end()) return false;
    InterfacePtr<IPreflightScriptRuleInfo> info(it->second.get(), kPreflightScriptRuleInfoIID);
    return info && info->IsScriptRule();
  }

 private:
  // The script object of a new script rule, in no database, under the application's script object.
  InterfacePtr<IPreflightRuleInfo> MakeScriptRule(const WideString& ruleID) {
    InterfacePtr<IScript> script(
        static_cast<IScript*>(CreateObject(kPreflightScriptRuleScriptBoss, kScriptIID)));
    if (!script) return nullptr;
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    if (InterfacePtr<IScriptParent> parent(script.get(), kScriptParentIID); parent && utils) {
      InterfacePtr<IScript> root(utils->QueryDefaultParent());
      parent->SetParent(root);
    }
    script->SetObjectType(PreflightScriptCodes::kScriptRuleType, ScriptInfo());
    if (InterfacePtr<IIntData> number(script.get(), kIntDataIID); number) number->Set(GetScriptRuleCount());
    InterfacePtr<IPreflightRuleInfo> info(script.get(), kPreflightRuleInfoIID);
    InterfacePtr<IPreflightScriptRuleInfo> scriptInfo(script.get(), kPreflightScriptRuleInfoIID);
    if (!info || !scriptInfo) return nullptr;
    info->SetRuleID(ruleID);
    scriptInfo->SetRuleID(ruleID);
    return info;
  }

  // Every file under the stored location, folders first in, each folder's entries in name order.
  // A folder reached twice (a link loop, two links to one folder) is walked once.
  void RunFolder() {
    InterfacePtr<IFolderLocator> locator = Locator();
    QLFile location;
    if (!locator || locator->GetFolder(&location, QRString(kScriptRulesLocation), 0) != kSuccess ||
        location.IsEmpty())
      return;
    const fs::path root = ResolveFolder(location.GetPath());
    if (root.empty()) return;
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    if (!utils) return;
    std::set<fs::path> visited{root};
    std::deque<fs::path> folders{root};
    while (!folders.empty()) {
      const fs::path folder = folders.front();
      folders.pop_front();
      std::vector<fs::path> entries;
      std::error_code ec;
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
      std::sort(entries.begin(), entries.end());
      for (const fs::path& entry : entries) {
        if (fs::is_directory(entry, ec)) {
          const fs::path resolved = ResolveFolder(entry);
          if (!resolved.empty() && visited.insert(resolved).second) folders.push_back(resolved);
          continue;
        }
        RunFile(utils, QLFile(entry));
      }
    }
  }

  // A file the host has a runner for is run to its end; a failure is told and the walk goes on.
  static void RunFile(IScriptUtils* utils, const QLFile& file) {
    if (!utils->HasScriptRunner(file)) return;
    ScriptData result;
    QRString errorText;
    const ErrorCode e = utils->RunScript(nullptr, ScriptData::File(file), ScriptData::RecordOf({}), &result,
                                         &errorText, 0, 0, ScriptID(), QRString(""), nullptr);
    if (e == kSuccess) return;
    QRString message(kRuleScriptFailedAlert, QRString::TranslateDuringCall::kYes);
    StringUtils::ReplaceStringParameters(&message, errorText);
    message.SetTranslatable(false);
    CAlert::WarningAlert(message);
  }

  bool fInitialized = false;
  bool fLoaded = false;
  bool fLoading = false;
  std::map<WideString, InterfacePtr<IPreflightRuleInfo>> fRegistry;
};

const preflight::FactoryRecord<PreflightScriptRuleManager> gPreflightScriptRuleManagerRecord{
    kPreflightScriptRuleManagerImpl};

}  // namespace
