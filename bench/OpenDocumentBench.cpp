// Opening one large spread of a saved document (every object with its UID, an embedded profile in
// the plug-in's streams), with the plug-in loaded as quill loads it: 50,000 and 200,000 items. The
// time of the open must grow linearly with the items (items_per_s stays flat); rss_growth_MiB is how
// much the process's resident memory grows over an open.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "PreflightBenchSession.h"
#include "document/DocumentModel.h"
#include "host/QLFile.h"

namespace {

constexpr int kPagesPerSpread = 10;

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_OpenDocument(benchmark::State& state) {
  benchdoc::GeneratorOptions o;
  o.pages = kPagesPerSpread;
  o.pagesPerSpread = kPagesPerSpread;
  o.itemsPerPage = int(state.range(0) / kPagesPerSpread);
  std::string problem;
  const auto file = benchpf::ProfiledDocument(o, &problem);
  if (file.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  double growth = 0;
  for (auto _ : state) {
    // Each open starts from a process that holds no freed memory in reserve, as a first open does:
    // otherwise the smaller document is opened into memory already mapped and the larger one, whose
    // buffers are mapped afresh each time, is not, and the two would not compare.
    state.PauseTiming();
    ::malloc_trim(0);
    const double before = ResidentMiB();
    state.ResumeTiming();
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &raw);
    state.PauseTiming();
    growth = std::max(growth, ResidentMiB() - before);
    if (raw) (void)hostdoc::CloseDocument(raw);
    if (!st.ok()) {
      state.SkipWithError(st.message.c_str());
      break;
    }
    state.ResumeTiming();
  }
  using C = benchmark::Counter;
  state.counters["items_per_s"] = C(double(state.range(0)), C::kIsIterationInvariantRate);
  state.counters["rss_growth_MiB"] = growth;
}
BENCHMARK(BM_OpenDocument)->ArgName("items")->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::string problem = benchpf::StartHost(); !problem.empty()) {
    std::fprintf(stderr, "open_document_bench: %s\n", problem.c_str());
    benchpf::StopHost();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchpf::StopHost();
  return 0;
}
