// A story's text model, on the story boss: its UTF-16 text in story threads (the story's own text,
// then the texts of its footnotes, notes and table cells, each ending in a paragraph end), the frames
// its own thread runs through, its composed text and its strands.
#pragma once

#include "host/IQRUnknown.h"
#include "host/RangeData.h"
#include "host/UID.h"

class IFrameList;
class IStoryThread;

class QUILL_HOST_API ITextModel : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{514};

  // Every text index of the story, all threads together.
  virtual int32 TotalLength() const = 0;
  // The span of the story's own thread, from 0 (its final paragraph end included).
  virtual int32 GetPrimaryStoryThreadSpan() const = 0;
  virtual UIDRef GetStoryRef() const = 0;

  // The frames of the story's own thread, with a reference for the caller; never nil for a story.
  virtual IFrameList* QueryFrameList() const = 0;

  // The story thread that holds `index` (0 to TotalLength() - 1), with a reference for the caller;
  // nil outside the story. `start` and `span`, when given, receive the thread's range.
  virtual IStoryThread* QueryStoryThread(int32 index, int32* start = nullptr, int32* span = nullptr) const = 0;
  // The range of the thread that holds `index`; an insertion point at 0 outside the story.
  virtual RangeData GetStoryThreadRange(int32 index) const = 0;
  // The first index of the thread that `owner` names by `key`; -1 when the story has no such thread.
  virtual int32 FindStoryThreadStart(UID owner, uint32 key) const = 0;

  // The object that holds the story's composed text (IWaxStrand, 583), with a reference.
  virtual IQRUnknown* QueryWaxStrand() const = 0;
  // A strand of the story by its ID (kParaAttrStrand, kCharAttrStrand, kOwnedItemStrand,
  // kSpellingStrand) asked for `iid`; nil for an unknown strand or interface.
  virtual IQRUnknown* QueryStrand(ClassID strand, IID iid) const = 0;

  // Preferences of the story's document under `iid` (the document workspace's, such as the
  // condition preferences 132870), with a reference; nil when the document has none.
  virtual IQRUnknown* QueryPreferences(IID iid) const = 0;
};
constexpr IID kTextModelIID = ITextModel::kDefaultIID;
