// `quill report FILE|BOOK OUT.txt`: takes a document's or a book's package-time inventory and writes
// its package report (UTF-8 text, CR LF line ends) through the plug-in's report writer.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "OpenedFiles.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "host/CAlert.h"
#include "host/ErrorCode.h"
#include "host/IBookContent.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/Session.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPreflight.h"
#include "reports/IPreflightReport.h"

namespace quill {
namespace {

// A book's report: the book inventory taken with the book as its source, then the report of the
// book through the same writer.
int RunBookReport(Invocation& call, const std::filesystem::path& path, const std::filesystem::path& out) {
  // Both plug-in objects are created before the book is opened, so a missing plug-in is reported
  // without touching the book.
  InterfacePtr<IVeluBookPreflight> inventory(
      static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
  InterfacePtr<IPreflightReport> writer(
      static_cast<IPreflightReport*>(CreateObject(kPackageReportBoss, kPreflightReportIID)));
  if (!inventory || !writer) {
    std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
    return kExitInput;
  }
  const OpenedBook opened(call, path);
  if (!opened) return kExitInput;
  IBookContent* book = opened.get();
  InterfacePtr<IQRUnknown> application(GetExecutionContextSession()->QueryApplication());
  // The source data is an interface of the application object, not of this run, so what is set
  // there would outlast the function unless cleared.
  InterfacePtr<IPreflightSrcData> source(application.get(), kPreflightSrcDataIID);
  if (!source) {
    std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
    return kExitInput;
  }
  // Clears the source on every return below. It is declared after `opened`, so it runs first and
  // the application does not keep a pointer to a book whose holder is already gone.
  struct SourceScope {
    IPreflightSrcData* source;
    ~SourceScope() { source->Set(nullptr, 0); }
  } scope{source.get()};
  source->Set(book, 1);
  inventory->SetBook(book);
  // Cleared so that a kCancel read after Preflight comes from this run and not from an earlier
  // operation.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  inventory->Preflight();
  // An inventory that did not finish is treated like a cancel: no report is written, and the
  // global code is reset so the cancel does not leak into later work.
  if (ErrorUtils::QRGetGlobalErrorCode() == kCancel || !inventory->IsPreflighted()) {
    std::fprintf(call.err, "quill: %s: the inventory was cancelled\n", Shown(path.string()).c_str());
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return kExitProblems;
  }
  const QLFile target(out);
  // The document argument is null for a book; the book itself is still set in the source data,
  // since `scope` clears it only on return.
  if (!writer->WriteReport(&target, nullptr, kTrue)) {
    std::fprintf(call.err, "quill: %s: the report could not be written\n", Shown(out.string()).c_str());
    return kExitInput;
  }
  return kExitOk;
}

// Checks the input file and the report's folder before opening anything, so a bad path fails
// before the inventory is taken.
int RunReport(Invocation& call) {
  const std::string& file = call.parsed.operands[0];
  const std::filesystem::path out = call.parsed.operands[1];
  if (!CheckInputFile(call, file)) return kExitInput;
  const std::filesystem::path path = file;
  std::error_code ec;
  // A bare name has no parent path: "report.txt" is checked against ".", while "out/report.txt" is
  // checked against "out".
  const std::filesystem::path folder = out.has_parent_path() ? out.parent_path() : std::filesystem::path(".");
  // With `ec` passed, a file system error yields false instead of an exception, and so ends in the
  // same message as an absent folder.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(call.err, "quill: %s: the report's folder does not exist\n", Shown(out.string()).c_str());
    return kExitInput;
  }
  // Decided by the extension alone; a file without a book extension is opened as a document.
  if (IsBookFile(path)) return RunBookReport(call, path, out);
  const OpenedDocument document(call, path);
  if (!document) return kExitInput;

  InterfacePtr<IVeluPreflight> inventory(
      static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  InterfacePtr<IPreflightReport> writer(
      static_cast<IPreflightReport*>(CreateObject(kPackageReportBoss, kPreflightReportIID)));
  if (!inventory || !writer) {
    std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
    return kExitInput;
  }
  // The document goes straight to the inventory through Init, which has to come before Preflight;
  // unlike a book, it needs no source data on the application.
  inventory->Init(document);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  inventory->Preflight();
  if (ErrorUtils::QRGetGlobalErrorCode() == kCancel || !inventory->IsPreflighted()) {
    std::fprintf(call.err, "quill: %s: the inventory was cancelled\n", Shown(file).c_str());
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    return kExitProblems;
  }
  const QLFile target(out);
  // Here the writer gets the document itself. `document` is still in scope, so it stays open until
  // the report is written.
  if (!writer->WriteReport(&target, document, kTrue)) {
    std::fprintf(call.err, "quill: %s: the report could not be written\n", Shown(out.string()).c_str());
    return kExitInput;
  }
  return kExitOk;
}

// Minimum and maximum are both two, which is what lets RunReport read operands 0 and 1 without
// checking.
const CommandRegistration gReport{
    {.name = "report",
     .usage = "FILE|BOOK OUT.txt",
     .summary = "write a document's or a book's package report: its fonts, links, inks "
                "and print settings as packaging sees them",
     .needsHost = NeedsHost::kYes,
     .run = &RunReport,
     .minOperands = 2,
     .maxOperands = 2,
     .tooFew = "report needs a document file and the report file",
     .tooMany = "report takes a document file and the report file"}};

}  // namespace
}  // namespace quill
