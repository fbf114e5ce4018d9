// Every rule on: a full preflight of the generated document with text and images (50 items a page, a
// page of 400 words in a frame of its own, a placed image on every page and a placed PDF on every
// tenth), its CPU time and the resident memory it takes; one page-item edit re-checked to completion
// on 10 and on 1,000 pages; and the same full preflight with each rule alone, which names the rules
// that cost most. The run ends with the edit's ratio and the three slowest rules.
//
// The edit's ratio is measured in pairs: two worker processes of this program, one holding the
// 10-page document and one the 1,000-page document, each opened and fully checked on its own, take
// turns at one edit each, so that both sizes meet the machine's load of the same moment. Each side
// has only its own document, as a user's session would.
//
// The profile is embedded in the document: made with every rule of the table, each then switched on
// through the rule command with its default data. The text is composed before timing, as the host
// composes a document it shows; opening is not timed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
struct EditSetup {
  benchpf::OpenedDocument doc;
  std::unique_ptr<UIDList> item;
  QRReal dx = 1;
  std::string problem;

  explicit EditSetup(int pages) {
    const fs::path file = benchpf::ProfiledDocument(Options(pages), &problem, kAllRulesProfile, {});
    if (file.empty() || !(problem = OpenComposed(file, kAllRulesProfile, &doc)).empty()) return;
    if (!benchpf::RunUntilSettled(doc.process.get(), kFullTimeoutMs)) {
      problem = "the full preflight did not complete in time";
      return;
    }
    IDataBase* db = ::GetDataBase(doc.document.get());
    const qdoc::DocumentFile described = hostdoc::DescribeDocument(db);
    size_t middle = described.spreads.size() / 2;
    const size_t cycle = Options(pages).placedFiles.size();
    if (cycle > 0 && middle + cycle / 2 < described.spreads.size())
      middle = middle - middle % cycle + cycle / 2;
    const auto& spread = described.spreads[middle];
    if (spread.items.empty() || spread.items.front().uid == 0) {
      problem = "the middle page has no item to edit";
      return;
    }
    item = std::make_unique<UIDList>(db);
    item->Append(UID(spread.items.front().uid));
  }
  ~EditSetup() { benchpf::Close(&doc); }

  // One edit re-checked to completion (the item moved by a point, back and forth): its CPU seconds,
  // or a negative value with `*error` set.
  double EditOnce(const char** error) {
    const double cpu = benchpf::MoveAndRecheck(doc.process.get(), *item, dx, kEditTimeoutMs, error);
    dx = -dx;
    return cpu;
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

constexpr const char* kWorkerFlag = "--edit-worker=";
constexpr int kPairedSmallPages = 10;
constexpr int kPairedLargePages = 1000;
constexpr int kPairedEdits = 300;

// The worker: the session, one document and its edits, one edit for each line read; it answers
// "ready" once the document is checked and each edit's CPU seconds (or "error: ...") on a line of its
// own. It ends at the end of its input.
int RunEditWorker(int pages) {
  if (std::string problem = benchpf::StartHost(); !problem.empty()) {
    std::printf("error: %s\n", problem.c_str());
    benchpf::StopHost();
    return 1;
  }
  int status = 0;
  {
    EditSetup setup(pages);
    if (!setup.problem.empty()) {
      std::printf("error: %s\n", setup.problem.c_str());
      status = 1;
    } else {
      std::printf("ready\n");
      std::fflush(stdout);
      char line[64];
      while (std::fgets(line, sizeof line, stdin)) {
        const char* error = nullptr;
        const double cpu = setup.EditOnce(&error);
        if (cpu < 0) {
          std::printf("error: %s\n", error);
          status = 1;
          break;
        }
        std::printf("%.9f\n", cpu);
        std::fflush(stdout);
      }
    }
  }
  std::fflush(stdout);
  benchpf::StopHost();
  return status;
}

// A worker process of this program, spoken to through two pipes.
class EditWorker {
 public:
  explicit EditWorker(int pages) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0) return;
    if (::pipe(fromChild) != 0) {
      ::close(toChild[0]), ::close(toChild[1]);
      return;
    }
    const std::string flag = kWorkerFlag + std::to_string(pages);
    fPid = ::fork();
    if (fPid == 0) {
      ::dup2(toChild[0], STDIN_FILENO);
      ::dup2(fromChild[1], STDOUT_FILENO);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
      char* const argv[] = {const_cast<char*>("all_rules_bench"), const_cast<char*>(flag.c_str()), nullptr};
      ::execv("/proc/self/exe", argv);
      ::_exit(127);
    }
    ::close(toChild[0]), ::close(fromChild[1]);
    if (fPid < 0) {
      ::close(toChild[1]), ::close(fromChild[0]);
      return;
    }
    fIn = ::fdopen(toChild[1], "w");
    fOut = ::fdopen(fromChild[0], "r");
  }
  ~EditWorker() {
    if (fIn) std::fclose(fIn);
    if (fOut) std::fclose(fOut);
    if (fPid > 0) {
      int status = 0;
      ::waitpid(fPid, &status, 0);
    }
  }
  EditWorker(const EditWorker&) = delete;
  EditWorker& operator=(const EditWorker&) = delete;

  // The worker's next line, without its line end; empty when it ended.
  std::string Read() {
    char line[512];
    if (!fOut || !std::fgets(line, sizeof line, fOut)) return {};
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  // Waits for the document to be checked; answers what went wrong, empty when it is ready.
  std::string WaitReady() {
    const std::string line = Read();
    if (line == "ready") return {};
    return line.empty() ? "the edit worker ended before its document was ready" : line;
  }
  // One edit: its CPU seconds, or a negative value with `*problem` set.
  double Edit(std::string* problem) {
    if (!fIn || std::fputs("e\n", fIn) < 0 || std::fflush(fIn) != 0) {
      *problem = "the edit worker cannot be reached";
      return -1;
    }
    const std::string line = Read();
    char* end = nullptr;
    const double cpu = std::strtod(line.c_str(), &end);
    if (line.empty() || end == line.c_str() || *end != 0) {
      *problem = line.empty() ? "the edit worker ended" : line;
      return -1;
    }
    return cpu;
  }

 private:
  pid_t fPid = -1;
  FILE* fIn = nullptr;
  FILE* fOut = nullptr;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct PairedFigures {
  double smallMean = 0, largeMean = 0, smallMedian = 0, largeMedian = 0, pairMedian = 0;
  int pairs = 0;
};
PairedFigures gPaired;

void BM_AllRulesEditRatio(benchmark::State& state) {
  EditWorker small(kPairedSmallPages), large(kPairedLargePages);
  if (std::string p = small.WaitReady(); !p.empty()) {
    state.SkipWithError(p.c_str());
    return;
  }
  if (std::string p = large.WaitReady(); !p.empty()) {
    state.SkipWithError(p.c_str());
    return;
  }
  std::vector<double> smallTimes, largeTimes, ratios;
  for (auto _ : state) {
    for (int i = 0; i < kPairedEdits; ++i) {
      std::string problem;
      // Which size goes first alternates, so that neither always follows the other.
      EditWorker& first = i % 2 ? large : small;
      EditWorker& second = i % 2 ? small : large;
      const double a = first.Edit(&problem);
      const double b = a < 0 ? -1 : second.Edit(&problem);
      if (a < 0 || b < 0) {
        state.SkipWithError(problem.c_str());
        return;
      }
      const double s = i % 2 ? b : a, l = i % 2 ? a : b;
      smallTimes.push_back(s);
      largeTimes.push_back(l);
      if (s > 0) ratios.push_back(l / s);
    }
  }
  PairedFigures f;
  f.pairs = int(smallTimes.size());
  for (double t : smallTimes) f.smallMean += t / f.pairs;
  for (double t : largeTimes) f.largeMean += t / f.pairs;
  f.smallMedian = Median(smallTimes);
  f.largeMedian = Median(largeTimes);
  f.pairMedian = Median(ratios);
  gPaired = f;
  state.counters["edits"] = f.pairs;
  state.counters["small_mean_us"] = f.smallMean * 1e6;
  state.counters["large_mean_us"] = f.largeMean * 1e6;
  state.counters["ratio_of_means"] = f.smallMean > 0 ? f.largeMean / f.smallMean : 0;
  state.counters["ratio_median"] = f.pairMedian;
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
  if (argc == 2 && std::strncmp(argv[1], kWorkerFlag, std::strlen(kWorkerFlag)) == 0)
    return RunEditWorker(std::atoi(argv[1] + std::strlen(kWorkerFlag)));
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
  if (const PairedFigures& f = gPaired; f.pairs > 0 && f.smallMean > 0 && f.smallMedian > 0) {
    std::printf(
        "edit and re-check, every rule on, %d paired edits, CPU per edit: 10 pages %.1f us (median %.1f), "
        "1000 pages %.1f us (median %.1f); ratio of the means %.2f, of the medians %.2f, median of the "
        "pairs' ratios %.2f\n",
        f.pairs, f.smallMean * 1e6, f.smallMedian * 1e6, f.largeMean * 1e6, f.largeMedian * 1e6,
        f.largeMean / f.smallMean, f.largeMedian / f.smallMedian, f.pairMedian);
  }
  std::vector<std::pair<double, std::string>> slowest;
  for (const auto& [rule, cpu] : gRuleAlone) slowest.emplace_back(cpu, rule);
  std::sort(slowest.rbegin(), slowest.rend());
  for (size_t i = 0; i < slowest.size() && i < 3; ++i)
    std::printf("slowest rule %zu: %s, %.0f ms alone on %d pages\n", i + 1, slowest[i].second.c_str(),
                slowest[i].first * 1e3, kRuleAlonePages);
  return 0;
}
