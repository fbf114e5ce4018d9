// The PDF reader and the PDF content interpreter are built into a module of their own,
// libquillhost-pdf.so, which alone links qpdf (and, through it, its crypto and text libraries). The
// host opens it the first time a PDF is read or interpreted, so that the many runs that never meet a
// PDF do not map and relocate those libraries at every start. The host's own definitions of the
// functions below forward to the module's through this table of entries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "placed/PdfContent.h"
#include "placed/PlacedFacts.h"

namespace hostplaced {

// Raised whenever the table changes, so that a module of another build is refused, not called.
inline constexpr uint32 kPdfModuleVersion = 1;
inline constexpr char kPdfModuleFileName[] = "libquillhost-pdf.so";
inline constexpr char kPdfModuleEntryPoint[] = "QuillHostPdfModuleEntries";

struct PdfModuleEntries {
  uint32 version = kPdfModuleVersion;
  std::optional<PdfFacts> (*readPdfFacts)(const std::vector<uint8>& bytes, std::string* reason) = nullptr;
  pdf::PageResult (*interpretPage)(const std::vector<uint8>& bytes, int32 pageIndex,
                                   const pdf::Options& options, pdf::MarkSink& sink) = nullptr;
};

}  // namespace hostplaced

extern "C" {
// The module's one exported symbol.
using QuillHostPdfModuleEntriesFn = const hostplaced::PdfModuleEntries* (*)();
}
