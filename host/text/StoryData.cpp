// Streaming, checking and editing a story's fields.
#include "text/StoryData.h"

#include <algorithm>
#include <atomic>

namespace hosttext {
namespace {

// Streams, checks and edits a story whose text, runs, threads, anchors, marks and changes all
// share one index space. ReadWrite serves both directions and ends a successful read with Check,
// which tests that the lists still agree with the text. Each edit finds its thread and runs by
// index and makes every refusal before it touches a field. It then updates the text and every list
// that refers to it and takes a fresh generation. Positions are looked up in the state before the
// edit, so the lookups must stay ahead of the first change.
void XferText16(IQRStream* s, std::u16string& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 2, "story text")) return;
  // On reading, the string gets its final size first, so the loop below fills units in place; on
  // writing the same loop only reads them.
  if (s->IsReading()) v.assign(size_t(n), u'\0');
  for (char16_t& c : v) {
    // The code unit travels as a signed 16-bit value and returns through uint16, so high units
    // survive: 0xFFFC goes out as -4 and comes back as 0xFFFC.
    int16 u = int16(c);
    s->XferInt16(u);
    c = char16_t(uint16(u));
  }
}
void XferText8(IQRStream* s, std::string& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 1, "text")) return;
  if (s->IsReading()) v.assign(size_t(n), '\0');
  s->XferBytes(v.data(), size_t(n));
}

// One loop serves both directions: writing passes the elements as they are, reading first replaces
// the list with n default elements, which `each` fills by reference. The order of calls inside
// `each` is the stream's layout, so reordering them changes the format. A refused count leaves the
// list as it was.
template <class T, class F>
void XferList(IQRStream* s, std::vector<T>& v, size_t minSize, const char* what, F each) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, minSize, what)) return;
  if (s->IsReading()) v.assign(size_t(n), T{});
  for (T& e : v) each(e);
}

void XferRuns(IQRStream* s, std::vector<StyleRun>& runs, const char* what) {
  XferList(s, runs, 12, what, [s](StyleRun& r) {
    s->XferInt32(r.length);
    s->XferReference(r.style);
    r.overrides.ReadWrite(s);
  });
}

// Removes [start, start + length) from runs that cover the text; runs left empty go.
void RemoveFromRuns(std::vector<StyleRun>& runs, int32 start, int32 length) {
  int32 at = 0;
  int32 left = length;
  for (size_t i = 0; i < runs.size() && left > 0;) {
    const int32 runEnd = at + runs[i].length;
    if (runEnd <= start) {
      at = runEnd;
      ++i;
      continue;
    }
    // Positions are those before the removal: the next run starts where this one ended.
    const int32 from = std::max(start, at);
    // Runs of 5, 5 and 5 with [3, 12) removed: the first loses 2, the second all 5, the third 2,
    // leaving 3 and 3.
    const int32 cut = std::min(runEnd, start + length) - from;
    runs[i].length -= cut;
    left -= cut;
    at = runEnd;
    if (runs[i].length == 0) {
      // `i` stays put, because the next run has moved into this slot.
      runs.erase(runs.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

// Joins neighbouring runs of the same style and overrides.
void MergeRuns(std::vector<StyleRun>& runs) {
  // After a join `i` does not advance, so the longer run is compared with its new neighbour and
  // three equal runs become one. This is for character runs only: joined paragraph runs would no
  // longer be one per paragraph.
  for (size_t i = 1; i < runs.size();) {
    if (runs[i].style == runs[i - 1].style && runs[i].overrides == runs[i - 1].overrides) {
      runs[i - 1].length += runs[i].length;
      runs.erase(runs.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

// Splits the run list so that a run starts at `at` (nothing when one does already or `at` is an end).
void SplitRunsAt(std::vector<StyleRun>& runs, int32 at) {
  int32 pos = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    // Tested before the split, so no run of length 0 is ever made. With runs of 4 and 6, `at` 4
    // changes nothing and `at` 7 gives 4, 3 and 3.
    if (pos == at) return;
    if (at < pos + runs[i].length) {
      StyleRun tail = runs[i];
      tail.length = pos + runs[i].length - at;
      runs[i].length = at - pos;
      runs.insert(runs.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
      return;
    }
    pos += runs[i].length;
  }
}

// The paragraph runs of `text[from, to)` (whole paragraphs), each a copy of `model`.
std::vector<StyleRun> ParagraphsOf(const std::u16string& text, int32 from, int32 to, const StyleRun& model) {
  // The text must already hold its new characters when this is called. For "ab\rcd\r" with `from`
  // 0 and `to` 6 the runs have lengths 3 and 3; a last piece without a paragraph end would still
  // be closed at `to`.
  std::vector<StyleRun> out;
  int32 start = from;
  for (int32 i = from; i < to; ++i) {
    if (IsParagraphEnd(text[size_t(i)]) || i + 1 == to) {
      StyleRun r = model;
      r.length = i + 1 - start;
      out.push_back(std::move(r));
      start = i + 1;
    }
  }
  return out;
}

void ShiftAfterInsert(StoryFields& f, int32 at, int32 n) {
  // The lists differ in what happens exactly at `at`. An anchor there moves with its placeholder,
  // while a destination there stays in front of the new text. A range that starts there moves
  // whole, one that ends there is unchanged, and only an insertion strictly inside lengthens it.
  // For start 4 and length 3, inserting n units at 4 moves the range, at 5 or 6 lengthens it, and
  // at 7 leaves it alone.
  for (Anchor& a : f.anchors) {
    if (a.index >= at) a.index += n;
  }
  for (Mark& m : f.marks) {
    if (m.kind == MarkKind::kDestination) {
      if (m.start > at) m.start += n;
    } else if (at <= m.start) {
      m.start += n;
    } else if (at < m.start + m.length) {
      m.length += n;
    }
  }
  for (ChangeRange& c : f.changes) {
    if (at <= c.start)
      c.start += n;
    else if (at < c.start + c.length)
      c.length += n;
  }
}

// Clips ranges to what is left after [start, start + length) went; answers whether the range remains.
bool ClipRange(int32& rs, int32& rl, int32 start, int32 length) {
  const int32 end = start + length;
  const int32 re = rs + rl;
  // Positions inside the removed part collapse onto its start. With [5, 10) removed, a range [2,
  // 8) becomes [2, 5) and remains, while [6, 8) becomes empty and the answer is false. A range of
  // length 0 also answers false, so destination marks must not come through here.
  auto map = [&](int32 p) { return p <= start ? p : p >= end ? p - length : start; };
  rs = map(rs);
  rl = map(re) - rs;
  return rl > 0;
}

}  // namespace

// The atomic increment gives concurrent callers different numbers. Counting starts at 1, which
// leaves 0 to fields still at their default.
uint64 NextGeneration() {
  static std::atomic<uint64> next{1};
  return next++;
}

void StoryFields::ReadWrite(IQRStream* s) {
  XferText16(s, text);
  XferRuns(s, paras, "paragraph runs");
  XferRuns(s, chars, "character runs");
  XferList(s, threads, 24, "story threads", [s](ThreadInfo& t) {
    // The enum passes through a local int32, so the same three lines write the old value or take
    // in the new one.
    int32 k = int32(t.kind);
    s->XferInt32(k);
    t.kind = ThreadKind(k);
    s->XferReference(t.owner);
    s->XferInt32(t.key);
    s->XferInt32(t.start);
    s->XferInt32(t.span);
    s->XferReference(t.holder);
  });
  XferList(s, anchors, 8, "anchors", [s](Anchor& a) {
    s->XferInt32(a.index);
    s->XferReference(a.item);
  });
  XferList(s, marks, 16, "marks", [s](Mark& m) {
    int32 k = int32(m.kind);
    s->XferInt32(k);
    m.kind = MarkKind(k);
    s->XferInt32(m.start);
    s->XferInt32(m.length);
    s->XferReference(m.item);
  });
  XferList(s, changes, 20, "tracked changes", [s](ChangeRange& c) {
    s->XferInt32(c.kind);
    s->XferInt32(c.start);
    s->XferInt32(c.length);
    XferText8(s, c.author);
    s->XferInt64(c.time);
  });
  XferList(s, frames, 4, "frames", [s](UID& u) { s->XferReference(u); });
  int64 g = int64(generation);
  s->XferInt64(g);
  generation = uint64(g);
  // Checked only when the stream is still good: fields left half filled by an earlier failure
  // would report a misleading fault in its place.
  if (s->IsReading() && s->IsOk()) {
    if (std::string fault = Check(); !fault.empty()) s->SetFailure(StreamState::kCorrupt, "a story: " + fault);
  }
}

// Answers with the first fault found, and later tests lean on earlier ones: the anchor test uses
// threads[0], which must exist by then. An empty text fails, since the story's own thread needs a
// span of at least 1; the smallest story is a single paragraph end.
std::string StoryFields::Check() const {
  const int32 len = int32(text.size());
  if (text.size() > size_t(kMaxStoryLength)) return "the text is too long";
  if (threads.empty() || threads[0].kind != ThreadKind::kStory || threads[0].start != 0)
    return "the story's own thread does not come first";
  int32 at = 0;
  for (const ThreadInfo& t : threads) {
    // Spans of 10, 5 and 3 must start at 0, 10 and 15 in a text of 18. The bounds come first
    // because the next line reads the thread's last unit.
    if (t.start != at || t.span < 1 || t.start + t.span > len) return "the threads do not follow each other";
    // Only kParagraphEndChar will do here; the paragraph separator ends a paragraph but not a
    // thread.
    if (text[size_t(t.start + t.span - 1)] != kParagraphEndChar) return "a thread does not end a paragraph";
    at += t.span;
  }
  if (at != len) return "the threads do not cover the text";
  // One pass counts the paragraph ends and the placeholders. Runs that cover the text, each ending
  // at a paragraph end, hold one paragraph each when there are as many paragraph ends as runs; only
  // fields that fail that are walked run by run, for the fault.
  size_t paragraphEnds = 0, placeholders = 0;
  for (char16_t c : text) {
    paragraphEnds += IsParagraphEnd(c);
    placeholders += c == kPlaceholderChar;
  }
  int32 sum = 0;
  bool whole = paragraphEnds == paras.size();
  for (size_t k = 0; k < paras.size() && whole; ++k) {
    sum += paras[k].length;
    // `sum <= len` stands before the text is read, so the index stays inside the text.
    whole = paras[k].length >= 1 && sum <= len && IsParagraphEnd(text[size_t(sum - 1)]);
  }
  if (!whole || sum != len) {
    sum = 0;
    for (const StyleRun& r : paras) {
      if (r.length < 1) return "a paragraph run is empty";
      for (int32 i = sum; i < sum + r.length - 1; ++i) {
        if (IsParagraphEnd(text[size_t(i)])) return "a paragraph run holds more than one paragraph";
      }
      sum += r.length;
      if (sum > len || !IsParagraphEnd(text[size_t(sum - 1)]))
        return "a paragraph run ends inside a paragraph";
    }
    if (sum != len) return "the paragraph runs do not cover the text";
  }
  // Character runs need only be non-empty and add up to the text. They may cross paragraph and
  // thread ends, and equal neighbours are no fault.
  sum = 0;
  for (const StyleRun& r : chars) {
    if (r.length < 1) return "a character run is empty";
    sum += r.length;
  }
  if (sum != len) return "the character runs do not cover the text";
  // Equal counts, together with strictly rising anchors that each stand on a placeholder, pair
  // them one to one. As anchors must lie in the first thread, a placeholder in any other thread
  // fails too.
  if (placeholders != anchors.size()) return "the anchors are not the placeholders";
  for (size_t i = 0; i < anchors.size(); ++i) {
    const int32 ix = anchors[i].index;
    if (ix < 0 || ix >= threads[0].span || text[size_t(ix)] != kPlaceholderChar) return "an anchor is not on a placeholder";
    if (i > 0 && anchors[i - 1].index >= ix) return "the anchors are out of order";
  }
  for (const Mark& m : marks) {
    if (m.start < 0 || m.length < 0 || m.start + m.length > len) return "a mark lies outside the text";
    if (m.kind == MarkKind::kDestination && m.length != 0) return "a destination mark has a length";
  }
  for (const ChangeRange& c : changes) {
    if (c.start < 0 || c.length < 1 || c.start + c.length > len) return "a tracked change lies outside the text";
  }
  return {};
}

// The pointer goes into the vector, so it must not be kept across an edit that adds or removes
// threads.
const ThreadInfo* StoryFields::ThreadAt(int32 index) const {
  const int32 i = ThreadIndexAt(index);
  return i < 0 ? nullptr : &threads[size_t(i)];
}

// A binary search that needs the threads in order of start. With starts 0, 10 and 15, index 12
// finds the third as the first one beyond it and steps back to the second. An index at the text's
// length fails the final span test and gives -1.
int32 StoryFields::ThreadIndexAt(int32 index) const {
  if (index < 0) return -1;
  // Threads follow each other: the last one starting at or before the index.
  auto it = std::upper_bound(threads.begin(), threads.end(), index,
                             [](int32 i, const ThreadInfo& t) { return i < t.start; });
  if (it == threads.begin()) return -1;
  --it;
  return index < it->start + it->span ? int32(it - threads.begin()) : -1;
}

namespace {
// Walks from the first run, since runs store lengths and not positions. Past the last run it
// answers -1 and sets `runStart` to the total length.
int32 RunIndexAt(const std::vector<StyleRun>& runs, int32 index, int32* runStart) {
  int32 at = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (index < at + runs[i].length) {
      if (runStart) *runStart = at;
      return int32(i);
    }
    at += runs[i].length;
  }
  if (runStart) *runStart = at;
  return -1;
}
}  // namespace

// A negative index answers -1 without writing `runStart`.
int32 StoryFields::ParaIndexAt(int32 index, int32* runStart) const {
  return index < 0 ? -1 : RunIndexAt(paras, index, runStart);
}
int32 StoryFields::CharIndexAt(int32 index, int32* runStart) const {
  return index < 0 ? -1 : RunIndexAt(chars, index, runStart);
}

// Relies on the anchors being sorted by index.
const Anchor* StoryFields::AnchorAt(int32 index) const {
  auto it = std::lower_bound(anchors.begin(), anchors.end(), index,
                             [](const Anchor& a, int32 i) { return a.index < i; });
  return it != anchors.end() && it->index == index ? &*it : nullptr;
}
// Anchors are sorted by position and not by item, so this has to look at each in turn.
const Anchor* StoryFields::AnchorOf(UID item) const {
  for (const Anchor& a : anchors) {
    if (a.item == item) return &a;
  }
  return nullptr;
}

// ---- edits ----------------------------------------------------------------------------------------

bool InsertText(StoryFields& f, int32 at, std::u16string_view text) {
  const int32 n = int32(text.size());
  // An insertion at the text's length would follow the last thread's final paragraph end, so it is
  // refused; the index of that paragraph end itself is allowed and puts the text before it.
  if (n < 1 || at < 0 || at >= int32(f.text.size())) return false;
  if (f.text.size() + text.size() > size_t(kMaxStoryLength)) return false;
  if (text.find(kPlaceholderChar) != std::u16string_view::npos) return false;
  const int32 ti = f.ThreadIndexAt(at);
  if (ti < 0) return false;
  const ThreadInfo t = f.threads[size_t(ti)];
  int32 pStart = 0;
  const int32 p = f.ParaIndexAt(at, &pStart);
  // At a thread's start, `at - 1` would be the paragraph end of the thread before, and the new
  // text would take that thread's attributes.
  const int32 c = f.CharIndexAt(at > t.start ? at - 1 : at);
  if (p < 0 || c < 0) return false;

  f.text.insert(size_t(at), text);
  f.chars[size_t(c)].length += n;
  // The paragraph's run is rebuilt, not just lengthened, as the new text may hold paragraph ends.
  // Inserting "x\ry" at 1 in "abc\r" gives "ax\rybc\r", and one run of 4 becomes runs of 3 and 4
  // with the same style and overrides.
  const StyleRun model = f.paras[size_t(p)];
  std::vector<StyleRun> split = ParagraphsOf(f.text, pStart, pStart + model.length + n, model);
  f.paras.erase(f.paras.begin() + p);
  f.paras.insert(f.paras.begin() + p, split.begin(), split.end());
  f.threads[size_t(ti)].span += n;
  for (size_t k = size_t(ti) + 1; k < f.threads.size(); ++k) f.threads[k].start += n;
  ShiftAfterInsert(f, at, n);
  f.generation = NextGeneration();
  return true;
}

bool DeleteText(StoryFields& f, int32 start, int32 length, std::vector<UID>* removedItems) {
  if (length < 1 || start < 0) return false;
  const int32 ti = f.ThreadIndexAt(start);
  if (ti < 0) return false;
  const ThreadInfo t = f.threads[size_t(ti)];
  const int32 end = start + length;
  // Keeping the final paragraph end also guarantees that a character of this thread stands at
  // `end`, which the paragraph lookup below needs. For "hello\r" at 0, `end` may be at most 5.
  if (end > t.start + t.span - 1) return false;

  for (auto it = f.anchors.begin(); it != f.anchors.end();) {
    if (it->index >= start && it->index < end) {
      if (removedItems) removedItems->push_back(it->item);
      it = f.anchors.erase(it);
    } else {
      if (it->index >= end) it->index -= length;
      ++it;
    }
  }
  int32 s0 = 0, s1 = 0;
  const int32 pFirst = f.ParaIndexAt(start, &s0);
  const int32 pLast = f.ParaIndexAt(end, &s1);
  // The joined paragraph keeps the attributes of the paragraph its first remaining character was in.
  StyleRun joined = start == s0 ? f.paras[size_t(pLast)] : f.paras[size_t(pFirst)];
  // In "ab\rcd\r", deleting [1, 3) leaves "acd\r": 3 + 3 - 0 - 2 = 4, with the first paragraph's
  // attributes. Deleting [0, 3) leaves "cd\r" with the second's. Within one paragraph, first and
  // last are the same run, which only gets shorter.
  joined.length = s1 + f.paras[size_t(pLast)].length - s0 - length;
  f.paras.erase(f.paras.begin() + pFirst, f.paras.begin() + pLast + 1);
  f.paras.insert(f.paras.begin() + pFirst, std::move(joined));

  f.text.erase(size_t(start), size_t(length));
  RemoveFromRuns(f.chars, start, length);
  // The cut can bring two equal runs together.
  MergeRuns(f.chars);
  f.threads[size_t(ti)].span -= length;
  for (size_t k = size_t(ti) + 1; k < f.threads.size(); ++k) f.threads[k].start -= length;

  for (auto it = f.marks.begin(); it != f.marks.end();) {
    if (it->kind == MarkKind::kDestination) {
      // A destination whose character went loses its place in the text.
      if (it->start >= start && it->start < end) {
        it = f.marks.erase(it);
        continue;
      }
      if (it->start >= end) it->start -= length;
      ++it;
      continue;
    }
    if (!ClipRange(it->start, it->length, start, length)) {
      if (removedItems) removedItems->push_back(it->item);
      it = f.marks.erase(it);
      continue;
    }
    ++it;
  }
  for (auto it = f.changes.begin(); it != f.changes.end();) {
    if (!ClipRange(it->start, it->length, start, length))
      it = f.changes.erase(it);
    else
      ++it;
  }
  f.generation = NextGeneration();
  return true;
}

bool RemoveThread(StoryFields& f, UID owner, uint32 key) {
  // The search starts at 1, so the story's own thread can never be removed. Cells of one table
  // share an owner, hence the key.
  size_t ti = 1;
  while (ti < f.threads.size() && !(f.threads[ti].owner == owner && f.threads[ti].key == key)) ++ti;
  if (ti >= f.threads.size()) return false;
  const int32 start = f.threads[ti].start, length = f.threads[ti].span;
  const int32 end = start + length;
  // Whole paragraphs: a thread ends with a paragraph end and starts after one.
  int32 p0 = 0;
  const int32 pFirst = f.ParaIndexAt(start, &p0);
  const int32 pLast = f.ParaIndexAt(end - 1);
  // Unless a paragraph starts exactly here, erasing its run would also take away text of the
  // thread before.
  if (pFirst < 0 || pLast < 0 || p0 != start) return false;
  f.paras.erase(f.paras.begin() + pFirst, f.paras.begin() + pLast + 1);
  f.text.erase(size_t(start), size_t(length));
  RemoveFromRuns(f.chars, start, length);
  MergeRuns(f.chars);
  f.threads.erase(f.threads.begin() + std::ptrdiff_t(ti));
  for (size_t k = ti; k < f.threads.size(); ++k) f.threads[k].start -= length;
  // The test also moves the marks it keeps. With thread [10, 15) removed, a mark at 15 moves to
  // 10, a range [8, 10) stays, and a range [12, 14) goes whole instead of being clipped. Anchors
  // need no such step, as they lie in the first thread, before this one.
  std::erase_if(f.marks, [&](Mark& m) {
    if (m.start >= end) {
      m.start -= length;
      return false;
    }
    return m.start + m.length > start;
  });
  std::erase_if(f.changes, [&](ChangeRange& c) {
    if (c.start >= end) {
      c.start -= length;
      return false;
    }
    return c.start + c.length > start;
  });
  f.generation = NextGeneration();
  return true;
}

bool ApplyCharacterAttributes(StoryFields& f, int32 start, int32 length, const AttrSet& attributes,
                              const UID* style) {
  const int32 len = int32(f.text.size());
  if (start < 0 || length < 0 || start + length > len) return false;
  // Every attribute is tested before any run changes: one that is unknown, not of character scope
  // or of the wrong value type refuses the whole call.
  for (const auto& [cls, v] : attributes.Entries()) {
    const AttrInfo* info = FindAttribute(cls);
    if (!info || info->scope != AttrScope::kCharacter || v.index() != ValueIndexOf(info->type)) return false;
  }
  if (length == 0) return true;
  // Splitting at both ends leaves each run wholly inside or outside the range, so the loop need
  // only test where a run starts. One run of 10 with range [3, 7) becomes 3, 4 and 3, and only the
  // middle one changes.
  SplitRunsAt(f.chars, start);
  SplitRunsAt(f.chars, start + length);
  int32 at = 0;
  for (StyleRun& r : f.chars) {
    if (at >= start && at < start + length) {
      if (style) {
        r.style = *style;
        r.overrides = AttrSet();
      }
      // Applied after the style has cleared the overrides, so the given attributes remain on top
      // of it.
      r.overrides.Apply(attributes);
    }
    at += r.length;
  }
  MergeRuns(f.chars);
  f.generation = NextGeneration();
  return true;
}

bool ApplyParagraphAttributes(StoryFields& f, int32 start, int32 length, const AttrSet& attributes,
                              const UID* style) {
  const int32 len = int32(f.text.size());
  if (start < 0 || length < 0 || start + length > len || start >= len) return false;
  for (const auto& [cls, v] : attributes.Entries()) {
    const AttrInfo* info = FindAttribute(cls);
    if (!info || info->scope != AttrScope::kParagraph || v.index() != ValueIndexOf(info->type)) return false;
  }
  const int32 first = f.ParaIndexAt(start);
  // An empty range still touches the paragraph at `start`, because the maximum keeps `last` from
  // falling before it. For start 5 and length 3 the last index looked up is 7.
  const int32 last = f.ParaIndexAt(std::max(start, start + length - 1));
  for (int32 p = first; p >= 0 && p <= last; ++p) {
    StyleRun& r = f.paras[size_t(p)];
    if (style) {
      r.style = *style;
      r.overrides = AttrSet();
    }
    r.overrides.Apply(attributes);
  }
  f.generation = NextGeneration();
  return true;
}

}  // namespace hosttext
