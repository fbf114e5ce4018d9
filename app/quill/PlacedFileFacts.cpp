// The placed-file lines of `quill open`.
#include "PlacedFileFacts.h"

#include <cmath>
#include <string>
#include <vector>

#include "Console.h"
#include "host/IDataBase.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "link/Link.h"
#include "placed/ColorProfiles.h"
#include "placed/PdfPageDrawing.h"
#include "placed/PlacedFacts.h"

namespace quill {
namespace {

std::string Join(const std::vector<std::string>& parts, const char* sep = ", ") {
  std::string out;
  // The separator goes in only once `out` holds something, so a single part gets none and "a" with
  // "b" becomes "a, b".
  for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

std::string Plural(uint64 n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void Line(std::FILE* out, const char* indent, const std::string& text) {
  std::fprintf(out, "%s%s\n", indent, text.c_str());
}

void PrintImage(std::FILE* out, const char* indent, const hostplaced::ImageFacts& f) {
  std::string line = "image: " + std::to_string(f.width) + " x " + std::to_string(f.height) + " pixels, ";
  // A colour space without a name is shown by its channel count instead, such as "4 channels".
  const std::string space = hostplaced::ColorSpaceName(f.space);
  line += space.empty() ? std::to_string(f.components) + " channels" : space;
  if (f.alpha) line += " with alpha";
  line += ", " + std::to_string(f.bitsPerComponent) + " bits per channel";
  if (f.spotChannels) line += ", " + Plural(f.spotChannels, "spot channel", "spot channels");
  // A resolution needs both axes; one alone is shown as none.
  line += f.ppiX && f.ppiY ? ", " + ShortNumber(*f.ppiX) + " x " + ShortNumber(*f.ppiY) + " ppi" : ", no resolution";
  // Three cases: a profile that was read gives its name, class and space; no profile bytes means
  // there is none to show; bytes without a parsed profile mean lcms2 could not read them.
  if (f.icc)
    line += ", profile \"" + Shown(f.icc->description) + "\" (" + f.icc->ClassName() + ", " +
            f.icc->SpaceName() + ")";
  else
    line += f.iccBytes.empty() ? ", no profile" : ", a profile lcms2 cannot read";
  Line(out, indent, line);
}

void PrintPdf(std::FILE* out, const char* indent, const hostplaced::PdfFacts& f,
              const std::filesystem::path& file, const hostplaced::Placement& placement) {
  std::string line = "pdf: version " + Shown(f.version) + ", " + Plural(f.pageCount, "page", "pages");
  // The placement counts pages from 1 and `pages` is indexed from 0, so page 3 reads index 2. Page
  // 0 would wrap to a huge size_t, so the single upper bound check below rejects it too, and the
  // line then leaves the placed page and its crop box out.
  const size_t page = size_t(placement.page - 1);
  if (page < f.pages.size()) {
    const auto& box = f.pages[page].cropBox;
    line += ", page " + std::to_string(placement.page) + " placed (crop box " + ShortNumber(box.x1 - box.x0) +
            " x " + ShortNumber(box.y1 - box.y0) + " pt)";
  }
  if (f.encrypted) line += ", encrypted";
  Line(out, indent, line);
  std::vector<std::string> fonts;
  for (const auto& font : f.fonts) {
    std::string d =
        Shown(font.baseName) + " (" + Shown(font.subtype) + (font.embedded ? ", embedded" : ", not embedded");
    if (!font.subsetTag.empty()) d += ", subset " + font.subsetTag;
    fonts.push_back(d + ")");
  }
  if (!fonts.empty()) Line(out, indent, "fonts: " + Join(fonts));
  std::vector<std::string> layers;
  for (const auto& l : f.layers) {
    std::string d = Shown(l.name) + (l.visibleByDefault ? " (on" : " (off");
    // The file's default is shown for each layer; the placement's own setting is added only where
    // it differs. A layer off by default but set on here ends in "(off, on in the document)".
    auto it = placement.layers.find(l.name);
    if (it != placement.layers.end() && it->second != l.visibleByDefault)
      d += it->second ? ", on in the document" : ", off in the document";
    layers.push_back(d + ")");
  }
  if (!layers.empty()) Line(out, indent, "layers: " + Join(layers));
  std::vector<std::string> colours;
  // The spot names form one entry joined by commas, so the semicolon between entries keeps them
  // apart from the next one: "spot A, B; transparency".
  if (!f.spotColors.empty()) {
    std::vector<std::string> spots;
    for (const auto& s : f.spotColors) spots.push_back(Shown(s));
    colours.push_back("spot " + Join(spots));
  }
  if (f.transparency) colours.push_back("transparency");
  if (!colours.empty()) Line(out, indent, "colours: " + Join(colours, "; "));
  // The page is asked for by its index from 0 and with this placement's layer settings, so the
  // counts below belong to this placement and not to the file as a whole. No drawing means no
  // content line; a failed one prints its reason instead of counts.
  std::shared_ptr<const hostplaced::PdfPageDrawing> drawing =
      hostplaced::PlacedFileCache::Shared().PdfPage(file, placement.page - 1, placement.layers);
  if (!drawing) return;
  if (!drawing->result.ok) {
    Line(out, indent, "content: " + ShownMessage(drawing->result.reason));
    return;
  }
  const auto& s = drawing->result.stats;
  std::string content =
      "content: " + Plural(s.paths, "path", "paths") + ", " + Plural(s.texts, "text run", "text runs") +
      ", " + Plural(s.images, "image", "images") + ", " + Plural(s.shadings, "shading", "shadings") + ", " +
      Plural(s.groups, "group", "groups") + "; " + Plural(s.SkippedOperatorCount(), "operator", "operators") +
      " and " + Plural(s.SkippedResourceCount(), "resource", "resources") + " skipped";
  if (!s.capped.empty()) content += "; " + s.capped;
  Line(out, indent, content);
}

void PrintEps(std::FILE* out, const char* indent, const hostplaced::EpsFacts& f,
              const std::shared_ptr<const hostplaced::Raster>& preview) {
  // The size is the difference of the box corners, which need not start at 0: llx 10 and urx 110
  // give a width of 100.
  std::string line = "eps: " + ShortNumber(f.urx - f.llx) + " x " + ShortNumber(f.ury - f.lly) + " pt";
  line += preview ? ", preview " + std::to_string(preview->width) + " x " + std::to_string(preview->height) +
                        " pixels"
                  : ", no preview (drawn as a gray box)";
  Line(out, indent, line);
  std::vector<std::string> fonts;
  // Needed and supplied fonts are gathered apart so that each list gets its own word; an empty
  // list adds neither word nor separator.
  std::vector<std::string> needed, supplied;
  for (const auto& n : f.neededFonts) needed.push_back(Shown(n));
  for (const auto& n : f.suppliedFonts) supplied.push_back(Shown(n));
  if (!needed.empty()) fonts.push_back("needed " + Join(needed));
  if (!supplied.empty()) fonts.push_back("supplied " + Join(supplied));
  if (!fonts.empty()) Line(out, indent, "fonts: " + Join(fonts, "; "));
  std::vector<std::string> colours, process, custom;
  for (const auto& c : f.processColors) process.push_back(Shown(c));
  for (const auto& c : f.customColors) custom.push_back(Shown(c));
  if (!process.empty()) colours.push_back("process " + Join(process));
  if (!custom.empty()) colours.push_back("custom " + Join(custom));
  if (!colours.empty()) Line(out, indent, "colours: " + Join(colours, "; "));
  if (f.opi)
    Line(out, indent,
         "opi: " + (f.opiImageFile.empty() ? std::string("(no image named)") : Shown(f.opiImageFile)));
}

// What the document states of a file that is not there.
void PrintStated(std::FILE* out, const char* indent, const LinkResourceFacts& f) {
  // Each stated fact is optional and listed only when present; width and height, like the two
  // resolutions, count only as a pair. With no fact at all, no line is printed.
  std::vector<std::string> parts;
  if (f.pixelWidth && f.pixelHeight)
    parts.push_back(std::to_string(*f.pixelWidth) + " x " + std::to_string(*f.pixelHeight) + " pixels");
  if (f.colorSpace) parts.push_back(Shown(*f.colorSpace));
  if (f.ppiX && f.ppiY) parts.push_back(ShortNumber(*f.ppiX) + " x " + ShortNumber(*f.ppiY) + " ppi");
  if (f.iccProfile) parts.push_back("profile \"" + Shown(*f.iccProfile) + "\"");
  if (f.pageCount) parts.push_back(Plural(uint64(*f.pageCount), "page", "pages"));
  if (!parts.empty()) Line(out, indent, "last known: " + Join(parts) + " (the document's facts)");
}

}  // namespace

void PrintPlacedFileFacts(std::FILE* out, IDataBase* db, UID linkUID, const char* indent) {
  // A link or resource that cannot be had, or a resource not reached through a file, ends here
  // with no output.
  InterfacePtr<ILink> link = hostlink::QueryLink(db, linkUID);
  InterfacePtr<ILinkResource> res = link ? hostlink::QueryResource(db, link->GetResourceUID()) : nullptr;
  if (!res || res->GetAccessKind() != ILinkResource::kFileAccess) return;
  std::shared_ptr<const hostplaced::PlacedFileFacts> facts = hostlink::AsImpl(res.get())->ReadContent();
  if (!facts) return;
  // For a missing file the document's stored facts are the only ones left to show; any other
  // unreadable file gets its reason instead.
  if (!facts->Readable()) {
    if (facts->Missing())
      PrintStated(out, indent, res->GetStatedFacts());
    else
      Line(out, indent, "unreadable: " + ShownMessage(facts->reason));
    return;
  }
  // This must stay below the readable check, because the dereference needs a path that was
  // resolved.
  const std::filesystem::path file = *hostlink::AsImpl(res.get())->ResolvedFile();
  if (facts->image) PrintImage(out, indent, *facts->image);
  if (facts->pdf) PrintPdf(out, indent, *facts->pdf, file, hostlink::AsImpl(link.get())->GetPlacement());
  // The preview comes from the shared cache and may be null, which PrintEps reports as no preview.
  if (facts->eps) PrintEps(out, indent, *facts->eps, hostplaced::PlacedFileCache::Shared().Pixels(file));
}

void PrintWorkingProfiles(std::FILE* out, IDataBase* db) {
  std::vector<std::string> parts;
  for (auto [space, word] : {std::pair{hostplaced::WorkingSpace::kRGB, "RGB"},
                             std::pair{hostplaced::WorkingSpace::kCMYK, "CMYK"}}) {
    const hostplaced::WorkingProfileFacts p = hostplaced::ReadWorkingProfile(db, space);
    std::string d = std::string(word) + " ";
    if (p.icc) d += "\"" + Shown(p.icc->description) + "\"";
    // With no path written, the profile is the built-in one. With a path and a parsed profile the
    // entry reads RGB "Name" (path); with a path alone it reads RGB path (missing: reason).
    d += p.pathAsWritten.empty() ? " (built in)"
         : p.icc                 ? " (" + Shown(p.pathAsWritten) + ")"
                                 : Shown(p.pathAsWritten) + " (missing: " + ShownMessage(p.reason) + ")";
    parts.push_back(d);
  }
  std::fprintf(out, "colour profiles: %s\n", Join(parts).c_str());
}

}  // namespace quill
