// The persistent fields of a story: its UTF-16 text in threads, paragraph and character attribute
// runs, the items its text owns, the marked ranges of cross-references and tracked changes, and the
// frames of its own thread. The edits keep every invariant: each thread ends with a paragraph end,
// paragraph runs are whole paragraphs, both run lists cover the text exactly, anchors stand on
// placeholder characters in text order. Host-internal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentData.h"
#include "host/IQRStream.h"
#include "host/UID.h"
#include "text/TextAttributeTable.h"

namespace hosttext {

constexpr IID kStoryDataIID{70260};

// The character that ends every paragraph and every thread.
constexpr char16_t kParagraphEndChar = 0x000D;
constexpr char16_t kParagraphSeparatorChar = 0x2029;
// The placeholder character an owned item stands on.
constexpr char16_t kPlaceholderChar = 0xFFFC;
// The most text one story may hold, all threads together (UTF-16 code units).
constexpr int32 kMaxStoryLength = 4 * 1024 * 1024;

inline bool IsParagraphEnd(char16_t c) { return c == kParagraphEndChar || c == kParagraphSeparatorChar; }

struct StyleRun {
  int32 length = 0;
  UID style;  // the root style of its kind when none is applied
  AttrSet overrides;
  friend bool operator==(const StyleRun&, const StyleRun&) = default;
};

enum class ThreadKind : int32 { kStory = 0, kFootnote = 1, kNote = 2, kCell = 3 };

struct ThreadInfo {
  ThreadKind kind = ThreadKind::kStory;
  UID owner;       // the story, the footnote, the note or the table
  uint32 key = 0;  // 0, or the cell's key within its table
  int32 start = 0;
  int32 span = 0;  // the thread's final paragraph end included
  UID holder;      // the holder of its parcel list (kInvalidUID for notes)
  friend bool operator==(const ThreadInfo&, const ThreadInfo&) = default;
};

// An item standing on a placeholder of the story's own thread.
struct Anchor {
  int32 index = 0;
  UID item;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

enum class MarkKind : int32 { kXRefSource = 0, kDestination = 1 };
// A marked range: a cross-reference source's text, or a destination's position (length 0).
struct Mark {
  MarkKind kind = MarkKind::kXRefSource;
  int32 start = 0;
  int32 length = 0;
  UID item;
  friend bool operator==(const Mark&, const Mark&) = default;
};

struct ChangeRange {
  int32 kind = 1;  // TrackedChangeInfo::Kind
  int32 start = 0;
  int32 length = 0;
  std::string author;
  int64 time = 0;
  friend bool operator==(const ChangeRange&, const ChangeRange&) = default;
};

struct StoryFields {
  std::u16string text;
  std::vector<StyleRun> paras;  // one per paragraph
  std::vector<StyleRun> chars;
  std::vector<ThreadInfo> threads;  // the story's own thread first, then the others in text order
  std::vector<Anchor> anchors;
  std::vector<Mark> marks;
  std::vector<ChangeRange> changes;
  std::vector<UID> frames;  // the text frames of the story's own thread, in order
  // Changes with every edit and is never reused, so that composed text made of one state of the
  // fields is never taken for another (undo brings back an older number).
  uint64 generation = 0;

  void ReadWrite(IQRStream* s);
  // Empty when the fields keep every invariant; else what is wrong.
  std::string Check() const;

  // The thread that holds `index`; nil outside the text.
  const ThreadInfo* ThreadAt(int32 index) const;
  int32 ThreadIndexAt(int32 index) const;
  // The paragraph run that holds `index` and its first index.
  int32 ParaIndexAt(int32 index, int32* runStart = nullptr) const;
  int32 CharIndexAt(int32 index, int32* runStart = nullptr) const;
  const Anchor* AnchorAt(int32 index) const;
  const Anchor* AnchorOf(UID item) const;
};

using StoryData = hostdoc::DataImpl<StoryFields>;

// A fresh generation number.
uint64 NextGeneration();

// ---- edits ----------------------------------------------------------------------------------------
// Each answers false (and leaves the fields as they were) for arguments that would break an
// invariant. They mark nothing dirty: callers edit through StoryData::Edit.

// Inserts `text` at `at` (0 to the end of a thread's text; never after a thread's final paragraph
// end). The new text takes the character attributes of the run before `at` in the same thread (of
// the run at `at` at a thread's start) and the paragraph attributes of the paragraph it is typed
// into. A placeholder cannot be typed.
bool InsertText(StoryFields& f, int32 at, std::u16string_view text);
// Deletes [start, start + length) within one thread, its final paragraph end excluded. Anchors in the
// range are removed and listed in `removedItems` (the caller deletes those items and the threads they
// own, with RemoveThread); marks lose what they covered (a destination's mark goes, and is listed).
bool DeleteText(StoryFields& f, int32 start, int32 length, std::vector<UID>* removedItems);
// Removes a whole thread other than the story's own (its text, runs, marks and changes).
bool RemoveThread(StoryFields& f, UID owner, uint32 key);
// Sets `attributes` over the character runs of the range (an empty range does nothing). With
// `style`, the runs take that style and lose their overrides first.
bool ApplyCharacterAttributes(StoryFields& f, int32 start, int32 length, const AttrSet& attributes,
                              const UID* style);
// The same for the paragraphs that the range touches.
bool ApplyParagraphAttributes(StoryFields& f, int32 start, int32 length, const AttrSet& attributes,
                              const UID* style);

}  // namespace hosttext
