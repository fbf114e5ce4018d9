// The kernel's boss machinery on its own: a boss made for one call and released, queries of a boss
// held (an interface it has, one it lacks, its boss information), and objects of a database asked
// for by UID once they are built. A class of six interfaces, as the preflight's transient objects
// have.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "database/DataBase.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

class IBenchValue : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9079001};
  virtual int32 Get() const = 0;
};
class IBenchOther : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9079002};
  virtual int32 Other() const = 0;
};

template <int32 N>
class BenchValue : public CQRUnknown<IBenchValue> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 Get() const override { return fValue; }

 private:
  int32 fValue = N;
};
template <int32 N>
class BenchOther : public CQRUnknown<IBenchOther> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 Other() const override { return N; }
};

constexpr ClassID kBenchBoss{9079100};
constexpr ClassID kBenchRootBoss{9079101};
constexpr IID kMissingIID{9079099};

// A running session with the benchmark's classes.
class Session {
 public:
  Session() {
    hostkernel::DefinitionSet set;
    set.source = "kernel bench";
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<BenchValue<1>>(ImplementationID{9079201}, "v1"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<BenchOther<2>>(ImplementationID{9079202}, "o2"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<BenchOther<3>>(ImplementationID{9079203}, "o3"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<BenchOther<4>>(ImplementationID{9079204}, "o4"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<BenchOther<5>>(ImplementationID{9079205}, "o5"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<BenchOther<6>>(ImplementationID{9079206}, "o6"));
    std::vector<hostkernel::InterfaceEntry> interfaces = {
        {IBenchValue::kDefaultIID, ImplementationID{9079201}}};
    for (uint32 i = 0; i < 5; ++i)
      interfaces.push_back(
          {i == 0 ? IBenchOther::kDefaultIID : IID{9079010 + i}, ImplementationID{9079202 + i}});
    set.classes.push_back({kBenchBoss, "kBenchBoss", {}, interfaces});
    set.classes.push_back(
        {kBenchRootBoss, "kBenchRootBoss", {}, {{IBenchValue::kDefaultIID, ImplementationID{9079201}}}});
    ok = fSession.status().ok() && hostkernel::ApplyDefinitions(std::move(set)).ok();
  }
  bool ok = false;

 private:
  hostkernel::ScopedSession fSession;
};

void BM_TransientBoss(benchmark::State& state) {
  Session session;
  if (!session.ok) return state.SkipWithError("no session");
  for (auto _ : state) {
    InterfacePtr<IBenchOther> other(
        static_cast<IBenchOther*>(CreateObject(kBenchBoss, IBenchOther::kDefaultIID)));
    benchmark::DoNotOptimize(other->Other());
  }
}
BENCHMARK(BM_TransientBoss);

// Arg: 0 an interface the boss has, 1 one it lacks, 2 its boss information.
void BM_Query(benchmark::State& state) {
  Session session;
  if (!session.ok) return state.SkipWithError("no session");
  InterfacePtr<IBenchValue> value(
      static_cast<IBenchValue*>(CreateObject(kBenchBoss, IBenchValue::kDefaultIID)));
  const IID iid = state.range(0) == 0   ? IBenchOther::kDefaultIID
                  : state.range(0) == 1 ? kMissingIID
                                        : kBossInfoIID;
  for (auto _ : state) {
    IQRUnknown* found = value->QueryInterface(iid);
    benchmark::DoNotOptimize(found);
    if (found) found->Release();
  }
}
BENCHMARK(BM_Query)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2);

// Objects of a database of N objects, all built, asked for in a scattered order.
void BM_InstantiateBuilt(benchmark::State& state) {
  Session session;
  if (!session.ok) return state.SkipWithError("no session");
  std::unique_ptr<hostdb::DataBase> db = hostdb::DataBase::Create(kBenchRootBoss, "bench");
  if (!db) return state.SkipWithError("no database");
  std::vector<UID> uids;
  for (int64 i = 0; i < state.range(0); ++i) {
    const UID uid = db->NewUID(kBenchBoss);
    InterfacePtr<IBenchValue> built(
        static_cast<IBenchValue*>(db->Instantiate(uid, IBenchValue::kDefaultIID)));
    uids.push_back(uid);
  }
  size_t at = 0;
  const size_t step = 7919;  // prime to the sizes: every object in turn, scattered
  for (auto _ : state) {
    at = (at + step) % uids.size();
    InterfacePtr<IBenchOther> other(
        static_cast<IBenchOther*>(db->Instantiate(uids[at], IBenchOther::kDefaultIID)));
    benchmark::DoNotOptimize(other.get());
  }
  db.reset();
}
BENCHMARK(BM_InstantiateBuilt)->ArgName("objects")->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
