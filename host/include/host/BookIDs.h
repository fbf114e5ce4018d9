// Numbers of the book area: classes, commands, their data interfaces, protocols and messages.
#pragma once

#include "host/IDs.h"

// The book boss is the root of each book's database; an entry boss stands for one of its documents.
constexpr ClassID kBookBoss{65537};
constexpr ClassID kBookContentBoss{65570};

// Commands on books.
constexpr ClassID kOpenBookCmdBoss{65541};
constexpr ClassID kCloseBookCmdBoss{65544};
constexpr ClassID kSetBookContentFileCmdBoss{65551};
constexpr ClassID kSaveBookCopyCmdBoss{65566};
// Adding documents to a book and removing them.
constexpr ClassID kAddBookContentCmdBoss{65572};
constexpr ClassID kRemoveBookContentCmdBoss{65573};
// The command ITargetFileUtils::CreateOpenDocumentCommand makes (it opens a document file).
constexpr ClassID kOpenDocumentFileCmdBoss{65571};

// Data of the book commands. Each is one of the standard command data interfaces under its own ID:
//   kOpenBookCmdBoss          kOpenBookCmdDataIID (IStringData): the .qbook file's path.
//   kCloseBookCmdBoss         the item list names the books; kCloseBookCmdDataIID (IIntData): 1 saves
//                             each book to its file first, 0 closes without saving.
//   kSaveBookCopyCmdBoss      the item list names the book; kCommandFileDataIID (IStringData): the
//                             copy's path. The book keeps its own file.
//   kSetBookContentFileCmdBoss kCommandItemListIID (IUIDData): the entry; kCommandFileDataIID
//                             (IStringData): the entry's new document file; kCommandPathDataIID
//                             (IStringData): the book file the entry is kept in, which must be the
//                             book's own (empty: the book's own). The book's file is written at once,
//                             so the entry stays when the book is then closed without saving; a file
//                             that cannot be written fails the command and the entry is unchanged.
//                             Not undoable.
//   kAddBookContentCmdBoss    the item list names the book; kCommandFileDataIID (IStringData): the
//                             document file to add; kCommandIntDataIID (IIntData): the position
//                             (-1 or past the end: at the end). A file the book already lists is
//                             refused.
//   kRemoveBookContentCmdBoss the item list names the entries to remove.
// After kOpenBookCmdBoss the item list names the opened book's root. Adding tells the book's subject
// kBookEntriesChangedMessage with the item list naming the new entry, removing tells it
// kBookEntriesRemovedMessage; both then tell the session's subject kBookContentChangedMessage with the
// item list naming the book (the command's item list names the book afterwards).
constexpr IID kOpenBookCmdDataIID{65543};
constexpr IID kCloseBookCmdDataIID{65552};
constexpr IID kCommandFileDataIID{3587};
constexpr IID kCommandPathDataIID{4103};
// The book utility (document lists of a book), on the utilities boss: host/IBookUtils.h.

// On the book's subject: its entries were added, changed (a file set) or removed.
constexpr IID kBookProtocol{65567};
constexpr MessageID kBookEntriesChangedMessage{65545};
constexpr MessageID kBookEntriesRemovedMessage{65546};
constexpr MessageID kBookEntryChangedMessage{65551};
// On the session's subject: a book's list of documents changed (the command's item list names the book).
constexpr IID kBookContentProtocol{65541};
constexpr MessageID kBookContentChangedMessage{65544};
