// A page of a document rendered through the same recording the artwork model reads: the page's
// area drawn into a recording (as a drawing for output, with the page's master items), the
// recording rendered by the graphics manager's rasteriser into an RGB image, written as a PNG. The
// colours are approximate (device formulas, spot inks by their stand-in colour). Host-internal.
#pragma once

#include <filesystem>
#include <string>

#include "host/IDataBase.h"

namespace hostdraw {

// Pixels per point of the rendering (144 pixels per inch).
constexpr double kPageRenderScale = 2.0;

struct PageRenderResult {
  bool ok = false;
  std::string message;  // why it failed
  int32 width = 0, height = 0;
  uint64 marks = 0;
};

// Renders page `pageIndex` (0 for the document's first page) and writes it to `png` through a
// temporary file beside it, renamed over it once written whole.
PageRenderResult RenderPageToPNG(IDataBase* db, int32 pageIndex, const std::filesystem::path& png);

}  // namespace hostdraw
