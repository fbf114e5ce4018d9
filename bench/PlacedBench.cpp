// Placed files: a document of 500 placements of 20 distinct images (PNG, JPEG and TIFF of 600 x 400
// pixels) and 5 distinct placed PDFs (a page of 200 CMYK and spot paths, text in an embedded font and
// an image) opened, every placement's facts read through the host interfaces, and every spread
// drawn into a recording, with the placed-file cache empty at the start of each round. Goal: at most
// 0.5 s of CPU, with each file read once, each raster decoded once and each PDF page interpreted once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

#include "document/DocumentModel.h"
#include "graphics/CapturePort.h"
#include "host/DocumentIDs.h"
#include "host/IDocument.h"
#include "host/IDrawMgr.h"
#include "host/IDrawTargetPort.h"
#include "host/IImageAttributes.h"
#include "host/IImageProfile.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/IPlacedLayerList.h"
#include "host/ISpreadList.h"
#include "host/IVectorColorData.h"
#include "host/IViewPort.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "host/placed/PlacedFileWriters.h"
#include "kernel/Kernel.h"
#include "placed/PlacedFacts.h"

namespace {

namespace fs = std::filesystem;

// Measures a round of opening, inspecting and drawing a document whose many placements share few
// files. PlacedDocument writes the files once; each round then empties the shared cache, opens the
// document, lets ReadFacts query the placed items and DrawSpread record the spreads, and closes
// it. The cache's counters are compared before and after, which shows how often shared files were
// worked on. With 25 files, 500 placements use each file 20 times, on 50 spreads.
constexpr int kImages = 20;
constexpr int kPdfs = 5;
constexpr int kPlacements = 500;
constexpr int kPlacementsPerPage = 10;

// A page of 200 filled paths in CMYK and a spot colour, a line of text in an embedded font and a
// 200 x 100 RGB image.
void WritePdf(const fs::path& file, int variant) {
  QPDF pdf;
  pdf.emptyPDF();
  std::string content = "/CS0 cs\n";
  for (int i = 0; i < 200; ++i) {
    // A grid of 20 columns and 10 rows: i = 25 gives x = 50, y = 10. The squares end at y = 98,
    // below the text at 120.
    const int x = (i % 20) * 10, y = (i / 20) * 10;
    // For odd i the cyan amount varies with i and the variant: i = 3 in variant 2 gives 23 % 10 /
    // 10.0 = 0.3.
    if (i % 2)
      content += std::to_string((i * 7 + variant) % 10 / 10.0) + " 0.2 0 0 k ";
    else
      content += "0.5 scn ";
    content += std::to_string(x) + " " + std::to_string(y) + " 8 8 re f\n";
  }
  content += "BT /F1 12 Tf 10 120 Td (Placed page " + std::to_string(variant) + ") Tj ET\n";
  content += "q 100 0 0 50 50 140 cm /Im0 Do Q\n";
  auto ind = [&](const std::string& s) { return pdf.makeIndirectObject(QPDFObjectHandle::parse(s)); };
  // The font program is 2000 bytes of filler; the /FontFile2 key on the descriptor is what marks
  // the font as embedded.
  QPDFObjectHandle fontFile =
      pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, std::string(2000, 'f')));
  QPDFObjectHandle descriptor = ind("<< /Type /FontDescriptor /FontName /ABCDEF+DejaVuSans >>");
  descriptor.replaceKey("/FontFile2", fontFile);
  QPDFObjectHandle font =
      ind("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /FirstChar 32 /Widths [600] >>");
  font.replaceKey("/FontDescriptor", descriptor);
  // Raw RGB samples, 200 * 100 * 3 = 60000 bytes of one value, which differs between variants so
  // that the files' images differ.
  QPDFObjectHandle image = pdf.makeIndirectObject(
      QPDFObjectHandle::newStream(&pdf, std::string(200 * 100 * 3, char(40 + variant))));
  image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(200));
  image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(100));
  image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
  image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  // The spot colour's tint function is linear (/N 1): a tint of 0.5 becomes CMYK 0, 0.1, 0.5, 0.
  QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /ColorSpace << /CS0 [/Separation /Spot#20Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 "
      "0 0 0] "
      "/C1 [0 0.2 1 0] /N 1 >>] >> >>");
  resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
  resources.getKey("/Font").replaceKey("/F1", font);
  resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  resources.getKey("/XObject").replaceKey("/Im0", image);
  QPDFObjectHandle page = ind("<< /Type /Page /MediaBox [0 0 200 200] >>");
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, content)));
  pdf.addPage(page, false);
  QPDFWriter w(pdf, file.c_str());
  w.setStreamDataMode(qpdf_s_compress);
  w.write();
}

// Owns the session and the folder of generated files. The session is declared first, so it is
// constructed before the files are written and destroyed after the destructor's body has closed
// the documents.
struct PlacedDocument {
  hostkernel::ScopedSession session;
  fs::path folder = fs::temp_directory_path() / "quill-placed-bench";
  fs::path file = folder / "placed.qdoc";
  bool ok = false;

  PlacedDocument() {
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (int i = 0; i < kImages; ++i) {
      // The remainder by 3 picks both the extension here and the writer below, so the two must
      // agree. It gives 7 PNG, 7 JPEG and 6 TIFF files.
      const fs::path p = folder / ("image-" + std::to_string(i) +
                                   (i % 3 == 0   ? ".png"
                                    : i % 3 == 1 ? ".jpg"
                                                 : ".tif"));
      if (i % 3 == 0) placedtest::WritePng(p, {600, 400, PNG_COLOR_TYPE_RGB, 8, 11811, i % 2 == 0});
      if (i % 3 == 1) placedtest::WriteJpeg(p, {600, 400, JCS_RGB, 3, 1, 300 + i, false});
      if (i % 3 == 2)
        placedtest::WriteTiff(p, {600, 400, PHOTOMETRIC_SEPARATED, 4, 8, 300, RESUNIT_INCH, true});
      files.push_back(p.filename().string());
    }
    for (int i = 0; i < kPdfs; ++i) {
      const fs::path p = folder / ("page-" + std::to_string(i) + ".pdf");
      WritePdf(p, i);
      files.push_back(p.filename().string());
    }
    std::string spreads, links;
    for (int i = 0; i < kPlacements; ++i) {
      // Indices 0 to 19 are images and 20 to 24 PDFs, in the order `files` was filled. Placement
      // 47 gets 47 % 25 = 22, which is page-2.pdf.
      const int f = i % int(files.size());
      const bool pdf = f >= kImages;
      // Every tenth placement closes the spread before it, if there is one, and opens the next;
      // the last is closed after the loop.
      if (i % kPlacementsPerPage == 0)
        spreads += std::string(i ? "] }, " : "") + "{ \"pages\": [ {} ], \"items\": [ ";
      // Two rows of five: i = 7 gives x = 20 + 2 * 110 = 240 and y = 20 + 1 * 120 = 140.
      const double x = 20 + (i % 5) * 110, y = 20 + (i % kPlacementsPerPage / 5) * 120;
      const std::string bounds = "[" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                                 std::to_string(x + 100) + ", " + std::to_string(y + 100) + "]";
      if (i % kPlacementsPerPage) spreads += ", ";
      // The link id carries the placement's number, so there are 500 links, and placements of one
      // file have only the path in common.
      spreads += "{ \"kind\": \"graphicFrame\", \"bounds\": " + bounds + ", \"children\": [ { \"kind\": \"" +
                 (pdf ? "pdf" : "image") + "\", \"bounds\": " + bounds + ", \"link\": \"l" +
                 std::to_string(i) + "\" } ] }";
      links += std::string(i ? ", " : "") + "{ \"id\": \"l" + std::to_string(i) + "\", \"path\": \"" +
               files[size_t(f)] + "\" }";
    }
    spreads += "] }";
    // The temporary stream closes at the end of this statement, so the document is written out
    // before anything opens it.
    std::ofstream(file) << "{ \"format\": \"quill-document\", \"version\": 1, \"spreads\": [ " << spreads
                        << " ], \"links\": [ " << links << " ] }";
    ok = true;
  }
  ~PlacedDocument() {
    hostdoc::CloseAllDocuments();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

// Draws one spread into a capture port and returns how many marks it recorded. The port must be
// set as the target before Draw; target, draw manager and view are interfaces of the same
// offscreen object, which is how the drawing reaches `capture`.
uint64 DrawSpread(IDataBase* db, UID spread) {
  qgm::Ref<qgm::Graphic> group = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(group);
  InterfacePtr<IOffscreenPort> helper(
      static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID)));
  InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
  InterfacePtr<IDrawMgr> drawer(helper.get(), kDrawManagerIID);
  InterfacePtr<IQRUnknown> view(helper.get(), kViewPortIID);
  target->SetTarget(qgm::ToHandle(capture.get()));
  ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
  drawer->Draw(UIDRef(db, spread), &context, DrawFlags::kDrawForOutput);
  return capture->MarkCount();
}

// Facts of every placement through the interfaces the preflight rules ask.
int64 ReadFacts(IDataBase* db) {
  // The sum has no meaning of its own; it gives the values read a use, so that the caller can keep
  // them from being optimised away.
  int64 seen = 0;
  for (UID uid : db->GetUIDsOfClass(kImageItemBoss)) {
    InterfacePtr<IImageAttributes> attributes(
        static_cast<IImageAttributes*>(db->Instantiate(uid, IImageAttributes::kDefaultIID)));
    InterfacePtr<IImageProfile> profile(
        static_cast<IImageProfile*>(db->Instantiate(uid, IImageProfile::kDefaultIID)));
    int32 code = 0;
    if (attributes && attributes->GetTagValue(placednum::kTagColorCode, 0, &code)) seen += code;
    if (profile) seen += profile->GetProfileState();
  }
  for (UID uid : db->GetUIDsOfClass(kPDFItemBoss)) {
    InterfacePtr<IPlacedLayerList> layers(
        static_cast<IPlacedLayerList*>(db->Instantiate(uid, IPlacedLayerList::kDefaultIID)));
    InterfacePtr<IVectorColorData> colour(
        static_cast<IVectorColorData*>(db->Instantiate(uid, IVectorColorData::kDefaultIID)));
    if (layers) seen += layers->GetLayerCount();
    if (colour) seen += colour->GetColorCode() + colour->GetSpotCount();
  }
  return seen;
}

void BM_OpenReadAndDrawPlacedFiles(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the files are written once, outside the timed loop.
  static PlacedDocument d;
  if (!d.ok) {
    state.SkipWithError("the placed files could not be written");
    return;
  }
  hostplaced::PlacedFileCache& cache = hostplaced::PlacedFileCache::Shared();
  uint64 reads = 0, decodes = 0, pages = 0, marks = 0;
  for (auto _ : state) {
    cache.Clear();
    // Taken as a baseline, so the differences below count this round alone, whatever the counters
    // reached before.
    const uint64 r0 = cache.FactReads(), d0 = cache.Decodes(), p0 = cache.PageInterpretations();
    IDocument* opened = nullptr;
    if (!hostdoc::OpenDocument(QLFile(d.file), hostdoc::OpenMode::kNormal, &opened).ok()) {
      state.SkipWithError("the document could not be opened");
      return;
    }
    InterfacePtr<IDocument> doc(opened);
    IDataBase* db = doc->GetDocDataBase();
    benchmark::DoNotOptimize(ReadFacts(db));
    InterfacePtr<ISpreadList> spreads(doc.get(), kSpreadListIID);
    marks = 0;
    for (int32 i = 0; i < spreads->GetSpreadCount(); ++i)
      marks += DrawSpread(db, spreads->GetNthSpreadUID(i));
    (void)hostdoc::CloseDocument(doc.get());
    // Assigned, not added: the row reports the last round. One read per file would show as 25, one
    // interpretation per PDF as 5.
    reads = cache.FactReads() - r0, decodes = cache.Decodes() - d0, pages = cache.PageInterpretations() - p0;
  }
  state.counters["files read"] = double(reads);
  state.counters["rasters decoded"] = double(decodes);
  state.counters["pdf pages interpreted"] = double(pages);
  state.counters["marks"] = double(marks);
}
// Without MeasureProcessCPUTime the CPU column covers the thread running the benchmark, not the
// whole process.
BENCHMARK(BM_OpenReadAndDrawPlacedFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
