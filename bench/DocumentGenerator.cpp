// Writes the .qdoc text directly, without the host, so that a document of a million items costs
// little more than its bytes.
#include "DocumentGenerator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

namespace benchdoc {
namespace {

// Turns a set of options into the JSON text of a document and saves it. WriteDocument checks the
// options, has GenerateDocument build the whole text in one string, then writes that string out;
// the helpers append to it piece by piece. Swatches, layers, stories and links come first, then
// the spreads, whose items refer back to them by name or ID. The lists and the items are written
// by separate loops that agree only through the kind cycle, the blank-page test and the ID
// functions, so a change to one of these must suit both sides.
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 36;
// The size of the pages that differ: A4 landscape.
constexpr double kOtherWidth = 841.89;
constexpr double kOtherHeight = 595.28;
constexpr int kMaxPagesPerSpread = 10;
constexpr int kMaxLayers = 100;
constexpr int kMaxItemsPerPage = 100000;
constexpr int kMaxWordsPerPage = 100000;
constexpr int kMaxPages = 1000000;

// `values` is already JSON text and is copied into the document unquoted, unlike `name` and
// `model`.
struct Swatch {
  std::string_view name, model, values;
  bool spot;
};
constexpr Swatch kSwatches[] = {
    {"Paper", "cmyk", "[0, 0, 0, 0]", false},   {"Black", "cmyk", "[0, 0, 0, 100]", false},
    {"Leaf", "cmyk", "[60, 0, 100, 10]", false}, {"Sky", "rgb", "[80, 160, 255]", false},
    {"Stone", "gray", "[40]", false},            {"Signal Red", "lab", "[50, 70, 50]", true},
};
constexpr int kSwatchCount = int(std::size(kSwatches));

// A new kind needs a place in kKindCycle and a case in both switches of Item; one with children
// also changes the sum in CountItems.
enum class Kind { kRectangle, kOval, kTextFrame, kPolygon, kLine, kGroup, kGraphicFrame };
// The item's number on its page picks its kind, so item 7 is a rectangle again and a page of fewer
// than six items has no group. Item, CountItems and the story list of GenerateDocument all read
// this order.
constexpr Kind kKindCycle[] = {Kind::kRectangle, Kind::kOval,  Kind::kTextFrame,   Kind::kPolygon,
                               Kind::kLine,      Kind::kGroup, Kind::kGraphicFrame};
constexpr int kKindCount = int(std::size(kKindCycle));

// A fixed mix of the item's place in the document, so that the jitter of its bounds and its colour
// are the same in every run without a random generator's state.
uint32_t Mix(uint64_t page, uint64_t item) {
  // Adding a constant to the item before the exclusive or keeps page 0, item 0 from mixing to
  // zero. The shifts and the multiplication carry high bits down, because callers take small
  // remainders of the result.
  uint64_t x = page * 0x9E3779B97F4A7C15ull ^ (item + 0x632BE59BD9B4E019ull);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  return uint32_t(x >> 16);
}

// to_chars ignores the locale, so the decimal point is a full stop as JSON requires. The largest
// coordinate is about 8418.90, ten landscape pages side by side, which fits the buffer easily.
void Num(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  out.append(buf, r.ptr);
}

void Bounds(std::string& out, double l, double t, double r, double b) {
  out += "\"bounds\": [";
  Num(out, l);
  out += ", ";
  Num(out, t);
  out += ", ";
  Num(out, r);
  out += ", ";
  Num(out, b);
  out += "]";
}

// Nothing is escaped here: the value must already be valid inside a JSON string. That holds for
// the fixed names and generated IDs, and PageWords writes its paragraph ends in escaped form. File
// paths go through JsonString instead.
void Quoted(std::string& out, std::string_view key, std::string_view value) {
  out += '"';
  out += key;
  out += "\": \"";
  out += value;
  out += '"';
}

// Pages count from 0 but the interval counts from 1: with 3, pages 2, 5 and 8 match. Testing for 0
// first also avoids a division by zero.
bool Every(int every, int page) { return every > 0 && (page + 1) % every == 0; }

std::string LayerName(int i) { return "Layer " + std::to_string(i + 1); }
// The dot keeps page 1, item 12 (s1.12) apart from page 11, item 2 (s11.2).
std::string StoryID(int page, int item) {
  std::string id = "s";
  id += std::to_string(page);
  id += '.';
  id += std::to_string(item);
  return id;
}

struct Cell {
  double l, t, r, b;
};

// The item's bounds in its spread: its grid cell on the page, shrunk by a jittered inset.
Cell ItemCell(double pageLeft, double pageWidth, double pageHeight, int item, int itemsPerPage, uint32_t mix) {
  // The grid is as near to square as the count allows: 50 items give 8 columns and 7 rows, with
  // cells 67.5 points wide on a 612-point page. There must be at least one item, or the division
  // for the rows has a zero divisor; Item is called only from a loop that ensures this.
  const int cols = int(std::ceil(std::sqrt(double(itemsPerPage))));
  const int rows = (itemsPerPage + cols - 1) / cols;
  const double w = (pageWidth - 2 * kMargin) / cols, h = (pageHeight - 2 * kMargin) / rows;
  const double x = pageLeft + kMargin + (item % cols) * w;
  const double y = kMargin + (item / cols) * h;
  // The inset runs from 0.05 to just under 0.2 of the cell on each side, so the right edge stays
  // beyond the left and neighbouring items do not touch.
  const double inset = 0.05 + 0.15 * double(mix % 1000) / 1000.0;
  return {x + w * inset, y + h * inset, x + w * (1 - inset), y + h * (1 - inset)};
}

double PageWidth(const GeneratorOptions& o, int page) { return Every(o.otherSizeEvery, page) ? kOtherWidth : kPageWidth; }
double PageHeight(const GeneratorOptions& o, int page) {
  return Every(o.otherSizeEvery, page) ? kOtherHeight : kPageHeight;
}

// Writes one top-level item as a JSON object without a separator; the caller puts the comma before
// it. `pageLeft` is the page's offset in its spread, since bounds are given in spread coordinates.
void Item(std::string& out, const GeneratorOptions& o, int page, double pageLeft, int item) {
  const uint32_t mix = Mix(uint64_t(page), uint64_t(item));
  const Kind kind = kKindCycle[item % kKindCount];
  const Cell c = ItemCell(pageLeft, PageWidth(o, page), PageHeight(o, page), item, o.itemsPerPage, mix);
  const std::string_view fill = kSwatches[mix % kSwatchCount].name;
  // Taking other bits of the mix lets the stroke colour differ from the fill.
  const std::string_view stroke = kSwatches[(mix >> 8) % kSwatchCount].name;
  out += "        { ";
  switch (kind) {
    case Kind::kRectangle: Quoted(out, "kind", "rectangle"); break;
    case Kind::kOval: Quoted(out, "kind", "oval"); break;
    case Kind::kTextFrame: Quoted(out, "kind", "textFrame"); break;
    case Kind::kPolygon: Quoted(out, "kind", "polygon"); break;
    case Kind::kLine: Quoted(out, "kind", "line"); break;
    case Kind::kGroup: Quoted(out, "kind", "group"); break;
    case Kind::kGraphicFrame: Quoted(out, "kind", "graphicFrame"); break;
  }
  // With a single layer no layer is named. Layers and kinds both follow the item number, so with 7
  // layers each layer would hold just one kind.
  if (o.layers > 1) {
    out += ", ";
    Quoted(out, "layer", LayerName(item % o.layers));
  }
  out += ", ";
  Bounds(out, c.l, c.t, c.r, c.b);
  switch (kind) {
    case Kind::kRectangle:
    case Kind::kOval:
    case Kind::kPolygon:
      out += ", ";
      Quoted(out, "fill", fill);
      out += ", \"fillTint\": ";
      // Tints run from 20 to 100.
      Num(out, double(20 + mix % 81));
      break;
    case Kind::kTextFrame:
      out += ", ";
      // GenerateDocument lists a story under this same ID for each text frame it writes.
      Quoted(out, "story", StoryID(page, item));
      break;
    case Kind::kLine:
    case Kind::kGraphicFrame:
      out += ", ";
      Quoted(out, "stroke", stroke);
      out += ", \"strokeWeight\": ";
      Num(out, double(1 + mix % 4));
      break;
    case Kind::kGroup: {
      // The two children split the group's box at its middle and together fill it exactly. Their
      // bounds are in spread coordinates like the group's own, and the second child uses the
      // stroke colour as its fill.
      const double mx = (c.l + c.r) / 2;
      out += ", \"children\": [\n          { \"kind\": \"rectangle\", ";
      Bounds(out, c.l, c.t, mx, c.b);
      out += ", ";
      Quoted(out, "fill", fill);
      out += " },\n          { \"kind\": \"oval\", ";
      Bounds(out, mx, c.t, c.r, c.b);
      out += ", ";
      Quoted(out, "fill", stroke);
      out += " } ]";
      break;
    }
  }
  out += " }";
}


constexpr std::string_view kWords[] = {
    "the",   "quick", "brown",  "fox",    "jumps",  "over",  "lazy",   "dog",    "while",  "every",
    "page",  "holds", "words",  "set",    "in",     "a",     "frame",  "of",     "its",    "own",
    "story", "that",  "runs",   "from",   "line",   "to",    "column", "and",    "ends",   "well",
    "before", "the",  "margin", "leaves", "room",   "for",   "more",   "text",   "gently", "placed"};
constexpr int kWordCount = int(std::size(kWords));

std::string PageStoryID(int page) { return "page-text-" + std::to_string(page + 1); }

std::string PageWords(int page, int words) {
  std::string text;
  // The longest word has six letters, so seven bytes cover a word and its separator.
  text.reserve(size_t(words) * 7);
  for (int w = 0; w < words; ++w) {
    // A paragraph end, written as JSON writes it.
    if (w > 0) text += (w % kWordsPerParagraph == 0) ? "\\r" : " ";
    // Words depend only on page and position, so a page's text stays the same when the number of
    // pages changes.
    text += kWords[(Mix(uint64_t(page), uint64_t(w)) >> 3) % kWordCount];
  }
  return text + ".";
}

// A string as a JSON text: quoted, with quotes, backslashes and control characters escaped.
void JsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string PlacedLinkID(int page) { return "placed-" + std::to_string(page + 1); }

// Judges by the file name's ending alone, ignoring case: "Logo.PDF" is a pdf. The tails passed to
// endsWith must be lower case, as only the file's characters are lowered.
std::string_view PlacedKind(std::string_view file) {
  auto endsWith = [file](std::string_view tail) {
    if (file.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(file[file.size() - tail.size() + i])) != tail[i])
        return false;
    return true;
  };
  if (endsWith(".pdf")) return "pdf";
  if (endsWith(".eps")) return "eps";
  return "image";
}

// The placed graphic of the page, in a frame of 100 points in its top left corner.
void PlacedGraphic(std::string& out, const GeneratorOptions& o, int page, double pageLeft) {
  // A quarter of the margin is 9 points, so on a spread's first page the frame spans 9 to 109 both
  // ways and overlaps the start of the item grid.
  const double l = pageLeft + kMargin / 4, t = kMargin / 4;
  out += "        { ";
  Quoted(out, "kind", "graphicFrame");
  out += ", ";
  Bounds(out, l, t, l + 100, t + 100);
  out += ", \"children\": [ { ";
  // The file is chosen by page number, not by a count of placements, so blank pages use up a turn.
  // The links list applies the same remainder, which keeps the kind and the path in step.
  Quoted(out, "kind", PlacedKind(o.placedFiles[size_t(page) % o.placedFiles.size()]));
  out += ", ";
  Bounds(out, l, t, l + 100, t + 100);
  out += ", ";
  Quoted(out, "link", PlacedLinkID(page));
  out += " } ] }";
}

void PageTextFrame(std::string& out, int page, double pageLeft, double width, double height) {
  out += "        { ";
  Quoted(out, "kind", "textFrame");
  out += ", ";
  Bounds(out, pageLeft + kMargin, kMargin, pageLeft + width - kMargin, height - kMargin);
  out += ", ";
  Quoted(out, "story", PageStoryID(page));
  out += " }";
}

}  // namespace

std::string CheckOptions(const GeneratorOptions& o) {
  if (o.wordsPerPage < 0 || o.wordsPerPage > kMaxWordsPerPage)
    return "words per page must be 0 to " + std::to_string(kMaxWordsPerPage);
  if (o.pages < 1 || o.pages > kMaxPages) return "pages must be 1 to " + std::to_string(kMaxPages);
  if (o.itemsPerPage < 0 || o.itemsPerPage > kMaxItemsPerPage)
    return "items per page must be 0 to " + std::to_string(kMaxItemsPerPage);
  // At least one page a spread is essential: GenerateDocument steps through the pages by this
  // number and would not end with 0.
  if (o.pagesPerSpread < 1 || o.pagesPerSpread > kMaxPagesPerSpread)
    return "pages per spread must be 1 to " + std::to_string(kMaxPagesPerSpread);
  if (o.layers < 1 || o.layers > kMaxLayers) return "layers must be 1 to " + std::to_string(kMaxLayers);
  if (o.blankPageEvery < 0 || o.otherSizeEvery < 0) return "page intervals must not be negative";
  for (const std::string& file : o.placedFiles)
    if (file.empty()) return "a placed file needs a path";
  return {};
}

// The total needs more than 32 bits: a million pages of 100,000 items already make 10^11.
long long CountItems(const GeneratorOptions& o) {
  long long items = 0;
  for (int page = 0; page < o.pages; ++page) {
    if (Every(o.blankPageEvery, page)) continue;
    // A group counts as itself and its two children: 50 items include 7 groups, which makes 64.
    for (int item = 0; item < o.itemsPerPage; ++item) items += kKindCycle[item % kKindCount] == Kind::kGroup ? 3 : 1;
    if (!o.placedFiles.empty()) items += 2;
  }
  return items;
}

// Does not check the options itself; callers other than WriteDocument should run CheckOptions
// first.
std::string GenerateDocument(const GeneratorOptions& o) {
  std::string out;
  // About 110 bytes per item; reserving avoids regrowing a string of tens of megabytes.
  out.reserve(size_t(o.pages) * (size_t(o.itemsPerPage) * 120 + size_t(o.wordsPerPage) * 7 + 200) + 4096);
  out += "{\n  \"format\": \"quill-document\", \"version\": 1,\n  \"name\": \"Generated ";
  out += std::to_string(o.pages) + " pages, " + std::to_string(o.itemsPerPage) + " items per page\",\n";
  out += "  \"preferences\": { \"pageWidth\": ";
  Num(out, kPageWidth);
  out += ", \"pageHeight\": ";
  Num(out, kPageHeight);
  out += o.pagesPerSpread > 1 ? ", \"facingPages\": true },\n" : " },\n";

  out += "  \"swatches\": [\n";
  for (int i = 0; i < kSwatchCount; ++i) {
    const Swatch& s = kSwatches[i];
    out += "    { ";
    Quoted(out, "name", s.name);
    out += ", ";
    Quoted(out, "model", s.model);
    out += ", \"values\": ";
    out += s.values;
    if (s.spot) out += ", \"spot\": true";
    out += i + 1 < kSwatchCount ? " },\n" : " }\n";
  }
  out += "  ],\n  \"layers\": [\n";
  for (int i = 0; i < o.layers; ++i) {
    out += "    { ";
    Quoted(out, "name", LayerName(i));
    out += i + 1 < o.layers ? " },\n" : " }\n";
  }
  out += "  ],\n";

  // One story per text frame, in document order.
  bool first = true;
  out += "  \"stories\": [";
  for (int page = 0; page < o.pages; ++page)
    for (int item = 0; item < o.itemsPerPage; ++item) {
      if (kKindCycle[item % kKindCount] != Kind::kTextFrame || Every(o.blankPageEvery, page)) continue;
      out += first ? "\n    { " : ",\n    { ";
      first = false;
      Quoted(out, "id", StoryID(page, item));
      out += ", ";
      Quoted(out, "text", "Page " + std::to_string(page + 1) + ", frame " + std::to_string(item + 1) +
                              ": words to set in a frame of the generated document.");
      out += " }";
    }
  for (int page = 0; o.wordsPerPage > 0 && page < o.pages; ++page) {
    out += first ? "\n    { " : ",\n    { ";
    first = false;
    Quoted(out, "id", PageStoryID(page));
    out += ", ";
    Quoted(out, "text", PageWords(page, o.wordsPerPage));
    out += " }";
  }
  out += first ? "],\n" : "\n  ],\n";

  if (!o.placedFiles.empty()) {
    out += "  \"links\": [";
    bool firstLink = true;
    for (int page = 0; page < o.pages; ++page) {
      // Must skip the same pages as the placed graphics below, so that links and placements match
      // one to one.
      if (Every(o.blankPageEvery, page)) continue;
      out += firstLink ? "\n    { " : ",\n    { ";
      firstLink = false;
      Quoted(out, "id", PlacedLinkID(page));
      out += ", \"path\": ";
      JsonString(out, o.placedFiles[size_t(page) % o.placedFiles.size()]);
      out += " }";
    }
    out += firstLink ? "],\n" : "\n  ],\n";
  }

  out += "  \"spreads\": [\n";
  for (int start = 0; start < o.pages; start += o.pagesPerSpread) {
    // The last spread may be shorter: 10 pages at 4 a spread give 4, 4 and 2.
    const int count = std::min(o.pagesPerSpread, o.pages - start);
    out += "    { \"pages\": [";
    for (int p = 0; p < count; ++p) {
      out += p ? ", {" : "{";
      // A page of the usual size is written as an empty object, leaving its size to the
      // preferences.
      if (Every(o.otherSizeEvery, start + p)) {
        out += " \"width\": ";
        Num(out, kOtherWidth);
        out += ", \"height\": ";
        Num(out, kOtherHeight);
        out += " ";
      }
      out += "}";
    }
    out += "],\n      \"items\": [";
    bool firstItem = true;
    double left = 0;
    for (int p = 0; p < count; ++p) {
      const int page = start + p;
      // The blank test sits in the loop condition, so a blank page ends the loop before its first
      // item.
      for (int item = 0; item < o.itemsPerPage && !Every(o.blankPageEvery, page); ++item) {
        out += firstItem ? "\n" : ",\n";
        firstItem = false;
        Item(out, o, page, left, item);
      }
      if (!o.placedFiles.empty() && !Every(o.blankPageEvery, page)) {
        out += firstItem ? "\n" : ",\n";
        firstItem = false;
        PlacedGraphic(out, o, page, left);
      }
      if (o.wordsPerPage > 0) {
        out += firstItem ? "\n" : ",\n";
        firstItem = false;
        PageTextFrame(out, page, left, PageWidth(o, page), PageHeight(o, page));
      }
      // Blank pages advance the offset too. After a 612-point page and a landscape one, the third
      // page starts at 1453.89.
      left += PageWidth(o, page);
    }
    out += firstItem ? "] }" : "\n      ] }";
    out += start + o.pagesPerSpread < o.pages ? ",\n" : "\n";
  }
  out += "  ]\n}\n";
  return out;
}

std::string WriteDocument(const GeneratorOptions& o, const std::filesystem::path& file) {
  if (std::string problem = CheckOptions(o); !problem.empty()) return problem;
  // The text is complete before the file is opened, so rejected options leave an existing file
  // untouched.
  const std::string text = GenerateDocument(o);
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) return file.string() + ": cannot be written";
  f.write(text.data(), std::streamsize(text.size()));
  // Closing flushes what is still buffered; testing the stream only afterwards also catches a
  // failure there, such as a full disk.
  f.close();
  if (!f) return file.string() + ": cannot be written";
  return {};
}

}  // namespace benchdoc
