// The scans of the spell watch (PreflightSpellWatchIdleTask): whether a story or a document holds a
// misspelled word that the host's spelling utilities do not excuse.
#pragma once

#include <functional>
#include <vector>

#include "host/Types.h"
#include "host/UID.h"

class IDocument;
class ISpellingStrand;
class ISpellingUtils;
class ITextModel;

namespace preflight::spellwatch {

// Walks the strand's runs from index 0 to `total` and answers whether a run of a misspelled state
// (2 to 6) starts at an index `excused` does not excuse (no `excused`: none is). Each step moves at
// least one index on, whatever extent the strand answers, so the walk always ends. `sawMisspelled`,
// when given, is set when the walk met a run of a misspelled state, excused or not (it is never
// cleared): an answer that no excuse decided.
bool StrandHasMisspelling(const ISpellingStrand* strand, int32 total,
                          const std::function<bool(int32)>& excused, bool* sawMisspelled = nullptr);
// The same for a story's spelling strand, excused by the spelling utilities' text-position check.
bool StoryHasMisspelling(const ITextModel* model, const ISpellingUtils* excuses,
                         bool* sawMisspelled = nullptr);
// The same for every story of the document; `witness`, when given, receives the story that has the
// misspelling (kInvalidUID when none has), and `excusedStories` the stories walked whose misspelled
// runs were all excused.
bool DocumentHasMisspelling(const IDocument* document, bool* sawMisspelled = nullptr, UID* witness = nullptr,
                            std::vector<UID>* excusedStories = nullptr);

}  // namespace preflight::spellwatch
