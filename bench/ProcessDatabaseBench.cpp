// The process database at ten thousand and a million nodes: inserting object nodes into a store of
// that size, finding them by their serialized identifier, linking them into a tree and removing the
// tree with one cascade; and filling an empty store. Reports the time per operation and the bytes
// each node costs; the cost per operation should be about the same at both sizes. The program ends
// with the insert and look-up times at both sizes and their ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/ProcessDatabase.h"
#include "host/PreflightObjectID.h"

namespace {

constexpr int64_t kSmall = 10000;
constexpr int64_t kLarge = 1000000;
// Children per parent in the benchmark tree: shallow and wide, like a document's object tree.
constexpr uint32 kFanOut = 8;
// Nodes inserted into a store of N nodes per timed pass (and removed again, untimed).
constexpr uint32 kInsertBatch = 1000;

// Time per operation of the rows that the run ends with, by row name.
std::map<std::string, double> gTimePerOp;

PreflightObjectID Item(uint32 uid) { return PreflightObjectID(ClassID(80390), 1, 4, &uid); }

uint32 Nodes(const benchmark::State& state) { return uint32(state.range(0)); }

void ReportPerNode(benchmark::State& state, uint32 memoryBytes, double opsPerPass = 0) {
  const double nodes = double(Nodes(state));
  const double ops = opsPerPass > 0 ? opsPerPass : nodes;
  state.counters["time_per_op"] =
      benchmark::Counter(ops, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_node"] = double(memoryBytes) / nodes;
}

// The run's time per operation, kept for the summary at the end.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto c = r.counters.find("time_per_op");
      if (c != r.counters.end() && r.run_type == Run::RT_Iteration)
        gTimePerOp[r.benchmark_name()] = c->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Nodes 1 .. n as object nodes; their node ids in `ids`.
void Fill(ProcessDatabase& db, uint32 n, std::vector<uint32>& ids) {
  ids.resize(n);
  for (uint32 i = 0; i < n; ++i) ids[i] = db.FindOrAddObjectNode(Item(i + 1));
}

// Each node under the node kFanOut places before it; the first under the root. Answers the top link.
uint32 Link(ProcessDatabase& db, const std::vector<uint32>& ids) {
  const uint32 top = db.AddLink(db.GetRootNodeID(), ids[0], ProcessDatabase::kParentLink);
  for (uint32 i = 1; i < ids.size(); ++i) db.AddLink(ids[(i - 1) / kFanOut], ids[i], ProcessDatabase::kParentLink);
  return top;
}

// Filling an empty store with N nodes: the amortized cost of insertion while the store grows to N
// (its heap, handle table and index grow on the way), not the cost of an insertion at N.
void BM_FillEmptyStore(benchmark::State& state) {
  ProcessDatabase db;
  std::vector<uint32> ids;
  for (auto _ : state) {
    state.PauseTiming();
    db.Clear();
    state.ResumeTiming();
    Fill(db, Nodes(state), ids);
    benchmark::DoNotOptimize(ids.data());
  }
  ReportPerNode(state, db.GetMemoryBytes());
}

// Inserting into a store of N nodes: each timed pass adds kInsertBatch new object nodes (as an
// expansion adds children), and they are removed again untimed, so every pass meets a store of N.
void BM_InsertObjectNodes(benchmark::State& state) {
  const uint32 n = Nodes(state);
  ProcessDatabase db;
  db.Create();
  std::vector<uint32> ids;
  Fill(db, n, ids);
  std::vector<PreflightObjectID> fresh;
  for (uint32 i = 0; i < kInsertBatch; ++i) fresh.push_back(Item(n + 1 + i));
  std::vector<uint32> added(kInsertBatch);
  for (auto _ : state) {
    for (uint32 i = 0; i < kInsertBatch; ++i) added[i] = db.FindOrAddObjectNode(fresh[i]);
    benchmark::DoNotOptimize(added.data());
    state.PauseTiming();
    for (uint32 node : added) db.DeleteNode(node, ProcessDatabase::Cascade::kNo);
    db.CompactIfWasteful();
    state.ResumeTiming();
  }
  ReportPerNode(state, db.GetMemoryBytes(), kInsertBatch);
}

void BM_FindBySerializedIdentifier(benchmark::State& state) {
  const uint32 n = Nodes(state);
  ProcessDatabase db;
  db.Create();
  std::vector<uint32> ids;
  Fill(db, n, ids);
  // Identifiers made beforehand and visited in a scattered order, so the lookup alone is timed.
  std::vector<PreflightObjectID> probes;
  probes.reserve(n);
  for (uint32 i = 0; i < n; ++i) probes.push_back(Item(uint32((uint64(i) * 7919) % n) + 1));
  for (auto _ : state) {
    uint64 sum = 0;
    for (const PreflightObjectID& id : probes) sum += db.FindObjectNode(id);
    benchmark::DoNotOptimize(sum);
  }
  ReportPerNode(state, db.GetMemoryBytes());
}

// The same look-ups in the order the nodes were made, as a re-check walks the objects it expanded
// before: the bodies are read front to back, the index slots still at random.
void BM_FindInCreationOrder(benchmark::State& state) {
  const uint32 n = Nodes(state);
  ProcessDatabase db;
  db.Create();
  std::vector<uint32> ids;
  Fill(db, n, ids);
  std::vector<PreflightObjectID> probes;
  probes.reserve(n);
  for (uint32 i = 0; i < n; ++i) probes.push_back(Item(i + 1));
  for (auto _ : state) {
    uint64 sum = 0;
    for (const PreflightObjectID& id : probes) sum += db.FindObjectNode(id);
    benchmark::DoNotOptimize(sum);
  }
  ReportPerNode(state, db.GetMemoryBytes());
}

void BM_LinkTree(benchmark::State& state) {
  ProcessDatabase db;
  std::vector<uint32> ids;
  for (auto _ : state) {
    state.PauseTiming();
    db.Clear();
    Fill(db, Nodes(state), ids);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Link(db, ids));
  }
  ReportPerNode(state, db.GetMemoryBytes());
}

void BM_CascadeDeleteTree(benchmark::State& state) {
  ProcessDatabase db;
  std::vector<uint32> ids;
  uint32 memory = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db.Clear();
    Fill(db, Nodes(state), ids);
    const uint32 top = Link(db, ids);
    memory = db.GetMemoryBytes();
    state.ResumeTiming();
    db.RemoveLink(top, ProcessDatabase::Cascade::kYes);
    benchmark::DoNotOptimize(db.GetNodeCount());
  }
  ReportPerNode(state, memory);
}

// Filling and the tree rows rebuild the store for each pass, which costs as much again as the pass,
// so the large store runs them once; inserting and looking up run as many passes as the library asks.
#define QUILL_DATABASE_BENCHMARK(name)                                           \
  BENCHMARK(name)->ArgName("nodes")->Arg(kSmall)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(name)->ArgName("nodes")->Arg(kLarge)->Unit(benchmark::kMillisecond)
#define QUILL_DATABASE_BENCHMARK_ONCE(name)                                      \
  BENCHMARK(name)->ArgName("nodes")->Arg(kSmall)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(name)->ArgName("nodes")->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond)

QUILL_DATABASE_BENCHMARK(BM_InsertObjectNodes);
QUILL_DATABASE_BENCHMARK(BM_FindBySerializedIdentifier);
QUILL_DATABASE_BENCHMARK(BM_FindInCreationOrder);
QUILL_DATABASE_BENCHMARK_ONCE(BM_FillEmptyStore);
QUILL_DATABASE_BENCHMARK_ONCE(BM_LinkTree);
QUILL_DATABASE_BENCHMARK_ONCE(BM_CascadeDeleteTree);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* row :
       {"BM_InsertObjectNodes", "BM_FindBySerializedIdentifier", "BM_FindInCreationOrder"}) {
    const auto small = gTimePerOp.find(std::string(row) + "/nodes:10000");
    const auto large = gTimePerOp.find(std::string(row) + "/nodes:1000000");
    if (small == gTimePerOp.end() || large == gTimePerOp.end() || small->second <= 0) continue;
    std::printf("%s: %.1f ns per operation at 10,000 nodes, %.1f ns at 1,000,000, ratio %.2f\n", row,
                small->second * 1e9, large->second * 1e9, large->second / small->second);
  }
  return 0;
}
