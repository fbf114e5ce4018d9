// One page-item edit re-checked to completion after a full preflight, on a 10-page and a 1,000-page
// generated document (50 items per page, document page rules on). The cost of an edit should not grow
// with the document: the run ends with both times and their ratio.
//
// Each iteration moves one item on the middle page by a point (back and forth, so the document stays
// as it was) through the host's edit command, then turns the idle loop until the process has announced
// a change and is complete again. Only the edit and the re-check are timed.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <map>
#include <string>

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

// CPU seconds and count of the edits and their re-checks, by document pages, over every repetition;
// their ratio is printed after the run.
struct EditTotals {
  double seconds = 0;
  int edits = 0;
};
std::map<int, EditTotals> gTotals;

void BM_EditAndRecheck(benchmark::State& state) {
  benchdoc::GeneratorOptions o;
  o.pages = int(state.range(0));
  o.itemsPerPage = kItemsPerPage;
  std::string problem;
  const auto file = benchpf::ProfiledDocument(o, &problem);
  benchpf::OpenedDocument doc;
  if (file.empty() || !(problem = benchpf::Open(file, &doc)).empty()) {
    benchpf::Close(&doc);
    state.SkipWithError(problem.c_str());
    return;
  }
  IDataBase* db = ::GetDataBase(doc.document.get());
  if (!benchpf::RunUntilSettled(doc.process.get(), kFullTimeoutMs)) {
    benchpf::Close(&doc);
    state.SkipWithError("the full preflight did not complete in time");
    return;
  }
  // The first item of the middle page: with one page per spread, the middle spread's first item.
  const qdoc::DocumentFile described = hostdoc::DescribeDocument(db);
  const auto& spread = described.spreads[described.spreads.size() / 2];
  if (spread.items.empty() || spread.items.front().uid == 0) {
    benchpf::Close(&doc);
    state.SkipWithError("the middle page has no item to edit");
    return;
  }
  UIDList item(db);
  item.Append(UID(spread.items.front().uid));

  double cpu = 0;
  int edits = 0;
  QRReal dx = 1;
  for (auto _ : state) {
    const char* error = nullptr;
    const double seconds = benchpf::MoveAndRecheck(doc.process.get(), item, dx, kEditTimeoutMs, &error);
    if (seconds < 0) {
      state.SkipWithError(error);
      break;
    }
    cpu += seconds;
    ++edits;
    dx = -dx;
  }
  const benchpf::DatabaseFigures figures = benchpf::ReadDatabaseFigures(doc.process.get());
  benchpf::Close(&doc);
  gTotals[o.pages].seconds += cpu;
  gTotals[o.pages].edits += edits;
  state.counters["pages"] = o.pages;
  state.counters["nodes"] = double(figures.nodes);
  state.counters["db_MiB"] = double(figures.bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EditAndRecheck)
    ->ArgName("pages")
    ->Arg(10)
    ->Arg(1000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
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
  const EditTotals small = gTotals[10], large = gTotals[1000];
  if (small.edits > 0 && large.edits > 0 && small.seconds > 0) {
    const double s = small.seconds / small.edits, l = large.seconds / large.edits;
    std::printf("edit and re-check, CPU per edit: 10 pages %.1f us, 1000 pages %.1f us, ratio %.2f\n",
                s * 1e6, l * 1e6, l / s);
  }
  return 0;
}
