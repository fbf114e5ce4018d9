// Every rule on: a full preflight of the generated document with text and images (50 items a page, a
// page of 400 words in a frame of its own, a placed image on every page and a placed PDF on every
// tenth), its CPU time and the resident memory it takes; one page-item edit re-checked to completion
// on 10 and on 1,000 pages; and the same full preflight with each rule alone, which names the rules
// that cost most. The run ends with the edit's ratio and the three slowest rules.
//
// The edit's ratio is measured in pairs (PairedEdits.h): two worker processes of this program, one holding
// the 10-page document and one the 1,000-page document, each opened and fully checked on its own, take turns
// at one edit each, so that both sizes meet the machine's load of the same moment. Each side has only its own
// document, as a user's session would.
//
// The profile is embedded in the document: made with every rule of the table, each then switched on
// through the rule command with its default data. The text is composed before timing, as the host
// composes a document it shows; opening is not timed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PairedEdits.h"
#include "PreflightBenchSession.h"
#include "document/DocumentCommands.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightProcess.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ITextComposer.h"
#include "host/IdleDriver.h"
#include "host/ZorpVector.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"

namespace {

namespace fs = std::filesystem;

constexpr int kItemsPerPage = 50;
constexpr int kWordsPerPage = 400;
constexpr uint32_t kFullTimeoutMs = 600000;
constexpr uint32_t kEditTimeoutMs = 20000;
constexpr const char* kAllRulesProfile = "Every rule";
constexpr int kRuleAlonePages = 1000;

benchdoc::GeneratorOptions Options(int pages) {
  const fs::path examples = fs::path(QUILL_SOURCE_DIR) / "examples";
  benchdoc::GeneratorOptions o;
  o.pages = pages;
  o.itemsPerPage = kItemsPerPage;
  o.wordsPerPage = kWordsPerPage;
  // An RGB PNG, a CMYK TIFF and a 72-ppi JPEG in turn, and a placed PDF with spots and layers on
  // every tenth page.
  const char* const cycle[] = {"images/cover-rgb.png",  "images/plate-cmyk.tif", "placed/photo-72ppi.jpg",
                               "images/cover-rgb.png",  "images/plate-cmyk.tif", "placed/photo-72ppi.jpg",
                               "images/cover-rgb.png",  "images/plate-cmyk.tif", "placed/photo-72ppi.jpg",
                               "placed/spot-layers.pdf"};
  for (const char* file : cycle) o.placedFiles.push_back((examples / file).string());
  return o;
}

// Resident memory now and at its peak since the last ResetPeak, in bytes.
double StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) * 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ComposeNow(const benchpf::OpenedDocument& doc) {
  InterfacePtr<ITextComposer> composer(doc.document.get(), kTextComposerIID);
  if (composer) composer->ComposeDocument();
}

// The open document, composed, ready for a full preflight whose CPU the caller measures.
std::string OpenComposed(const fs::path& file, const std::string& profile, benchpf::OpenedDocument* doc) {
  std::string problem = benchpf::Open(file, doc, profile);
  if (problem.empty()) ComposeNow(*doc);
  return problem;
}

struct FullRun {
  double cpu = 0, peakGrowth = 0;
  benchpf::DatabaseFigures db;
  size_t results = 0;
  std::string problem;
};

FullRun CheckOnce(const fs::path& file, const std::string& profile) {
  FullRun run;
  benchpf::OpenedDocument doc;
  if (run.problem = OpenComposed(file, profile, &doc); !run.problem.empty()) {
    benchpf::Close(&doc);
    return run;
  }
  ::malloc_trim(0);
  const double before = StatusBytes("VmRSS");
  ResetPeak();
  const double start = benchpf::ProcessCpuSeconds();
  const bool settled = benchpf::RunUntilSettled(doc.process.get(), kFullTimeoutMs);
  run.cpu = benchpf::ProcessCpuSeconds() - start;
  run.peakGrowth = StatusBytes("VmHWM") - before;
  const bool complete =
      PreflightProcessState(doc.process->GetState()) == PreflightProcessState::kResultsComplete;
  run.db = benchpf::ReadDatabaseFigures(doc.process.get());
  ZorpVector<uint32> results;
  doc.process->GetResultNodes(&results);
  run.results = results.size();
  benchpf::Close(&doc);
  if (!settled || !complete)
    run.problem = settled ? "the process had nothing to do" : "the process did not complete in time";
  return run;
}

void Report(benchmark::State& state, int pages, const FullRun& run) {
  state.counters["pages"] = pages;
  state.counters["nodes"] = double(run.db.nodes);
  state.counters["links"] = double(run.db.links);
  state.counters["results"] = double(run.results);
  state.counters["db_MiB"] = double(run.db.bytes) / (1024.0 * 1024.0);
  state.counters["rss_peak_growth_MiB"] = run.peakGrowth / (1024.0 * 1024.0);
}

void BM_AllRulesFullPreflight(benchmark::State& state) {
  const int pages = int(state.range(0));
  std::string problem;
  const fs::path file = benchpf::ProfiledDocument(Options(pages), &problem, kAllRulesProfile, {});
  if (file.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  FullRun last;
  for (auto _ : state) {
    state.PauseTiming();
    last = CheckOnce(file, kAllRulesProfile);
    if (!last.problem.empty()) {
      state.SkipWithError(last.problem.c_str());
      break;
    }
    state.SetIterationTime(last.cpu);
    state.ResumeTiming();
  }
  Report(state, pages, last);
}
BENCHMARK(BM_AllRulesFullPreflight)
    ->ArgName("pages")
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A document open and fully checked, with the item its edits move: the first item of the middle
// page, or of the page just after it that shows the same placed file as the middle page of the
// 10-page document, so that the two sizes edit alike pages and their ratio weighs only the size.
struct EditSetup final : benchpf::MovedItemTarget {
  explicit EditSetup(int pages) : MovedItemTarget(kEditTimeoutMs) {
    const fs::path file = benchpf::ProfiledDocument(Options(pages), &problem, kAllRulesProfile, {});
    if (file.empty() || !(problem = OpenComposed(file, kAllRulesProfile, &doc)).empty()) return;
    const size_t cycle = Options(pages).placedFiles.size();
    CheckAndPickItem(kFullTimeoutMs, [cycle](size_t spreads) {
      size_t middle = spreads / 2;
      if (cycle > 0 && middle + cycle / 2 < spreads) middle = middle - middle % cycle + cycle / 2;
      return middle;
    });
  }
};

void BM_AllRulesEditAndRecheck(benchmark::State& state) {
  const int pages = int(state.range(0));
  EditSetup setup(pages);
  if (!setup.problem.empty()) {
    state.SkipWithError(setup.problem.c_str());
    return;
  }
  for (auto _ : state) {
    const char* error = nullptr;
    const double cpu = setup.EditOnce(&error);
    if (cpu < 0) {
      state.SkipWithError(error);
      break;
    }
    state.SetIterationTime(cpu);
  }
  const benchpf::DatabaseFigures figures = benchpf::ReadDatabaseFigures(setup.doc.process.get());
  state.counters["pages"] = pages;
  state.counters["nodes"] = double(figures.nodes);
}
BENCHMARK(BM_AllRulesEditAndRecheck)
    ->ArgName("pages")
    ->Arg(10)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- the paired edits --------------------------------------------------------------------------------

constexpr int kPairedSmallPages = 10;
constexpr int kPairedLargePages = 1000;
constexpr int kPairedEdits = 300;

benchpf::PairedEditFigures gPaired;

void BM_AllRulesEditRatio(benchmark::State& state) {
  benchpf::PairedEditsRow(state, kPairedSmallPages, kPairedLargePages, kPairedEdits, &gPaired);
}
BENCHMARK(BM_AllRulesEditRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU of the full preflight with each rule alone, by rule ID.
std::map<std::string, double> gRuleAlone;

void RuleAlone(benchmark::State& state, const std::string& rule) {
  std::string problem;
  const std::string profile = "Only " + rule;
  const fs::path file = benchpf::ProfiledDocument(Options(kRuleAlonePages), &problem, profile, {rule});
  if (file.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  FullRun last;
  for (auto _ : state) {
    state.PauseTiming();
    last = CheckOnce(file, profile);
    if (!last.problem.empty()) {
      state.SkipWithError(last.problem.c_str());
      break;
    }
    state.SetIterationTime(last.cpu);
    gRuleAlone[rule] = last.cpu;
    state.ResumeTiming();
  }
  Report(state, kRuleAlonePages, last);
}

// The rule IDs of a profile made with every rule of the table, in its order.
std::vector<std::string> EveryRule(std::string* problem) {
  const fs::path file = benchpf::ProfiledDocument(Options(10), problem, kAllRulesProfile, {});
  if (file.empty()) return {};
  benchpf::OpenedDocument doc;
  std::vector<std::string> ids;
  if (*problem = benchpf::Open(file, &doc, kAllRulesProfile); problem->empty()) {
    InterfacePtr<IPreflightProfile> profile(doc.process->GetProfile());
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    for (int32 i = 0; rules && i < rules->GetRuleCount(); ++i) {
      InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
      if (rule) ids.push_back(rule->GetRuleID().GetUTF8String());
    }
  }
  benchpf::Close(&doc);
  return ids;
}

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
    std::fprintf(stderr, "all_rules_bench: %s\n", problem.c_str());
    benchpf::StopHost();
    return 1;
  }
  std::string problem;
  const std::vector<std::string> rules = EveryRule(&problem);
  if (rules.empty()) std::fprintf(stderr, "all_rules_bench: no rules: %s\n", problem.c_str());
  for (const std::string& rule : rules)
    benchmark::RegisterBenchmark(("BM_RuleAlone/" + rule).c_str(), RuleAlone, rule)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchpf::StopHost();
  std::printf("rules in the profile: %zu\n", rules.size());
  if (gPaired.pairs > 0)
    std::printf("%s\n", benchpf::DescribePairedEdits("edit and re-check, every rule on", kPairedSmallPages,
                                                     kPairedLargePages, gPaired)
                            .c_str());
  std::vector<std::pair<double, std::string>> slowest;
  for (const auto& [rule, cpu] : gRuleAlone) slowest.emplace_back(cpu, rule);
  std::sort(slowest.rbegin(), slowest.rend());
  for (size_t i = 0; i < slowest.size() && i < 3; ++i)
    std::printf("slowest rule %zu: %s, %.0f ms alone on %d pages\n", i + 1, slowest[i].second.c_str(),
                slowest[i].first * 1e3, kRuleAlonePages);
  return 0;
}
