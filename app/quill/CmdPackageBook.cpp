// The book form of `quill package`: the book inventory taken with the book named by the
// application's preflight source data, then the book packaging engine run with the switches as the
// book's package options for this run only, and the package's files printed by kind.
#include "CmdPackageBook.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Console.h"
#include "ExitStatus.h"
#include "OpenedFiles.h"
#include "PackageRun.h"
#include "Scripting.h"
#include "book/BookModel.h"
#include "host/ErrorCode.h"
#include "host/IBookContent.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPackageBook.h"
#include "package/IVeluPrefs.h"
#include "reports/IPackageReport.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

// The source data's value while a book is packaged through it.
constexpr uint64 kSourceIsBook = 1;

constexpr PackageOptionRow kBookOptionRows[] = {
    {"--no-fonts", false, &IVeluPrefs::GetBookCopyFonts, &IVeluPrefs::SetBookCopyFonts},
    {"--no-links", false, &IVeluPrefs::GetBookCopyLinkedGraphics, &IVeluPrefs::SetBookCopyLinkedGraphics},
    {"--no-relink", false, &IVeluPrefs::GetBookUpdateGraphicLinks, &IVeluPrefs::SetBookUpdateGraphicLinks},
    {"--hidden", true, &IVeluPrefs::GetBookIncludeHiddenContent, &IVeluPrefs::SetBookIncludeHiddenContent},
    {"--view-report", true, &IVeluPrefs::GetBookViewReport, &IVeluPrefs::SetBookViewReport},
    {"--qlml", true, &IVeluPrefs::GetIncludeQLML, &IVeluPrefs::SetIncludeQLML},
    {"--pdf", true, &IVeluPrefs::GetIncludePDF, &IVeluPrefs::SetIncludePDF},
    {"--override-prefs", true, &IVeluPrefs::GetBookOverrideHostPreference,
     &IVeluPrefs::SetBookOverrideHostPreference},
};

const char* ResultText(int32 code) {
  switch (code) {
    case package::kBookPackageSuccess:
      return "packaged";
    case package::kBookPackageCancelled:
      return "the packaging was cancelled";
    case package::kBookPackageFolderFailed:
      return "the package folder, \"Links\" or \"Document fonts\" cannot be made or written (a file or a "
             "link of that "
             "name is never replaced)";
    case package::kBookPackageFontsFailed:
      return "a font file could not be copied";
    case package::kBookPackageDocumentsFailed:
      return "the book or a document's copy could not be saved";
    case package::kBookPackageSignalRefused:
      return "a plug-in refused the packaging";
    case package::kBookPackageQLMLFailed:
      return "a QLML export failed";
    case package::kBookPackagePDFFailed:
      return "the PDF of the book could not be made";
    default:
      return "the packaging failed";
  }
}

bool IsRegular(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names the book in the application's preflight source data, and leaves the data empty (no object,
// value 0) on every way out, so that nothing later takes it for a book run.
class SourceBookScope {
 public:
  explicit SourceBookScope(IQRUnknown* book) {
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    fSource = InterfacePtr<IPreflightSrcData>(app.get(), kPreflightSrcDataIID);
    if (fSource) fSource->Set(book, kSourceIsBook);
  }
  ~SourceBookScope() {
    if (fSource) fSource->Set(nullptr, 0);
  }

 private:
  InterfacePtr<IPreflightSrcData> fSource;
};

}  // namespace

int RunBookPackage(Invocation& call, const fs::path& path, const fs::path& folder) {
  const OpenedBook opened(call, path);
  if (!opened) return kExitInput;
  IBookContent* book = opened.get();

  InterfacePtr<IVeluBookPreflight> inventory(
      static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
  InterfacePtr<IVeluPackageBook> engine(
      static_cast<IVeluPackageBook*>(CreateObject(kVeluPackageBookBoss, kVeluPackageBookIID)));
  InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
  InterfacePtr<IVeluPrefs> prefs(ws.get(), kVeluPrefsIID);
  if (!inventory || !engine || !prefs) {
    std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
    return kExitInput;
  }
  SetUpScripting(*call.host);
  // The switches are this run's options; the stored ones are put back after it.
  RunOptions options(prefs, kBookOptionRows, call.parsed);
  std::error_code ec;
  const fs::path target = fs::absolute(folder, ec).lexically_normal();
  int32 result = 0;
  ErrorCode inventoryResult = kSuccess;
  bool instructionsFailed = false;
  {
    SourceBookScope source(book);
    Console console;
    inventory->SetBook(book);
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    inventory->Preflight();
    inventoryResult = ErrorUtils::QRGetGlobalErrorCode();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    if (inventoryResult == kSuccess) {
      engine->SetBook(book);
      engine->SetPackageFolder(QLFile(target));
      result = engine->Package();
      // The instructions describe this run: written while its options and the book's source stand.
      if (result == package::kBookPackageSuccess && !call.parsed.Value("--no-instructions")) {
        InterfacePtr<IPackageReport> writer(
            static_cast<IPackageReport*>(CreateObject(kPackageReportBoss, kPackageReportIID)));
        instructionsFailed = !writer || !writer->WriteBookInstructions(engine, nullptr, kFalse);
      }
    }
  }
  options.Restore();
  if (inventoryResult == kCancel) {
    std::fprintf(call.err, "quill: %s: %s\n", Shown(folder.string()).c_str(),
                 ResultText(package::kBookPackageCancelled));
    return kExitProblems;
  }
  if (inventoryResult != kSuccess) {
    std::fprintf(call.err, "quill: %s: a document of the book could not be opened; nothing was packaged\n",
                 Shown(path.string()).c_str());
    return kExitInput;
  }
  // A run that failed on some documents keeps the copies of the others; one that failed whole took
  // its copies back, also out of a folder that was there before.
  bool partial = false;
  if (result == package::kBookPackageDocumentsFailed && engine->GetPackagedDocuments())
    for (const QLFile& f : *engine->GetPackagedDocuments()) partial = partial || IsRegular(f.GetPath());
  if (result != package::kBookPackageSuccess && !partial) {
    std::fprintf(call.err, "quill: %s: %s\n", Shown(folder.string()).c_str(), ResultText(result));
    return kExitProblems;
  }
  std::fprintf(call.out, "%s: %s\n", Shown(target.string()).c_str(),
               ResultText(package::kBookPackageSuccess));
  std::vector<fs::path> publication, exports, missing;
  if (const IPackageBookData::FileList* documents = engine->GetPackagedDocuments()) {
    for (const QLFile& f : *documents) {
      const std::string ext = f.GetPath().extension().string();
      if (!IsRegular(f.GetPath()))
        missing.push_back(f.GetPath());
      else
        (ext == ".pdf" || ext == ".qlml" ? exports : publication).push_back(f.GetPath());
    }
  }
  for (const fs::path& f : FilesIn(target))
    if (f.extension() == ".qbook") publication.insert(publication.begin(), f);
  std::vector<fs::path> instructions;
  for (const fs::path& f : FilesIn(target))
    if (f.extension() == ".txt") instructions.push_back(f);
  PrintKind(call.out, "publication", publication);
  PrintKind(call.out, "exports", exports);
  PrintKind(call.out, "instructions", instructions);
  std::vector<fs::path> fonts;
  if (const IPackageBookData::FileList* list = engine->GetPackagedFonts())
    for (const QLFile& f : *list) fonts.push_back(f.GetPath());
  PrintKind(call.out, "fonts", fonts);
  PrintKind(call.out, "links", FilesIn(target / "Links"));
  for (const fs::path& f : missing)
    std::fprintf(call.err, "quill: %s: the copy of this document could not be saved\n",
                 Shown(f.string()).c_str());
  if (instructionsFailed) {
    std::fprintf(call.err, "quill: %s: the printing instructions could not be written\n",
                 Shown(target.string()).c_str());
    return kExitInput;
  }
  engine->ShowReport();
  return missing.empty() && result == package::kBookPackageSuccess ? kExitOk : kExitProblems;
}

}  // namespace quill
