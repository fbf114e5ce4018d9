// The host's composer on a generated 1,000-page story (about 400 words a page, one frame a page,
// threaded): composing it whole, and composing again after a one-character edit on its middle page.
// Both report CPU time; the goals are 1 s for the whole story and 5 ms for the edit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text/compose/Composer.h"

namespace {

using namespace hosttext;

constexpr int kPages = 1000;
constexpr int kWordsPerPage = 400;
constexpr int kWordsPerParagraph = 80;
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Words of 1 to 12 letters from a fixed pseudo-random sequence, so every run sets the same text.
std::u16string GenerateText(int words) {
  std::u16string text;
  text.reserve(size_t(words) * 7);
  uint32_t state = 12345;
  for (int i = 0; i < words; ++i) {
    state = state * 1103515245u + 12345u;
    const int length = 1 + int((state >> 16) % 12);
    for (int c = 0; c < length; ++c) {
      state = state * 1103515245u + 12345u;
      text += char16_t(u'a' + (state >> 16) % 26);
    }
    text += (i + 1) % kWordsPerParagraph == 0 ? u'\r' : u' ';
  }
  return text;
}

StoryInput GenerateStory() {
  StoryInput story;
  story.text = GenerateText(kPages * kWordsPerPage);
  CharacterAttributes a;
  a.fontFamily = "DejaVu Sans";
  a.pointSize = 10.0;
  a.language = "en_US";
  const auto length = static_cast<TextIndex>(story.text.size());
  story.characterRuns.push_back({0, length, a});
  ParagraphAttributes p;
  p.alignment = Alignment::kJustify;
  p.spaceAfter = 4.0;
  story.paragraphRuns.push_back({0, length, p});
  return story;
}

// A page's text area: wide enough and tall enough for a page's 400 words.
std::vector<FrameSpec> GenerateFrames() {
  FrameSpec page;
  page.width = 468.0;
  page.height = 648.0;
  page.insets = Insets{0, 0, 0, 0};
  return std::vector<FrameSpec>(size_t(kPages), page);
}

FontResolver Resolver() {
  return [](std::string_view, std::string_view) { return std::optional<FontFace>(FontFace{kSans, 0}); };
}

void BM_ComposeThousandPages(benchmark::State& state) {
  const StoryInput story = GenerateStory();
  const std::vector<FrameSpec> frames = GenerateFrames();
  Composer composer(Resolver());
  for (auto _ : state) {
    const ComposeResult result = composer.Compose(story, frames);
    if (!result.ok) state.SkipWithError(result.message.c_str());
    benchmark::DoNotOptimize(composer.Result().parcels.data());
  }
  size_t lines = 0;
  for (const Parcel& p : composer.Result().parcels) lines += p.lines.size();
  state.counters["pages"] = kPages;
  state.counters["lines"] = double(lines);
  state.counters["overset"] = composer.Result().IsOverset() ? 1 : 0;
  state.counters["chars"] = double(story.text.size());
}
BENCHMARK(BM_ComposeThousandPages)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_RecomposeAfterOneCharacterEdit(benchmark::State& state) {
  StoryInput story = GenerateStory();
  const std::vector<FrameSpec> frames = GenerateFrames();
  Composer composer(Resolver());
  if (!composer.Compose(story, frames).ok) {
    state.SkipWithError("the story does not compose");
    return;
  }
  // In the middle of the middle page's middle line.
  const Parcel& middle = composer.Result().parcels[kPages / 2];
  const Line& line = middle.lines[middle.lines.size() / 2];
  const TextIndex at = line.start + line.length / 2;
  size_t changed = 0;
  bool insert = true;
  for (auto _ : state) {
    // The text model's own edit is not the composer's work.
    state.PauseTiming();
    if (insert) {
      story.text.insert(size_t(at), 1, u'e');
    } else {
      story.text.erase(size_t(at), 1);
    }
    const TextIndex delta = insert ? 1 : -1;
    story.characterRuns[0].length += delta;
    story.paragraphRuns[0].length += delta;
    state.ResumeTiming();
    composer.NoteEdit(TextEdit{insert ? TextEdit::Kind::kInserted : TextEdit::Kind::kDeleted, at, 1});
    const ComposeResult result = composer.Recompose(story, frames);
    if (!result.ok) state.SkipWithError(result.message.c_str());
    changed += result.changedParcels.size();
    insert = !insert;
  }
  state.counters["parcels_per_edit"] = double(changed) / double(state.iterations());
}
BENCHMARK(BM_RecomposeAfterOneCharacterEdit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
