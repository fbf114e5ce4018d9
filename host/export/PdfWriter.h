// A PDF from recorded pages through cairo: paths, constant colours (converted to RGB), images of 8-bit
// samples, clipping groups with their opacity, and text as glyphs of the fonts' own files, which
// cairo embeds as subsets. Host-internal; runs on any thread (it opens its own font faces).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Graphic.h"
#include "host/Geometry.h"
#include "host/UID.h"

class IDataBase;

namespace hostexport {

struct RecordedPage {
  qgm::Ref<qgm::Graphic> drawing;
  // The page's size in points, and the matrix from the recording's space to the PDF page (y down,
  // origin at the top left).
  double width = 0, height = 0;
  QRMatrix toPage;
};

struct PdfSettings {
  int32 version = 14;  // 14 or 15
  std::string title, creator;
};

// Writes the pages to `file`; false with the reason. `progress` is told the pages written and may
// answer false to stop (the file is then incomplete and the answer false with an empty reason).
// Records a page of the document in `db` drawn as for output; false for a page without an area or one
// that cannot be drawn. On the caller's thread.
bool RecordPage(IDataBase* db, UID pageUID, RecordedPage* out);

bool WritePdf(const std::vector<RecordedPage>& pages, const PdfSettings& settings, const std::filesystem::path& file,
              const std::function<bool(size_t done)>& progress, std::string* why);

}  // namespace hostexport
