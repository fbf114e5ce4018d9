// `quill preflight FILE [--profile NAME]`: opens a document, lets the plug-in's idle task check it
// until its results are complete, and prints the aggregated results as an indented tree: category,
// rule, object with its page, and the problem and fix of each object.
#include <cstdio>
#include <filesystem>
#include <string>

#include "CmdPreflightBook.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "OpenedFiles.h"
#include "ProfileFiles.h"
#include "Scripting.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/FileReader.h"
#include "host/FileTypeRegistry.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "host/WFileUtility.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"

namespace quill {
namespace {

// How long the idle loop may take to complete a document's results before quill gives up.
constexpr uint32 kPreflightTimeoutMs = 120000;
constexpr std::string_view kIndentStep = "  ";

// The text as a user reads it: keys through the string tables, everything else as it is. Shown (with
// its control characters escaped) when printed.
std::string Translated(QRString text) {
  if (text.IsTranslatable() && !text.HasTranslated()) text.Translate();
  return text.GetUTF8String();
}

struct Preflight {
  InterfacePtr<IPreflightUtils> hub;
  InterfacePtr<IPreflightProcess> process;
};

bool IsSettled(const IPreflightProcess* p) {
  const auto state = PreflightProcessState(p->GetState());
  return state == PreflightProcessState::kResultsComplete || state == PreflightProcessState::kNothingToDo;
}

// The stored name of the list's profile that the user named, by its stored name or as it is shown
// (a key such as the default profile's shows as its text); the null string when there is none.
QRString FindProfileName(IPreflightProfileManager* profiles, const std::string& name) {
  if (!profiles) return QRString();
  for (int32 i = 0; i < profiles->GetProfileCount(); ++i) {
    InterfacePtr<IPreflightProfile> p(profiles->QueryNthProfile(i));
    if (!p) continue;
    const QRString stored = p->GetName();
    if (stored.GetUTF8String() == name || Translated(stored) == name) return stored;
  }
  return QRString();
}

// Points the document's options at the named profile, a profile embedded in the document first, else
// a session profile; the set-options command then re-profiles the document's process.
bool ChooseProfile(IPreflightUtils* hub, IDataBase* db, const std::string& name, std::string* problem) {
  bool embedded = true;
  InterfacePtr<IPreflightProfileManager> own(hub->QueryProfileManager(db));
  QRString stored = FindProfileName(own, name);
  if (stored.IsNull()) {
    embedded = false;
    InterfacePtr<IPreflightProfileManager> session(hub->QueryProfileManager(nullptr));
    stored = FindProfileName(session, name);
  }
  if (stored.IsNull()) {
    *problem = "no profile named \"" + FileReader::Excerpt(name) + "\" in the document or the session";
    return false;
  }
  InterfacePtr<IPreflightOptions> current(hub->QueryPreflightOptions(db));
  InterfacePtr<IPreflightOptions> options(hub->CreateOptionsCopy(current));
  if (!options) {
    *problem = "the document's preflight options cannot be changed";
    return false;
  }
  options->SetPreflightOff(kFalse);
  options->SetProfileName(stored);
  options->SetTransientFlag(embedded ? kTrue : kFalse);
  if (hub->SetDocumentOptions(db, options) != kSuccess) {
    *problem = "the document's preflight options could not be set";
    return false;
  }
  return true;
}

// The document's live process, started the way an opened document starts it.
InterfacePtr<IPreflightProcess> DocumentProcess(IPreflightUtils* hub, IDocument* document) {
  IDataBase* db = ::GetDataBase(document);
  InterfacePtr<IPreflightProcess> process(hub->QueryDocumentProcess(db));
  if (process) return process;
  // The plug-in's document observer starts preflight when it sees the document open; where it does
  // not, the preflight manager is told here as that observer would tell it.
  InterfacePtr<IPreflightManager> manager(hub->QueryPreflightManager());
  if (manager) manager->HandleDocumentOpened(document);
  return InterfacePtr<IPreflightProcess>(hub->QueryDocumentProcess(db));
}

// One line per node, children indented below their parent; counts the object nodes.
void PrintNode(std::FILE* out, IPreflightAggregatedResults* tree, IPreflightObjectModel* model, uint32 node,
               const std::string& indent, int* problems) {
  InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(node));
  InterfacePtr<IPreflightResultNodeData> data(info.get(), kPreflightResultNodeDataIID);
  std::string deeper = indent;
  if (info && node != tree->GetRootNode()) {
    std::string line = Translated(info->GetName());
    if (info->GetKind() == uint32(PreflightResultNodeKind::kObject)) {
      ++*problems;
      QRString page;
      if (model && data) model->GetObjectPageString(&page, data->GetObjectID());
      // A page's own node already names it ("Page 2"); other objects say where they lie.
      const std::string where = Translated(page);
      const bool named = line.size() > where.size() &&
                         line.compare(line.size() - where.size(), where.size(), where) == 0 &&
                         line[line.size() - where.size() - 1] == ' ';
      if (!where.empty() && !named) line += " (page " + where + ")";
    }
    std::fprintf(out, "%s%s\n", indent.c_str(), Shown(line).c_str());
    deeper += kIndentStep;
    ZorpVector<QRStringPair> lines;
    info->GetInfoList(lines);
    for (const QRStringPair& pair : lines)
      std::fprintf(out, "%s%s: %s\n", deeper.c_str(), Shown(Translated(pair.Key())).c_str(),
                   Shown(Translated(pair.Value())).c_str());
  }
  for (uint32 child = tree->GetFirstChild(node); child != 0; child = tree->GetNextSibling(child))
    PrintNode(out, tree, model, child, deeper, problems);
}

constexpr OptionSpec kPreflightOptions[] = {{"--profile", "a profile name or a profile file"},
                                            {"--report", "a report file"}};

// Whether --profile names a profile file (by the profile files' extension, in any case).
bool IsProfileFileName(const std::string& value) {
  QRString extension = WFileUtility::GetExtension(QLFile(std::filesystem::path(value)));
  extension.ToLower();
  for (const QRString& known :
       FileTypeRegistry::GetAllFileExtension(kPreflightProfileFileTypeID, FileTypeRegistry::kEveryExtension))
    if (!extension.IsEmpty() && extension == known) return true;
  return false;
}

// A profile file read into the session for one run, and deleted from it again when the run ends,
// so that the saved workspace is as it was.
class RunProfile {
 public:
  ~RunProfile() {
    if (!fProfile) return;
    InterfacePtr<Facade::IPreflightFacade> facade(UtilsBoss::QueryUtils<Facade::IPreflightFacade>());
    const UIDRef ref = ::GetUIDRef(fProfile.get());
    fProfile.reset();
    if (facade) (void)facade->DeleteProfile(ref);
  }
  bool Load(const Invocation& call, const std::string& file, std::string* name) {
    if (!CheckInputFile(call, file)) return false;
    std::string problem;
    fProfile = ImportProfileFile(file, &problem);
    if (!fProfile) {
      std::fprintf(call.err, "quill: %s: %s\n", Shown(file).c_str(), ShownMessage(problem).c_str());
      return false;
    }
    *name = fProfile->GetName().GetUTF8String();
    return true;
  }

 private:
  InterfacePtr<IPreflightProfile> fProfile;
};

int RunPreflight(Invocation& call) {
  const std::string& file = call.parsed.operands[0];
  const std::string* profile = call.parsed.Value("--profile");
  const std::string shownFile = Shown(file);
  // Declared first, so that the imported profile goes after the document has closed.
  RunProfile fromFile;
  std::string importedName;
  if (profile && IsProfileFileName(*profile)) {
    if (!fromFile.Load(call, *profile, &importedName)) return kExitInput;
    profile = &importedName;
  }

  if (!CheckInputFile(call, file)) return kExitInput;
  const std::string* report = call.parsed.Value("--report");
  if (report && !CheckReportFile(call, *report)) return kExitInput;
  if (report) SetUpScripting(*call.host);
  const std::filesystem::path path = file;
  if (IsBookFile(path)) return RunBookPreflight(call, path, profile);
  const OpenedDocument document(call, path);
  if (!document) return kExitInput;
  PrintLoadWarnings(call, document.Status());

  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  if (!hub) {
    std::fprintf(call.err, "quill: the preflight plug-in is not loaded\n");
    return kExitInput;
  }
  IDataBase* db = ::GetDataBase(document.get());
  InterfacePtr<IPreflightProcess> process = DocumentProcess(hub, document);
  if (profile) {
    std::string problem;
    if (!ChooseProfile(hub, db, *profile, &problem)) return UsageError(call, "preflight", problem);
    process.reset(hub->QueryDocumentProcess(db));
  }
  if (!process) {
    std::fprintf(call.err, "quill: %s: preflight is off for this document\n", shownFile.c_str());
    return kExitInput;
  }

  // The bar follows the run's states; Ctrl-C on it ends the wait.
  bool cancelled = false;
  bool settled = false;
  {
    RangeProgressBar bar(QRString("Preflight"), 0, int32(PreflightProcessState::kResultsComplete), kTrue);
    int32 shown = -1;
    settled = call.host->RunIdleUntil(
        [&] {
          if (const int32 state = int32(process->GetState()); state != shown) bar.SetPosition(shown = state);
          cancelled = bar.WasCancelled() != kFalse;
          return cancelled || IsSettled(process.get());
        },
        kPreflightTimeoutMs);
    settled = settled && !cancelled;
  }
  if (PreflightProcessState(process->GetState()) == PreflightProcessState::kNothingToDo) {
    std::fprintf(call.err, "quill: %s: no preflight profile to check the document with\n", shownFile.c_str());
    return kExitInput;
  }

  InterfacePtr<IPreflightProfile> used(process->GetProfile());
  QRString documentName;
  document->GetName(&documentName);
  std::fprintf(call.out, "%s: profile %s\n", Shown(Translated(documentName)).c_str(),
               used ? ("\"" + Shown(Translated(used->GetName())) + "\"").c_str() : "(none)");
  int problems = 0;
  InterfacePtr<IPreflightAggregatedResults> tree(process->CreateAggregatedResults());
  InterfacePtr<IPreflightObjectModel> model(hub->QueryObjectModel());
  if (tree) PrintNode(call.out, tree, model, tree->GetRootNode(), std::string(), &problems);
  if (report && settled && tree) {
    // The profile as the user reads it (the default profile's key as its text); a report is written
    // only of complete results.
    const QRString profileName(used ? Translated(used->GetName()) : std::string());
    if (const int status = ExportReport(call, tree, documentName, false, profileName, *report);
        status != kExitOk)
      return status;
  }
  if (cancelled) {
    std::fprintf(call.err, "quill: %s: preflight was cancelled; the results above are partial\n",
                 shownFile.c_str());
    return kExitProblems;
  }
  if (!settled) {
    std::fprintf(call.err,
                 "quill: %s: preflight did not complete within %u s; the results above are partial\n",
                 shownFile.c_str(), unsigned(kPreflightTimeoutMs / 1000));
    // An unfinished check never counts as a clean one.
    return kExitProblems;
  }
  std::fprintf(call.out, "%d problem%s found\n", problems, problems == 1 ? "" : "s");
  return problems > 0 ? kExitProblems : kExitOk;
}

const CommandRegistration gPreflight{{.name = "preflight",
                                      .usage = "FILE [--profile NAME|FILE.qpf] [--report OUT.html|OUT.txt]",
                                      .summary = "check a document or every document of a book (.qbook) "
                                                 "against its preflight profile and list the problems",
                                      .needsHost = NeedsHost::kYes,
                                      .run = &RunPreflight,
                                      .options = kPreflightOptions,
                                      .minOperands = 1,
                                      .maxOperands = 1,
                                      .tooFew = "preflight needs a document file",
                                      .tooMany = "preflight takes one document file"}};

}  // namespace
}  // namespace quill
