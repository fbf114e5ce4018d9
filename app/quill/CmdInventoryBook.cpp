// The book form of `quill inventory`: the book inventory facade run over the book that the
// application's preflight source data names for the time of the run, and its merged lists printed.
#include "CmdInventoryBook.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Console.h"
#include "ExitStatus.h"
#include "OpenedFiles.h"
#include "book/BookModel.h"
#include "host/ErrorCode.h"
#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluBookPreflight.h"
#include "package/PackageFontRecord.h"

namespace quill {
namespace {

using package::PackageFontRecord;

// The source data's value while a book is inventoried through it.
constexpr uint64 kSourceIsBook = 1;

// The document form of the command has its own copy of this helper and of the two word tables
// below. All are local to their file, so a change in wording has to be made in both.
std::string Text(QRString s) {
  if (s.IsTranslatable() && !s.HasTranslated()) s.Translate();
  return Shown(s.GetUTF8String());
}

const char* FontStatusWord(uint32 status) {
  constexpr const char* kWords[] = {"installed",  "missing",           "supplied by a graphic",
                                    "incomplete", "embedded in a PDF", "subscribed"};
  return status < std::size(kWords) ? kWords[status] : "unknown";
}

// Indexed by the status value, so 2 gives "missing" and 5 or more gives "unknown".
const char* LinkStatusWord(uint32 status) {
  constexpr const char* kWords[] = {"up to date", "out of date", "missing", "embedded", "inaccessible"};
  return status < std::size(kWords) ? kWords[status] : "unknown";
}

// The name of the book entry a UID names (its file name without extension).
std::string EntryName(IDataBase* bookDB, uint32 entry) {
  // A null database, or a UID with no book entry behind it, ends as "?" instead of stopping the
  // listing.
  InterfacePtr<IBookContentEntry> e(
      bookDB ? static_cast<IBookContentEntry*>(bookDB->Instantiate(UID(entry), kBookContentEntryIID))
             : nullptr);
  return e ? Text(e->GetEntryName()) : std::string("?");
}

// Names the book in the application's preflight source data for the run, and leaves the data
// empty (no object, value 0) on every way out, so that nothing later takes it for a book run.
class SourceBookScope {
 public:
  // Asks the application object for its source data and keeps that interface for the destructor.
  // If the application has none, fSource stays null, nothing is set, and ok() returns false.
  explicit SourceBookScope(IQRUnknown* book) {
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    fSource = InterfacePtr<IPreflightSrcData>(app.get(), kPreflightSrcDataIID);
    if (fSource) fSource->Set(book, kSourceIsBook);
  }
  // Runs on the early return as well as at the end of the block. It needs no record of earlier
  // values, because the data is always left empty and not restored.
  ~SourceBookScope() {
    if (fSource) fSource->Set(nullptr, 0);
  }
  bool ok() const { return fSource; }

 private:
  InterfacePtr<IPreflightSrcData> fSource;
};

void PrintFonts(std::FILE* out, IVeluBookPreflight* inventory) {
  bool16 ok = kTrue;
  uint32 total = 0, missing = 0, embedded = 0, incomplete = 0, protectedFonts = 0, flagged = 0;
  inventory->GetFontCounts(&ok, &total, &missing, &embedded, &incomplete, &protectedFonts, &flagged);
  std::fprintf(out, "fonts: %u (%u missing, %u embedded, %u incomplete, %u protected)\n", total, missing,
               embedded, incomplete, protectedFonts);
  // The list object is freed on leaving the function. The records in it are only read here.
  std::unique_ptr<IVeluBookPreflight::FontList> fonts(inventory->GetSortedFontList());
  for (PackageFontRecord* r : *fonts) {
    QRString name;
    inventory->GetRecordName(r, &name);
    std::string line = "  " + Text(name) + "; " + FontStatusWord(inventory->GetRecordStatus(r));
    if (!r->IsEmbeddable()) line += " (protected)";
    // Fonts are merged over the book, so the line names the first document that uses the font,
    // where the document form would show the font type.
    line += "; first in " + Text(r->GetFirstUseDocName());
    QLFile* files = nullptr;
    int32 count = 0;
    inventory->GetRecordFiles(r, &files, &count);
    for (int32 i = 0; i < count; ++i) line += (i ? ", " : "; ") + Shown(files[i].GetPathString());
    delete[] files;
    std::fprintf(out, "%s\n", line.c_str());
  }
}

void PrintLinks(std::FILE* out, IVeluBookPreflight* inventory, IDataBase* bookDB) {
  bool16 ok = kTrue;
  uint32 c[8] = {};
  // The counters come back in the order of the format below, so the index of each c[] must match
  // its words.
  inventory->GetLinkCounts(&ok, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
  std::fprintf(
      out,
      "links: %u linked (%u missing, %u out of date, %u inaccessible, %u embedded, %u RGB, %u missing "
      "profiles, %u with layer overrides)\n",
      c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
  std::unique_ptr<IVeluBookPreflight::LinkList> links(inventory->GetSortedLinkList());
  for (ILinkDesc* d : *links) {
    QRString name, colour;
    uint32 entry = 0;
    d->GetLinkName(&name);
    d->GetColorSpaceName(&colour);
    // In a book inventory the descriptor's user value holds the UID of the book entry the link
    // lies in. EntryName turns it into the name shown after "in".
    d->GetUserValue(&entry);
    std::fprintf(out, "  %s; %s; colour %s; in %s\n", Text(name).c_str(), LinkStatusWord(d->GetStatus()),
                 colour.IsEmpty() ? "-" : Text(colour).c_str(), EntryName(bookDB, entry).c_str());
  }
}

void PrintInks(std::FILE* out, IVeluBookPreflight* inventory) {
  bool16 ok = kTrue;
  uint32 process = 0, spot = 0, duplicates = 0, state = 0;
  inventory->GetInkCounts(&ok, &process, &spot, &duplicates, &state);
  std::fprintf(out, "inks: %u process, %u spot, %u duplicate spot%s\n", process, spot, duplicates,
               duplicates == 1 ? "" : "s");
  std::unique_ptr<IVeluBookPreflight::InkList> inks(inventory->GetSortedInkList());
  for (IInkDesc* d : *inks) {
    QRString name;
    d->GetName(&name);
    // Kinds 1 and 2 have words of their own; every other value, 3 included, prints as "other".
    std::fprintf(out, "  %s; %s\n", Text(name).c_str(),
                 d->GetKind() == 1   ? "process"
                 : d->GetKind() == 2 ? "spot"
                                     : "other");
  }
}

}  // namespace

// The order matters: the book is opened, handed to the facade, and named in the application's
// source data only while Preflight runs. Lists are printed after that scope has closed. A cancel
// ends the command without lists, while another error still prints them and changes only the exit
// status.
int RunBookInventory(Invocation& call, const std::filesystem::path& path) {
  const OpenedBook opened(call, path);
  if (!opened) return kExitInput;
  IBookContent* book = opened.get();

  InterfacePtr<IVeluBookPreflight> inventory(
      static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
  if (!inventory) {
    std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
    return kExitInput;
  }
  // The facade must know its book before Preflight is called in the block below.
  inventory->SetBook(book);
  // Cleared so that the code read after Preflight is the result of this run alone.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  ErrorCode result = kSuccess;
  {
    // The scope object lives only for this block, so the source data is emptied before any list is
    // printed.
    SourceBookScope source(book);
    if (!source.ok()) {
      std::fprintf(call.err, "quill: the package plug-in is not loaded\n");
      return kExitInput;
    }
    inventory->Preflight();
    // The result is kept in a local and the shared code is cleared at once, so neither the scope's
    // destructor nor the printing below starts with an error set. Both later tests use the local.
    result = ErrorUtils::QRGetGlobalErrorCode();
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  }
  if (result == kCancel) {
    std::fprintf(call.err, "quill: %s: the inventory was cancelled\n", Shown(path.string()).c_str());
    return kExitProblems;
  }
  std::fprintf(call.out, "%s: book inventory, %d document%s\n", Text(book->GetBookName()).c_str(),
               inventory->GetDocumentCount(), inventory->GetDocumentCount() == 1 ? "" : "s");
  // Link lines and the list of problem documents need the book's database to turn entry UIDs into
  // names.
  IDataBase* bookDB = ::GetDataBase(book);
  PrintFonts(call.out, inventory);
  PrintLinks(call.out, inventory, bookDB);
  PrintInks(call.out, inventory);
  ZorpVector<QRString> plugins;
  inventory->GetPluginList(&plugins);
  std::string line = "plug-ins not loaded:";
  // The first name follows the colon after a space and later ones follow a comma: "plug-ins not
  // loaded: A, B".
  for (size_t i = 0; i < plugins.size(); ++i) line += (i ? ", " : " ") + Text(plugins[i]);
  std::fprintf(call.out, "%s\n", plugins.empty() ? "plug-ins not loaded: none" : line.c_str());
  const IVeluBookPreflight::EntryList* problems = inventory->GetProblemEntries();
  line = "documents with links out of date or missing:";
  // The pointer is tested in the loop condition and again when printing, so a null list reads as
  // "none", just as an empty one does.
  for (size_t i = 0; problems && i < problems->size(); ++i)
    line += (i ? ", " : " ") + EntryName(bookDB, (*problems)[i]);
  std::fprintf(call.out, "%s\n", problems && !problems->empty() ? line.c_str() : (line + " none").c_str());
  QRString summary;
  inventory->GetTransparencySummary(&summary);
  std::fprintf(call.out, "%s\n", Text(summary).c_str());
  // Reported after the lists because the documents that did open are in them. It takes precedence
  // over the clean test, since a partial inventory can't vouch for the whole book.
  if (result != kSuccess) {
    std::fprintf(call.err, "quill: %s: a document of the book could not be opened; it is not in the lists\n",
                 Shown(path.string()).c_str());
    return kExitInput;
  }
  return inventory->IsAllClean() ? kExitOk : kExitProblems;
}

}  // namespace quill
