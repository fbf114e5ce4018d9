// The process database at ten thousand and a million nodes: inserting object nodes, finding them by
// their serialized identifier, linking them into a tree and removing the tree with one cascade.
// Reports the time per operation and the bytes each node costs; the cost per operation should be the
// same at both sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/ProcessDatabase.h"
#include "host/PreflightObjectID.h"

namespace {

constexpr int64_t kSmall = 10000;
constexpr int64_t kLarge = 1000000;
// Children per parent in the benchmark tree: shallow and wide, like a document's object tree.
constexpr uint32 kFanOut = 8;

PreflightObjectID Item(uint32 uid) { return PreflightObjectID(ClassID(80390), 1, 4, &uid); }

uint32 Nodes(const benchmark::State& state) { return uint32(state.range(0)); }

void ReportPerNode(benchmark::State& state, uint32 memoryBytes) {
  const double nodes = double(Nodes(state));
  state.counters["time_per_op"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_node"] = double(memoryBytes) / nodes;
}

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

void BM_InsertObjectNodes(benchmark::State& state) {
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

// The small store is timed over as many passes as the library asks for; one pass of a million
// operations is long enough to measure, and filling the database for each pass costs as much again,
// so the large one runs once.
#define QUILL_DATABASE_BENCHMARK(name)                                              \
  BENCHMARK(name)->ArgName("nodes")->Arg(kSmall)->Unit(benchmark::kMicrosecond); \
  BENCHMARK(name)->ArgName("nodes")->Arg(kLarge)->Iterations(1)->Unit(benchmark::kMillisecond)

QUILL_DATABASE_BENCHMARK(BM_InsertObjectNodes);
QUILL_DATABASE_BENCHMARK(BM_FindBySerializedIdentifier);
QUILL_DATABASE_BENCHMARK(BM_LinkTree);
QUILL_DATABASE_BENCHMARK(BM_CascadeDeleteTree);

}  // namespace

BENCHMARK_MAIN();
