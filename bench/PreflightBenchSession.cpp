// The benchmarks' session: the plug-in is loaded as quill loads it, so the benchmarks measure the
// module users run.
#include "PreflightBenchSession.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>
#include <vector>

#include "database/DataBaseManager.h"
#include "document/DocumentCommands.h"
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

// Runs one host session per process and supplies the documents measured in it. StartHost comes
// first; ProfiledDocument then writes a generated document and, if a profile is named, embeds it
// in a saved copy. Open hands out that document with its preflight process, RunUntilSettled and
// MoveAndRecheck drive the idle loop until the process is done, and Close releases both. StopHost
// comes last, since it deletes the folder holding the documents.
const std::vector<std::string> kPageRules{"TRVO_PageSizeOrientation", "TRVO_PageCount", "TRVO_BlankPages",
                                          "TRVO_MultiPageSizes"};
// Used both to make the profile and, in Open, to check that the process took it up, so both places
// must use the same constant.
constexpr const char* kProfileName = "Page checks";
const std::vector<std::string> kArtworkRules{"TRVO_OPI"};
constexpr const char* kArtworkProfileName = "Artwork checks";

bool gSessionStarted = false;

// A batch run, as quill's: the idle loop's waits (hold-backs, intervals) are skipped, so the wall
// time of a run is the time of its work.
BatchClock& SessionClock() {
  static BatchClock clock;
  return clock;
}

fs::path PlugInLibrary() {
  // A variable that is set but empty counts as unset. A relative path is resolved against the
  // current directory.
  if (const char* p = std::getenv("QUILL_PLUGIN"); p && *p) return fs::absolute(p);
  return fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
}

// The key under which ProfiledDocument remembers a document, and part of its file name. An option
// that changes the generated document must appear here, or two different documents would share one
// file. Ten pages of 50 items, one page per spread and one layer, with the rest zero, give
// "10p-50i-1s-1l-0b-0o-0w".
std::string Name(const benchdoc::GeneratorOptions& o) {
  std::string name = std::to_string(o.pages) + "p-" + std::to_string(o.itemsPerPage) + "i-" +
                     std::to_string(o.pagesPerSpread) + "s-" + std::to_string(o.layers) + "l-" +
                     std::to_string(o.blankPageEvery) + "b-" + std::to_string(o.otherSizeEvery) + "o-" +
                     std::to_string(o.wordsPerPage) + "w";
  if (!o.placedFiles.empty()) {
    std::string files;
    // The line break keeps the lists "ab", "c" and "a", "bc" apart. The hash covers the names, not
    // the files' contents.
    for (const std::string& f : o.placedFiles) files += f + '\n';
    name += "-" + std::to_string(o.placedFiles.size()) + "f" +
            std::to_string(std::hash<std::string>{}(files) % 100000);
  }
  return name;
}

// Makes the profile in the open document, switches the named rules on (every rule when `rulesOn` is
// empty) and the others off through the rule command, and points the document's options at it, as the
// profile commands of a user would.
std::string EmbedProfile(IDataBase* db, const std::string& profileName,
                         const std::vector<std::string>& rulesOn) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  if (!hub) return "the preflight plug-in is not loaded";
  UID uid;
  if (hub->CreateNewProfile(db, QRString(std::string_view(profileName)), QRString(""), kTrue, &uid) !=
      kSuccess)
    return "the profile could not be made";
  InterfacePtr<IPreflightProfile> profile(
      static_cast<IPreflightProfile*>(db->Instantiate(uid, kPreflightProfileIID)));
  InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
  if (!rules) return "the new profile has no rules";
  // The named rules on and every other rule off, so that the run checks what the benchmark names.
  size_t found = 0;
  for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
    InterfacePtr<IPreflightRuleInfo> current(rules->QueryRule(i));
    if (!current) continue;
    const WideString id = current->GetRuleID();
    bool on = rulesOn.empty();
    for (const std::string& named : rulesOn) on = on || id == WideString(named.c_str());
    // Counted before the state is compared, so a rule that is already on still counts as found.
    found += on ? 1 : 0;
    const int32 wanted = on ? kRuleStateOn : kRuleStateOff;
    if (current->GetRuleState() == wanted) continue;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kChangeProfileRuleInfoCmdBoss));
    InterfacePtr<IPreflightRuleInfo> info(cmd.get(), kPreflightRuleInfoIID);
    if (!info) return "the rule command cannot be made";
    InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(profile.get());
    InterfacePtr<IStringData>(cmd.get(), kCommandStringDataIID)->Set(QRString(id.GetUTF8String()));
    // The whole rule is copied first and its state set afterwards, so the wanted state is the one
    // the command carries.
    info->CopyFrom(current);
    info->SetRuleState(wanted);
    if (CmdUtils::ProcessCommand(cmd) != kSuccess) return "rule " + id.GetUTF8String() + " was not changed";
  }
  // Four names of which three match give 3 != 4 and fail, so a misspelt rule can't go unnoticed. A
  // name listed twice fails too, as it is found once.
  if (found == 0 || (!rulesOn.empty() && found != rulesOn.size()))
    return "the profile lacks some of the rules asked for";
  InterfacePtr<IPreflightOptions> current(hub->QueryPreflightOptions(db));
  // The options are changed on a copy and take effect through SetDocumentOptions.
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
  // Installed before the session starts, so start-up already runs on this clock.
  HostClock::Install(&SessionClock());
  hostdb::SetSessionDataBaseFile(std::nullopt);
  if (hostkernel::Status s = hostkernel::StartSession(); !s.ok())
    return "cannot start the session: " + s.message;
  // Set before the plug-in loads, so that StopHost also shuts down a session whose later start-up
  // steps failed.
  gSessionStarted = true;
  hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(PlugInLibrary());
  if (!loaded.status.ok()) return loaded.status.message;
  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok())
    return "cannot finish start-up: " + s.message;
  return {};
}

void StopHost() {
  if (gSessionStarted) {
    // Documents are closed while the session still runs. Shut-down problems are printed, as there
    // is no return value to carry them.
    hostdoc::CloseAllDocuments();
    for (const std::string& problem : hostkernel::ShutdownSession())
      std::fprintf(stderr, "shut-down: %s\n", problem.c_str());
    gSessionStarted = false;
  }
  std::error_code ec;
  // Done even when no session was started. Paths remembered by ProfiledDocument lead nowhere after
  // this.
  if (!WorkFolder().empty()) fs::remove_all(WorkFolder(), ec);
}

const fs::path& WorkFolder() {
  // Runs once, on the first call. The process id keeps programs running at the same time, such as
  // paired edit workers, out of each other's folders.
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
  // An empty profile name means that nothing is embedded and the generated document is used as it
  // is.
  if (profile == Profile::kWorking) return ProfiledDocument(options, problem, std::string(), {});
  if (profile == Profile::kArtwork)
    return ProfiledDocument(options, problem, kArtworkProfileName, kArtworkRules);
  return ProfiledDocument(options, problem, kProfileName, kPageRules);
}

fs::path ProfiledDocument(const benchdoc::GeneratorOptions& options, std::string* problem,
                          const std::string& profileName, const std::vector<std::string>& rulesOn) {
  // Lasts as long as the process, so repeated calls with the same options, as when a benchmark is
  // rerun, don't generate the document again.
  static std::map<std::string, fs::path> made;
  std::string name = Name(options);
  if (!profileName.empty()) {
    std::string rules;
    for (const std::string& r : rulesOn) rules += r + ',';
    // The profile and its rules enter the key, so the same pages with other rules get a file of
    // their own.
    name += "-" + std::to_string(std::hash<std::string>{}(profileName + ':' + rules) % 1000000);
  }
  if (auto it = made.find(name); it != made.end()) return it->second;
  const fs::path generated = WorkFolder() / ("generated-" + name + ".qdoc");
  const fs::path profiled = WorkFolder() / ("profiled-" + name + ".qdoc");
  if (std::string p = benchdoc::WriteDocument(options, generated); !p.empty()) {
    *problem = p;
    return {};
  }
  if (profileName.empty()) return made[name] = generated;
  IDocument* raw = nullptr;
  if (hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(generated), hostdoc::OpenMode::kNormal, &raw);
      !st.ok()) {
    *problem = generated.string() + ": " + st.message;
    return {};
  }
  InterfacePtr<IDocument> doc(raw);
  std::string p = EmbedProfile(::GetDataBase(doc.get()), profileName, rulesOn);
  // Saves only when embedding succeeded; the document is closed either way, and the first problem
  // is the one reported.
  if (p.empty())
    if (hostdoc::DocStatus st = hostdoc::SaveDocumentAs(doc.get(), QLFile(profiled)); !st.ok())
      p = st.message;
  (void)hostdoc::CloseDocument(doc.get());
  if (!p.empty()) {
    *problem = p;
    return {};
  }
  // Reached only on success, so a failed document is tried again at the next call.
  made[name] = profiled;
  return profiled;
}

std::string Open(const fs::path& file, OpenedDocument* out, Profile profile) {
  return Open(file, out,
              profile == Profile::kPageRules ? std::string(kProfileName)
              : profile == Profile::kArtwork ? std::string(kArtworkProfileName)
                                             : std::string());
}

std::string Open(const fs::path& file, OpenedDocument* out, const std::string& profileName) {
  IDocument* raw = nullptr;
  if (hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &raw); !st.ok())
    return file.string() + ": " + st.message;
  // Handed over before the checks below, so after an error `out` may hold an open document and the
  // caller still has to call Close.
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
  // Without this check a run could measure other rules than the benchmark names. An empty name
  // accepts any profile.
  if (!profileName.empty() && used->GetName().GetUTF8String() != profileName)
    return file.string() + ": the process does not use the embedded profile \"" + profileName + "\"";
  return {};
}

// Lets go of the process before closing its document. Members that are null are skipped, so this
// also suits a failed Open and a second call.
void Close(OpenedDocument* doc) {
  doc->process.reset();
  if (doc->document) (void)hostdoc::CloseDocument(doc->document.get());
  doc->document.reset();
}

// Having nothing to do counts as settled, so a caller that needs results must check the state
// itself, as FullPreflight does.
bool IsSettled(const IPreflightProcess* process) {
  const auto state = PreflightProcessState(process->GetState());
  return state == PreflightProcessState::kResultsComplete || state == PreflightProcessState::kNothingToDo;
}

bool RunUntilSettled(const IPreflightProcess* process, uint32_t timeoutMs) {
  return IdleDriver::RunUntil([process] { return IsSettled(process); }, timeoutMs);
}

// Reads the figures out of the diagnostic text, for example "Database: 120 nodes; 340 links; 5600
// bytes". Unless all three numbers are found, `known` isn't set and the figures keep their initial
// values.
DatabaseFigures ReadDatabaseFigures(const IPreflightProcess* process) {
  DatabaseFigures f;
  QRString text;
  process->GetDiagnosticText(&text);
  const std::string s = text.GetUTF8String();
  const size_t at = s.find("Database: ");
  unsigned long long nodes = 0, links = 0, bytes = 0;
  if (at != std::string::npos && std::sscanf(s.c_str() + at, "Database: %llu nodes; %llu links; %llu bytes",
                                             &nodes, &links, &bytes) == 3) {
    f.nodes = nodes, f.links = links, f.bytes = bytes, f.known = true;
  }
  return f;
}

// Adds up the time of all threads: 2 s and 500000000 ns give 2.5.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double MoveAndRecheck(const IPreflightProcess* process, const UIDList& items, double dx, uint32_t timeoutMs,
                      const char** error) {
  // The process is normally still settled from the check before, so waiting for that alone could
  // end before the edit is noticed. A changed count shows that the re-check has begun.
  const uint32 before = process->GetChangeCount();
  const double start = ProcessCpuSeconds();
  if (hostdoc::MoveItems(items, dx, 0) != kSuccess) {
    *error = "the item could not be moved";
    return -1;
  }
  const bool rechecked = IdleDriver::RunUntil(
      [&] { return process->GetChangeCount() != before && IsSettled(process); }, timeoutMs);
  // Covers the move as well as the re-check, and is read before the outcome is examined.
  const double cpu = ProcessCpuSeconds() - start;
  if (rechecked) return cpu;
  *error = process->GetChangeCount() == before ? "the edit started no re-check"
                                               : "the re-check did not complete in time";
  return -1;
}

}  // namespace benchpf
