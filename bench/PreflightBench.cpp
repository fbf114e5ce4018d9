// Full preflight of generated documents through the host's idle loop, with the plug-in loaded as
// quill loads it and the document page rules on: 10 to 10,000 pages of 50 items each, also with pages
// that break the blank-pages and page-size rules. Reports
// the CPU time of the whole process (every thread), the objects the process visited and the document
// items it covered per second, the process's database size and bytes per node, and the CPU time per
// page, which stays flat when the time grows linearly with the pages.
//
// Opening the document is left out of the preflight timing and measured on its own, with the resident
// memory it takes per item.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "PreflightBenchSession.h"
#include "engine/IPreflightProcess.h"
#include "host/ZorpVector.h"

namespace {

constexpr int kItemsPerPage = 50;
// Host time the idle loop may take for one run before the run counts as failed.
constexpr uint32_t kTimeoutMs = 600000;
// With faults on, pages that the blank-pages and page-size rules report, so that the time to record
// and keep results counts too.
constexpr int kBlankPageEvery = 10;
constexpr int kOtherSizeEvery = 7;

benchdoc::GeneratorOptions Options(const benchmark::State& state) {
  benchdoc::GeneratorOptions o;
  o.pages = int(state.range(0));
  o.itemsPerPage = kItemsPerPage;
  o.pagesPerSpread = int(state.range(1));
  o.layers = int(state.range(2));
  if (state.range(3) != 0) {
    o.blankPageEvery = kBlankPageEvery;
    o.otherSizeEvery = kOtherSizeEvery;
  }
  return o;
}

void FullPreflight(benchmark::State& state, benchpf::Profile profile) {
  const benchdoc::GeneratorOptions o = Options(state);
  std::string problem;
  const auto file = benchpf::ProfiledDocument(o, &problem, profile);
  if (file.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  benchpf::DatabaseFigures db;
  size_t resultNodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    benchpf::OpenedDocument doc;
    if (problem = benchpf::Open(file, &doc, profile); !problem.empty()) {
      benchpf::Close(&doc);
      state.SkipWithError(problem.c_str());
      break;
    }
    state.ResumeTiming();
    const bool settled = benchpf::RunUntilSettled(doc.process.get(), kTimeoutMs);
    state.PauseTiming();
    const auto finalState = PreflightProcessState(doc.process->GetState());
    db = benchpf::ReadDatabaseFigures(doc.process.get());
    ZorpVector<uint32> results;
    doc.process->GetResultNodes(&results);
    resultNodes = results.size();
    benchpf::Close(&doc);
    if (!settled || finalState != PreflightProcessState::kResultsComplete) {
      state.SkipWithError(settled ? "the process had nothing to do" : "the process did not complete in time");
      break;
    }
    state.ResumeTiming();
  }
  using C = benchmark::Counter;
  const double items = double(benchdoc::CountItems(o));
  state.counters["pages"] = o.pages;
  state.counters["nodes"] = double(db.nodes);
  state.counters["links"] = double(db.links);
  state.counters["results"] = double(resultNodes);
  state.counters["db_MiB"] = double(db.bytes) / (1024.0 * 1024.0);
  state.counters["bytes_per_node"] = db.nodes ? double(db.bytes) / double(db.nodes) : 0.0;
  state.counters["nodes_visited_per_s"] = C(double(db.nodes), C::kIsIterationInvariantRate);
  state.counters["items_per_s"] = C(items, C::kIsIterationInvariantRate);
  state.counters["s_per_page"] = C(double(o.pages), C::kIsIterationInvariantRate | C::kInvert);
}
void BM_FullPreflight(benchmark::State& state) { FullPreflight(state, benchpf::Profile::kPageRules); }
// Pages, pages per spread, layers, faults.
BENCHMARK(BM_FullPreflight)
    ->ArgNames({"pages", "spread", "layers", "faults"})
    ->Args({10, 1, 1, 0})
    ->Args({100, 1, 1, 0})
    ->Args({1000, 1, 1, 0})
    ->Args({10000, 1, 1, 0})
    ->Args({1000, 2, 3, 0})
    ->Args({10, 1, 1, 1})
    ->Args({100, 1, 1, 1})
    ->Args({1000, 1, 1, 1})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The session's working profile, whose rules visit the page items too (s_per_page stays flat).
void BM_FullPreflightWorkingProfile(benchmark::State& state) { FullPreflight(state, benchpf::Profile::kWorking); }
BENCHMARK(BM_FullPreflightWorkingProfile)
    ->ArgNames({"pages", "spread", "layers", "faults"})
    ->Args({10, 1, 1, 0})
    ->Args({25, 1, 1, 0})
    ->Args({50, 1, 1, 0})
    ->Args({100, 1, 1, 0})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Resident memory of the process, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * double(::sysconf(_SC_PAGESIZE));
}

double MinorFaults() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

// Opening as a user would, the document's process started: CPU and wall time (which should be the
// same: opening waits for nothing), and how much the resident memory grows per page item of the
// document (group members too) while it is open (what earlier runs freed is given back to the system
// first).
void BM_OpenDocument(benchmark::State& state) {
  const benchdoc::GeneratorOptions o = Options(state);
  std::string problem;
  const auto file = benchpf::ProfiledDocument(o, &problem);
  if (file.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  // Every page item, the members of groups too.
  const double items = double(benchdoc::CountItems(o));
  double growth = 0, faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ::malloc_trim(0);
    const double before = ResidentBytes();
    const double faultsBefore = MinorFaults();
    state.ResumeTiming();
    benchpf::OpenedDocument doc;
    problem = benchpf::Open(file, &doc);
    state.PauseTiming();
    faults += MinorFaults() - faultsBefore;
    growth = std::max(growth, ResidentBytes() - before);
    benchpf::Close(&doc);
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      break;
    }
    state.ResumeTiming();
  }
  using C = benchmark::Counter;
  state.counters["items_per_s"] = C(items, C::kIsIterationInvariantRate);
  state.counters["s_per_page"] = C(double(o.pages), C::kIsIterationInvariantRate | C::kInvert);
  state.counters["rss_bytes_per_item"] = growth / items;
  // Pages first touched by the open (each a page fault): they do not move with the machine's load.
  state.counters["page_faults"] = C(faults, C::kAvgIterations);
}
BENCHMARK(BM_OpenDocument)
    ->ArgNames({"pages", "spread", "layers", "faults"})
    ->Args({10, 1, 1, 0})
    ->Args({100, 1, 1, 0})
    ->Args({1000, 1, 1, 0})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::string problem = benchpf::StartHost(); !problem.empty()) {
    std::fprintf(stderr, "preflight_bench: %s\n", problem.c_str());
    benchpf::StopHost();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchpf::StopHost();
  return 0;
}
