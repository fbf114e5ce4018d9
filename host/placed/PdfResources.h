// What the content interpreter reads of a PDF's resources through qpdf: colour spaces, functions
// (types 0, 2, 3 and 4), shadings, fonts with their widths and character codes, and stream data
// decoded into a capped buffer. Every object is read at most once per page (cached by its object
// number) and every walk is bounded, so cyclic or enormous resources end. Internal to host/placed;
// builds as C++17.
#pragma once

#include <map>
#include <memory>
#include <qpdf/JSON.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

#include "placed/PdfContent.h"

namespace hostplaced {
namespace pdf {

class Function {
 public:
  virtual ~Function() = default;
  // Values for `in` (clipped to the domain); false when it cannot be evaluated.
  virtual bool Eval(const std::vector<double>& in, std::vector<double>* out) const = 0;
  int32 inputs = 1, outputs = 1;
};
using FunctionPtr = std::shared_ptr<const Function>;

// A font as the interpreter needs it: the facts it reports, and what turns a string into character
// codes and widths.
struct FontRuntime {
  FontPtr info;
  // Simple fonts: widths from FirstChar; composite fonts: widths by CID.
  int32 firstChar = 0;
  std::vector<double> widths;
  double missingWidth = 0;
  std::map<uint32, double> cidWidths;
  double defaultCidWidth = 1000;
  // Code lengths of a composite font's CMap: (bytes, low, high) ranges; empty means codeBytes.
  struct Range {
    int32 bytes = 1;
    uint32 low = 0, high = 0;
  };
  std::vector<Range> codespace;
  // Type 3: glyph procedures by code, and the font's own resources.
  std::map<uint32, QPDFObjectHandle> charProcs;
  QPDFObjectHandle resources;

  // The width of a code in thousandths of text space (Type 3: in glyph space, before its matrix).
  double WidthOf(uint32 code) const;
  // The code starting at `pos`; the position after it. Never stays at `pos` for a non-empty rest.
  size_t NextCode(const std::string& s, size_t pos, uint32* code) const;
};
using FontRuntimePtr = std::shared_ptr<const FontRuntime>;

// Objects of one page's resources, read once.
class ResourceReader {
 public:
  explicit ResourceReader(Statistics& stats) : fStats(stats) {}

  static SpacePtr Device(Family f);
  // A colour space object (a name of a device space or "Pattern", or an array); names other than
  // those are looked up in `resources`' /ColorSpace. Nil (counted as a skipped resource) when it
  // cannot be read.
  SpacePtr ColorSpaceOf(QPDFObjectHandle cs, QPDFObjectHandle resources, int depth = 0);
  FunctionPtr FunctionOf(QPDFObjectHandle f, int depth = 0);
  ShadingPtr ShadingOf(QPDFObjectHandle sh, QPDFObjectHandle resources);
  FontRuntimePtr FontOf(QPDFObjectHandle font);

  // The stream's data decoded (up to `level`) into `out`, at most `cap` bytes; false when it cannot
  // be decoded; `*capped` tells that it was cut at the cap.
  static bool ReadStream(QPDFObjectHandle stream, uint64 cap, qpdf_stream_decode_level_e level,
                         std::vector<uint8>* out, bool* capped);

  void Skip(const std::string& what) { ++fStats.skippedResources[what]; }

 private:
  Statistics& fStats;
  std::map<QPDFObjGen, SpacePtr> fSpaces;
  std::map<QPDFObjGen, FunctionPtr> fFunctions;
  std::map<QPDFObjGen, ShadingPtr> fShadings;
  std::map<QPDFObjGen, FontRuntimePtr> fFonts;
  uint64 fVisits = 0;
};

// Reads a number, a name, a string of a qpdf object (neutral values for anything else).
double NumberOf(QPDFObjectHandle h, double dflt);
std::string NameOf(QPDFObjectHandle h);
Matrix MatrixOf(QPDFObjectHandle h);

}  // namespace pdf
}  // namespace hostplaced
