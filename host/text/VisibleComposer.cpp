// Composing the shown text of a story and mapping the result back to the story's indexes.
#include "text/VisibleComposer.h"

#include <algorithm>

namespace hosttext {
namespace {

// Story indexes to the indexes of the text without the hidden ranges, and back.
class IndexMap {
 public:
  explicit IndexMap(const HiddenRanges& hidden) : fHidden(hidden) {
    TextIndex sum = 0;
    for (const auto& [s, e] : hidden) {
      fBefore.push_back(sum);
      sum += e - s;
    }
  }
  // The shown index of a story index (a hidden one maps to where the text after it shows).
  TextIndex ToShown(TextIndex i) const {
    TextIndex gone = 0;
    for (size_t k = 0; k < fHidden.size() && fHidden[k].first < i; ++k) gone += std::min(i, fHidden[k].second) - fHidden[k].first;
    return i - gone;
  }
  // The story index of the shown index `v`: the story index of the shown character v.
  TextIndex ToStory(TextIndex v) const {
    TextIndex i = v;
    for (const auto& [s, e] : fHidden) {
      if (s <= i) i += e - s;
      else break;
    }
    return i;
  }

 private:
  const HiddenRanges& fHidden;
  std::vector<TextIndex> fBefore;
};

StoryInput ShownInput(const StoryInput& in, const HiddenRanges& hidden, const IndexMap& map) {
  StoryInput out;
  out.columnSpansAllowed = in.columnSpansAllowed;
  out.text.reserve(in.text.size());
  size_t h = 0;
  for (size_t i = 0; i < in.text.size(); ++i) {
    while (h < hidden.size() && TextIndex(i) >= hidden[h].second) ++h;
    if (h < hidden.size() && TextIndex(i) >= hidden[h].first) continue;
    out.text += in.text[i];
  }
  auto mapRuns = [&](const auto& runs, auto& into) {
    for (const auto& r : runs) {
      auto m = r;
      m.start = map.ToShown(r.start);
      m.length = map.ToShown(r.start + r.length) - m.start;
      if (m.length > 0) into.push_back(std::move(m));
    }
  };
  mapRuns(in.characterRuns, out.characterRuns);
  mapRuns(in.paragraphRuns, out.paragraphRuns);
  for (const EmbeddedObject& o : in.objects) {
    const bool gone = std::any_of(hidden.begin(), hidden.end(), [&](const auto& r) { return o.index >= r.first && o.index < r.second; });
    if (gone) continue;
    EmbeddedObject m = o;
    m.index = map.ToShown(o.index);
    out.objects.push_back(std::move(m));
  }
  out.composeStart = map.ToShown(in.composeStart);
  const TextIndex end = in.composeLength < 0 ? TextIndex(in.text.size()) : in.composeStart + in.composeLength;
  out.composeLength = map.ToShown(end) - out.composeStart;
  return out;
}

// A shown range [vs, vs + vl) in story indexes: hidden text before a shown character belongs to the
// range that ends there, and the thread's first range starts at the thread's start.
struct RangeMapper {
  const IndexMap& map;
  TextIndex shownStart, shownEnd, storyStart, storyEnd;
  TextIndex Start(TextIndex v) const { return v <= shownStart ? storyStart : v >= shownEnd ? storyEnd : map.ToStory(v); }
  template <class T>
  void Range(T& startField, T& lengthField) const {
    const TextIndex s = Start(startField), e = Start(startField + lengthField);
    startField = s;
    lengthField = e - s;
  }
};

Composition MapBack(const Composition& shown, const RangeMapper& m) {
  Composition c = shown;
  for (Parcel& p : c.parcels) {
    m.Range(p.textStart, p.textLength);
    for (Line& l : p.lines) {
      m.Range(l.start, l.length);
      for (Run& r : l.runs) {
        m.Range(r.start, r.length);
        for (Glyph& g : r.glyphs) g.cluster = m.Start(g.cluster);
      }
    }
  }
  if (c.oversetStart) *c.oversetStart = m.Start(*c.oversetStart);
  c.composedStart = m.storyStart, c.composedEnd = m.storyEnd;
  for (ColumnSpanState& s : c.columnSpans) m.Range(s.paragraphStart, s.paragraphLength);
  return c;
}

}  // namespace

VisibleComposer::VisibleComposer(FontResolver resolver, ComposerOptions options)
    : fComposer(std::move(resolver), std::move(options)) {}
VisibleComposer::~VisibleComposer() = default;

ComposeResult VisibleComposer::Compose(const StoryInput& story, const std::vector<FrameSpec>& frames,
                                       const HiddenRanges& hidden) {
  return Run(false, story, frames, hidden);
}

ComposeResult VisibleComposer::Recompose(const StoryInput& story, const std::vector<FrameSpec>& frames,
                                         const HiddenRanges& hidden) {
  return Run(fComposed && !fStale && hidden == fHidden, story, frames, hidden);
}

ComposeResult VisibleComposer::Run(bool recompose, const StoryInput& story, const std::vector<FrameSpec>& frames,
                                   const HiddenRanges& hidden) {
  fHidden = hidden;
  fStale = false;
  const IndexMap map(fHidden);
  const StoryInput shown = hidden.empty() ? StoryInput() : ShownInput(story, fHidden, map);
  const StoryInput& in = hidden.empty() ? story : shown;
  ComposeResult r = recompose ? fComposer.Recompose(in, frames) : fComposer.Compose(in, frames);
  fComposed = bool(r);
  fStoryStart = story.composeStart;
  fStoryEnd = story.composeLength < 0 ? TextIndex(story.text.size()) : story.composeStart + story.composeLength;
  fShownStart = in.composeStart;
  fShownEnd = in.composeLength < 0 ? TextIndex(in.text.size()) : in.composeStart + in.composeLength;
  MapResult();
  return r;
}

void VisibleComposer::MapResult() {
  if (fHidden.empty() || !fComposed) {
    fMapped.reset();
    return;
  }
  const IndexMap map(fHidden);
  const RangeMapper m{map, fShownStart, fShownEnd, fStoryStart, fStoryEnd};
  fMapped = std::make_unique<Composition>(MapBack(fComposer.Result(), m));
}

void VisibleComposer::NoteEdit(const TextEdit& edit) {
  if (!fComposed || fStale) return;
  if (fHidden.empty()) {
    fComposer.NoteEdit(edit);
  } else {
    // The edit in the shown text's indexes, and the hidden text moved by it. Text typed inside
    // hidden text is hidden (it takes the attributes before it); a deletion takes what it covers.
    const IndexMap map(fHidden);
    const TextIndex s = edit.start, e = edit.start + edit.length;
    const bool inside = std::any_of(fHidden.begin(), fHidden.end(), [&](const auto& r) { return s > r.first && s < r.second; });
    TextEdit shownEdit = edit;
    shownEdit.start = map.ToShown(s);
    shownEdit.length = edit.kind == TextEdit::Kind::kInserted ? (inside ? 0 : edit.length) : map.ToShown(e) - shownEdit.start;
    if (shownEdit.length > 0) fComposer.NoteEdit(shownEdit);
    for (auto& [rs, re] : fHidden) {
      if (edit.kind == TextEdit::Kind::kInserted) {
        if (rs >= s) rs += edit.length, re += edit.length;
        else if (re > s) re += edit.length;
      } else if (edit.kind == TextEdit::Kind::kDeleted) {
        auto clip = [&](TextIndex p) { return p <= s ? p : p >= e ? p - edit.length : s; };
        rs = clip(rs), re = clip(re);
      }
    }
    std::erase_if(fHidden, [](const auto& r) { return r.second <= r.first; });
    if (edit.kind == TextEdit::Kind::kInserted && !inside) fShownEnd += edit.length;
    else if (edit.kind == TextEdit::Kind::kDeleted) fShownEnd -= shownEdit.length;
  }
  if (edit.kind == TextEdit::Kind::kInserted && edit.start <= fStoryEnd) fStoryEnd += edit.length;
  else if (edit.kind == TextEdit::Kind::kDeleted) fStoryEnd -= std::min(edit.length, std::max(0, fStoryEnd - edit.start));
  MapResult();
}

void VisibleComposer::NoteFramesChanged(int32 firstFrame) {
  if (fComposed && !fStale) fComposer.NoteFramesChanged(firstFrame);
}

const Composition& VisibleComposer::Result() const { return fMapped ? *fMapped : fComposer.Result(); }

}  // namespace hosttext
