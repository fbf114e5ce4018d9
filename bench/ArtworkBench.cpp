// The artwork model over a generated document: every spread drawn into artwork and expanded into
// groups, contexts and marks, because the only rule on (OPI) visits every drawn mark; against the
// same document checked with the document page rules (their blank-pages rule draws each page for
// inspection, recording nothing). The text is composed before timing, as the host composes a shown
// document. Reports the CPU time of
// the whole process, the process database's size, bytes per node and the nodes (nearly all artwork
// objects) made per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "PreflightBenchSession.h"
#include "engine/IPreflightProcess.h"
#include "host/ITextComposer.h"

namespace {

constexpr uint32_t kTimeoutMs = 600000;

void Preflight(benchmark::State& state, benchpf::Profile profile) {
  benchdoc::GeneratorOptions o;
  o.pages = int(state.range(0));
  o.itemsPerPage = int(state.range(1));
  std::string problem;
  const auto file = benchpf::ProfiledDocument(o, &problem, profile);
  if (file.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  benchpf::DatabaseFigures db;
  for (auto _ : state) {
    state.PauseTiming();
    benchpf::OpenedDocument doc;
    if (problem = benchpf::Open(file, &doc, profile); !problem.empty()) {
      benchpf::Close(&doc);
      state.SkipWithError(problem.c_str());
      break;
    }
    // The text as the host composes it when it shows the document: composing is the text model's
    // cost, not the preflight's.
    if (InterfacePtr<ITextComposer> composer(doc.document.get(), kTextComposerIID); composer)
      composer->ComposeDocument();
    state.ResumeTiming();
    const bool settled = benchpf::RunUntilSettled(doc.process.get(), kTimeoutMs);
    state.PauseTiming();
    db = benchpf::ReadDatabaseFigures(doc.process.get());
    benchpf::Close(&doc);
    if (!settled) {
      state.SkipWithError("the process did not complete in time");
      break;
    }
    state.ResumeTiming();
  }
  using C = benchmark::Counter;
  state.counters["nodes"] = double(db.nodes);
  state.counters["db_MiB"] = double(db.bytes) / (1024.0 * 1024.0);
  state.counters["bytes_per_node"] = db.nodes ? double(db.bytes) / double(db.nodes) : 0.0;
  state.counters["nodes_per_s"] = C(double(db.nodes), C::kIsIterationInvariantRate);
}

void BM_ArtworkPreflight(benchmark::State& state) { Preflight(state, benchpf::Profile::kArtwork); }
void BM_PageRulesPreflight(benchmark::State& state) { Preflight(state, benchpf::Profile::kPageRules); }

BENCHMARK(BM_ArtworkPreflight)
    ->ArgNames({"pages", "items"})
    ->Args({100, 50})
    ->Args({1000, 50})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRulesPreflight)
    ->ArgNames({"pages", "items"})
    ->Args({1000, 50})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (std::string problem = benchpf::StartHost(); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchpf::StopHost();
  return 0;
}
