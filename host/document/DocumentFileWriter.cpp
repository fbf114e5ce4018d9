// Writing .qdoc files: every field in a fixed order, defaults left out where the reader supplies them.
#include <nlohmann/json.hpp>

#include "document/DocumentFile.h"
#include "document/DocumentFileNames.h"
#include "document/PlacementFile.h"
#include "document/TextSections.h"

namespace qdoc {
namespace {

using OrderedJson = nlohmann::ordered_json;

// A uid of zero counts as none, so its key is left out instead of being written as 0. The key
// parameter lets the workspace uid follow the same rule.
void PutUid(OrderedJson& j, uint32_t uid, const char* key = "uid") {
  if (uid) j[key] = uid;
}

OrderedJson WriteSides(const Sides& s) {
  return OrderedJson{{"top", s.top}, {"bottom", s.bottom}, {"inside", s.inside}, {"outside", s.outside}};
}

// Builds the JSON of one item and, by recursion, of the items nested in it. The ordered JSON type
// keeps keys as they were inserted, so moving a statement here moves its key in the file.
OrderedJson WriteItem(const Item& it) {
  OrderedJson j;
  PutUid(j, it.uid);
  // Name() indexes its table by the enumerator's value with no range check, so a new ItemKind
  // needs its name at the same position in kItemKinds.
  j["kind"] = kItemKinds.Name(it.kind);
  if (!it.name.empty()) j["name"] = it.name;
  if (!it.layer.empty()) j["layer"] = it.layer;
  // A braced list of bare numbers becomes a JSON array, so the order left, top, right, bottom is
  // all that tells the four values apart.
  j["bounds"] = {it.bounds.left, it.bounds.top, it.bounds.right, it.bounds.bottom};
  if (!(it.transform == Matrix{})) {
    j["transform"] = {it.transform.a, it.transform.b,  it.transform.c,
                      it.transform.d, it.transform.tx, it.transform.ty};
  }
  if (!it.fill.empty()) j["fill"] = it.fill;
  if (!it.stroke.empty()) j["stroke"] = it.stroke;
  // Tints and opacity are left out at 100, not at 0: a fillTint of 0 is written, a fillTint of 100
  // is not.
  if (it.fillTint != 100) j["fillTint"] = it.fillTint;
  if (it.strokeTint != 100) j["strokeTint"] = it.strokeTint;
  if (it.strokeWeight != 1) j["strokeWeight"] = it.strokeWeight;
  if (it.overprintFill) j["overprintFill"] = true;
  if (it.overprintStroke) j["overprintStroke"] = true;
  if (it.overprintGap) j["overprintGap"] = true;
  if (it.opacity != 100) j["opacity"] = it.opacity;
  if (it.blendMode != BlendMode::kNormal) j["blendMode"] = kBlendModes.Name(it.blendMode);
  if (it.nonPrinting) j["nonPrinting"] = true;
  if (it.hidden) j["hidden"] = true;
  if (it.knockout) j["knockout"] = true;
  if (it.button) j["button"] = true;
  if (it.multiState) j["multiState"] = true;
  if (it.formField) j["formField"] = true;
  if (it.animated) j["animated"] = true;
  if (it.media) {
    OrderedJson m;
    m["kind"] = kMediaKinds.Name(it.media->kind);
    if (it.media->legacyFormat) m["legacyFormat"] = true;
    j["media"] = std::move(m);
  }
  if (!it.link.empty()) j["link"] = it.link;
  if (!it.story.empty()) j["story"] = it.story;
  // Works on the item's own object, so any keys it adds land beside the item's, between "story"
  // and "inks".
  WriteTextFrame(it.textFrame, j);
  if (!it.inks.empty()) j["inks"] = it.inks;
  if (!it.children.empty()) {
    OrderedJson kids = OrderedJson::array();
    // Children keep their order in the vector, and the recursion goes as deep as the groups are
    // nested.
    for (const auto& c : it.children) kids.push_back(WriteItem(c));
    j["children"] = std::move(kids);
  }
  return j;
}

OrderedJson WritePage(const Page& p) {
  // Starts as an object because a default-constructed value is null: a page with nothing to say
  // must come out as {}, not null.
  OrderedJson j = OrderedJson::object();
  PutUid(j, p.uid);
  if (!p.master.empty()) j["master"] = p.master;
  // The height is dereferenced on the strength of the width alone, so a page that sets one must
  // set both.
  if (p.width) {
    j["width"] = *p.width;
    j["height"] = *p.height;
  }
  if (p.section) {
    j["section"] = {{"prefix", p.section->prefix},
                    {"start", p.section->start},
                    {"style", kNumberStyles.Name(p.section->style)}};
  }
  return j;
}

// Shared by masters and spreads, which put their own keys into j first. Pages and items are
// written even when empty, as [], while layerUids is left out.
template <class S>
void WritePagesAndItems(OrderedJson& j, const S& s) {
  if (!s.layerUids.empty()) j["layerUids"] = s.layerUids;
  OrderedJson pages = OrderedJson::array();
  for (const auto& p : s.pages) pages.push_back(WritePage(p));
  j["pages"] = std::move(pages);
  OrderedJson items = OrderedJson::array();
  for (const auto& it : s.items) items.push_back(WriteItem(it));
  j["items"] = std::move(items);
}

OrderedJson WriteImages(const std::vector<StreamImage>& images) {
  OrderedJson arr = OrderedJson::array();
  // JSON strings hold text, so the raw bytes go out as Base64. Pairs that start with a string make
  // the braced list an object, not an array of arrays.
  for (const auto& img : images) arr.push_back({{"id", img.impl}, {"data", EncodeBase64(img.data)}});
  return arr;
}

}  // namespace

std::string WriteDocumentFile(const DocumentFile& doc) {
  OrderedJson j;
  j["format"] = kFormatName;
  j["version"] = kFormatVersion;
  if (!doc.name.empty()) j["name"] = doc.name;
  PutUid(j, doc.uid);
  PutUid(j, doc.workspaceUid, "workspaceUid");
  if (!doc.colorSettings.IsDefault()) j["colorSettings"] = WriteColorSettings(doc.colorSettings);
  const Preferences& p = doc.preferences;
  // This assignment replaces the whole "preferences" value, so the optional keys below have to be
  // added after it.
  j["preferences"] = {{"pageWidth", p.pageWidth},
                      {"pageHeight", p.pageHeight},
                      {"orientation", kOrientations.Name(p.orientation)},
                      {"facingPages", p.facingPages},
                      {"bleed", WriteSides(p.bleed)},
                      {"slug", WriteSides(p.slug)},
                      {"pageNaming", kPageNamings.Name(p.pageNaming)}};
  if (p.overriddenMode != 0) j["preferences"]["overriddenMode"] = p.overriddenMode;
  if (p.overriddenFlag) j["preferences"]["overriddenFlag"] = true;
  if (p.blendingSpace != BlendingSpace::kCMYK)
    j["preferences"]["blendingSpace"] = kBlendingSpaces.Name(p.blendingSpace);
  if (p.spotLabValues) j["preferences"]["spotLabValues"] = true;
  j["units"] = {{"horizontal", kUnits.Name(doc.units.horizontal)},
                {"vertical", kUnits.Name(doc.units.vertical)}};
  // Written only when set, so that files of the two-unit form read and write back as they were.
  if (doc.units.textSize != Unit::kPoints) j["units"]["textSize"] = kUnits.Name(doc.units.textSize);
  if (doc.units.stroke != Unit::kPoints) j["units"]["stroke"] = kUnits.Name(doc.units.stroke);
  if (!doc.inks.empty()) j["inks"] = doc.inks;
  if (!doc.inkUids.empty()) {
    OrderedJson u = OrderedJson::object();
    // The ink name itself is the key here, so a name can stand in the object just once.
    for (const auto& [name, uid] : doc.inkUids) u[name] = uid;
    j["inkUids"] = std::move(u);
  }
  OrderedJson swatches = OrderedJson::array();
  for (const auto& s : doc.swatches) {
    // The inner braces form a name and value pair, which makes this an object. With single braces
    // it would be a two-element array.
    OrderedJson sj{{"name", s.name}};
    PutUid(sj, s.uid);
    // A swatch without "kind" is therefore a plain color; the other kinds name themselves.
    if (s.kind != SwatchKind::kColor) sj["kind"] = kSwatchKinds.Name(s.kind);
    switch (s.kind) {
      case SwatchKind::kColor:
        sj["model"] = kColorModels.Name(s.model);
        sj["values"] = s.values;
        if (s.spot) sj["spot"] = true;
        break;
      case SwatchKind::kRegistration:
        break;
      case SwatchKind::kMixedInk: {
        sj["values"] = s.values;
        OrderedJson inks = OrderedJson::array();
        // An ink's tint is written whatever its value, unlike a gradient stop's, which is left out
        // at 100.
        for (const auto& part : s.mixedInks) inks.push_back({{"name", part.ink}, {"tint", part.tint}});
        sj["inks"] = std::move(inks);
        break;
      }
      case SwatchKind::kGradient: {
        sj["type"] = kGradientTypes.Name(s.gradientType);
        OrderedJson stops = OrderedJson::array();
        for (const auto& st : s.stops) {
          OrderedJson stj{{"swatch", st.swatch}, {"position", st.position}};
          if (st.tint != 100) stj["tint"] = st.tint;
          stops.push_back(std::move(stj));
        }
        sj["stops"] = std::move(stops);
        break;
      }
    }
    swatches.push_back(std::move(sj));
  }
  j["swatches"] = std::move(swatches);
  OrderedJson layers = OrderedJson::array();
  for (const auto& l : doc.layers) {
    OrderedJson lj{{"name", l.name}};
    PutUid(lj, l.uid);
    // The three layer flags are written even when false, unlike the item flags, which appear when
    // true.
    lj["visible"] = l.visible;
    lj["printable"] = l.printable;
    lj["locked"] = l.locked;
    layers.push_back(std::move(lj));
  }
  j["layers"] = std::move(layers);
  OrderedJson masters = OrderedJson::array();
  for (const auto& m : doc.masters) {
    OrderedJson mj;
    PutUid(mj, m.uid);
    mj["name"] = m.name;
    mj["prefix"] = m.prefix;
    if (!m.basedOn.empty()) mj["basedOn"] = m.basedOn;
    WritePagesAndItems(mj, m);
    masters.push_back(std::move(mj));
  }
  j["masters"] = std::move(masters);
  OrderedJson spreads = OrderedJson::array();
  for (const auto& s : doc.spreads) {
    OrderedJson sj = OrderedJson::object();
    PutUid(sj, s.uid);
    WritePagesAndItems(sj, s);
    spreads.push_back(std::move(sj));
  }
  j["spreads"] = std::move(spreads);
  OrderedJson links = OrderedJson::array();
  for (const auto& l : doc.links) {
    OrderedJson lj{{"id", l.id}};
    PutUid(lj, l.uid);
    if (!l.path.empty()) lj["path"] = l.path;
    if (!l.url.empty()) lj["url"] = l.url;
    // Tests for presence, not for value: a known size of 0 is written, an unknown size is left
    // out.
    if (l.size) lj["size"] = *l.size;
    if (l.modified) lj["modified"] = FormatTime(*l.modified);
    if (l.embedded) lj["embedded"] = true;
    // The state belongs to the URL, so a link without one drops it, whatever urlState holds.
    if (!l.url.empty() && l.urlState != UrlState::kUnknown) lj["urlState"] = kUrlStates.Name(l.urlState);
    if (!l.parent.empty()) lj["parent"] = l.parent;
    // Facts follow the same presence rule: a spotCount known to be 0 is written as 0. The object
    // is left out when the facts equal a default LinkFacts.
    if (!(l.facts == LinkFacts{})) {
      const LinkFacts& f = l.facts;
      OrderedJson fj = OrderedJson::object();
      if (f.pixelWidth) fj["pixelWidth"] = *f.pixelWidth;
      if (f.pixelHeight) fj["pixelHeight"] = *f.pixelHeight;
      if (f.bitsPerChannel) fj["bitsPerChannel"] = *f.bitsPerChannel;
      if (f.colorSpace) fj["colorSpace"] = *f.colorSpace;
      if (f.ppiX) fj["ppiX"] = *f.ppiX;
      if (f.ppiY) fj["ppiY"] = *f.ppiY;
      if (f.iccProfile) fj["iccProfile"] = *f.iccProfile;
      if (f.spotCount) fj["spotCount"] = *f.spotCount;
      if (f.pageCount) fj["pageCount"] = *f.pageCount;
      if (!f.neededFonts.empty()) fj["neededFonts"] = f.neededFonts;
      if (!f.suppliedFonts.empty()) fj["suppliedFonts"] = f.suppliedFonts;
      lj["facts"] = std::move(fj);
    }
    if (!l.placement.IsDefault()) lj["placement"] = WritePlacement(l.placement);
    links.push_back(std::move(lj));
  }
  j["links"] = std::move(links);
  OrderedJson fonts = OrderedJson::array();
  for (const auto& f : doc.fonts) {
    OrderedJson fj{{"family", f.family}, {"style", f.style}};
    if (f.missing) fj["missing"] = true;
    fonts.push_back(std::move(fj));
  }
  j["fonts"] = std::move(fonts);
  // Passing WriteItem lets the text sections write items in the same form as those on pages,
  // though the function is private to this file.
  WriteTextSections(doc, j, &WriteItem);
  OrderedJson foreign = OrderedJson::array();
  for (const auto& b : doc.foreign) {
    foreign.push_back({{"uid", b.uid}, {"class", b.cls}, {"implementations", WriteImages(b.images)}});
  }
  j["pluginObjects"] = std::move(foreign);
  OrderedJson addIns = OrderedJson::array();
  for (const auto& a : doc.addIns) {
    OrderedJson aj;
    // An add-in names its owner either by "uid" or by "object". Any target other than kUID and
    // kDocument is written as "workspace", so a new target needs its own branch.
    if (a.target == AddInData::Target::kUID)
      aj["uid"] = a.uid;
    else
      aj["object"] = a.target == AddInData::Target::kDocument ? "document" : "workspace";
    aj["implementations"] = WriteImages(a.images);
    addIns.push_back(std::move(aj));
  }
  j["addIns"] = std::move(addIns);
  // Left out when empty, whereas "pluginObjects" and "addIns" above are written even as [].
  if (!doc.plugInVersions.empty()) {
    OrderedJson versions = OrderedJson::array();
    for (const auto& v : doc.plugInVersions)
      versions.push_back({{"plugin", v.plugin}, {"major", v.major}, {"minor", v.minor}});
    j["plugInDataVersions"] = std::move(versions);
  }
  // The settings arrive as JSON text and are parsed so that they nest as a value instead of a
  // quoted string. Parsing into the ordered type keeps their key order, and text that is not valid
  // JSON throws.
  if (auto text = WritePrintSettings(doc.printSettings)) j["printSettings"] = OrderedJson::parse(*text);
  // Indents by two spaces and ends with a newline. With its default error handling dump() throws
  // on a string that is not valid UTF-8, so names and paths must be UTF-8 by now.
  return j.dump(2) + "\n";
}

}  // namespace qdoc
