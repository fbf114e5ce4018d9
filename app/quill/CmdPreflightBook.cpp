// The book form of `quill preflight`: runs the plug-in's book preflight over every document of a book
// (with a progress bar on standard error while it is a terminal; Ctrl-C cancels) and prints the book's
// aggregated results, one section per document, with what kept a document from being checked.
#include "CmdPreflightBook.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/FileTypeRegistry.h"
#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IBookContentMgr.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "host/WFileUtility.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"

namespace quill {
namespace {

constexpr std::string_view kIndentStep = "  ";
constexpr int32 kProgressSteps = 100;

using State = PreflightBookContentState;

// The text as a user reads it: keys through the string tables, everything else as it is.
std::string Shown(QRString text) {
  text.Translate();
  return text.GetUTF8String();
}

// The stored name of the session profile the user named, by its stored name or as it is shown;
// nothing when the session has none of that name.
std::optional<QRString> SessionProfileName(IPreflightUtils* hub, const std::string& name) {
  InterfacePtr<IPreflightProfileManager> profiles(hub->QueryProfileManager(nullptr));
  for (int32 i = 0; profiles && i < profiles->GetProfileCount(); ++i) {
    InterfacePtr<IPreflightProfile> p(profiles->QueryNthProfile(i));
    if (!p) continue;
    const QRString stored = p->GetName();
    if (stored.GetUTF8String() == name || Shown(stored) == name) return stored;
  }
  return std::nullopt;
}

// What the book is checked with: the session's layers, pasteboard and non-printing choices, as an
// opened document takes them, and the named session profile or each document's own.
InterfacePtr<IPreflightBookOptions> MakeOptions(IPreflightUtils* hub,
                                                const std::optional<QRString>& profile) {
  InterfacePtr<IPreflightBookOptions> options(hub->CreateBookOptionsCopy(nullptr));
  InterfacePtr<IPreflightOptions> session(hub->QueryPreflightOptions(nullptr));
  if (!options) return options;
  options->SetFlagA(kTrue);
  if (session) {
    options->SetModeA(session->GetScope());
    options->SetFlagB(session->GetOptionPB());
    options->SetFlagC(session->GetOptionNp());
  }
  if (profile) {
    options->SetModeB(int32(PreflightBookProfileMode::kBookProfile));
    options->SetProfileName(*profile);
  } else {
    options->SetModeB(int32(PreflightBookProfileMode::kDocumentProfile));
  }
  return options;
}

// Why a document of the book could not be opened, as the host says it.
std::string OpenFailure(IBookContentEntry* entry) {
  QLFile file;
  if (!entry || !entry->GetEntryFile(&file)) return "the book names no file for it";
  if (entry->GetStatus() == IBookContentEntry::kEntryMissing)
    return file.GetPathString() + ": the file is missing";
  IDocument* raw = nullptr;
  const hostdoc::DocStatus st = hostdoc::OpenDocument(file, hostdoc::OpenMode::kInteractive, &raw);
  InterfacePtr<IDocument> document(raw);
  if (!st.ok()) return st.message;
  if (document) (void)hostdoc::CloseDocument(document.get());
  return file.GetPathString() + ": the document could not be opened";
}

struct Counts {
  int problems = 0;
  // Documents that could not be opened, that could not be checked, that a cancel skipped.
  int unopened = 0;
  int failed = 0;
  int skipped = 0;
  int Unchecked() const { return unopened + failed + skipped; }
};

// One line per node below `node`, children indented below their parent; counts the object nodes.
void PrintChildren(std::FILE* out, IPreflightAggregatedResults* tree, IPreflightObjectModel* model,
                   uint32 node, const std::string& indent, int* problems) {
  for (uint32 child = tree->GetFirstChild(node); child != 0; child = tree->GetNextSibling(child)) {
    InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(child));
    InterfacePtr<IPreflightResultNodeData> data(info.get(), kPreflightResultNodeDataIID);
    std::string deeper = indent;
    if (info) {
      std::string line = Shown(info->GetName());
      if (info->GetKind() == uint32(PreflightResultNodeKind::kObject)) {
        ++*problems;
        QRString page;
        if (model && data) model->GetObjectPageString(&page, data->GetObjectID());
        if (const std::string where = Shown(page); !where.empty()) line += " (page " + where + ")";
      }
      std::fprintf(out, "%s%s\n", indent.c_str(), line.c_str());
      deeper += kIndentStep;
      ZorpVector<QRStringPair> lines;
      info->GetInfoList(lines);
      for (const QRStringPair& pair : lines)
        std::fprintf(out, "%s%s: %s\n", deeper.c_str(), Shown(pair.Key()).c_str(),
                     Shown(pair.Value()).c_str());
    }
    PrintChildren(out, tree, model, child, deeper, problems);
  }
}

// The position in the run's list that a document node stands for: its location text, which leads its
// display name ("3:Document ...").
std::optional<int32> ContentPosition(IPreflightResultNodeInfo* info) {
  const std::string display = info->GetDisplayName().GetUTF8String();
  const size_t colon = display.find(':');
  if (colon == 0 || colon == std::string::npos) return std::nullopt;
  int32 position = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (display[i] < '0' || display[i] > '9') return std::nullopt;
    position = position * 10 + (display[i] - '0');
  }
  return position;
}

// Each document's section: its node with its lines, what kept it from being checked, its results.
Counts PrintBookResults(Invocation& call, IPreflightUtils* hub, IPreflightBookData* data,
                        const UIDList& contents, const std::string& bookName, bool cancelled) {
  Counts counts;
  InterfacePtr<IPreflightAggregatedResults> tree(data->BuildResultNodes(&contents));
  InterfacePtr<IPreflightObjectModel> model(hub->QueryObjectModel());
  if (!tree) return counts;
  IDataBase* bookDB = contents.GetDataBase();
  for (uint32 node = tree->GetFirstChild(tree->GetRootNode()); node != 0; node = tree->GetNextSibling(node)) {
    InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(node));
    if (!info) continue;
    std::fprintf(call.out, "%s\n", Shown(info->GetName()).c_str());
    const std::string indent(kIndentStep);
    ZorpVector<QRStringPair> lines;
    info->GetInfoList(lines);
    for (const QRStringPair& pair : lines)
      std::fprintf(call.out, "%s%s: %s\n", indent.c_str(), Shown(pair.Key()).c_str(),
                   Shown(pair.Value()).c_str());
    const std::optional<int32> position = ContentPosition(info);
    const UID content = position ? contents.At(*position) : kInvalidUID;
    InterfacePtr<IPreflightBookContentData> record(data->GetProcessData(content));
    const State state = record ? State(record->GetState()) : State::kFailed;
    InterfacePtr<IBookContentEntry> entry(
        bookDB && content.IsValid()
            ? static_cast<IBookContentEntry*>(bookDB->Instantiate(content, kBookContentEntryIID))
            : nullptr);
    const std::string entryName = entry ? Shown(entry->GetEntryName()) : std::string("?");
    if (state == State::kCannotOpen) {
      const std::string why = OpenFailure(entry);
      std::fprintf(call.out, "%scould not be opened\n", indent.c_str());
      std::fprintf(call.err, "quill: %s: %s: could not be opened: %s\n", bookName.c_str(), entryName.c_str(),
                   why.c_str());
      ++counts.unopened;
      continue;
    }
    if (state != State::kComplete && cancelled) {
      std::fprintf(call.out, "%snot checked (cancelled)\n", indent.c_str());
      ++counts.skipped;
      continue;
    }
    if (state != State::kComplete) {
      std::fprintf(call.out, "%scould not be checked\n", indent.c_str());
      std::fprintf(call.err, "quill: %s: %s: could not be checked (no profile to check it with)\n",
                   bookName.c_str(), entryName.c_str());
      ++counts.failed;
      continue;
    }
    int found = 0;
    PrintChildren(call.out, tree, model, node, indent, &found);
    if (found == 0) std::fprintf(call.out, "%snothing found\n", indent.c_str());
    counts.problems += found;
  }
  return counts;
}

}  // namespace

bool IsBookFile(const std::filesystem::path& file) {
  QRString extension = WFileUtility::GetExtension(QLFile(file));
  extension.ToLower();
  for (const QRString& known :
       FileTypeRegistry::GetAllFileExtension(kBookFileTypeID, FileTypeRegistry::kEveryExtension))
    if (extension == known) return true;
  return false;
}

int RunBookPreflight(Invocation& call, const std::filesystem::path& path, const std::string* profile) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
  if (!hub || !books) {
    std::fprintf(call.err, "quill: the preflight plug-in is not loaded\n");
    return kExitInput;
  }
  std::optional<QRString> profileName;
  if (profile) {
    profileName = SessionProfileName(hub, *profile);
    if (!profileName)
      return UsageError(call, "preflight", "no profile named \"" + *profile + "\" in the session");
  }

  IBookContent* opened = nullptr;
  const hostbook::BookStatus st = hostbook::OpenBook(QLFile(path), &opened);
  if (!st.ok() || !opened) {
    if (opened) opened->Release();
    std::fprintf(call.err, "quill: %s\n", st.message.c_str());
    return kExitInput;
  }
  // The book's database holds the book; quill's own reference goes at once, so that nothing of the
  // book outlives its database. The book closes on every way out, before the host shuts down; the
  // documents the run opened are closed by the run.
  IBookContent* book = opened;
  book->Release();
  struct Closer {
    IBookContent* book;
    ~Closer() { (void)hostbook::CloseBook(book); }
  } closer{book};

  InterfacePtr<IBookContentMgr> entries(book, kBookContentMgrIID);
  UIDList contents(::GetDataBase(book));
  for (int32 i = 0; entries && i < entries->GetEntryCount(); ++i) contents.Append(entries->GetEntryUID(i));
  InterfacePtr<IPreflightBookOptions> options = MakeOptions(hub, profileName);
  if (!options) {
    std::fprintf(call.err, "quill: the book's preflight options cannot be made\n");
    return kExitInput;
  }

  bool cancelled = false;
  InterfacePtr<IPreflightBookData> data;
  {
    RangeProgressBar bar(QRString("Book preflight"), 0, kProgressSteps, kTrue);
    data.reset(books->RunBookPreflight(book, contents, options, &bar));
    cancelled = bar.WasCancelled(kFalse) != kFalse;
  }
  if (!data) {
    std::fprintf(call.err, "quill: %s: the book cannot be preflighted\n", path.string().c_str());
    return kExitInput;
  }

  const std::string bookName = Shown(book->GetBookName());
  std::fprintf(call.out, "%s: book \"%s\", %d document%s, profile %s\n", path.filename().string().c_str(),
               bookName.c_str(), contents.Length(), contents.Length() == 1 ? "" : "s",
               profileName ? ("\"" + Shown(*profileName) + "\"").c_str() : "of each document");
  const Counts counts = PrintBookResults(call, hub, data, contents, bookName, cancelled);
  std::fprintf(call.out, "%d problem%s found", counts.problems, counts.problems == 1 ? "" : "s");
  if (const int unchecked = counts.Unchecked(); unchecked > 0)
    std::fprintf(call.out, "; %d document%s not checked", unchecked, unchecked == 1 ? "" : "s");
  std::fprintf(call.out, "\n");
  if (cancelled)
    std::fprintf(call.err, "quill: %s: preflight was cancelled; the results above are partial\n",
                 path.string().c_str());
  // A document that could not be read is an input fault whatever else happened; a cancelled run is
  // partial and never counts as a clean one.
  if (counts.unopened > 0 || counts.failed > 0) return kExitInput;
  if (cancelled) return kExitProblems;
  return counts.problems > 0 ? kExitProblems : kExitOk;
}

}  // namespace quill
