// The benchmarks' session: the plug-in is loaded as quill loads it, so the benchmarks measure the
// module users run.
#include "PreflightBenchSession.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>

#include "database/DataBaseManager.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "host/CmdUtils.h"
#include "host/IClock.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "host/IdleDriver.h"
#include "host/QLFile.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"

namespace benchpf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPageRules[] = {"TRVO_PageSizeOrientation", "TRVO_PageCount", "TRVO_BlankPages",
                                      "TRVO_MultiPageSizes"};
constexpr const char* kProfileName = "Page checks";
constexpr const char* kArtworkRules[] = {"TRVO_OPI"};
constexpr const char* kArtworkProfileName = "Artwork checks";

bool gSessionStarted = false;

// A batch run, as quill's: the idle loop's waits (hold-backs, intervals) are skipped, so the wall
// time of a run is the time of its work.
BatchClock& SessionClock() {
  static BatchClock clock;
  return clock;
}

fs::path PlugInLibrary() {
  if (const char* p = std::getenv("QUILL_PLUGIN"); p && *p) return fs::absolute(p);
  return fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
}

std::string Name(const benchdoc::GeneratorOptions& o) {
  return std::to_string(o.pages) + "p-" + std::to_string(o.itemsPerPage) + "i-" + std::to_string(o.pagesPerSpread) +
         "s-" + std::to_string(o.layers) + "l-" + std::to_string(o.blankPageEvery) + "b-" +
         std::to_string(o.otherSizeEvery) + "o";
}

// Makes the profile in the open document, switches the page rules on through the rule command and
// points the document's options at it, as the profile commands of a user would.
template <size_t N>
std::string EmbedProfile(IDataBase* db, const char* profileName, const char* const (&kPageRules)[N]) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  if (!hub) return "the preflight plug-in is not loaded";
  UID uid;
  if (hub->CreateNewProfile(db, QRString(profileName), QRString(""), kTrue, &uid) != kSuccess)
    return "the profile could not be made";
  InterfacePtr<IPreflightProfile> profile(static_cast<IPreflightProfile*>(db->Instantiate(uid, kPreflightProfileIID)));
  InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
  if (!rules) return "the new profile has no rules";
  // The page rules on and every other rule off, so that the run checks what the benchmark names.
  int found = 0;
  for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
    InterfacePtr<IPreflightRuleInfo> current(rules->QueryRule(i));
    if (!current) continue;
    const WideString id = current->GetRuleID();
    bool pageRule = false;
    for (const char* page : kPageRules) pageRule = pageRule || id == WideString(page);
    found += pageRule ? 1 : 0;
    const int32 wanted = pageRule ? kRuleStateOn : kRuleStateOff;
    if (current->GetRuleState() == wanted) continue;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kChangeProfileRuleInfoCmdBoss));
    InterfacePtr<IPreflightRuleInfo> info(cmd.get(), kPreflightRuleInfoIID);
    if (!info) return "the rule command cannot be made";
    InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(profile.get());
    InterfacePtr<IStringData>(cmd.get(), kCommandStringDataIID)->Set(QRString(id.GetUTF8String()));
    info->CopyFrom(current);
    info->SetRuleState(wanted);
    if (CmdUtils::ProcessCommand(cmd) != kSuccess) return "rule " + id.GetUTF8String() + " was not changed";
  }
  if (found != int(std::size(kPageRules))) return "the profile lacks some of the document page rules";
  InterfacePtr<IPreflightOptions> current(hub->QueryPreflightOptions(db));
  InterfacePtr<IPreflightOptions> options(hub->CreateOptionsCopy(current));
  if (!options) return "the document's options cannot be copied";
  options->SetPreflightOff(kFalse);
  options->SetOptionInt(int32(PreflightProfilePolicy::kEmbeddedProfile));
  options->SetProfileName(profile->GetName());
  options->SetTransientFlag(kTrue);
  if (hub->SetDocumentOptions(db, options) != kSuccess) return "the document's options could not be set";
  return {};
}

}  // namespace

std::string StartHost() {
  if (gSessionStarted) return {};
  HostClock::Install(&SessionClock());
  hostdb::SetSessionDataBaseFile(std::nullopt);
  if (hostkernel::Status s = hostkernel::StartSession(); !s.ok()) return "cannot start the session: " + s.message;
  gSessionStarted = true;
  hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(PlugInLibrary());
  if (!loaded.status.ok()) return loaded.status.message;
  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) return "cannot finish start-up: " + s.message;
  return {};
}

void StopHost() {
  if (gSessionStarted) {
    hostdoc::CloseAllDocuments();
    for (const std::string& problem : hostkernel::ShutdownSession())
      std::fprintf(stderr, "shut-down: %s\n", problem.c_str());
    gSessionStarted = false;
  }
  std::error_code ec;
  if (!WorkFolder().empty()) fs::remove_all(WorkFolder(), ec);
}

const fs::path& WorkFolder() {
  static const fs::path folder = [] {
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    if (ec) p = "/tmp";
    p /= "quill-preflight-bench-" + std::to_string(::getpid());
    fs::create_directories(p, ec);
    return p;
  }();
  return folder;
}

fs::path ProfiledDocument(const benchdoc::GeneratorOptions& options, std::string* problem, Profile profile) {
  static std::map<std::string, fs::path> made;
  const std::string name = Name(options) + (profile == Profile::kWorking    ? "-working"
                                            : profile == Profile::kArtwork ? "-artwork"
                                                                           : "");
  if (auto it = made.find(name); it != made.end()) return it->second;
  const fs::path generated = WorkFolder() / ("generated-" + name + ".qdoc");
  const fs::path profiled = WorkFolder() / ("profiled-" + name + ".qdoc");
  if (std::string p = benchdoc::WriteDocument(options, generated); !p.empty()) {
    *problem = p;
    return {};
  }
  if (profile == Profile::kWorking) return made[name] = generated;
  IDocument* raw = nullptr;
  if (hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(generated), hostdoc::OpenMode::kNormal, &raw); !st.ok()) {
    *problem = generated.string() + ": " + st.message;
    return {};
  }
  InterfacePtr<IDocument> doc(raw);
  std::string p = profile == Profile::kArtwork
                      ? EmbedProfile(::GetDataBase(doc.get()), kArtworkProfileName, kArtworkRules)
                      : EmbedProfile(::GetDataBase(doc.get()), kProfileName, kPageRules);
  if (p.empty())
    if (hostdoc::DocStatus st = hostdoc::SaveDocumentAs(doc.get(), QLFile(profiled)); !st.ok()) p = st.message;
  (void)hostdoc::CloseDocument(doc.get());
  if (!p.empty()) {
    *problem = p;
    return {};
  }
  made[name] = profiled;
  return profiled;
}

std::string Open(const fs::path& file, OpenedDocument* out, Profile profile) {
  IDocument* raw = nullptr;
  if (hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &raw); !st.ok())
    return file.string() + ": " + st.message;
  out->document.reset(raw);
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  if (!hub) return "the preflight plug-in is not loaded";
  IDataBase* db = ::GetDataBase(raw);
  out->process.reset(hub->QueryDocumentProcess(db));
  if (!out->process) {
    // Where the plug-in's document responder does not start the process, the manager is told of the
    // opened document as that responder would tell it.
    InterfacePtr<IPreflightManager> manager(hub->QueryPreflightManager());
    if (manager) manager->HandleDocumentOpened(raw);
    out->process.reset(hub->QueryDocumentProcess(db));
  }
  if (!out->process) return file.string() + ": the document has no preflight process";
  InterfacePtr<IPreflightProfile> used(out->process->GetProfile());
  if (!used) return file.string() + ": the process has no profile";
  if (profile == Profile::kPageRules && used->GetName().GetUTF8String() != kProfileName)
    return file.string() + ": the process does not use the embedded profile";
  if (profile == Profile::kArtwork && used->GetName().GetUTF8String() != kArtworkProfileName)
    return file.string() + ": the process does not use the embedded artwork profile";
  return {};
}

void Close(OpenedDocument* doc) {
  doc->process.reset();
  if (doc->document) (void)hostdoc::CloseDocument(doc->document.get());
  doc->document.reset();
}

bool IsSettled(const IPreflightProcess* process) {
  const auto state = PreflightProcessState(process->GetState());
  return state == PreflightProcessState::kResultsComplete || state == PreflightProcessState::kNothingToDo;
}

bool RunUntilSettled(const IPreflightProcess* process, uint32_t timeoutMs) {
  return IdleDriver::RunUntil([process] { return IsSettled(process); }, timeoutMs);
}

DatabaseFigures ReadDatabaseFigures(const IPreflightProcess* process) {
  DatabaseFigures f;
  QRString text;
  process->GetDiagnosticText(&text);
  const std::string s = text.GetUTF8String();
  const size_t at = s.find("Database: ");
  unsigned long long nodes = 0, links = 0, bytes = 0;
  if (at != std::string::npos &&
      std::sscanf(s.c_str() + at, "Database: %llu nodes; %llu links; %llu bytes", &nodes, &links, &bytes) == 3) {
    f.nodes = nodes, f.links = links, f.bytes = bytes, f.known = true;
  }
  return f;
}

}  // namespace benchpf
