// The document model's host-internal API: building a document from a checked .qdoc file, describing
// it back, writing it, the lifecycle of documents (new, open, save, save as, save a copy, close) with
// the host's document signals and document-list notifications, and shared queries. Not part of
// host/include: the plug-in reads documents through their interfaces.
//
// Lifecycle order, as responders and observers see it (all on the caller's thread):
//   new:        the document is built; signal kNewDocumentSignal (3595, data 3614 and 3606); it joins
//               the application's document list and becomes active; kDocumentCreatedMessage (3588) on
//               kDocumentListProtocol of the application's subject; signal kDocPageRangeSignal (3596).
//   open:       the file is read and checked whole; the document is built; kOpenDocumentSignal (3598);
//               the list and kDocumentOpenedMessage (3589), or kDocumentOpenedInteractiveMessage (65555)
//               for a document opened on behalf of a book; no kDocPageRangeSignal: the page range
//               stored in the document's options is kept as saved (after any plug-in data conversion).
//   save:       kBeforeSaveDocSignal (3600); the file is written (a temporary file renamed over it);
//               kDocSavedSignal (3601).
//   save as:    kBeforeSaveAsDocSignal (3602); written to the new file, which becomes the document's;
//               kDocSavedAsSignal (3603).
//   save a copy: written to the other file, the document keeps its own; kDocSavedACopySignal (3604).
//   close:      kBeforeCloseDocSignal (3609), kCloseDocumentSignal (3610); the document leaves the
//               list; kDocumentClosedMessage (3590) while its database is still open; the database
//               closes (nothing is saved).
// Each step runs as a command (kNewDocCmdBoss ...) whose item list names the document's root, not
// undoable; the notifications carry that command as `changedBy`. Signals are sent after the command
// has run, so responders may process undoable commands of their own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "host/ErrorCode.h"
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/QLFile.h"
#include "host/QRMatrix.h"
#include "host/UID.h"

class IDocument;
class IDocumentPrefs;

namespace hostkernel {
struct DefinitionSet;
}

namespace hostdoc {

// The overridden document preference (IOverriddenDocPrefs on the document's workspace); the file
// keeps it in its preferences, never as an add-in stream.
constexpr ImplementationID kOverriddenDocPrefsImpl{70575};

struct [[nodiscard]] DocStatus {
  DocStatus() = default;
  DocStatus(ErrorCode c, std::string m) : code(c), message(std::move(m)) {}

  ErrorCode code = kSuccess;
  std::string message;
  // On success, what the caller may want to show: e.g. data of plug-ins that are not loaded, kept
  // as it is ("/pluginObjects/0/class: class 81234 is defined by no loaded plug-in ...").
  std::vector<std::string> warnings;
  bool ok() const { return code == kSuccess; }
};

// Checks what only a running session can tell (plug-in classes and implementations, links, fonts)
// and builds a new database of the document, reading every plug-in stream and checking that it reads
// back whole. Nothing is left behind on failure. Data of classes and implementations that nothing
// loaded defines is kept as it is (saved back byte for byte), each named in a warning.
DocStatus BuildDocument(const qdoc::DocumentFile& file, const std::string& name, IDataBase** out);
// The same from a description that is not needed afterwards: its stories and the page items of its
// spreads are let go as they are built (the rest of it stays), so that the open of a large document
// holds the description and the model together only in part.
DocStatus BuildDocument(qdoc::DocumentFile&& file, const std::string& name, IDataBase** out);
// The document as file data: host objects with their UIDs, plug-in objects and add-ins as their streams.
// With `writtenFor`, relative link paths are re-expressed for a file written there.
qdoc::DocumentFile DescribeDocument(IDataBase* db, const std::filesystem::path* writtenFor = nullptr);
// Writes the description to `file` through a temporary file beside it.
DocStatus WriteDocumentFileTo(IDataBase* db, const std::filesystem::path& file);

enum class OpenMode { kNormal, kInteractive };

// A new untitled document ("Untitled-N") from `from` (the defaults of an empty file when nil).
DocStatus NewDocument(const qdoc::DocumentFile* from, IDocument** out);
// Opens a .qdoc file; a file already open answers its document again (new reference, no signals).
DocStatus OpenDocument(const QLFile& file, OpenMode mode, IDocument** out);
DocStatus SaveDocument(IDocument* doc);
DocStatus SaveDocumentAs(IDocument* doc, const QLFile& file);
DocStatus SaveACopy(IDocument* doc, const QLFile& file);
// The caller's references to the document must not be used for document work afterwards.
DocStatus CloseDocument(IDocument* doc);
// Closes every open document (quill and tests at the end).
void CloseAllDocuments();

// Sends kDocPageRangeSignal for the document (after pages were added or removed).
void SendPageRangeSignal(IDataBase* db);

// ---- shared queries -------------------------------------------------------------------------------
std::vector<UID> AllPages(IDataBase* db);
std::vector<UID> ProcessInks(IDataBase* db);
IDocumentPrefs* QueryDocumentPrefs(IDataBase* db);
template <class I>
I* QueryDocWorkspaceInterface(IDataBase* db);
enum class PageNaming { kDocument, kSection, kAbsolute };
bool PageNameOf(IDataBase* db, UID page, PageNaming naming, bool withSectionPrefix, std::string* out);
std::string PageListNameOf(IDataBase* db, const std::vector<UID>& pages,
                           PageNaming naming = PageNaming::kDocument, bool withSectionPrefix = true,
                           bool joinRuns = true);
UID SpreadOf(IDataBase* db, UID obj);
UID LayerOf(IDataBase* db, UID obj);
QRMatrix InnerToPasteboard(IDataBase* db, UID obj);

// Items anchored in text (inlines, kInlineBoss) stand where their story is composed, which the text
// area knows: where an inline stands (the text frame it is set in, and the matrix from its inner
// space to the frame's), and the inlines set in a text frame. The walks above and the drawing go
// through an inline to its frame. Set by the text area when it is defined.
struct InlinePlacement {
  UID frame;
  QRMatrix toFrame;
};
using InlinePlacer = std::optional<InlinePlacement> (*)(IDataBase* db, UID inlineItem);
using FrameInlines = std::vector<UID> (*)(IDataBase* db, UID frame);
void SetInlineHooks(InlinePlacer placer, FrameInlines inlines);
std::optional<InlinePlacement> PlaceInline(IDataBase* db, UID inlineItem);
std::vector<UID> InlinesOfFrame(IDataBase* db, UID frame);

// The classes of the lifecycle, the signal data, the utilities and the document list.
void AddDocumentServiceDefinitions(hostkernel::DefinitionSet& set);

}  // namespace hostdoc

#include "document/DocumentModel.inl"
