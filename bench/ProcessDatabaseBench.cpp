// The process database at a million nodes: inserting object nodes, finding them by their serialized
// identifier, linking them into a tree and removing the tree with one cascade. Reports the time per
// operation and the bytes each node costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/ProcessDatabase.h"
#include "host/PreflightObjectID.h"

namespace {

constexpr uint32 kNodes = 1000000;
// Children per parent in the benchmark tree: shallow and wide, like a document's object tree.
constexpr uint32 kFanOut = 8;
// One pass of a million operations is long enough to measure; the setup of each pass (filling the
// database) costs as much again, so passes are not repeated.

PreflightObjectID Item(uint32 uid) { return PreflightObjectID(ClassID(80390), 1, 4, &uid); }

void ReportPerNode(benchmark::State& state, const ProcessDatabase& db) {
  state.counters["time_per_op"] =
      benchmark::Counter(double(kNodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_node"] = double(db.GetMemoryBytes()) / double(kNodes);
}

// Nodes 1 .. kNodes as object nodes; their node ids in `ids`.
void Fill(ProcessDatabase& db, std::vector<uint32>& ids) {
  ids.resize(kNodes);
  for (uint32 i = 0; i < kNodes; ++i) ids[i] = db.FindOrAddObjectNode(Item(i + 1));
}

// Each node under the node kFanOut places before it; the first under the root. Answers the top link.
uint32 Link(ProcessDatabase& db, const std::vector<uint32>& ids) {
  const uint32 top = db.AddLink(db.GetRootNodeID(), ids[0], ProcessDatabase::kParentLink);
  for (uint32 i = 1; i < kNodes; ++i) db.AddLink(ids[(i - 1) / kFanOut], ids[i], ProcessDatabase::kParentLink);
  return top;
}

void BM_InsertObjectNodes(benchmark::State& state) {
  ProcessDatabase db;
  std::vector<uint32> ids;
  for (auto _ : state) {
    state.PauseTiming();
    db.Clear();
    state.ResumeTiming();
    Fill(db, ids);
    benchmark::DoNotOptimize(ids.data());
  }
  ReportPerNode(state, db);
}
BENCHMARK(BM_InsertObjectNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindBySerializedIdentifier(benchmark::State& state) {
  ProcessDatabase db;
  db.Create();
  std::vector<uint32> ids;
  Fill(db, ids);
  // Identifiers made beforehand and visited in a scattered order, so the lookup alone is timed.
  std::vector<PreflightObjectID> probes;
  probes.reserve(kNodes);
  for (uint32 i = 0; i < kNodes; ++i) probes.push_back(Item(uint32((uint64(i) * 7919) % kNodes) + 1));
  for (auto _ : state) {
    uint64 sum = 0;
    for (const PreflightObjectID& id : probes) sum += db.FindObjectNode(id);
    benchmark::DoNotOptimize(sum);
  }
  ReportPerNode(state, db);
}
BENCHMARK(BM_FindBySerializedIdentifier)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LinkTree(benchmark::State& state) {
  ProcessDatabase db;
  std::vector<uint32> ids;
  for (auto _ : state) {
    state.PauseTiming();
    db.Clear();
    Fill(db, ids);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Link(db, ids));
  }
  ReportPerNode(state, db);
}
BENCHMARK(BM_LinkTree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CascadeDeleteTree(benchmark::State& state) {
  ProcessDatabase db;
  std::vector<uint32> ids;
  uint32 memory = 0;
  for (auto _ : state) {
    state.PauseTiming();
    db.Clear();
    Fill(db, ids);
    const uint32 top = Link(db, ids);
    memory = db.GetMemoryBytes();
    state.ResumeTiming();
    db.RemoveLink(top, ProcessDatabase::Cascade::kYes);
    benchmark::DoNotOptimize(db.GetNodeCount());
  }
  state.counters["time_per_op"] =
      benchmark::Counter(double(kNodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_node"] = double(memory) / double(kNodes);
}
BENCHMARK(BM_CascadeDeleteTree)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
