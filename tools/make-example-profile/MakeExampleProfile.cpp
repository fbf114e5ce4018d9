// make-example-profile [--text | --all-rules] SOURCE OUTPUT: opens a hand-written document in a
// session with the plug-in loaded, embeds the "Document pages" profile in it through the plug-in's
// profile and rule commands (the four document page rules on, with their settings), with --text the
// "Text checks" profile (every text rule on, with its defaults), or with --all-rules the "Every
// rule" profile (made with every rule the plug-in knows, all off, then each switched on through the
// rule-information command, with its defaults but for the binding check of the bleed and trim hazard
// and Lab forbidden as a colour space), points the document's options at that embedded
// profile and saves the document through the host as OUTPUT. The embedded profile and the options
// are thus the plug-in's own streams, as a user's saved document would hold them.
//
//   make-example-profile tools/make-example-profile/brochure-pages.qdoc examples/brochure-pages.qdoc
//   make-example-profile --text tools/make-example-profile/text-rules.qdoc examples/text/text-rules.qdoc
//
// With --older the document is saved as an older version of the plug-in stored it, for the tests of
// stored-profile conversion: the profile carries the default profile's name, it still lists a rule
// that no longer exists ("TRVO_RichBlack"), the page range is the text "2,3" and the data version
// is 8.12:
//
//   make-example-profile --older tools/make-example-profile/brochure-pages.qdoc
//   tests/engine/fixtures/older-profiles.qdoc
//   make-example-profile --all-rules tools/make-example-profile/objects.qdoc examples/objects/objects.qdoc
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Host.h"
#include "document/DocumentModel.h"
#include "document/PlugInDataConversion.h"
#include "engine/IPreflightOptions.h"
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPlugInDataVersions.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/ScriptData.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IUpdatePreflightProfileCmdData.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"

namespace {

struct ProfileChoice {
  const char* name;
  const char* description;
};
constexpr ProfileChoice kPagesProfile{"Document pages",
                                      "A4 pages of one size, a page count that is a multiple of 4, no blank pages."};
constexpr ProfileChoice kTextProfile{"Text checks",
                                     "Text that fits, fonts that are installed, styles without overrides, "
                                     "correct spelling, current cross-references and no tracked changes."};
constexpr ProfileChoice kOlderProfile{"kDefaultProfileName", "kDefaultProfileDescription"};
constexpr ProfileChoice kAllRulesProfile{"Every rule", "Every rule of the plug-in on, with its defaults."};
// The profile this run embeds.
const ProfileChoice* gProfile = &kPagesProfile;
// What --older writes besides.
bool gOlder = false;
constexpr const char* kRetiredRuleID = "TRVO_RichBlack";
constexpr const char* kOlderPageRange = "2,3";
constexpr int32 kOlderDataVersion[2] = {8, 12};
constexpr PluginID kPreflightPlugIn{80385};
// The options' profile policy that chooses the document's embedded profile.
constexpr int32 kUseEmbeddedProfile = 0;

struct RuleSetting {
  const char* key;
  ScriptData value;
};
struct RuleChoice {
  const char* ruleID;
  std::vector<RuleSetting> settings;
};

// The text rules, each with its defaults.
std::vector<RuleChoice> TextRules() {
  return {{"TRVO_OversetText", {}},      {"TRVO_MissingFonts", {}},       {"TRVO_UnresolvedCaption", {}},
          {"TRVO_TextOverrides", {}},    {"TRVO_SpellCheck", {}},         {"TRVO_CrossReferences", {}},
          {"TRVO_ConditionIndicators", {}}, {"TRVO_TrackedChange", {}},   {"TRVO_SpanColumns", {}}};
}

// The four document page rules and what the profile asks of them; with --text the text rules.
std::vector<RuleChoice> Rules() {
  if (gProfile == &kTextProfile) return TextRules();
  return {
      {"TRVO_PageSizeOrientation",
       {{"width", ScriptData::Real(595.276)},
        {"height", ScriptData::Real(841.89)},
        {"tolerance", ScriptData::Real(0.5)}}},
      {"TRVO_PageCount",
       {{"comparison_type", ScriptData::Int32(4)}, {"comparison_value", ScriptData::Int32(4)}}},
      {"TRVO_BlankPages", {}},
      {"TRVO_MultiPageSizes", {}},
  };
}

bool Fail(const std::string& message) {
  std::fprintf(stderr, "make-example-profile: %s\n", message.c_str());
  return false;
}

InterfacePtr<ICommand> RuleCommand(ClassID cls, IPreflightProfile* profile, const char* ruleID) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
  if (!cmd) return cmd;
  InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(profile);
  InterfacePtr<IStringData>(cmd.get(), kCommandStringDataIID)->Set(QRString(ruleID));
  return cmd;
}

bool Process(InterfacePtr<ICommand> cmd, const std::string& what) {
  if (!cmd) return Fail(what + ": the command cannot be made");
  if (ErrorCode e = CmdUtils::ProcessCommand(cmd.get()); e != kSuccess)
    return Fail(what + ": the command failed with error " + std::to_string(e));
  return true;
}

bool AddRule(IPreflightProfile* profile, const RuleChoice& choice) {
  const std::string id = choice.ruleID;
  if (!Process(RuleCommand(kAddProfileRuleCmdBoss, profile, choice.ruleID), "adding " + id)) return false;
  InterfacePtr<IPreflightProfileRules> rules(profile, kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleInfo> rule(rules ? rules->QueryRuleByID(WideString(choice.ruleID)) : nullptr);
  if (!rule) return Fail(id + ": the rule was not added");

  InterfacePtr<ICommand> on = RuleCommand(kChangeProfileRuleInfoCmdBoss, profile, choice.ruleID);
  InterfacePtr<IPreflightRuleInfo> info(on.get(), kPreflightRuleInfoIID);
  if (!info) return Fail(id + ": the rule-information command has no rule information");
  info->CopyFrom(rule.get());
  info->SetRuleState(kRuleStateOn);
  if (!Process(on, "switching " + id + " on")) return false;

  if (choice.settings.empty()) return true;
  InterfacePtr<ICommand> change = RuleCommand(kChangeProfileRuleDataCmdBoss, profile, choice.ruleID);
  InterfacePtr<IPreflightRuleData> values(change.get(), kPreflightRuleDataIID);
  if (!values) return Fail(id + ": the rule-data command has no rule data");
  for (const RuleSetting& s : choice.settings) values->SetData(QRString(s.key), s.value);
  return Process(change, "setting the data of " + id);
}

// Every rule into the (empty) embedded profile: the profile utilities make a profile holding every
// rule, each off, which the update command copies into the target; then each rule is switched on
// through the rule-information command, as a user would.
bool AddAllRules(IPreflightProfile* profile) {
  InterfacePtr<IPreflightProfileUtils> utils(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
  if (!utils) return Fail("the profile utilities are not there");
  InterfacePtr<IPreflightProfile> all(utils->CreateProfileWithAllRules(nullptr));
  if (!all) return Fail("no profile with every rule can be made");
  all->SetName(profile->GetName());
  all->SetDescription(profile->GetDescription());
  InterfacePtr<ICommand> update(CmdUtils::CreateCommand(kUpdatePreflightProfileCmdBoss));
  InterfacePtr<IUpdatePreflightProfileCmdData> data(update.get(), kUpdatePreflightProfileCmdDataIID);
  if (!data) return Fail("the update-profile command has no data");
  data->SetTargetProfile(::GetUIDRef(profile));
  data->SetSourceProfile(all.get(), false);
  if (!Process(update, "copying every rule into the profile")) return false;
  InterfacePtr<IPreflightProfileRules> rules(profile, kPreflightProfileRulesIID);
  if (!rules || rules->GetRuleCount() == 0) return Fail("the profile holds no rules");
  std::vector<WideString> ids;
  for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
    if (rule) ids.push_back(rule->GetRuleID());
  }
  for (const WideString& id : ids) {
    const std::string utf8 = id.GetUTF8String();
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRuleByID(id));
    InterfacePtr<ICommand> on = RuleCommand(kChangeProfileRuleInfoCmdBoss, profile, utf8.c_str());
    InterfacePtr<IPreflightRuleInfo> info(on.get(), kPreflightRuleInfoIID);
    if (!rule || !info) return Fail(utf8 + ": the rule-information command has no rule information");
    info->CopyFrom(rule.get());
    info->SetRuleState(kRuleStateOn);
    if (!Process(on, "switching " + utf8 + " on")) return false;
  }
  // The settings the example asks beyond the defaults: items near the binding are checked too, and
  // Lab is a forbidden colour space (no space is by default).
  const struct {
    const char* ruleID;
    const char* key;
  } kSwitchedOn[] = {{"TRVO_BleedTrimHazard", "binding_enabled"}, {"TRVO_Colorspace", "no_lab"}};
  for (const auto& setting : kSwitchedOn) {
    InterfacePtr<ICommand> change = RuleCommand(kChangeProfileRuleDataCmdBoss, profile, setting.ruleID);
    InterfacePtr<IPreflightRuleData> values(change.get(), kPreflightRuleDataIID);
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRuleByID(WideString(setting.ruleID)));
    InterfacePtr<IPreflightRuleData> current(rule.get(), kPreflightRuleDataIID);
    if (!values || !current) return Fail(std::string(setting.ruleID) + ": the rule-data command has no rule data");
    values->CopyFrom(current.get());
    values->SetData(QRString(setting.key), ScriptData::Boolean(true));
    if (!Process(change, std::string("setting the data of ") + setting.ruleID)) return false;
  }
  return true;
}

bool EmbedProfile(IPreflightUtils* hub, IDataBase* db) {
  UID uid;
  if (ErrorCode e =
          hub->CreateNewProfile(db, QRString(gProfile->name), QRString(gProfile->description), kFalse, &uid);
      e != kSuccess)
    return Fail("the profile cannot be made in the document (error " + std::to_string(e) + ")");
  InterfacePtr<IPreflightProfile> profile(
      static_cast<IPreflightProfile*>(db->Instantiate(uid, kPreflightProfileIID)));
  if (!profile) return Fail("the new profile cannot be found in the document");
  if (profile->GetName().GetUTF8String() != gProfile->name)
    return Fail("the document already holds a profile named \"" + std::string(gProfile->name) + "\"");
  if (gProfile == &kAllRulesProfile) return AddAllRules(profile.get());
  for (const RuleChoice& choice : Rules())
    if (!AddRule(profile.get(), choice)) return false;
  if (!gOlder) return true;
  // A rule of a retired kind, as an older version left it: no command of this version makes one.
  InterfacePtr<IPreflightRuleInfo> retired(
      static_cast<IPreflightRuleInfo*>(CreateObject(db, kPreflightScriptRuleBoss, kPreflightRuleInfoIID)));
  if (!retired) return Fail("a rule boss cannot be made for the retired rule");
  retired->SetRuleID(WideString(kRetiredRuleID));
  InterfacePtr<IPreflightProfileRules>(profile.get(), kPreflightProfileRulesIID)->AddRule(retired.get());
  return true;
}

bool ChooseEmbeddedProfile(IPreflightUtils* hub, IDataBase* db) {
  InterfacePtr<IPreflightOptions> stored(hub->QueryOptions(db));
  if (!stored) return Fail("the document has no preflight options");
  InterfacePtr<IPreflightOptions> options(hub->CreateOptionsCopy(stored.get()));
  if (!options) return Fail("the document's preflight options cannot be copied");
  options->SetOptionInt(kUseEmbeddedProfile);
  options->SetProfileName(QRString(gProfile->name));
  options->SetTransientFlag(kTrue);
  if (gOlder) {
    options->SetTransientID(1);
    options->SetTransientText(QRString(kOlderPageRange));
  }
  if (ErrorCode e = hub->SetDocumentOptions(db, options.get()); e != kSuccess)
    return Fail("the document's options cannot be set (error " + std::to_string(e) + ")");
  return true;
}

bool Run(const std::filesystem::path& source, const std::filesystem::path& output) {
  std::string error;
  std::unique_ptr<quill::Host> host = quill::Host::Start({quill::FindPlugInLibrary(), {}}, &error);
  if (!host) return Fail(error);
  IDocument* raw = nullptr;
  hostdoc::DocStatus opened =
      hostdoc::OpenDocument(QLFile(source.string()), hostdoc::OpenMode::kNormal, &raw);
  if (!opened.ok()) return Fail(opened.message);
  InterfacePtr<IDocument> document(raw);
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  if (!hub)
    return Fail("the plug-in's utilities are not there: is " + host->PlugInLibrary().string() + " built?");
  IDataBase* db = document->GetDocDataBase();
  if (!EmbedProfile(hub.get(), db) || !ChooseEmbeddedProfile(hub.get(), db)) return false;
  if (gOlder) {
    InterfacePtr<IPlugInDataVersions> versions(hostdoc::QueryStoredVersions(db));
    if (!versions) return Fail("the document keeps no plug-in data versions");
    versions->SetVersion(kPreflightPlugIn, kOlderDataVersion[0], kOlderDataVersion[1]);
  }
  hostdoc::DocStatus saved = hostdoc::SaveDocumentAs(document.get(), QLFile(output.string()));
  if (!saved.ok()) return Fail(saved.message);
  // Nothing of the plug-in may be held when the session shuts down.
  hub.reset();
  document.reset();
  hostdoc::CloseAllDocuments();
  for (const std::string& problem : host->Shutdown())
    std::fprintf(stderr, "make-example-profile: %s\n", problem.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args.front() == "--text" || args.front() == "--all-rules")) {
    gProfile = args.front() == "--text" ? &kTextProfile : &kAllRulesProfile;
    args.erase(args.begin());
  } else if (!args.empty() && args.front() == "--older") {
    gProfile = &kOlderProfile;
    gOlder = true;
    args.erase(args.begin());
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: make-example-profile [--text | --all-rules | --older] SOURCE OUTPUT\n");
    return 2;
  }
  return Run(args[0], args[1]) ? 0 : 1;
}
