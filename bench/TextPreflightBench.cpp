// The text rules at scale: a full preflight with the session's working (default) profile of a
// generated document with a page of text on every page (about 400 words each, one story per page),
// and one typed character re-checked to completion on 10 and on 1,000 pages. The typed character
// should cost about the same on both: the run ends with the two times and their ratio.
//
// Each edit types one character into the middle page's story through the host's text command
// (then deletes it again on the next iteration, so the document stays as it was) and turns the idle
// loop until the process has announced a change and is complete again; only that is timed.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <map>
#include <string>

#include "PreflightBenchSession.h"
#include "engine/IPreflightProcess.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IStoryList.h"
#include "host/ITextComposer.h"
#include "host/IdleDriver.h"
#include "host/ZorpVector.h"
#include "text/TextCommands.h"

namespace {

constexpr int kWordsPerPage = 400;
constexpr uint32_t kFullTimeoutMs = 600000;
constexpr uint32_t kEditTimeoutMs = 20000;
constexpr int kEdits = 20;
// Where in its story the character is typed: inside the first paragraph.
constexpr int32 kTypedAt = 40;

benchdoc::GeneratorOptions TextOptions(int pages) {
  benchdoc::GeneratorOptions o;
  o.pages = pages;
  o.itemsPerPage = 0;
  o.wordsPerPage = kWordsPerPage;
  return o;
}

void ComposeNow(const benchpf::OpenedDocument& doc) {
  InterfacePtr<ITextComposer> composer(doc.document.get(), kTextComposerIID);
  if (composer) composer->ComposeDocument();
}

void BM_TextFullPreflight(benchmark::State& state) {
  const benchdoc::GeneratorOptions o = TextOptions(int(state.range(0)));
  std::string problem;
  const auto file = benchpf::ProfiledDocument(o, &problem, benchpf::Profile::kWorking);
  if (file.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  benchpf::DatabaseFigures db;
  for (auto _ : state) {
    state.PauseTiming();
    benchpf::OpenedDocument doc;
    if (problem = benchpf::Open(file, &doc, benchpf::Profile::kWorking); !problem.empty()) {
      benchpf::Close(&doc);
      state.SkipWithError(problem.c_str());
      break;
    }
    // composed 1: the host composed the text when it opened and showed the document, so the
    // preflight starts from composed pages; composed 0: the preflight waits for the host to compose
    // the whole document in idle time, and that time counts too.
    if (state.range(1) != 0) ComposeNow(doc);
    state.ResumeTiming();
    const bool settled = benchpf::RunUntilSettled(doc.process.get(), kFullTimeoutMs);
    state.PauseTiming();
    db = benchpf::ReadDatabaseFigures(doc.process.get());
    const bool complete =
        PreflightProcessState(doc.process->GetState()) == PreflightProcessState::kResultsComplete;
    benchpf::Close(&doc);
    if (!settled || !complete) {
      state.SkipWithError(settled ? "the process had nothing to do" : "the process did not complete in time");
      break;
    }
    state.ResumeTiming();
  }
  using C = benchmark::Counter;
  state.counters["pages"] = o.pages;
  state.counters["words"] = double(o.pages) * kWordsPerPage;
  state.counters["nodes"] = double(db.nodes);
  state.counters["links"] = double(db.links);
  state.counters["db_MiB"] = double(db.bytes) / (1024.0 * 1024.0);
  state.counters["s_per_page"] = C(double(o.pages), C::kIsIterationInvariantRate | C::kInvert);
}
BENCHMARK(BM_TextFullPreflight)
    ->ArgNames({"pages", "composed"})
    ->Args({10, 1})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

struct EditTotals {
  double seconds = 0;
  int edits = 0;
};
std::map<int, EditTotals> gTotals;

void BM_TypeAndRecheck(benchmark::State& state) {
  const benchdoc::GeneratorOptions o = TextOptions(int(state.range(0)));
  std::string problem;
  const auto file = benchpf::ProfiledDocument(o, &problem, benchpf::Profile::kWorking);
  benchpf::OpenedDocument doc;
  if (file.empty() || !(problem = benchpf::Open(file, &doc, benchpf::Profile::kWorking)).empty()) {
    benchpf::Close(&doc);
    state.SkipWithError(problem.c_str());
    return;
  }
  IDataBase* db = ::GetDataBase(doc.document.get());
  ComposeNow(doc);
  if (!benchpf::RunUntilSettled(doc.process.get(), kFullTimeoutMs)) {
    benchpf::Close(&doc);
    state.SkipWithError("the full preflight did not complete in time");
    return;
  }
  // The middle page's story: the stories stand in page order.
  InterfacePtr<IStoryList> stories(doc.document.get(), kStoryListIID);
  const UIDRef story = stories ? stories->GetNthStoryRef(stories->GetStoryCount() / 2) : UIDRef();
  if (!story.GetDataBase()) {
    benchpf::Close(&doc);
    state.SkipWithError("the document has no stories");
    return;
  }
  double cpu = 0;
  int edits = 0;
  bool typed = false;
  for (auto _ : state) {
    const uint32 before = doc.process->GetChangeCount();
    const double start = benchpf::ProcessCpuSeconds();
    const ErrorCode edit = typed ? hosttext::DeleteStoryText(story, kTypedAt, 1)
                                 : hosttext::InsertStoryText(story, kTypedAt, u"e");
    if (edit != kSuccess) {
      state.SkipWithError("the character could not be typed");
      break;
    }
    typed = !typed;
    const IPreflightProcess* process = doc.process.get();
    const bool rechecked = IdleDriver::RunUntil(
        [&] { return process->GetChangeCount() != before && benchpf::IsSettled(process); }, kEditTimeoutMs);
    cpu += benchpf::ProcessCpuSeconds() - start;
    ++edits;
    if (!rechecked) {
      state.SkipWithError(process->GetChangeCount() == before ? "the edit started no re-check"
                                                              : "the re-check did not complete in time");
      break;
    }
  }
  const benchpf::DatabaseFigures figures = benchpf::ReadDatabaseFigures(doc.process.get());
  benchpf::Close(&doc);
  (void)db;
  gTotals[o.pages].seconds += cpu;
  gTotals[o.pages].edits += edits;
  state.counters["pages"] = o.pages;
  state.counters["nodes"] = double(figures.nodes);
}
BENCHMARK(BM_TypeAndRecheck)
    ->ArgName("pages")
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(kEdits)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::string problem = benchpf::StartHost(); !problem.empty()) {
    std::fprintf(stderr, "text_preflight_bench: %s\n", problem.c_str());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchpf::StopHost();
  const auto small = gTotals.find(10), large = gTotals.find(1000);
  if (small != gTotals.end() && large != gTotals.end() && small->second.edits > 0 &&
      large->second.edits > 0) {
    const double a = small->second.seconds / small->second.edits,
                 b = large->second.seconds / large->second.edits;
    std::printf("typed character re-checked: %.3f ms CPU on 10 pages, %.3f ms on 1000 pages, ratio %.2f\n",
                a * 1e3, b * 1e3, a > 0 ? b / a : 0.0);
  }
  return 0;
}
