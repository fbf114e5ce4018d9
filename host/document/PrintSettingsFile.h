// The print settings of a .qdoc file as plain data, read from and written to its "printSettings"
// member (FORMAT.md, "Print settings"). The document reader hands the member's JSON text here, so
// this reader does not depend on how the rest of the file is parsed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qdoc {

// How one ink prints (separations): whether it prints, its screen and its further ink values.
struct InkOutput {
  std::string name;
  bool print = true;
  double angle = 45, frequency = 150;  // degrees, lines per inch
  double neutralDensity = 0;
  bool toProcess = false;   // printed as process colours instead of its own plate
  double trapSequence = 0;  // the order in which it traps
  friend bool operator==(const InkOutput&, const InkOutput&) = default;
};

struct PrintSettings {
  std::string printer, ppd;
  bool noPPD = false;
  int destination = 0;  // IPrintData::Destination
  int copies = 1;
  bool readerSpreads = false;
  int pageSet = 0;        // IPrintData::PageSet
  std::string pageRange;  // empty: all pages
  int tiling = 0, tilingMode = 0;
  double tileOverlap = 18;
  bool scaleToFit = false;
  double scaleX = 100, scaleY = 100;  // per cent
  int pagePosition = 0;
  int layers = 2;
  bool cropMarks = false, bleedMarks = false, pageInformation = false, registrationMarks = false,
       colorBars = false;
  bool useDocumentBleed = true;
  double bleed[4] = {0, 0, 0, 0};  // top, bottom, inside, outside
  int colorOutput = 2;             // IPrintData::ColorOutput
  int trapping = 0;
  int imageData = 0;
  bool opiReplacement = false;
  std::optional<double> paperWidth, paperHeight;  // both or neither; the page size otherwise
  int orientation = 0;
  bool negative = false;
  int flip = 0;
  std::vector<InkOutput> inks;
  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

// A refusal: the JSON pointer of the fault and what is wrong there.
struct SettingsFault {
  std::string path, what;
};

// `json` is the member's value as JSON text, `path` its JSON pointer ("/printSettings"). On a fault
// `out` is left as it was.
std::optional<SettingsFault> ReadPrintSettings(std::string_view json, const std::string& path, PrintSettings* out);
// The member's JSON text; nullopt when everything is as by default (the member is then left out).
std::optional<std::string> WritePrintSettings(const PrintSettings& settings);

}  // namespace qdoc
