// The aggregated results at size: sorting the object nodes of one rule in natural order, and merging
// a rule's record table whose records lie on text ranges and table cells, from a thousand to a
// hundred thousand records. The times should grow as n log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ResultsTestSupport.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using resultstest::ResultsTestSession;

ResultsTestSession& Session() {
  static ResultsTestSession session;
  return session;
}

// n object nodes named like pages ("12:OCL80390:7"), added in a shuffled order, then walked once.
void BM_SortObjectNodes(benchmark::State& state) {
  if (!Session().problem().empty()) {
    state.SkipWithError(Session().problem().c_str());
    return;
  }
  auto utils = ResultsTestSession::Utils();
  const int64 n = state.range(0);
  std::vector<int64> order(static_cast<size_t>(n));
  for (int64 i = 0; i < n; ++i) order[size_t(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (auto _ : state) {
    state.PauseTiming();
    InterfacePtr<IPreflightAggregatedResults> tree(utils->CreateAggregatedResults());
    const uint32 root = tree->GetRootNode();
    for (int64 i : order) {
      InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateResultNode());
      InterfacePtr<IPreflightResultNodeData> data(node, kPreflightResultNodeDataIID);
      data->SetLocationText(QRString("RC"));
      data->SetName(QRString(std::to_string(i / 8 + 1) + ":OCL80390:" + std::to_string(i)));
      tree->AddNode(root, node);
    }
    state.ResumeTiming();
    uint32 walked = 0;
    for (uint32 c = tree->GetFirstChild(root); c != 0; c = tree->GetNextSibling(c)) ++walked;
    benchmark::DoNotOptimize(walked);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SortObjectNodes)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// n records: pairs of touching text ranges in 64 stories, and pairs of side-by-side cells in 64
// tables, shuffled; the whole merging pipeline runs over them.
void BM_BuildAggregatedResults(benchmark::State& state) {
  if (!Session().problem().empty()) {
    state.SkipWithError(Session().problem().c_str());
    return;
  }
  auto utils = ResultsTestSession::Utils();
  const int64 n = state.range(0);
  std::vector<InterfacePtr<IPreflightResultRecord>> records;
  for (int64 i = 0; i < n; ++i) {
    const uint32 owner = uint32(i % 64) + 1;
    const int32 step = int32(i / 64);
    PreflightObjectID object =
        i % 2 == 0 ? resultstest::TextRangeID(kOTTextRange, owner, step * 10 + (step % 2) * 5, 5)
                   : resultstest::TableAreaID(kOTTableArea, owner, 0,
                                              GridArea{step / 2, (step % 2) + 4 * (step / 2 % 3),
                                                       step / 2 + 1, (step % 2) + 4 * (step / 2 % 3) + 1});
    records.push_back(ResultsTestSession::NewRecord(object, kSubpartNone));
  }
  std::shuffle(records.begin(), records.end(), std::mt19937(11));
  InterfacePtr<IPreflightResultRecordTable> table = ResultsTestSession::NewTable({});
  for (auto& r : records) table->AddRecord(r);
  resultstest::FakeProcess process;
  int64 answered = 0;
  for (auto _ : state) {
    InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(&process, table, 0));
    answered = merged->GetCount();
    benchmark::DoNotOptimize(answered);
  }
  state.counters["records_out"] = double(answered);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildAggregatedResults)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
