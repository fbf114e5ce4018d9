// One page-item edit re-checked to completion after a full preflight, on a 10-page and a 1,000-page
// generated document (50 items per page, document page rules on). The cost of an edit should not grow
// with the document: the run ends with both times and their ratio, measured in pairs of edits of two
// worker processes, one per size, taking turns (PairedEdits.h), so that both sizes meet the machine's
// load of the same moment.
//
// Each edit moves one item on the middle page by a point (back and forth, so the document stays as it
// was) through the host's edit command, then turns the idle loop until the process has announced a
// change and is complete again. Only the edit and the re-check are timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "PairedEdits.h"
#include "PreflightBenchSession.h"
#include "document/DocumentCommands.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightProcess.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IdleDriver.h"

namespace {

constexpr int kItemsPerPage = 50;
constexpr uint32_t kFullTimeoutMs = 600000;
// Host time an edit's re-check may take; it includes the host's hold-back after an edit, which the
// session's batch clock skips.
constexpr uint32_t kEditTimeoutMs = 20000;
constexpr int kPairedSmallPages = 10;
constexpr int kPairedLargePages = 1000;
constexpr int kPairedEdits = 1000;

// The document open and fully checked, with the item its edits move: the first item of the middle
// page (with one page per spread, the middle spread's first item).
struct EditSetup final : benchpf::MovedItemTarget {
  explicit EditSetup(int pages) : MovedItemTarget(kEditTimeoutMs) {
    benchdoc::GeneratorOptions o;
    o.pages = pages;
    o.itemsPerPage = kItemsPerPage;
    const auto file = benchpf::ProfiledDocument(o, &problem);
    if (file.empty() || !(problem = benchpf::Open(file, &doc)).empty()) return;
    CheckAndPickItem(kFullTimeoutMs, [](size_t spreads) { return spreads / 2; });
  }
};

void BM_EditAndRecheck(benchmark::State& state) {
  const int pages = int(state.range(0));
  EditSetup setup(pages);
  if (!setup.problem.empty()) {
    state.SkipWithError(setup.problem.c_str());
    return;
  }
  for (auto _ : state) {
    const char* error = nullptr;
    if (setup.EditOnce(&error) < 0) {
      state.SkipWithError(error);
      break;
    }
  }
  const benchpf::DatabaseFigures figures = benchpf::ReadDatabaseFigures(setup.doc.process.get());
  state.counters["pages"] = pages;
  state.counters["nodes"] = double(figures.nodes);
  state.counters["db_MiB"] = double(figures.bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EditAndRecheck)
    ->ArgName("pages")
    ->Arg(10)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

benchpf::PairedEditFigures gPaired;

void BM_EditRatio(benchmark::State& state) {
  benchpf::PairedEditsRow(state, kPairedSmallPages, kPairedLargePages, kPairedEdits, &gPaired);
}
BENCHMARK(BM_EditRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int worker = benchpf::RunEditWorkerIfAsked(argc, argv, [](int pages, std::string* problem) {
    auto setup = std::make_unique<EditSetup>(pages);
    *problem = setup->problem;
    return problem->empty() ? std::unique_ptr<benchpf::EditTarget>(std::move(setup)) : nullptr;
  });
  if (worker >= 0) return worker;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::string problem = benchpf::StartHost(); !problem.empty()) {
    std::fprintf(stderr, "live_edit_bench: %s\n", problem.c_str());
    benchpf::StopHost();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchpf::StopHost();
  if (gPaired.pairs > 0)
    std::printf("%s\n", benchpf::DescribePairedEdits("edit and re-check", kPairedSmallPages,
                                                     kPairedLargePages, gPaired)
                            .c_str());
  return 0;
}
