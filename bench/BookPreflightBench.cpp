// Preflight of a generated book of 20 documents of 50 pages (50 items per page) through the book
// controller, against the sum of preflighting the same 20 documents one by one as a user would: open,
// check through the idle loop, take the results, close. The book's run opens, checks (in forced
// slices), takes the results of and closes each document, then builds the book's aggregated results.
// Both are measured in the same iteration, in CPU time of the whole process; the run ends with both
// totals and their ratio, which should stay at most 1.2.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "PreflightBenchSession.h"
#include "book/BookModel.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookUtils.h"
#include "host/IBookContent.h"
#include "host/IBookContentMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDocuments = 20;
constexpr int kPages = 50;
constexpr int kItemsPerPage = 50;
constexpr uint32_t kTimeoutMs = 600000;

struct Totals {
  double alone = 0;
  double book = 0;
};
std::map<int, Totals> gTotals;

// Twenty copies of one generated document in a folder of their own, and a book that lists them.
fs::path MakeBook(benchpf::Profile profile, std::vector<fs::path>* documents, std::string* problem) {
  benchdoc::GeneratorOptions o;
  o.pages = kPages;
  o.itemsPerPage = kItemsPerPage;
  const fs::path source = benchpf::ProfiledDocument(o, problem, profile);
  if (source.empty()) return {};
  const fs::path folder =
      benchpf::WorkFolder() / (profile == benchpf::Profile::kPageRules ? "book-page-rules" : "book-working");
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string list;
  documents->clear();
  for (int i = 1; i <= kDocuments; ++i) {
    const fs::path copy = folder / ("chapter-" + std::to_string(i) + ".qdoc");
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      *problem = copy.string() + ": " + ec.message();
      return {};
    }
    documents->push_back(copy);
    list += std::string(list.empty() ? "" : ", ") + "{\"path\": \"" + copy.filename().string() + "\"}";
  }
  const fs::path book = folder / "book.qbook";
  std::ofstream(book) << "{\"format\": \"quill-book\", \"version\": 1, \"documents\": [" << list << "]}";
  return book;
}

// Each document alone: opened, checked through the idle loop, its results taken, closed.
std::string PreflightAlone(const std::vector<fs::path>& documents, benchpf::Profile profile) {
  for (const fs::path& file : documents) {
    benchpf::OpenedDocument doc;
    if (std::string problem = benchpf::Open(file, &doc, profile); !problem.empty()) {
      benchpf::Close(&doc);
      return problem;
    }
    const bool settled = benchpf::RunUntilSettled(doc.process.get(), kTimeoutMs);
    const bool complete =
        PreflightProcessState(doc.process->GetState()) == PreflightProcessState::kResultsComplete;
    InterfacePtr<IPreflightAggregatedResults> results(doc.process->CreateAggregatedResults());
    benchpf::Close(&doc);
    if (!settled || !complete || !results)
      return file.string() + ": the document's preflight did not complete";
  }
  return {};
}

// The whole book through the book controller, with the book's aggregated results.
std::string PreflightBook(const fs::path& file) {
  IBookContent* book = nullptr;
  if (hostbook::BookStatus st = hostbook::OpenBook(QLFile(file), &book); !st.ok() || !book) {
    if (book) book->Release();
    return file.string() + ": " + st.message;
  }
  book->Release();
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<IPreflightBookUtils> books(UtilsBoss::QueryUtils<IPreflightBookUtils>());
  InterfacePtr<IBookContentMgr> entries(book, kBookContentMgrIID);
  std::string problem;
  if (!hub || !books || !entries) problem = "the plug-in's book preflight is not loaded";
  UIDList contents(::GetDataBase(book));
  for (int32 i = 0; entries && i < entries->GetEntryCount(); ++i) contents.Append(entries->GetEntryUID(i));
  if (problem.empty()) {
    InterfacePtr<IPreflightBookOptions> options(hub->CreateBookOptionsCopy(nullptr));
    // Each document with its own profile: the embedded page-rules profile, or the working profile.
    options->SetModeB(int32(PreflightBookProfileMode::kDocumentProfile));
    InterfacePtr<IPreflightBookData> data(books->RunBookPreflight(book, contents, options, nullptr));
    InterfacePtr<IPreflightAggregatedResults> tree(data ? data->BuildResultNodes(&contents) : nullptr);
    if (!tree || tree->GetChildCount(tree->GetRootNode()) != uint32(kDocuments))
      problem = "the book's results do not hold every document";
  }
  (void)hostbook::CloseBook(book);
  return problem;
}

void BookAgainstDocuments(benchmark::State& state, benchpf::Profile profile) {
  std::vector<fs::path> documents;
  std::string problem;
  const fs::path book = MakeBook(profile, &documents, &problem);
  if (book.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  Totals& totals = gTotals[int(profile)];
  for (auto _ : state) {
    const double start = benchpf::ProcessCpuSeconds();
    if (problem = PreflightAlone(documents, profile); !problem.empty()) break;
    const double middle = benchpf::ProcessCpuSeconds();
    if (problem = PreflightBook(book); !problem.empty()) break;
    const double end = benchpf::ProcessCpuSeconds();
    totals.alone += middle - start;
    totals.book += end - middle;
    state.SetIterationTime(end - middle);
  }
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  state.counters["documents"] = kDocuments;
  state.counters["pages_each"] = kPages;
  state.counters["alone_s"] = totals.alone / double(state.iterations());
  state.counters["book_s"] = totals.book / double(state.iterations());
  state.counters["ratio"] = totals.alone > 0 ? totals.book / totals.alone : 0.0;
}

// The document page rules, embedded in each document.
void BM_BookOfPageRuleDocuments(benchmark::State& state) {
  BookAgainstDocuments(state, benchpf::Profile::kPageRules);
}
BENCHMARK(BM_BookOfPageRuleDocuments)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The session's working profile, whose rules visit the page items too.
void BM_BookOfWorkingProfileDocuments(benchmark::State& state) {
  BookAgainstDocuments(state, benchpf::Profile::kWorking);
}
BENCHMARK(BM_BookOfWorkingProfileDocuments)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (std::string problem = benchpf::StartHost(); !problem.empty()) {
    std::fprintf(stderr, "book_preflight_bench: %s\n", problem.c_str());
    benchpf::StopHost();
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchpf::StopHost();
  for (const auto& [profile, t] : gTotals) {
    if (t.alone <= 0) continue;
    std::printf("%s: %d documents of %d pages alone %.2f s CPU, as a book %.2f s CPU, ratio %.3f\n",
                profile == int(benchpf::Profile::kPageRules) ? "page rules" : "working profile", kDocuments,
                kPages, t.alone, t.book, t.book / t.alone);
  }
  return 0;
}
