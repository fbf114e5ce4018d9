// Rendering a page's recording to a PNG.
#include "draw/PageRender.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <system_error>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "graphics/CapturePort.h"
#include "graphics/RasterPort.h"
#include "host/IDrawMgr.h"
#include "host/IDrawSetup.h"
#include "host/IDrawTargetPort.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/IViewPort.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"

namespace hostdraw {
namespace {

// Cairo calls this for each piece of the PNG, with the open FILE as closure. With an item size of
// 1, fwrite returns the bytes written, so a short write is seen and reported to cairo as an error.
cairo_status_t WriteTo(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

// Writes the RGB image as a PNG to `file`; false with the reason when it cannot.
bool WritePNG(const qgm::Image& image, const std::filesystem::path& file, std::string* why) {
  const int32 w = int32(image.GetBounds().Width()), h = int32(image.GetBounds().Height());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // Cairo returns a surface object even when creation fails, so the status tells, not a null
  // pointer, and the failed surface is still destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    *why = "no memory for the image";
    return false;
  }
  // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards.
  cairo_surface_flush(surface);
  uint8* dst = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8* src = image.Buffer()->Data();
  for (int32 y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32*>(dst + size_t(y) * size_t(stride));
    const uint8* s = src + size_t(y) * image.ByteWidth();
    // Three source bytes become one 32-bit pixel with red in bits 16 to 23 and the top byte
    // unused: 255, 128, 0 gives 0x00FF8000.
    for (int32 x = 0; x < w; ++x) row[x] = (uint32(s[3 * x]) << 16) | (uint32(s[3 * x + 1]) << 8) | s[3 * x + 2];
  }
  cairo_surface_mark_dirty(surface);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    cairo_surface_destroy(surface);
    *why = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  const cairo_status_t st = cairo_surface_write_to_png_stream(surface, &WriteTo, out);
  // fclose writes out what is still buffered, so a full disk may show only here; its result counts
  // as much as cairo's.
  const bool closed = std::fclose(out) == 0;
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS || !closed) {
    *why = st != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(st) : "the file could not be written";
    return false;
  }
  return true;
}

}  // namespace

// Each failure returns early with ok still false and a message; ok is set only after the rename.
PageRenderResult RenderPageToPNG(IDataBase* db, int32 pageIndex, const std::filesystem::path& png) {
  PageRenderResult result;
  const std::vector<UID> pages = hostdoc::AllPages(db);
  // The index counts from 0 and the message from 1: index 5 in a document of 3 pages reports no
  // page 6.
  if (pageIndex < 0 || size_t(pageIndex) >= pages.size()) {
    result.message = "the document has no page " + std::to_string(pageIndex + 1) + " (it has " +
                     std::to_string(pages.size()) + ")";
    return result;
  }
  auto* page = hostdoc::PeekData<hostdoc::PageData>(db, pages[size_t(pageIndex)], hostdoc::kPageDataIID);
  if (!page) {
    result.message = "the page cannot be read";
    return result;
  }
  const QRRect area = page->Read().bounds;
  const QRMatrix toSpread = page->Read().toSpread;

  // The page's area drawn into a recording, with the page's master items, as for output.
  qgm::Ref<qgm::Graphic> recording = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> capture = qgm::CapturePort::Make(recording);
  InterfacePtr<IOffscreenPort> helper(static_cast<IOffscreenPort*>(CreateObject(kOffscreenPortBoss, kOffscreenPortIID)));
  InterfacePtr<IDrawMgr> drawer(helper.get(), kDrawManagerIID);
  InterfacePtr<IDrawSetup> setup(helper.get(), kDrawSetupIID);
  InterfacePtr<IDrawTargetPort> target(helper.get(), kDrawTargetPortIID);
  InterfacePtr<IQRUnknown> view(helper.get(), kViewPortIID);
  if (!helper || !drawer || !setup || !target) {
    result.message = "the host's drawing is not available";
    return result;
  }
  setup->SetSettings(0, 1, 1);
  // The target has to be set before Draw, so the marks land in capture and through it in
  // recording.
  target->SetTarget(qgm::ToHandle(capture.get()));
  const QRMatrix none(0, 0, 0, 0, 0, 0);
  helper->SetPageArea(&area, &toSpread, &none);
  ShellGraphicsContext context(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
  if (!drawer->Draw(UIDRef(db, page->Read().spread), &context, DrawFlags::kDrawForOutput)) {
    result.message = "the page could not be drawn";
    return result;
  }
  result.marks = capture->MarkCount();

  // Rendered in RGB over the page's area, page coordinates to pixels.
  const int32 w = int32(std::ceil(area.Width() * kPageRenderScale));
  const int32 h = int32(std::ceil(area.Height() * kPageRenderScale));
  // Widened to 64 bits before multiplying, as 50000 by 50000 pixels would overflow 32 bits. An
  // empty area stops here too.
  if (w <= 0 || h <= 0 || int64(w) * h > kQGMMaxRenderPixels) {
    result.message = "the page is too large to render";
    return result;
  }
  qgm::Ref<qgm::Image> image = qgm::Image::MakeAlloc({0, 0, w, h}, qgm::ColorSpace::MakeDevice(kQGMFamilyRGB, false), 8);
  if (!image) {
    result.message = "no memory for the image";
    return result;
  }
  qgm::Ref<qgm::RasterPort> raster = qgm::RasterPort::Make(image);
  raster->Erase();
  qgm::Ref<qgm::GraphixRasterPort> port = qgm::GraphixRasterPort::Make(raster);
  const std::optional<QRMatrix> spreadToPage = toSpread.Inverse();
  if (!spreadToPage) {
    result.message = "the page's placement cannot be inverted";
    return result;
  }
  // The recording is in spread coordinates. Applied left to right: back to the page, the area's
  // corner to the origin, then the scale. With the area at (10, 20), page point (110, 70) moves to
  // (100, 50) and lands on pixel (200, 100).
  const QRMatrix toPixels = spreadToPage->Then(QRMatrix::MakeTranslate(-area.Left(), -area.Top()))
                                .Then(QRMatrix::MakeScale(kPageRenderScale, kPageRenderScale));
  const int32 bounds[4] = {0, 0, w, h};
  int32 started = 0;
  port->StartDrawingArea(bounds, qgm::ToQGMMatrix(toPixels), &started);
  if (started && port->DrawGraphic(recording.get()) != kZIBNoError) {
    result.message = "the page could not be rendered";
    return result;
  }
  port->EndDrawing();

  // Written beside the target and renamed over it, so a failure leaves no half-written file.
  std::filesystem::path temp = png;
  // Appended to the whole name, page.png becoming page.png.tmp, so it stays in the same directory
  // and the rename does not cross file systems.
  temp += ".tmp";
  std::string why;
  if (!WritePNG(*image, temp, &why)) {
    // A separate error code, because the file may not exist, and its removal must not hide the
    // reason in why.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    result.message = png.string() + ": " + why;
    return result;
  }
  std::error_code ec;
  std::filesystem::rename(temp, png, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    result.message = png.string() + ": " + ec.message();
    return result;
  }
  result.ok = true;
  result.width = w, result.height = h;
  return result;
}

}  // namespace hostdraw
