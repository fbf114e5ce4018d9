// Packaging a document whose links hold 200 MB (50 placed files of 4 MB) into a new folder, against
// `cp -r` of the same files to the same disk in the same run: the engine's whole run (inventory,
// folders, links copied and relinked, fonts, the saved copy, the links restored; no exports) and the
// plain copy. Goal: packaging takes at most 1.2 times the copy's wall time. Each iteration starts
// from an empty target (removed outside the timing).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "DocumentGenerator.h"
#include "PreflightBenchSession.h"
#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IVeluPackage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 50;
constexpr size_t kFileBytes = size_t(4) << 20;

struct Session {
  std::string problem;
  InterfacePtr<IDocument> document;
  fs::path links;
  Session() {
    problem = benchpf::StartHost();
    if (!problem.empty()) return;
    links = benchpf::WorkFolder() / "package-links";
    fs::create_directories(links);
    // Real PNGs (the example cover) padded after their end to 4 MB each, so each reads as an image.
    std::ifstream in(fs::path(QUILL_SOURCE_DIR) / "examples" / "images" / "cover-rgb.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), {});
    std::string bytes = png;
    bytes.resize(kFileBytes, '\0');
    benchdoc::GeneratorOptions o;
    o.pages = kFiles;
    o.itemsPerPage = 5;
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(benchdoc::GenerateDocument(o));
    auto& list = doc["links"];
    if (!list.is_array()) list = nlohmann::ordered_json::array();
    int page = 0;
    for (auto& spread : doc["spreads"]) {
      const fs::path file = links / ("placed-" + std::to_string(page) + ".png");
      std::ofstream(file, std::ios::binary) << bytes;
      const std::string id = "placed-" + std::to_string(page);
      list.push_back({{"id", id}, {"path", file.string()}});
      spread["items"].push_back(
          {{"kind", "graphicFrame"},
           {"bounds", {10, 10, 110, 110}},
           {"children", {{{"kind", "image"}, {"bounds", {10, 10, 110, 110}}, {"link", id}}}}});
      ++page;
    }
    const fs::path qdoc = benchpf::WorkFolder() / "package-200mb.qdoc";
    std::ofstream(qdoc) << doc.dump();
    IDocument* opened = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(qdoc), hostdoc::OpenMode::kNormal, &opened);
    if (!st.ok()) {
      problem = st.message;
      return;
    }
    document.reset(opened);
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

void RemoveTarget(const fs::path& target) {
  std::error_code ec;
  fs::remove_all(target, ec);
}

void BM_PackageDocument200MB(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.problem.empty()) return state.SkipWithError(s.problem.c_str());
  InterfacePtr<IVeluPackage> engine(
      static_cast<IVeluPackage*>(CreateObject(kVeluPackageBoss, kVeluPackageIID)));
  if (!engine) return state.SkipWithError("the package plug-in is not loaded");
  engine->SetDocument(s.document);
  engine->SetIncludePDF(kFalse);
  engine->SetIncludeQLML(kFalse);
  const fs::path target = benchpf::WorkFolder() / "package-out";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTarget(target);
    state.ResumeTiming();
    engine->SetPackageFolder(QLFile(target));
    if (engine->Package() != package::kPackageSuccess) return state.SkipWithError("the package run failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}
BENCHMARK(BM_PackageDocument200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CopyRecursive200MB(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.problem.empty()) return state.SkipWithError(s.problem.c_str());
  const fs::path target = benchpf::WorkFolder() / "copy-out";
  std::string program = "cp", flag = "-r", from = s.links.string(), to = target.string();
  char* argv[] = {program.data(), flag.data(), from.data(), to.data(), nullptr};
  for (auto _ : state) {
    state.PauseTiming();
    RemoveTarget(target);
    state.ResumeTiming();
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("cp -r failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFiles * int64_t(kFileBytes));
}
BENCHMARK(BM_CopyRecursive200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
