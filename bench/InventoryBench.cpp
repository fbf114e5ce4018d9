// The package-time inventory of the generated 1,000-page document (50 items a page, text frames with
// stories of their own) with a placed image on every page (three files: an RGB PNG, a CMYK TIFF, a
// JPEG) and a placed PDF on every tenth: the walk of all four passes through the inventory facade,
// with the plug-in loaded as quill loads it, and the facade's lists and counts read afterwards.
// Reports CPU time (goal: at most 0.5 s for the whole inventory) and the time per page.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "DocumentGenerator.h"
#include "PreflightBenchSession.h"
#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "host/ITextComposer.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluPreflight.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 1000;
constexpr int kItemsPerPage = 50;
constexpr int kPDFEvery = 10;
const char* const kImages[] = {"images/cover-rgb.png", "images/plate-cmyk.tif", "placed/photo-72ppi.jpg"};
constexpr const char* kPDF = "placed/spot-layers.pdf";

// The generated document with one placed graphic more on each page, linked to the example files.
std::string DocumentWithGraphics(std::string* problem) {
  benchdoc::GeneratorOptions o;
  o.pages = kPages;
  o.itemsPerPage = kItemsPerPage;
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(benchdoc::GenerateDocument(o));
  const fs::path examples = fs::path(QUILL_SOURCE_DIR) / "examples";
  auto& links = doc["links"];
  if (!links.is_array()) links = nlohmann::ordered_json::array();
  int page = 0;
  for (auto& spread : doc["spreads"]) {
    const bool pdf = page % kPDFEvery == 0;
    const std::string id = "placed-" + std::to_string(page);
    const std::string file = (examples / (pdf ? kPDF : kImages[page % 3])).string();
    links.push_back({{"id", id}, {"path", file}});
    spread["items"].push_back({{"kind", "graphicFrame"},
                               {"bounds", {10, 10, 110, 110}},
                               {"children", {{{"kind", pdf ? "pdf" : "image"}, {"bounds", {10, 10, 110, 110}}, {"link", id}}}}});
    ++page;
  }
  const fs::path out = benchpf::WorkFolder() / "inventory-1000.qdoc";
  std::ofstream(out) << doc.dump();
  if (!fs::exists(out)) *problem = "cannot write " + out.string();
  return out.string();
}

struct Session {
  std::string problem;
  InterfacePtr<IDocument> document;
  double firstComposition = 0;
  Session() {
    problem = benchpf::StartHost();
    if (!problem.empty()) return;
    const std::string file = DocumentWithGraphics(&problem);
    if (!problem.empty()) return;
    IDocument* opened = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(fs::path(file)), hostdoc::OpenMode::kNormal, &opened);
    if (!st.ok()) {
      problem = st.message;
      return;
    }
    document.reset(opened);
    // The document as quill holds it once idle time has composed its text: the inventory's own call
    // to the composer then finds nothing pending. (The first composition is the text model's cost,
    // told by the counter first_composition_s.)
    InterfacePtr<ITextComposer> composer(document.get(), kTextComposerIID);
    const std::clock_t start = std::clock();
    if (composer) composer->ComposeDocument();
    firstComposition = double(std::clock() - start) / CLOCKS_PER_SEC;
  }
  ~Session() {
    document.reset();
    hostdoc::CloseAllDocuments();
    benchpf::StopHost();
  }
};

Session& TheSession() {
  static Session s;
  return s;
}

void BM_InventoryThousandPages(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.problem.empty()) {
    state.SkipWithError(s.problem.c_str());
    return;
  }
  InterfacePtr<IVeluPreflight> inventory(static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  if (!inventory) {
    state.SkipWithError("the package plug-in is not loaded");
    return;
  }
  size_t fonts = 0, links = 0, inks = 0;
  for (auto _ : state) {
    inventory->Init(s.document);
    inventory->Preflight();
    // What a report reads of it.
    bool16 ok;
    uint32 n[9];
    inventory->GetFontCounts(&ok, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]);
    inventory->GetLinkCounts(&ok, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7]);
    inventory->GetInkCounts(&ok, &n[0], &n[1], &n[2], &n[3]);
    std::unique_ptr<IVeluPreflight::FontList> f(inventory->GetFontList());
    IVeluPreflight::LinkList* l = inventory->GetSortedLinkList();
    IVeluPreflight::InkList* k = inventory->GetSortedInkList();
    fonts = f ? f->size() : 0;
    links = l ? l->size() : 0;
    inks = k ? k->size() : 0;
    for (ILinkDesc* d : l ? *l : IVeluPreflight::LinkList()) d->Release();
    for (IInkDesc* d : k ? *k : IVeluPreflight::InkList()) d->Release();
    delete l;
    delete k;
  }
  state.counters["pages"] = kPages;
  state.counters["fonts"] = double(fonts);
  state.counters["links"] = double(links);
  state.counters["inks"] = double(inks);
  state.counters["first_composition_s"] = s.firstComposition;
}
BENCHMARK(BM_InventoryThousandPages)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

void BM_InventoryWalkOnly(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.problem.empty()) {
    state.SkipWithError(s.problem.c_str());
    return;
  }
  InterfacePtr<IVeluPreflight> inventory(static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  for (auto _ : state) {
    inventory->Init(s.document);
    inventory->Preflight();
  }
}
BENCHMARK(BM_InventoryWalkOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
