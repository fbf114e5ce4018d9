// PDF facts through qpdf: version, pages and their boxes, the fonts reached from the pages'
// resources with their embedding, optional-content groups, spot colours and transparency. The walk
// over resources keeps a visited set and a budget, so cyclic or enormous object graphs end.
// JSON.hh first: clang in C++20 mode needs the type complete where qpdf declares vectors of it.
#include <algorithm>
#include <cmath>
#include <qpdf/JSON.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>

#include "placed/PdfStreamGuard.h"
#include "placed/PlacedFacts.h"

namespace hostplaced {
namespace {

// Objects visited in one walk of resources before it stops: far beyond any real file.
constexpr size_t kWalkBudget = 200000;
// Limit on resources nested through forms, patterns and Type 3 fonts, which bounds the recursion
// of the walk.
constexpr int kMaxFormDepth = 32;

// Takes the box only when it is an array of four finite numbers, otherwise the fallback. Corners
// may come in either order: [612 792 0 0] becomes 0, 0, 612, 792.
PdfPageFacts::Box BoxOf(QPDFObjectHandle h, const PdfPageFacts::Box& fallback) {
  if (!h.isArray() || h.getArrayNItems() != 4) return fallback;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle n = h.getArrayItem(i);
    if (!n.isNumber()) return fallback;
    v[i] = n.getNumericValue();
    if (!std::isfinite(v[i])) return fallback;
  }
  return {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
}

// Collects document-wide facts from the resources of all pages. One instance must see every page,
// because the visited set, the budget and the spot names are shared between them; Finish then
// hands over the spots.
class ResourceWalk {
 public:
  explicit ResourceWalk(PdfFacts& facts) : fFacts(facts) {}

  // A dictionary shared by several pages is walked once. That loses nothing, since the facts
  // gathered belong to the document and not to a page.
  void Resources(QPDFObjectHandle res, int depth) {
    if (!Enter(res) || !res.isDictionary() || depth > kMaxFormDepth) return;
    QPDFObjectHandle fonts = res.getKey("/Font");
    if (fonts.isDictionary() && Enter(fonts)) {
      for (const std::string& k : fonts.getKeys()) Font(fonts.getKey(k), depth);
    }
    QPDFObjectHandle spaces = res.getKey("/ColorSpace");
    if (spaces.isDictionary() && Enter(spaces)) {
      for (const std::string& k : spaces.getKeys()) ColorSpaceObject(spaces.getKey(k), 0);
    }
    QPDFObjectHandle states = res.getKey("/ExtGState");
    if (states.isDictionary() && Enter(states)) {
      for (const std::string& k : states.getKeys()) GraphicsState(states.getKey(k));
    }
    QPDFObjectHandle patterns = res.getKey("/Pattern");
    if (patterns.isDictionary() && Enter(patterns)) {
      for (const std::string& k : patterns.getKeys()) {
        QPDFObjectHandle p = patterns.getKey(k);
        if (!Enter(p)) continue;
        // A tiling pattern is a stream, and the resources its cell uses hang on the stream's
        // dictionary.
        QPDFObjectHandle d = p.isStream() ? p.getDict() : p;
        if (d.isDictionary()) Resources(d.getKey("/Resources"), depth + 1);
      }
    }
    QPDFObjectHandle shadings = res.getKey("/Shading");
    if (shadings.isDictionary() && Enter(shadings)) {
      for (const std::string& k : shadings.getKeys()) {
        QPDFObjectHandle s = shadings.getKey(k);
        QPDFObjectHandle d = s.isStream() ? s.getDict() : s;
        if (d.isDictionary()) ColorSpaceObject(d.getKey("/ColorSpace"), 0);
      }
    }
    QPDFObjectHandle xobjects = res.getKey("/XObject");
    if (xobjects.isDictionary() && Enter(xobjects)) {
      for (const std::string& k : xobjects.getKeys()) XObject(xobjects.getKey(k), depth);
    }
  }

  // Serves both page objects and form dictionaries, as both carry /Group. The flag is only ever
  // raised, so the order of the checks doesn't matter.
  void TransparencyGroup(QPDFObjectHandle dict) {
    if (!dict.isDictionary()) return;
    QPDFObjectHandle g = dict.getKey("/Group");
    if (g.isDictionary() && g.getKey("/S").isName() && g.getKey("/S").getName() == "/Transparency")
      fFacts.transparency = true;
  }

 private:
  // Admits an indirect object the first time only. A direct object has no number to remember, so
  // it is admitted each time and just costs a step. Once the budget is spent everything is
  // refused, which lets all loops run out quickly.
  bool Enter(QPDFObjectHandle h) {
    if (++fSteps > kWalkBudget) return false;
    if (!h.isIndirect()) return true;
    return fVisited.insert(h.getObjGen()).second;
  }

  void Font(QPDFObjectHandle f, int depth) {
    if (!f.isDictionary() || !Enter(f)) return;
    PdfFont font;
    QPDFObjectHandle subtype = f.getKey("/Subtype");
    font.subtype = subtype.isName() ? subtype.getName().substr(1) : std::string();
    QPDFObjectHandle base = f.getKey("/BaseFont");
    std::string name = base.isName() ? base.getName().substr(1) : std::string();
    const size_t plus = name.find('+');
    // A subset prefix is six capitals and a plus: "ABCDEF+Helvetica" gives the tag "ABCDEF" and
    // the name "Helvetica". Any other name is kept whole.
    if (plus == 6 &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; })) {
      font.subsetTag = name.substr(0, 6);
      name = name.substr(7);
    }
    font.baseName = name;
    QPDFObjectHandle descriptor = f.getKey("/FontDescriptor");
    // A composite font keeps its descriptor on its descendant, so the font's own entry is replaced
    // before embedding is judged.
    if (font.subtype == "Type0") {
      QPDFObjectHandle desc = f.getKey("/DescendantFonts");
      if (desc.isArray() && desc.getArrayNItems() > 0 && desc.getArrayItem(0).isDictionary())
        descriptor = desc.getArrayItem(0).getKey("/FontDescriptor");
    }
    if (font.subtype == "Type3") {
      // Glyphs are content streams of the file itself.
      font.embedded = true;
      Resources(f.getKey("/Resources"), depth + 1);
    } else if (descriptor.isDictionary()) {
      // The three keys stand for different font program formats; one of them is enough.
      font.embedded = descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") ||
                      descriptor.hasKey("/FontFile3");
    }
    // Several font objects can describe the same font, so an equal entry is listed once.
    if (std::find(fFacts.fonts.begin(), fFacts.fonts.end(), font) == fFacts.fonts.end())
      fFacts.fonts.push_back(font);
  }

  // Expects the name with its leading slash, as qpdf returns it. Process inks and the reserved
  // names All and None are dropped, and the set removes duplicates.
  void AddSpot(const std::string& pdfName) {
    const std::string name = pdfName.size() > 1 ? pdfName.substr(1) : std::string();
    if (name.empty() || name == "All" || name == "None") return;
    for (const char* process : {"Cyan", "Magenta", "Yellow", "Black"}) {
      if (name == process) return;
    }
    fSpots.insert(name);
  }

  // Only array spaces can name colorants, so plain names such as /DeviceRGB end here. Indexed and
  // Pattern spaces are followed to the space beneath them, while the alternate of a Separation or
  // DeviceN space is not looked at.
  void ColorSpaceObject(QPDFObjectHandle cs, int depth) {
    if (depth > 8 || !cs.isArray() || cs.getArrayNItems() < 1 || !Enter(cs)) return;
    QPDFObjectHandle family = cs.getArrayItem(0);
    if (!family.isName()) return;
    const std::string f = family.getName();
    if (f == "/Separation" && cs.getArrayNItems() >= 2 && cs.getArrayItem(1).isName()) {
      AddSpot(cs.getArrayItem(1).getName());
    } else if (f == "/DeviceN" && cs.getArrayNItems() >= 2 && cs.getArrayItem(1).isArray()) {
      QPDFObjectHandle names = cs.getArrayItem(1);
      // Reads at most 64 colorants, so a huge array can't hold up the walk.
      for (int i = 0, n = std::min(names.getArrayNItems(), 64); i < n; ++i) {
        if (names.getArrayItem(i).isName()) AddSpot(names.getArrayItem(i).getName());
      }
    } else if ((f == "/Indexed" || f == "/Pattern") && cs.getArrayNItems() >= 2) {
      ColorSpaceObject(cs.getArrayItem(1), depth + 1);
    }
  }

  // Raises the transparency flag for a soft mask, an alpha below 1 or a blend mode other than the
  // normal one.
  void GraphicsState(QPDFObjectHandle gs) {
    if (!gs.isDictionary() || !Enter(gs)) return;
    QPDFObjectHandle smask = gs.getKey("/SMask");
    // /None switches a soft mask off, so that name alone doesn't count.
    if (smask.isDictionary() || (smask.isName() && smask.getName() != "/None")) fFacts.transparency = true;
    for (const char* alpha : {"/CA", "/ca"}) {
      QPDFObjectHandle a = gs.getKey(alpha);
      if (a.isNumber() && a.getNumericValue() < 1.0) fFacts.transparency = true;
    }
    QPDFObjectHandle bm = gs.getKey("/BM");
    // A blend mode may be given as an array of choices; the first one is judged.
    if (bm.isArray() && bm.getArrayNItems() > 0) bm = bm.getArrayItem(0);
    if (bm.isName() && bm.getName() != "/Normal" && bm.getName() != "/Compatible") fFacts.transparency = true;
  }

  // Images can add spot colours and a soft mask, while forms lead back into Resources one level
  // deeper. Other subtypes are passed over.
  void XObject(QPDFObjectHandle x, int depth) {
    if (!x.isStream() || !Enter(x)) return;
    QPDFObjectHandle d = x.getDict();
    QPDFObjectHandle subtype = d.getKey("/Subtype");
    if (!subtype.isName()) return;
    if (subtype.getName() == "/Image") {
      ColorSpaceObject(d.getKey("/ColorSpace"), 0);
      if (d.getKey("/SMask").isStream()) fFacts.transparency = true;
    } else if (subtype.getName() == "/Form") {
      TransparencyGroup(d);
      Resources(d.getKey("/Resources"), depth + 1);
    }
  }

 public:
  // Call it once after the last page: it replaces the spot list with the sorted set gathered so
  // far.
  void Finish() { fFacts.spotColors.assign(fSpots.begin(), fSpots.end()); }

 private:
  PdfFacts& fFacts;
  std::set<QPDFObjGen> fVisited;
  std::set<std::string> fSpots;
  size_t fSteps = 0;
};

// Lists the optional-content groups with their visibility in the default configuration. A document
// without the needed dictionaries simply gets no layers.
void ReadLayers(QPDF& pdf, PdfFacts& facts) {
  QPDFObjectHandle oc = pdf.getRoot().getKey("/OCProperties");
  if (!oc.isDictionary()) return;
  QPDFObjectHandle ocgs = oc.getKey("/OCGs");
  if (!ocgs.isArray()) return;
  QPDFObjectHandle d = oc.getKey("/D");
  // Groups start visible unless the base state is exactly /OFF.
  bool baseOn = true;
  std::set<QPDFObjGen> on, off;
  if (d.isDictionary()) {
    QPDFObjectHandle base = d.getKey("/BaseState");
    if (base.isName() && base.getName() == "/OFF") baseOn = false;
    for (auto [key, set] : {std::pair{"/ON", &on}, std::pair{"/OFF", &off}}) {
      QPDFObjectHandle list = d.getKey(key);
      if (!list.isArray()) continue;
      for (int i = 0, n = std::min(list.getArrayNItems(), 10000); i < n; ++i) {
        // Groups are matched by object number, so a direct entry could not be matched and is
        // ignored.
        if (list.getArrayItem(i).isIndirect()) set->insert(list.getArrayItem(i).getObjGen());
      }
    }
  }
  for (int i = 0, n = std::min(ocgs.getArrayNItems(), 10000); i < n; ++i) {
    QPDFObjectHandle g = ocgs.getArrayItem(i);
    if (!g.isDictionary()) continue;
    PdfLayer layer;
    QPDFObjectHandle name = g.getKey("/Name");
    layer.name = name.isString() ? name.getUTF8Value() : std::string();
    const bool indirect = g.isIndirect();
    // The /OFF list wins over /ON, and a group in neither takes the base state. With base state
    // /OFF, a group listed in /ON is visible and an unlisted one is hidden.
    layer.visibleByDefault = indirect && off.count(g.getObjGen())  ? false
                             : indirect && on.count(g.getObjGen()) ? true
                                                                   : baseOn;
    facts.layers.push_back(layer);
  }
}

}  // namespace

std::optional<PdfFacts> ReadPdfFacts(const std::vector<uint8>& bytes, std::string* reason) {
  PdfFacts facts;
  std::string guard;
  // Has to run before qpdf is given the bytes; a refusal ends the read here.
  if (!CheckObjectStreams(bytes, &guard)) {
    if (reason) *reason = "not a readable PDF file: " + guard;
    return std::nullopt;
  }
  try {
    QPDF pdf;
    // This stops qpdf from printing warnings; it still collects them for the count below.
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    // qpdf reads from this buffer without copying it, so the bytes must stay unchanged until pdf
    // is gone.
    pdf.processMemoryFile("placed PDF", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    facts.version = pdf.getPDFVersion();
    facts.encrypted = pdf.isEncrypted();
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    facts.pageCount = uint32(pages.size());
    ResourceWalk walk(facts);
    for (size_t i = 0; i < pages.size(); ++i) {
      QPDFPageObjectHelper& page = pages[i];
      // Pages past the limit get no box entry, but they still count in pageCount and their
      // resources are still walked.
      if (i < kMaxPdfPagesDescribed) {
        PdfPageFacts p;
        // MediaBox and CropBox may be inherited from the page tree, so they go through
        // getAttribute; the other boxes are read from the page alone. The fallbacks chain: without
        // a CropBox the crop is the media box, and bleed, trim and art in turn take the crop. The
        // last resort is 612 by 792 points.
        p.mediaBox = BoxOf(page.getAttribute("/MediaBox", false), {0, 0, 612, 792});
        p.cropBox = BoxOf(page.getAttribute("/CropBox", false), p.mediaBox);
        p.bleedBox = BoxOf(page.getObjectHandle().getKey("/BleedBox"), p.cropBox);
        p.trimBox = BoxOf(page.getObjectHandle().getKey("/TrimBox"), p.cropBox);
        p.artBox = BoxOf(page.getObjectHandle().getKey("/ArtBox"), p.cropBox);
        facts.pages.push_back(p);
      }
      walk.TransparencyGroup(page.getObjectHandle());
      walk.Resources(page.getAttribute("/Resources", false), 0);
    }
    walk.Finish();
    ReadLayers(pdf, facts);
    // Counted last, because qpdf resolves objects on demand and the walk itself can bring up more
    // warnings.
    facts.warnings = uint32(std::min<size_t>(pdf.getWarnings().size(), UINT32_MAX));
  } catch (const std::exception& e) {
    // qpdf reports damage by throwing, so facts read up to then are discarded and the caller gets
    // nullopt with a shortened message.
    if (reason) *reason = std::string("not a readable PDF file: ") + FileReader::Excerpt(e.what(), 160);
    return std::nullopt;
  }
  return facts;
}

}  // namespace hostplaced
