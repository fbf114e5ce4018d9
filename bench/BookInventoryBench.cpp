// The book inventory of a generated book of 20 documents (50 pages of 50 items each, with text and a
// placed image on every page) against the sum of the 20 documents' own inventories, measured in one
// run: with every document open (what merging costs beyond the walks), and with the documents closed
// (the book run opens and closes each; the sum then opens, inventories and closes each in turn).
// Goal: the book costs at most 1.2 times the sum. Reports CPU time and the ratio as a counter.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DocumentGenerator.h"
#include "PreflightBenchSession.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "host/ErrorCode.h"
#include "host/IBookContent.h"
#include "host/IDocument.h"
#include "host/ITextComposer.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IPreflightSrcData.h"
#include "package/IVeluBookPreflight.h"
#include "package/IVeluPreflight.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDocuments = 20;
constexpr int kPages = 50;
constexpr int kItemsPerPage = 50;
constexpr int kWordsPerPage = 40;
const char* const kImages[] = {"images/cover-rgb.png", "images/plate-cmyk.tif", "placed/photo-72ppi.jpg"};

double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// One generated document with a placed image on each page, its own name and text.
fs::path WriteChapter(int index, std::string* problem) {
  benchdoc::GeneratorOptions o;
  o.pages = kPages;
  o.itemsPerPage = kItemsPerPage;
  o.wordsPerPage = kWordsPerPage;
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(benchdoc::GenerateDocument(o));
  doc["name"] = "Chapter " + std::to_string(index + 1);
  const fs::path examples = fs::path(QUILL_SOURCE_DIR) / "examples";
  auto& links = doc["links"];
  if (!links.is_array()) links = nlohmann::ordered_json::array();
  int page = 0;
  for (auto& spread : doc["spreads"]) {
    const std::string id = "placed-" + std::to_string(page);
    links.push_back({{"id", id}, {"path", (examples / kImages[(page + index) % 3]).string()}});
    spread["items"].push_back(
        {{"kind", "graphicFrame"},
         {"bounds", {10, 10, 110, 110}},
         {"children", {{{"kind", "image"}, {"bounds", {10, 10, 110, 110}}, {"link", id}}}}});
    ++page;
  }
  const fs::path out = benchpf::WorkFolder() / ("chapter-" + std::to_string(index + 1) + ".qdoc");
  std::ofstream(out) << doc.dump();
  if (!fs::exists(out)) *problem = "cannot write " + out.string();
  return out;
}

struct Book {
  std::string problem;
  std::vector<fs::path> files;
  IBookContent* book = nullptr;
  Book() {
    problem = benchpf::StartHost();
    if (!problem.empty()) return;
    nlohmann::ordered_json spec = {
        {"format", "quill-book"}, {"version", 1}, {"documents", nlohmann::ordered_json::array()}};
    for (int i = 0; i < kDocuments && problem.empty(); ++i) {
      files.push_back(WriteChapter(i, &problem));
      spec["documents"].push_back({{"path", files.back().filename().string()}});
    }
    if (!problem.empty()) return;
    const fs::path bookFile = benchpf::WorkFolder() / "generated.qbook";
    std::ofstream(bookFile) << spec.dump();
    IBookContent* opened = nullptr;
    hostbook::BookStatus st = hostbook::OpenBook(QLFile(bookFile), &opened);
    if (!st.ok() || !opened) {
      problem = st.message;
      return;
    }
    book = opened;
    book->Release();  // the book's database holds it
  }
  ~Book() {
    hostdoc::CloseAllDocuments();
    if (book) (void)hostbook::CloseBook(book);
    benchpf::StopHost();
  }
};

Book& TheBook() {
  static Book b;
  return b;
}

InterfacePtr<IDocument> OpenComposed(const fs::path& file) {
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &raw);
  InterfacePtr<IDocument> doc(st.ok() ? raw : nullptr);
  InterfacePtr<ITextComposer> composer(doc.get(), kTextComposerIID);
  if (composer) composer->ComposeDocument();
  return doc;
}

// Each document's own inventory through its facade, with the reads a report makes (counts, lists
// and the non-opaque objects summary, which the book run takes as it goes).
void InventoryOfDocument(IDocument* doc) {
  InterfacePtr<IVeluPreflight> f(
      static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  f->Init(doc);
  f->Preflight();
  bool16 ok;
  uint32 n[9];
  f->GetFontCounts(&ok, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
  f->GetLinkCounts(&ok, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7]);
  f->GetInkCounts(&ok, &n[0], &n[1], &n[2], &n[3]);
  delete f->GetFontList();
  IVeluPreflight::LinkList* l = f->GetSortedLinkList();
  for (ILinkDesc* d : l ? *l : IVeluPreflight::LinkList()) d->Release();
  delete l;
  IVeluPreflight::InkList* k = f->GetSortedInkList();
  for (IInkDesc* d : k ? *k : IVeluPreflight::InkList()) d->Release();
  delete k;
  QRString summary;
  f->GetTransparencySummary(&summary);
}

// The book's inventory through its facade, with the same reads of the merged lists.
size_t InventoryOfBook(IBookContent* book) {
  InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
  InterfacePtr<IPreflightSrcData> source(app.get(), kPreflightSrcDataIID);
  source->Set(book, 1);
  InterfacePtr<IVeluBookPreflight> f(
      static_cast<IVeluBookPreflight*>(CreateObject(kVeluBookPreflightBoss, kVeluBookPreflightIID)));
  f->SetBook(book);
  f->Preflight();
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  bool16 ok;
  uint32 n[9];
  f->GetFontCounts(&ok, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
  f->GetLinkCounts(&ok, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7]);
  f->GetInkCounts(&ok, &n[0], &n[1], &n[2], &n[3]);
  delete f->GetSortedFontList();
  std::unique_ptr<IVeluBookPreflight::LinkList> links(f->GetSortedLinkList());
  delete f->GetSortedInkList();
  QRString summary;
  f->GetTransparencySummary(&summary);
  source->Set(nullptr, 0);
  return links->size();
}

// Book and sum measured in each iteration, so that the ratio compares runs under the same load.
void Measure(benchmark::State& state, bool open) {
  Book& b = TheBook();
  if (!b.problem.empty()) {
    state.SkipWithError(b.problem.c_str());
    return;
  }
  std::vector<InterfacePtr<IDocument>> docs;
  if (open)
    for (const fs::path& f : b.files) docs.push_back(OpenComposed(f));
  double bookSeconds = 0, sumSeconds = 0;
  size_t links = 0;
  for (auto _ : state) {
    double start = CpuSeconds();
    if (open) {
      for (auto& d : docs) InventoryOfDocument(d);
    } else {
      for (const fs::path& f : b.files) {
        InterfacePtr<IDocument> d = OpenComposed(f);
        InventoryOfDocument(d);
        (void)hostdoc::CloseDocument(d.get());
      }
    }
    sumSeconds += CpuSeconds() - start;
    start = CpuSeconds();
    links = InventoryOfBook(b.book);
    bookSeconds += CpuSeconds() - start;
  }
  for (auto& d : docs) (void)hostdoc::CloseDocument(d.get());
  const double n = double(state.iterations());
  state.counters["book_s"] = bookSeconds / n;
  state.counters["sum_of_documents_s"] = sumSeconds / n;
  state.counters["ratio"] = sumSeconds > 0 ? bookSeconds / sumSeconds : 0;
  state.counters["links"] = double(links);
}

void BM_BookInventoryDocumentsOpen(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_BookInventoryDocumentsOpen)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

void BM_BookInventoryDocumentsClosed(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_BookInventoryDocumentsClosed)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
