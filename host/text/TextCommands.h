// Edits of text for live use: each an undoable host command (kTextCommandBoss) that changes the
// story's fields with before-images and tells the document's observers, as the document's other
// edit commands do. Host-internal (quill, tests, examples).
//
// What each sends after it has run (D is the document's subject; `changedBy` is the command, whose
// item list holds the text frames the story runs through):
//   insert, delete, attributes, styles   D, protocol 5837 (a frame's text changed), then D, protocol
//                                        568 (the story list: a story changed); a delete that
//                                        removed tracked changes also D, protocol 42026
//   frame columns, frame's story         D, protocol 5837 with the frame, then (story) D, protocol 568
// Undo and redo restore the before-images and send nothing themselves; the composition notices the
// story or the frame changed and composes it again.
#pragma once

#include <optional>
#include <string>

#include "host/ErrorCode.h"
#include "host/UID.h"
#include "text/TextAttributeTable.h"

namespace hosttext {

constexpr IID kFrameTextChangedProtocol{5837};
constexpr IID kStoryListChangedProtocol{568};
constexpr IID kTrackedChangesProtocol{42026};

// Inserts text (UTF-16, no placeholder) at `at` of the story.
ErrorCode InsertStoryText(const UIDRef& story, int32 at, std::u16string_view text);
// Deletes [start, start + length) within one thread; the items whose placeholders go go with it.
ErrorCode DeleteStoryText(const UIDRef& story, int32 start, int32 length);
// Sets character attributes over the range; with `style`, the runs take that character style first.
ErrorCode ApplyCharacterAttributes(const UIDRef& story, int32 start, int32 length, const AttrSet& attributes,
                                   std::optional<UID> style = std::nullopt);
// The same for the paragraphs the range touches, with a paragraph style.
ErrorCode ApplyParagraphAttributes(const UIDRef& story, int32 start, int32 length, const AttrSet& attributes,
                                   std::optional<UID> style = std::nullopt);
// Threads a text frame into `story` at `place` of its frames (clamped to the end), taking it out of
// the story it showed; kInvalidUID leaves the frame without a story.
ErrorCode SetTextFrameStory(const UIDRef& frame, UID story, int32 place);
// Gives a text frame `columns` columns (1 to 40) `gutter` apart.
ErrorCode SetTextFrameColumns(const UIDRef& frame, int32 columns, double gutter);

}  // namespace hosttext
