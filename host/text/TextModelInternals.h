// Helpers the text area's bosses share: finding a story's fields and composition from any object of
// its text, and making the transient story-thread objects. Host-internal.
#pragma once

#include "host/IDataBase.h"
#include "host/IQRUnknown.h"
#include "host/IWaxRun.h"
#include "host/QRRect.h"
#include "host/UID.h"
#include "text/StoryComposition.h"
#include "text/StoryData.h"

namespace hosttext {

constexpr IID kThreadStateIID{70281};
constexpr IID kStorySpellingIID{70289};

const StoryFields* StoryFieldsOf(IDataBase* db, UID story);
// The story whose thread a parcel-list holder (the story, a footnote, a cell's text) holds.
UID StoryOfHolder(IDataBase* db, UID holder);
// The story an owned object (footnote, note, table, variable instance, cross-reference source)
// belongs to.
UID StoryOfOwned(IDataBase* db, UID item);
// The story's composition, composed once when it never was (later edits are composed in idle time
// or by ITextComposer; what they damaged says so); nil for something that is no story.
IStoryComposition* QueryReadableComposition(IDataBase* db, UID story);

// The glyphs of a composed run's adornment (the object IWaxRun::QueryAdornment answers) in the
// frame's inner coordinates, as IWaxRun::GetGlyphs gives a run's; empty for any other object.
void GetAdornmentGlyphs(const IQRUnknown* adornment, std::vector<WaxGlyph>* out);

struct ThreadState {
  IDataBase* db = nullptr;
  UID story;
  ThreadInfo thread;
};
// A story-thread object (kStoryThreadBoss) answered as `iid`.
IQRUnknown* MakeStoryThread(IDataBase* db, UID story, const ThreadInfo& thread, IID iid);

// The state of frame lists and strands: the story, and which strand.
struct StoryState {
  IDataBase* db = nullptr;
  UID story;
  ClassID strand;  // strands only
};
constexpr IID kFrameListStateIID{70282};
constexpr IID kStrandStateIID{70283};

// True for text that shows on no page for what it is: a tracked deletion, or text of a hidden
// condition.
bool IsHiddenText(IDataBase* db, UID story, int32 index);

// The bounds of an inline's page item in the inline's space: its room in the line.
QRRect InlineItemBounds(IDataBase* db, UID inlineItem);

// Makes every story of the document of `db` wait for the idle-time composer (after an edit).
void ScheduleComposition();

// Counts changes to what spelling finds (the session's preferences, its ignored words), so that a
// story's spelling is found again after one even where its text did not change.
uint64 SpellingEpoch();
void ChangeSpellingEpoch();

}  // namespace hosttext
