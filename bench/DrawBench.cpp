// The host's drawing on the generated 1,000-page document (50 items a page, one page a spread, text
// frames with stories of their own): every spread drawn into a recording of its own, as the artwork
// model draws them. Reports CPU time (goal:
// at most 1 s for the whole document), marks per second and the recordings' bytes per mark.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "DocumentGenerator.h"
#include "document/DocumentModel.h"
#include "graphics/CapturePort.h"
#include "host/IDocument.h"
#include "host/IDrawMgr.h"
#include "host/IDrawTargetPort.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/ISpreadList.h"
#include "host/IViewPort.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "kernel/Kernel.h"

// Bytes the process holds from the global allocator, to weigh the recordings.
namespace {
std::atomic<int64_t> gLiveBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size + sizeof(std::max_align_t));
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  gLiveBytes.fetch_add(int64_t(size), std::memory_order_relaxed);
  return static_cast<char*>(p) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - sizeof(std::max_align_t);
  gLiveBytes.fetch_sub(int64_t(*reinterpret_cast<std::size_t*>(base)), std::memory_order_relaxed);
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kPages = 1000;

struct Document {
  hostkernel::ScopedSession session;
  InterfacePtr<IDocument> doc;
  std::vector<UID> spreads;

  Document() {
    benchdoc::GeneratorOptions options;
    options.pages = kPages;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "quill-draw-bench.qdoc";
    if (!benchdoc::WriteDocument(options, file).empty()) return;
    IDocument* opened = nullptr;
    if (!hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &opened).ok()) return;
    doc.reset(opened);
    InterfacePtr<ISpreadList> list(doc.get(), kSpreadListIID);
    for (int32 i = 0; i < list->GetSpreadCount(); ++i) spreads.push_back(list->GetNthSpreadUID(i));
  }
  ~Document() {
    doc = nullptr;
    hostdoc::CloseAllDocuments();
  }
};

// Draws one spread into a new recording; answers its marks.
uint64 DrawSpread(IDataBase* db, UID spread, qgm::Ref<qgm::Graphic>* keep) {
  qgm::Ref<qgm::Graphic> group = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(group);
  InterfacePtr<IOffscreenPort> helper(static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID)));
  InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
  InterfacePtr<IDrawMgr> drawer(helper.get(), kDrawManagerIID);
  InterfacePtr<IQRUnknown> view(helper.get(), kViewPortIID);
  target->SetTarget(qgm::ToHandle(capture.get()));
  ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
  drawer->Draw(UIDRef(db, spread), &context, DrawFlags::kDrawForOutput);
  if (keep) *keep = group;
  return capture->MarkCount();
}

void BM_DrawEverySpreadOfAThousandPages(benchmark::State& state) {
  static Document d;
  if (!d.doc) {
    state.SkipWithError("the generated document could not be opened");
    return;
  }
  IDataBase* db = d.doc->GetDocDataBase();
  // The stories are composed before they are drawn, as they are when preflight draws a spread: the
  // first drawing composes them (the composer's benchmark weighs that), the timed ones draw.
  static const bool composed = [&] {
    for (UID s : d.spreads) DrawSpread(db, s, nullptr);
    return true;
  }();
  (void)composed;
  uint64 marks = 0;
  for (auto _ : state) {
    marks = 0;
    for (UID s : d.spreads) marks += DrawSpread(db, s, nullptr);
  }
  state.counters["marks"] = double(marks);
  state.counters["marks/s"] = benchmark::Counter(double(marks) * double(state.iterations()), benchmark::Counter::kIsRate);
  // The recordings of every spread kept at once: what they hold per mark.
  std::vector<qgm::Ref<qgm::Graphic>> kept(d.spreads.size());
  const int64_t before = gLiveBytes.load();
  uint64 keptMarks = 0;
  for (size_t i = 0; i < d.spreads.size(); ++i) keptMarks += DrawSpread(db, d.spreads[i], &kept[i]);
  const int64_t bytes = gLiveBytes.load() - before;
  state.counters["bytes/mark"] = keptMarks ? double(bytes) / double(keptMarks) : 0;
}
BENCHMARK(BM_DrawEverySpreadOfAThousandPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
