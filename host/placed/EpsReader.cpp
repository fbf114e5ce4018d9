// EPS facts from the document structuring comments, and the TIFF preview of a DOS EPS file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "placed/PlacedFacts.h"

namespace hostplaced {
namespace {

// Collects EPS facts by walking the PostScript text line by line and matching its structuring
// comments. If the file starts with a DOS EPS header, its little-endian offsets first locate the
// PostScript and the TIFF preview. During the walk, `cont` remembers which list a "%%+" line
// extends, `inHeader` limits most comments to the header, and `sawHiRes` protects the finer
// bounding box. Leading blanks and self-supplied fonts are removed after the loop, when all lines
// have been seen.
uint32 LittleEndian32(const std::vector<uint8>& b, size_t at) {
  return uint32(b[at]) | uint32(b[at + 1]) << 8 | uint32(b[at + 2]) << 16 | uint32(b[at + 3]) << 24;
}

// The header comments are read from at most this many bytes; the OPI comments may come later in
// the body, which is scanned up to kMaxBodyScan.
constexpr size_t kMaxBodyScan = size_t(16) << 20;

// Splits at white space only and keeps brackets: "(Deep Blue)" becomes "(Deep" and "Blue)", where
// Names gives "Deep Blue".
std::vector<std::string> Words(std::string_view rest) {
  std::vector<std::string> out;
  std::string w;
  std::istringstream in{std::string(rest)};
  while (in >> w) out.push_back(w);
  return out;
}

// "(Name With Spaces)" and plain words, as DSC writes colour names.
std::vector<std::string> Names(std::string_view rest) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i >= rest.size()) break;
    if (rest[i] == '(') {
      const size_t end = rest.find(')', i + 1);
      // An unclosed bracket ends the parse; the names before it are kept.
      if (end == std::string_view::npos) break;
      out.emplace_back(rest.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
      out.emplace_back(rest.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

void AddUnique(std::vector<std::string>& to, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    if (n == "(atend)" || n.empty()) continue;
    if (std::find(to.begin(), to.end(), n) == to.end()) to.push_back(n);
  }
}

// Needs four finite numbers. On failure `box` may be partly filled, so callers use it only after
// true; "(atend)" fails at the first number and leaves the facts untouched.
bool ParseBox(std::string_view rest, double box[4]) {
  std::istringstream in{std::string(rest)};
  for (int i = 0; i < 4; ++i) {
    if (!(in >> box[i]) || !std::isfinite(box[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<EpsFacts> ReadEpsFacts(const std::vector<uint8>& bytes, std::string* reason) {
  EpsFacts facts;
  size_t psStart = 0, psLength = bytes.size();
  // The minimum of 30 bytes keeps the reads below in range, the last of which ends at byte 27.
  if (bytes.size() >= 30 && std::memcmp(bytes.data(), "\xc5\xd0\xd3\xc6", 4) == 0) {
    const uint64 psOff = LittleEndian32(bytes, 4), psLen = LittleEndian32(bytes, 8);
    const uint64 tiffOff = LittleEndian32(bytes, 20), tiffLen = LittleEndian32(bytes, 24);
    // Testing the offset first keeps the subtraction from wrapping. In a file of 1000 bytes,
    // offset 30 with length 980 is refused, as only 970 remain.
    if (psOff > bytes.size() || psLen > bytes.size() - psOff) {
      if (reason) *reason = "the EPS header points past the end of the file";
      return std::nullopt;
    }
    psStart = size_t(psOff);
    psLength = size_t(psLen);
    // A bad preview range only drops the preview, while a bad PostScript range above fails the
    // whole file.
    if (tiffOff != 0 && tiffLen != 0 && tiffOff <= bytes.size() && tiffLen <= bytes.size() - tiffOff)
      facts.tiffPreview.assign(bytes.begin() + long(tiffOff), bytes.begin() + long(tiffOff + tiffLen));
  }
  const std::string_view ps(reinterpret_cast<const char*>(bytes.data()) + psStart,
                            std::min(psLength, kMaxBodyScan));
  if (ps.substr(0, 10) != "%!PS-Adobe") {
    if (reason) *reason = "not an EPS file: no %!PS-Adobe line";
    return std::nullopt;
  }
  bool inHeader = true, sawHiRes = false;
  // Any other line starting with '%' resets this, but blank lines and lines without '%' are
  // skipped earlier and leave it standing.
  enum class Continued {
    kNone,
    kNeeded,
    kNeededResources,
    kSupplied,
    kProcess,
    kCustom
  } cont = Continued::kNone;
  size_t pos = 0;
  while (pos < ps.size()) {
    size_t end = ps.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = ps.size();
    std::string_view line = ps.substr(pos, end - pos);
    pos = end + 1;
    // Takes "\r\n" as one line end; a lone "\r" or "\n" also ends a line.
    if (pos < ps.size() && ps[end] == '\r' && ps[pos] == '\n') ++pos;
    if (line.empty() || line[0] != '%') continue;
    // Use only after `is` has matched the key, since substr throws when the key is longer than the
    // line.
    const auto rest = [&](std::string_view key) { return line.substr(key.size()); };
    const auto is = [&](std::string_view key) { return line.substr(0, key.size()) == key; };
    if (is("%%+")) {
      const auto names = Names(rest("%%+"));
      // A resources line names its kind first; only fonts are kept.
      const auto fonts = [&] {
        auto w = Words(rest("%%+"));
        return !w.empty() && w[0] == "font" ? std::vector<std::string>(w.begin() + 1, w.end())
                                            : std::vector<std::string>();
      };
      switch (cont) {
        case Continued::kNeeded:
          AddUnique(facts.neededFonts, names);
          break;
        case Continued::kNeededResources:
          AddUnique(facts.neededFonts, fonts());
          break;
        case Continued::kSupplied:
          AddUnique(facts.suppliedFonts, fonts());
          break;
        case Continued::kProcess:
          AddUnique(facts.processColors, names);
          break;
        case Continued::kCustom:
          AddUnique(facts.customColors, names);
          break;
        case Continued::kNone:
          break;
      }
      continue;
    }
    cont = Continued::kNone;
    if (is("%%EndComments")) {
      inHeader = false;
      continue;
    }
    if (is("%ALDImageFileName:") || is("%ALDImageFilename:")) {
      facts.opi = true;
      // Both spellings have the same length, so one key cuts either correctly.
      std::string name(rest("%ALDImageFileName:"));
      // Trims blanks and the enclosing brackets but keeps inner spaces: " (my image.tif)" gives
      // "my image.tif".
      const size_t a = name.find_first_not_of(" \t("), b = name.find_last_not_of(" \t)");
      facts.opiImageFile = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
      continue;
    }
    if (is("%%BeginOPI")) {
      facts.opi = true;
      if (line.find("2.0") != std::string_view::npos) facts.opiVersion = 20;
      continue;
    }
    if (is("%%ImageFileName:")) {
      // OPI 2.0 names its image so.
      facts.opi = true;
      facts.opiVersion = 20;
      std::string name(rest("%%ImageFileName:"));
      const size_t a = name.find_first_not_of(" \t("), b = name.find_last_not_of(" \t)");
      // Keeps a name found earlier, whereas the %ALD comment overwrites it.
      if (facts.opiImageFile.empty())
        facts.opiImageFile = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
      continue;
    }
    // The OPI comments above count anywhere in the scanned text; those below count only before
    // %%EndComments.
    if (!inHeader) continue;
    double box[4];
    // The finer box wins in either order: with "0 0 101 51" and a high-resolution "0 0 100.4
    // 50.2", the second is kept.
    if (is("%%HiResBoundingBox:") && ParseBox(rest("%%HiResBoundingBox:"), box)) {
      facts.hasBoundingBox = sawHiRes = true;
      facts.llx = box[0], facts.lly = box[1], facts.urx = box[2], facts.ury = box[3];
    } else if (is("%%BoundingBox:") && !sawHiRes && ParseBox(rest("%%BoundingBox:"), box)) {
      facts.hasBoundingBox = true;
      facts.llx = box[0], facts.lly = box[1], facts.urx = box[2], facts.ury = box[3];
    } else if (is("%%DocumentNeededResources:")) {
      auto w = Words(rest("%%DocumentNeededResources:"));
      if (!w.empty() && w[0] == "font") AddUnique(facts.neededFonts, {w.begin() + 1, w.end()});
      // Set even when this line names another kind of resource, because each continuation line
      // states its own kind.
      cont = Continued::kNeededResources;
    } else if (is("%%DocumentFonts:")) {
      AddUnique(facts.neededFonts, Words(rest("%%DocumentFonts:")));
      // This comment lists fonts without a kind word, so its continuation lines are taken whole.
      cont = Continued::kNeeded;
    } else if (is("%%DocumentSuppliedResources:")) {
      auto w = Words(rest("%%DocumentSuppliedResources:"));
      if (!w.empty() && w[0] == "font") AddUnique(facts.suppliedFonts, {w.begin() + 1, w.end()});
      cont = Continued::kSupplied;
    } else if (is("%%DocumentProcessColors:")) {
      AddUnique(facts.processColors, Names(rest("%%DocumentProcessColors:")));
      cont = Continued::kProcess;
    } else if (is("%%DocumentCustomColors:")) {
      AddUnique(facts.customColors, Names(rest("%%DocumentCustomColors:")));
      cont = Continued::kCustom;
    } else if (is("%%Creator:")) {
      facts.creator = std::string(rest("%%Creator:"));
    } else if (is("%%Title:")) {
      facts.title = std::string(rest("%%Title:"));
    }
  }
  for (std::string* s : {&facts.creator, &facts.title}) {
    const size_t a = s->find_first_not_of(" \t");
    *s = a == std::string::npos ? std::string() : s->substr(a);
  }
  // The needed fonts a file supplies itself are not needed from outside.
  auto& needed = facts.neededFonts;
  // Has to wait for the end of the loop, since the supplied fonts may be listed after the needed
  // ones. Needed A and B with B supplied leaves A.
  needed.erase(std::remove_if(needed.begin(), needed.end(),
                              [&](const std::string& f) {
                                return std::find(facts.suppliedFonts.begin(), facts.suppliedFonts.end(), f) !=
                                       facts.suppliedFonts.end();
                              }),
               needed.end());
  return facts;
}

}  // namespace hostplaced
