// `quill open FILE`: opens a document (.qdoc) or a book (.qbook) and prints a one-screen summary:
// pages, layers, items, links with their states as the files are now, fonts, and the text (stories,
// overset frames, tables).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Command.h"
#include "Console.h"
#include "PlacedFileFacts.h"
#include "ExitStatus.h"
#include "TextSummary.h"
#include "book/BookModel.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "font/FontModel.h"
#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IBookContentMgr.h"
#include "host/IBookPaginationOptions.h"
#include "host/IDataBase.h"
#include "host/IDocLinkQuery.h"
#include "host/IDocument.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/IMissingFontList.h"
#include "host/InterfacePtr.h"
#include "link/Link.h"

namespace quill {
namespace {

// Shortens the instantiate-and-cast step by taking the interface ID from the type itself. A null
// result becomes an empty pointer, which callers test before use.
template <class I>
InterfacePtr<I> Instantiate(IDataBase* db, UID uid) {
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, I::kDefaultIID)));
}

// The word shown for a link: what a user would call its state.
std::string LinkStateWord(const ILink* link, const ILinkResource* res) {
  // The resource is asked before the link: if the file is missing or can't be reached, that
  // decides the word whatever the link's own status says. Only when the resource raises nothing
  // does the status choose between modified, embedded, missing and normal. A link without a
  // resource counts as missing.
  if (!link || !res) return "missing";
  switch (res->GetState()) {
    case ILinkResource::kMissing:
      return "missing";
    case ILinkResource::kUnresolvable:
      return "unresolvable";
    case ILinkResource::kInaccessible:
      return "inaccessible";
    case ILinkResource::kUnknown:
      return "unchecked";
    default:
      break;
  }
  switch (link->GetStatus()) {
    case ILink::kLinkOutOfDate:
      return "modified";
    case ILink::kLinkEmbedded:
      return "embedded";
    case ILink::kLinkMissing:
      return "missing";
    default:
      return "normal";
  }
}

// Walks the tree depth first and counts a parent as well as its children, so an item holding two
// others adds 3 to the total. Counts are added to what the caller passes in, which lets one map
// gather several spreads.
void CountItems(const std::vector<qdoc::Item>& items, std::map<std::string, int>* kinds, int* total) {
  for (const qdoc::Item& item : items) {
    ++(*kinds)[std::string(qdoc::ItemKindName(item.kind))];
    ++*total;
    CountItems(item.children, kinds, total);
  }
}

// "1 missing, 2 normal": each count with its word, in the words' order.
std::string Tally(const std::map<std::string, int>& counts) {
  // A std::map keeps its keys sorted, so the words come out alphabetically and the output does not
  // depend on the order of counting. An empty map gives an empty string, and callers then leave
  // out the brackets.
  std::string tally;
  for (const auto& [word, n] : counts) tally += (tally.empty() ? "" : ", ") + std::to_string(n) + " " + word;
  return tally;
}

// Counts pages on ordinary spreads only. Pages of masters are reported apart, in the masters line.
size_t PageCount(const qdoc::DocumentFile& file) {
  size_t pages = 0;
  for (const qdoc::Spread& s : file.spreads) pages += s.pages.size();
  return pages;
}

// The list of missing fonts hangs on the root object of the database. A document without that
// interface counts as having none missing.
int32 MissingFontCount(IDataBase* db) {
  InterfacePtr<IMissingFontList> missing = Instantiate<IMissingFontList>(db, db->GetRootUID());
  return missing ? missing->GetMissingFontCount(0) : 0;
}

// Links come back in document order, which is the order PrintLinks lists them in. Without the
// query interface the result is empty.
std::vector<UID> DocumentLinks(IDataBase* db) {
  InterfacePtr<IDocLinkQuery> query = Instantiate<IDocLinkQuery>(db, db->GetRootUID());
  std::vector<UID> links;
  if (query) query->QueryLinks(LinkQuery{}, &links, IDocLinkQuery::kInDocumentOrder);
  return links;
}

// "3 (1 missing, 2 normal)": the links of a document counted by their states now.
std::string LinkTally(IDataBase* db, const std::vector<UID>& links) {
  std::map<std::string, int> states;
  // Every UID is counted, also one whose link or resource can't be instantiated; that one goes
  // under "missing". The states therefore add up to the number in front of the brackets.
  for (UID uid : links) {
    InterfacePtr<ILink> link = Instantiate<ILink>(db, uid);
    InterfacePtr<ILinkResource> res = link ? Instantiate<ILinkResource>(db, link->GetResourceUID()) : nullptr;
    ++states[LinkStateWord(link.get(), res.get())];
  }
  const std::string tally = Tally(states);
  return std::to_string(links.size()) + (tally.empty() ? "" : " (" + tally + ")");
}

void PrintLinks(std::FILE* out, IDataBase* db) {
  std::vector<UID> links = DocumentLinks(db);
  std::fprintf(out, "links: %s\n", LinkTally(db, links).c_str());
  for (UID uid : links) {
    InterfacePtr<ILink> link = Instantiate<ILink>(db, uid);
    if (!link) continue;
    InterfacePtr<ILinkResource> res = Instantiate<ILinkResource>(db, link->GetResourceUID());
    if (!res) continue;
    // A link that has a parent link is indented two more columns than a top-level one, and its
    // placed-file facts are shifted in the same way.
    const char* indent = link->GetParentLink().IsValid() ? "    " : "  ";
    // The address as the document writes it: a path relative to the document, or the URL.
    std::string where =
        res->GetAccessKind() == ILinkResource::kEmbeddedAccess ? "(embedded)" : Shown(res->GetPathAsWritten());
    // Why a file that is there cannot be used ("is a FIFO"); a file that is not there is just missing.
    if (const FileReader::Failure f = hostlink::AsImpl(res.get())->GetFileFailure();
        f && f.fault != FileReader::Fault::kMissing)
      where += " (" + FileReader::Reason(f) + ")";
    std::string type = Shown(res->GetFileType().GetUTF8String());
    // State and type are padded to fixed widths so that the addresses line up. An empty type shows
    // as "-" to keep its column filled.
    std::fprintf(out, "%s%-13s %-26s %s\n", indent, LinkStateWord(link.get(), res.get()).c_str(),
                 type.empty() ? "-" : type.c_str(), where.c_str());
    PrintPlacedFileFacts(out, db, uid, link->GetParentLink().IsValid() ? "        " : "      ");
  }
}

void PrintFonts(std::FILE* out, IDataBase* db, const qdoc::DocumentFile& file) {
  // The total comes from the document's description and the missing count from the database, so
  // they are two separate sources. The bracket appears only when something is missing.
  const int32 missingCount = MissingFontCount(db);
  std::fprintf(out, "fonts: %zu", file.fonts.size());
  if (missingCount) std::fprintf(out, " (%d missing)", missingCount);
  std::fprintf(out, "\n");
  for (const qdoc::Font& f : file.fonts) std::fprintf(out, "%s\n", FontLine(f).c_str());
}

void PrintDocument(std::FILE* out, IDocument* doc, const std::filesystem::path& path) {
  IDataBase* db = doc->GetDocDataBase();
  // The description is built once and shared by the sections below. Links, working profiles and
  // missing fonts are read from the database, so both are passed on.
  qdoc::DocumentFile file = hostdoc::DescribeDocument(db);
  QRString name;
  doc->GetName(&name);
  std::fprintf(out, "document: %s (%s)\n", Shown(name.GetUTF8String()).c_str(), Shown(path.string()).c_str());
  const qdoc::Preferences& p = file.preferences;
  std::fprintf(out, "page size: %s x %s pt%s\n", ShortNumber(p.pageWidth).c_str(), ShortNumber(p.pageHeight).c_str(),
               p.facingPages ? ", facing pages" : "");

  const size_t pages = PageCount(file);
  std::fprintf(out, "pages: %zu in %zu spread%s\n", pages, file.spreads.size(),
               file.spreads.size() == 1 ? "" : "s");
  std::string masters;
  for (const qdoc::MasterSpread& m : file.masters)
    masters += (masters.empty() ? "" : ", ") + Shown(m.name) + " (" + std::to_string(m.pages.size()) + " pages)";
  std::fprintf(out, "masters: %zu%s%s\n", file.masters.size(), masters.empty() ? "" : ": ", masters.c_str());

  std::string layers;
  for (const qdoc::Layer& l : file.layers) {
    std::string flags;
    if (!l.visible) flags += ", hidden";
    if (!l.printable) flags += ", non-printing";
    if (l.locked) flags += ", locked";
    // Each flag was added with a leading ", ", and substr(2) drops the first one: ", hidden,
    // locked" becomes "hidden, locked". The call is made only when flags is not empty, as
    // substr(2) on an empty string would throw.
    layers += (layers.empty() ? "" : ", ") + Shown(l.name) + (flags.empty() ? "" : " (" + flags.substr(2) + ")");
  }
  std::fprintf(out, "layers: %zu: %s\n", file.layers.size(), layers.c_str());

  std::map<std::string, int> kinds;
  int total = 0;
  for (const qdoc::Spread& s : file.spreads) CountItems(s.items, &kinds, &total);
  // Masters are counted into a map and total of their own, so their items don't raise the figures
  // for the spreads. Only the total is printed for them.
  std::map<std::string, int> masterKinds;
  int masterTotal = 0;
  for (const qdoc::MasterSpread& m : file.masters) CountItems(m.items, &masterKinds, &masterTotal);
  const std::string tally = Tally(kinds);
  std::fprintf(out, "items: %d on spreads%s%s%s, %d on masters\n", total, tally.empty() ? "" : " (",
               tally.c_str(), tally.empty() ? "" : ")", masterTotal);
  PrintLinks(out, db);
  PrintWorkingProfiles(out, db);
  PrintFonts(out, db, file);
  PrintTextSummary(out, db, file);
}

// Opens, prints and closes again. The status message is printed only on failure; after a success
// the load warnings are given before the summary.
int OpenDocumentFile(Invocation& call, const std::filesystem::path& path) {
  IDocument* opened = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(path), hostdoc::OpenMode::kNormal, &opened);
  // Wrapped before the status is tested, so the early return also lets go of whatever was opened.
  InterfacePtr<IDocument> doc(opened);
  if (!st.ok() || !doc) {
    std::fprintf(call.err, "quill: %s\n", ShownMessage(st.message).c_str());
    return kExitInput;
  }
  PrintLoadWarnings(call, st);
  PrintDocument(call.out, doc.get(), path);
  (void)hostdoc::CloseDocument(doc.get());
  return kExitOk;
}

// Anything that is not missing, modified or open reads as "closed", the plain state of a chapter.
const char* EntryStatusWord(int32 status) {
  switch (status) {
    case IBookContentEntry::kEntryMissing:
      return "missing";
    case IBookContentEntry::kEntryModified:
      return "modified";
    case IBookContentEntry::kEntryOpen:
      return "open";
    default:
      return "closed";
  }
}

const char* PaginationWord(IBookPaginationOptions::Pagination p) {
  switch (p) {
    case IBookPaginationOptions::kContinueOnNextOdd:
      return "next odd page";
    case IBookPaginationOptions::kContinueOnNextEven:
      return "next even page";
    default:
      return "continue";
  }
}

// Lists each chapter by opening it for a moment, so its pages, links and fonts are counted as they
// are now. A chapter that fails gets its reason on its own line and the loop goes on; the command
// still returns kExitOk, since only a failure to open the book itself gives an input error.
int OpenBookFile(Invocation& call, const std::filesystem::path& path) {
  IBookContent* opened = nullptr;
  hostbook::BookStatus st = hostbook::OpenBook(QLFile(path), &opened);
  InterfacePtr<IBookContent> book(opened);
  if (!st.ok() || !book) {
    std::fprintf(call.err, "quill: %s\n", ShownMessage(st.message).c_str());
    return kExitInput;
  }
  IDataBase* db = ::GetDataBase(book.get());
  InterfacePtr<IBookContentMgr> mgr(
      static_cast<IBookContentMgr*>(book->QueryInterface(IBookContentMgr::kDefaultIID)));
  InterfacePtr<IBookPaginationOptions> pages(
      static_cast<IBookPaginationOptions*>(book->QueryInterface(IBookPaginationOptions::kDefaultIID)));
  // Without a content manager the count is 0. The loop below relies on that, since it uses mgr
  // without testing it again.
  int32 count = mgr ? mgr->GetEntryCount() : 0;
  std::fprintf(call.out, "book: %s (%s)\n", Shown(book->GetBookName().GetUTF8String()).c_str(),
               Shown(path.string()).c_str());
  std::fprintf(call.out, "pagination: %s%s\n", pages ? PaginationWord(pages->GetPagination()) : "continue",
               pages && pages->GetInsertBlankPage() ? ", blank pages inserted" : "");
  std::fprintf(call.out, "documents: %d\n", count);
  const hostbook::BookSpec spec = hostbook::DescribeBook(book.get());
  for (int32 i = 0; i < count; ++i) {
    UID uid = mgr->GetEntryUID(i);
    InterfacePtr<IBookContentEntry> entry = Instantiate<IBookContentEntry>(db, uid);
    if (!entry) continue;
    QLFile file;
    entry->GetEntryFile(&file);
    // Read before the chapter is opened below. The value from this moment decides later whether
    // the chapter is closed again.
    int32 status = entry->GetStatus();
    std::string detail;
    // A chapter that is not there is just missing; one that is there but cannot be read says why.
    const FileReader::Failure unreadable = InputFileFailure(file.GetPath());
    // Faults other than a missing file are explained here and the chapter is not opened. When the
    // entry itself reads as missing, the reason stands alone; otherwise "cannot be read: " goes
    // before it, so that it doesn't contradict a word such as "closed".
    if (unreadable && unreadable.fault != FileReader::Fault::kMissing) {
      detail = status == IBookContentEntry::kEntryMissing ? FileReader::Reason(unreadable)
                                                          : "cannot be read: " + FileReader::Reason(unreadable);
    } else if (status != IBookContentEntry::kEntryMissing) {
      // Reached when the entry isn't marked missing. A file that has vanished although its entry
      // says otherwise also comes here, and the open then supplies the message.
      IDocument* d = nullptr;
      hostdoc::DocStatus ds = hostdoc::OpenDocument(file, hostdoc::OpenMode::kInteractive, &d);
      InterfacePtr<IDocument> doc(d);
      if (ds.ok() && doc) {
        IDataBase* docDB = doc->GetDocDataBase();
        qdoc::DocumentFile described = hostdoc::DescribeDocument(docDB);
        const int32 missingFonts = MissingFontCount(docDB);
        detail = std::to_string(PageCount(described)) + " pages, links " +
                 LinkTally(docDB, DocumentLinks(docDB)) + ", " + std::to_string(described.fonts.size()) +
                 (described.fonts.size() == 1 ? " font" : " fonts") +
                 (missingFonts ? " (" + std::to_string(missingFonts) + " missing)" : "");
        // A chapter that was open before the command looked at it is left open; only those opened
        // here for counting are closed. The description and tallies are finished by then, so
        // nothing below needs the document.
        if (status != IBookContentEntry::kEntryOpen) (void)hostdoc::CloseDocument(doc.get());
      } else {
        detail = "cannot be opened: " + ShownMessage(ds.message);
      }
    }
    // Prefers the path as the book's description gives it, matched by position, and falls back to
    // the resolved path when the description has fewer documents than the manager has entries.
    std::string written =
        size_t(i) < spec.documents.size() ? spec.documents[size_t(i)].path : file.GetPathString();
    // Numbered from 1 for the reader. A full line looks like "1. closed    ch1.qdoc: 12 pages,
    // links 3 (1 missing, 2 normal), 2 fonts"; with no detail the colon is left out.
    std::fprintf(call.out, "  %d. %-9s %s%s%s\n", i + 1, EntryStatusWord(status), Shown(written).c_str(),
                 detail.empty() ? "" : ": ", detail.c_str());
  }
  (void)hostbook::CloseBook(book.get());
  return kExitOk;
}

// The input file is checked once for both kinds, and then the path goes to the book or the
// document routine, each of which opens and closes its own file.
int RunOpen(Invocation& call) {
  const std::filesystem::path path = call.parsed.operands[0];
  if (!CheckInputFile(call, path)) return kExitInput;
  if (IsBookFile(path)) return OpenBookFile(call, path);
  return OpenDocumentFile(call, path);
}

// The plug-in is loaded, so that a document carrying its data opens as in the real host; without
// it a document without such data still opens.
const CommandRegistration gOpen{{.name = "open",
                                 .usage = "FILE",
                                 .summary = "open a document (.qdoc) or book (.qbook) and summarise it",
                                 .needsHost = NeedsHost::kPlugInOptional,
                                 .run = &RunOpen,
                                 .minOperands = 1,
                                 .maxOperands = 1,
                                 .tooFew = "open needs a document or book file",
                                 .tooMany = "open takes one document or book file"}};

}  // namespace
}  // namespace quill
