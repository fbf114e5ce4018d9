// `quill package FILE FOLDER [switches]`: packages a document into a folder through the plug-in's
// packaging engine (fonts into "Document fonts", links into "Links", a saved copy whose links point
// at the packaged copies, and on request PDF and QLML exports), with the progress bar on standard
// error, and prints what the package holds by kind. The switches set the package options for this
// run only: the session's stored options are put back afterwards.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CmdPackageBook.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "Host.h"
#include "OpenedFiles.h"
#include "PackageRun.h"
#include "Scripting.h"
#include "document/DocumentModel.h"
#include "host/ErrorCode.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/Session.h"
#include "package/IVeluPackage.h"
#include "package/IVeluPrefs.h"
#include "reports/IPackageReport.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

// Runs one packaging job from the command line through the engine and reports what came of it.
// RunPackage first settles the input file and the folders above the package folder, then hands a
// book to RunBookPackage or opens the document itself. For a document, the option rows carry the
// switches into the session's preferences, which stay changed while the engine runs and the
// instructions are written, and are then restored before anything is listed. The listing mixes two
// sources: the files found in the package folder and the engine's own list of fonts.
constexpr OptionSpec kPackageOptions[] = {
    {.name = "--no-fonts", .isSwitch = true},
    {.name = "--no-links", .isSwitch = true},
    {.name = "--no-relink", .isSwitch = true},
    {.name = "--hidden", .isSwitch = true},
    {.name = "--view-report", .isSwitch = true},
    {.name = "--qlml", .isSwitch = true},
    {.name = "--pdf", .isSwitch = true},
    {.name = "--override-prefs", .isSwitch = true},
    {.name = "--no-instructions", .isSwitch = true},
};

// Each row ties a switch, spelled as in kPackageOptions, to the preference it changes; the bool is
// the value the switch stands for, so "--no-fonts" pairs false with the copy-fonts option and
// "--pdf" pairs true with the PDF one. "--no-instructions" has no row because RunPackage reads it
// directly.
constexpr PackageOptionRow kOptionRows[] = {
    {"--no-fonts", false, &IVeluPrefs::GetCopyFonts, &IVeluPrefs::SetCopyFonts},
    {"--no-links", false, &IVeluPrefs::GetCopyLinkedGraphics, &IVeluPrefs::SetCopyLinkedGraphics},
    {"--no-relink", false, &IVeluPrefs::GetUpdateGraphicLinks, &IVeluPrefs::SetUpdateGraphicLinks},
    {"--hidden", true, &IVeluPrefs::GetIncludeHiddenContent, &IVeluPrefs::SetIncludeHiddenContent},
    {"--view-report", true, &IVeluPrefs::GetViewReport, &IVeluPrefs::SetViewReport},
    {"--qlml", true, &IVeluPrefs::GetIncludeQLML, &IVeluPrefs::SetIncludeQLML},
    {"--pdf", true, &IVeluPrefs::GetIncludePDF, &IVeluPrefs::SetIncludePDF},
    {"--override-prefs", true, &IVeluPrefs::GetOverrideHostPreference,
     &IVeluPrefs::SetOverrideHostPreference},
};

// Wording for an engine result, used after the folder's name or after "warning:". A code without a
// case gets the general failure text, so the result is never null.
const char* ResultText(int32 code) {
  switch (code) {
    case package::kPackageSuccess:
      return "packaged";
    case package::kPackageCancelled:
      return "the packaging was cancelled";
    case package::kPackageFolderFailed:
      return "the package folder, \"Links\" or \"Document fonts\" cannot be made or written (a file or a "
             "link of that name is never replaced)";
    case package::kPackageFontsFailed:
      return "a font file could not be copied";
    case package::kPackageLinksFailed:
      return "the links could not be copied";
    case package::kPackageSaveFailed:
      return "the copy of the document could not be saved";
    case package::kPackageNoDocPrefs:
      return "the document has no preference to override";
    case package::kPackageDocumentRefused:
      return "the document cannot be packaged (it has no file on disk)";
    case package::kPackageSignalRefused:
      return "a plug-in refused the packaging";
    case package::kPackageQLMLError:
      return "the QLML export failed";
    case package::kPackageBothExportErrors:
      return "the PDF and QLML exports failed";
    case package::kPackageQLMLErrorPDFWarnings:
      return "the QLML export failed; the PDF export warned";
    case package::kPackagePDFWarnings:
      return "packaged; the PDF export warned";
    case package::kPackagePDFError:
      return "the PDF export failed";
    default:
      return "the packaging failed";
  }
}

// Relies on the registration below asking for exactly two operands. Returns kExitProblems when the
// engine reports a failure, and kExitInput when the run cannot start or the instructions cannot be
// written; a PDF warning still ends in kExitOk.
int RunPackage(Invocation& call) {
  const std::string& file = call.parsed.operands[0];
  const fs::path folder = call.parsed.operands[1];
  if (!CheckInputFile(call, file)) return kExitInput;
  // Missing folders above the package folder are made, as `mkdir -p` makes them; a file standing
  // where one of them must be is refused.
  std::error_code parentError;
  fs::path target = fs::absolute(folder, parentError).lexically_normal();
  // A trailing slash leaves an empty last component: "out/pkg/" becomes "out/pkg" here, so the
  // parent is "out". Without this step the parent would be the package folder itself.
  if (!target.has_filename()) target = target.parent_path();
  const fs::path parent = target.parent_path();
  // Only the parent is made here; the package folder itself is left to the engine.
  if (!fs::is_directory(parent, parentError)) {
    fs::create_directories(parent, parentError);
    if (parentError || !fs::is_directory(parent)) {
      std::fprintf(call.err, "quill: %s: the package folder's parent folder cannot be made: %s\n",
                   Shown(folder.string()).c_str(),
                   parentError ? parentError.message().c_str() : "a file stands in its way");
      return kExitInput;
    }
  }
  // Comes after the parent folders are made, so both forms share that step, and before the file
  // would be opened as a document.
  if (IsBookFile(file)) return RunBookPackage(call, file, folder);
  // Declared ahead of the engine, so the engine's pointer is released before this goes out of
  // scope.
  const OpenedDocument document(call, fs::path(file));
  if (!document) return kExitInput;

  InterfacePtr<IVeluPackage> engine(
      static_cast<IVeluPackage*>(CreateObject(kVeluPackageBoss, kVeluPackageIID)));
  // The preferences belong to the session's workspace, not to this run, which is why they must be
  // restored.
  InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
  InterfacePtr<IVeluPrefs> prefs(ws.get(), kVeluPrefsIID);
  if (!engine || !prefs) {
    std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
    return kExitInput;
  }
  SetUpScripting(*call.host);
  // The switches are this run's options; the stored ones are put back after it.
  RunOptions options(prefs, kOptionRows, call.parsed);
  std::error_code ec;
  engine->SetDocument(document);
  engine->SetPackageFolder(QLFile(fs::absolute(folder, ec).lexically_normal()));
  int32 result = 0;
  {
    // The block ends the console's life as soon as Package returns, before any result is printed.
    Console console;
    result = engine->Package();
  }
  // PDF warnings count as success, but a QLML error together with PDF warnings does not.
  const bool good = result == package::kPackageSuccess || result == package::kPackagePDFWarnings;
  // The instructions describe this run, so they are written while its options still stand.
  bool instructionsFailed = false;
  if (good && !call.parsed.Value("--no-instructions")) {
    InterfacePtr<IPackageReport> writer(
        static_cast<IPackageReport*>(CreateObject(kPackageReportBoss, kPackageReportIID)));
    // A failure is only remembered here, so that the options are still restored and the finished
    // package still listed.
    instructionsFailed = !writer || !writer->WriteDocumentInstructions(engine, nullptr, kFalse);
  }
  // Called explicitly so the stored options are back before the listing and the returns below.
  options.Restore();

  // Asked of the engine, so the listing looks in the folder it reports.
  const fs::path made = engine->GetPackageFolder().GetPath();
  if (!good) {
    std::fprintf(call.err, "quill: %s: %s\n", Shown(folder.string()).c_str(), ResultText(result));
    return kExitProblems;
  }
  // The only other code that gets this far is the PDF warning; it goes to the error stream, and
  // the output line below stays the same as for a plain success.
  if (result != package::kPackageSuccess) std::fprintf(call.err, "quill: warning: %s\n", ResultText(result));
  std::fprintf(call.out, "%s: %s\n", Shown(made.string()).c_str(), ResultText(package::kPackageSuccess));
  std::vector<fs::path> publication, exports, instructions;
  // Sorted by extension alone: ".pdf" and ".qlml" are exports, ".txt" is instructions, and
  // anything else is publication.
  for (const fs::path& f : FilesIn(made)) {
    const std::string ext = f.extension().string();
    (ext == ".pdf" || ext == ".qlml" ? exports : ext == ".txt" ? instructions : publication).push_back(f);
  }
  PrintKind(call.out, "publication", publication);
  PrintKind(call.out, "exports", exports);
  PrintKind(call.out, "instructions", instructions);
  std::vector<fs::path> fonts;
  // Fonts come from the engine's list, while the links below are whatever lies in "Links".
  for (const QLFile& f : engine->GetPackagedFonts()) fonts.push_back(f.GetPath());
  PrintKind(call.out, "fonts", fonts);
  PrintKind(call.out, "links", FilesIn(made / "Links"));
  if (instructionsFailed) {
    std::fprintf(call.err, "quill: %s: the printing instructions could not be written\n",
                 Shown(made.string()).c_str());
    // The package is complete and listed by now, yet the status reports the missing instructions
    // and the report is not shown.
    return kExitInput;
  }
  engine->ShowReport();
  return kExitOk;
}

const CommandRegistration gPackage{
    {.name = "package",
     .usage = "FILE|BOOK.qbook FOLDER [--no-fonts] [--no-links] [--no-relink] [--hidden] "
              "[--view-report] [--qlml] [--pdf] [--override-prefs] [--no-instructions]",
     .summary = "package a document or a book into a folder with its fonts, links, saved copies and exports",
     .needsHost = NeedsHost::kYes,
     .run = &RunPackage,
     .options = kPackageOptions,
     .minOperands = 2,
     .maxOperands = 2,
     .tooFew = "package needs a document or book file and a package folder",
     .tooMany = "package takes one document or book file and one package folder"}};

}  // namespace
}  // namespace quill
