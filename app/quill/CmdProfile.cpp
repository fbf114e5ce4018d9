// `quill profile list|rules|export|import|embed|unembed`: the session's profiles, the rules the
// profiles can hold, profile files, and the profile embedded in a document.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "ProfileFiles.h"
#include "document/DocumentModel.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightScriptRuleManager.h"

namespace quill {
namespace {

// Handles the profile subcommands, with RunProfile as the dispatcher. It first rejects unknown
// words and surplus arguments to list and rules, then has PlugInParts fetch the interfaces into a
// Plugin and passes that to one handler. Export and Embed find the session profile by name before
// they touch a file. Embed and Unembed pass their work as a callback to ChangeDocument, which
// opens, saves and closes the document around it. Handlers write results to call.out, failures to
// call.err, and return the exit status.
constexpr std::string_view kCommand = "profile";

// The parameter is a copy, so translating it leaves the caller's string as it was. Text that is no
// key, or is already translated, is returned unchanged.
std::string Translated(QRString text) {
  if (text.IsTranslatable() && !text.HasTranslated()) text.Translate();
  return text.GetUTF8String();
}

// Lives in RunProfile for one command, and the handlers borrow it by const reference. `session` is
// the manager obtained with a null database; Unembed asks the hub for a document's own manager
// separately.
struct Plugin {
  InterfacePtr<IPreflightUtils> hub;
  InterfacePtr<Facade::IPreflightFacade> facade;
  InterfacePtr<IPreflightProfileManager> session;
};

// True only when all three interfaces were found, so the handlers use them without null checks. On
// false, `out` may be partly filled and must not be used.
bool PlugInParts(const Invocation& call, Plugin* out) {
  out->hub.reset(UtilsBoss::QueryUtils<IPreflightUtils>());
  out->facade.reset(UtilsBoss::QueryUtils<Facade::IPreflightFacade>());
  // The manager comes from the hub, so the hub has to be fetched first; a null hub leaves
  // `session` null instead of being dereferenced.
  out->session.reset(out->hub ? out->hub->QueryProfileManager(nullptr) : nullptr);
  if (out->hub && out->facade && out->session) return true;
  std::fprintf(call.err, "quill: the preflight plug-in is not loaded\n");
  return false;
}

// The session profile the user named, by its stored name or as it is shown.
InterfacePtr<IPreflightProfile> FindSessionProfile(IPreflightProfileManager* profiles,
                                                   const std::string& name) {
  // The first match in index order wins, and both names of one profile are tried before the next
  // profile. If profile 0 is shown as "Basic" and profile 1 is stored as "Basic", asking for
  // "Basic" returns profile 0. The comparison is exact, including case.
  for (int32 i = 0; i < profiles->GetProfileCount(); ++i) {
    InterfacePtr<IPreflightProfile> p(profiles->QueryNthProfile(i));
    if (p && (p->GetName().GetUTF8String() == name || Translated(p->GetName()) == name)) return p;
  }
  return nullptr;
}

int NoSuchProfile(const Invocation& call, const std::string& name) {
  return UsageError(call, kCommand, "no session profile named \"" + FileReader::Excerpt(name) + "\"");
}

// Both counts are set to zero first, so a profile without a rules interface reports 0 and 0. A
// rule that cannot be queried still counts in the total but not as on.
void CountRules(const IPreflightProfile* profile, int32* total, int32* on) {
  *total = *on = 0;
  InterfacePtr<IPreflightProfileRules> rules(profile, kPreflightProfileRulesIID);
  if (!rules) return;
  *total = rules->GetRuleCount();
  for (int32 i = 0; i < *total; ++i) {
    InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
    // Every nonzero state counts as on: three rules with states 0, 1 and 2 give a total of 3 with
    // 2 on.
    if (rule && rule->GetRuleState() != 0) ++*on;
  }
}

// A profile that cannot be queried is skipped without a message, and an empty session prints
// nothing and still returns kExitOk.
int List(Invocation& call, const Plugin& p) {
  for (int32 i = 0; i < p.session->GetProfileCount(); ++i) {
    InterfacePtr<IPreflightProfile> profile(p.session->QueryNthProfile(i));
    if (!profile) continue;
    int32 total = 0, on = 0;
    CountRules(profile, &total, &on);
    std::fprintf(call.out, "%s: %d rule%s, %d on\n", Shown(Translated(profile->GetName())).c_str(),
                 int(total), total == 1 ? "" : "s", int(on));
    const std::string description = Translated(profile->GetDescription());
    if (!description.empty()) std::fprintf(call.out, "  %s\n", Shown(description).c_str());
  }
  return kExitOk;
}

// Every rule a profile can hold: the built-in rules and the rules the rule scripts register (the
// scripts run here, at this first need of them).
int Rules(Invocation& call, const Plugin& p) {
  InterfacePtr<IPreflightScriptRuleManager> scriptRules(GetExecutionContextSession(),
                                                        kPreflightScriptRuleManagerIID);
  // Must come before GetRuleIDs below, or the rules that scripts register could be absent from the
  // list.
  if (scriptRules) scriptRules->LoadScriptRules();
  InterfacePtr<IPreflightRuleManager> manager(p.hub->QueryRuleManager());
  if (!manager) {
    std::fprintf(call.err, "quill: the preflight plug-in has no rule manager\n");
    return kExitInput;
  }
  for (const WideString& id : manager->GetRuleIDs()) {
    const bool isScript = scriptRules && scriptRules->IsScriptRuleID(id);
    // The ID list carries no names, so a rule is created just to read its name. If that fails, the
    // line is still printed with an empty third column, which keeps the tab-separated layout
    // intact.
    InterfacePtr<IPreflightRuleInfo> rule(manager->CreateRule(id, nullptr));
    const std::string name = rule ? Translated(rule->GetName()) : std::string();
    std::fprintf(call.out, "%s\t%s\t%s\n", Shown(id.GetUTF8String()).c_str(),
                 isScript ? "script" : "built-in", Shown(name).c_str());
  }
  return kExitOk;
}

int Export(Invocation& call, const Plugin& p) {
  const std::vector<std::string>& ops = call.parsed.operands;
  // The count includes the subcommand word: `export NAME FILE` is three operands, with the name at
  // index 1 and the file at index 2.
  if (ops.size() != 3) return UsageError(call, kCommand, "export needs a profile name and a file");
  InterfacePtr<IPreflightProfile> profile = FindSessionProfile(p.session, ops[1]);
  if (!profile) return NoSuchProfile(call, ops[1]);
  const ErrorCode e = p.facade->ExportProfile(::GetUIDRef(profile), QLFile(std::filesystem::path(ops[2])));
  if (e != kSuccess) {
    std::fprintf(call.err, "quill: %s: the profile was not written: %s\n", Shown(ops[2]).c_str(),
                 ShownMessage(ProfileFileFailure(e)).c_str());
    return kExitInput;
  }
  std::fprintf(call.out, "wrote \"%s\" to %s\n", Shown(Translated(profile->GetName())).c_str(),
               Shown(ops[2]).c_str());
  return kExitOk;
}

int Import(Invocation& call, const Plugin&) {
  const std::vector<std::string>& ops = call.parsed.operands;
  if (ops.size() != 2) return UsageError(call, kCommand, "import needs one profile file");
  if (!CheckInputFile(call, ops[1])) return kExitInput;
  std::string problem;
  // A null result means failure, and `problem` then supplies the text for the error line.
  InterfacePtr<IPreflightProfile> imported = ImportProfileFile(ops[1], &problem);
  if (!imported) {
    std::fprintf(call.err, "quill: %s: %s\n", Shown(ops[1]).c_str(), ShownMessage(problem).c_str());
    return kExitInput;
  }
  std::fprintf(call.out, "imported \"%s\"\n", Shown(Translated(imported->GetName())).c_str());
  return kExitOk;
}

// Opens the document, runs `change` on it and saves it; the document is closed on every way out.
template <class Change>
int ChangeDocument(Invocation& call, const std::string& file, Change change) {
  if (!CheckInputFile(call, file)) return kExitInput;
  IDocument* opened = nullptr;
  hostdoc::DocStatus st =
      hostdoc::OpenDocument(QLFile(std::filesystem::path(file)), hostdoc::OpenMode::kNormal, &opened);
  // Takes over the raw pointer before the status is examined, so the reference is dropped on the
  // failure path too.
  InterfacePtr<IDocument> document(opened);
  if (!st.ok() || !document) {
    std::fprintf(call.err, "quill: %s\n", ShownMessage(st.message).c_str());
    return kExitInput;
  }
  PrintLoadWarnings(call, st);
  // Declared after `document` and therefore destroyed before it, so the document is closed while a
  // reference to it is still held.
  struct Closer {
    IDocument* doc;
    ~Closer() { (void)hostdoc::CloseDocument(doc); }
  } closer{document.get()};
  // A failing change returns before SaveDocument, so the file is not saved with a half-made
  // change; the closer still closes the document.
  if (const int status = change(::GetDataBase(document.get())); status != kExitOk) return status;
  st = hostdoc::SaveDocument(document);
  if (!st.ok()) {
    std::fprintf(call.err, "quill: %s: not saved: %s\n", Shown(file).c_str(),
                 ShownMessage(st.message).c_str());
    return kExitInput;
  }
  return kExitOk;
}

int Embed(Invocation& call, const Plugin& p) {
  const std::vector<std::string>& ops = call.parsed.operands;
  if (ops.size() != 3) return UsageError(call, kCommand, "embed needs a profile name and a document");
  InterfacePtr<IPreflightProfile> profile = FindSessionProfile(p.session, ops[1]);
  if (!profile) return NoSuchProfile(call, ops[1]);
  // Capturing by reference is fine because ChangeDocument calls the lambda before it returns. The
  // name was looked up first, so a mistyped profile name never opens the document.
  return ChangeDocument(call, ops[2], [&](IDataBase* db) {
    UID embedded = kInvalidUID;
    const ErrorCode e = p.facade->EmbedProfile(db, ::GetUIDRef(profile), &embedded);
    // Success needs both the code and a valid UID for the embedded copy; otherwise the status
    // stops ChangeDocument from saving.
    if (e != kSuccess || !embedded.IsValid()) {
      std::fprintf(call.err, "quill: %s: the profile was not embedded: %s\n", Shown(ops[2]).c_str(),
                   ShownMessage(ProfileFileFailure(e)).c_str());
      return kExitInput;
    }
    std::fprintf(call.out, "embedded \"%s\" in %s\n", Shown(Translated(profile->GetName())).c_str(),
                 Shown(ops[2]).c_str());
    return kExitOk;
  });
}

int Unembed(Invocation& call, const Plugin& p) {
  const std::vector<std::string>& ops = call.parsed.operands;
  if (ops.size() != 2) return UsageError(call, kCommand, "unembed needs one document");
  return ChangeDocument(call, ops[1], [&](IDataBase* db) {
    // Passing the document's database selects the profiles stored in that document, where null
    // would select the session's. With none there, the error status leaves the document unsaved.
    InterfacePtr<IPreflightProfileManager> own(p.hub->QueryProfileManager(db));
    if (!own || own->GetProfileCount() == 0) {
      std::fprintf(call.err, "quill: %s: has no embedded profile\n", Shown(ops[1]).c_str());
      return kExitInput;
    }
    // A copy goes into the session when it has no profile of that name, so nothing is lost.
    const ErrorCode e = p.facade->UnembedProfile(db, kTrue);
    if (e != kSuccess) {
      std::fprintf(call.err, "quill: %s: the profile was not removed: %s\n", Shown(ops[1]).c_str(),
                   ShownMessage(ProfileFileFailure(e)).c_str());
      return kExitInput;
    }
    std::fprintf(call.out, "removed the embedded profile of %s\n", Shown(ops[1]).c_str());
    return kExitOk;
  });
}

int RunProfile(Invocation& call) {
  // Read without a check, relying on the minimum of one operand in the registration below.
  const std::string& what = call.parsed.operands[0];
  Plugin p;
  // Tested before the plug-in is fetched, so a mistyped command is a usage error even when the
  // plug-in is not loaded.
  if (what != "list" && what != "rules" && what != "export" && what != "import" && what != "embed" &&
      what != "unembed")
    return UsageError(call, kCommand, "unknown profile command '" + FileReader::Excerpt(what) + "'");
  const size_t operands = call.parsed.operands.size();
  if ((what == "list" || what == "rules") && operands != 1)
    return UsageError(call, kCommand, what + " takes no arguments");
  if (!PlugInParts(call, &p)) return kExitInput;
  if (what == "list") return List(call, p);
  if (what == "rules") return Rules(call, p);
  if (what == "export") return Export(call, p);
  if (what == "import") return Import(call, p);
  if (what == "embed") return Embed(call, p);
  // Only "unembed" can reach this point, because of the list of names above. A new command needs
  // both an entry in that list and its own branch here, or it would run Unembed.
  return Unembed(call, p);
}

// The operand limits count the subcommand word: `list` is one and `embed NAME DOCUMENT` is three.
// Exact counts for each command are checked in RunProfile and the handlers.
const CommandRegistration gProfile{
    {.name = "profile",
     .usage =
         "list | rules | export NAME FILE.qpf | import FILE.qpf | embed NAME DOCUMENT | unembed DOCUMENT",
     .summary = "list the session's profiles and the available rules, write and read profile files, embed a "
                "profile in a document or remove it",
     .needsHost = NeedsHost::kYes,
     .run = &RunProfile,
     .minOperands = 1,
     .maxOperands = 3,
     .tooFew = "profile needs one of list, rules, export, import, embed, unembed",
     .tooMany = "profile takes at most a command and two arguments"}};

}  // namespace
}  // namespace quill
