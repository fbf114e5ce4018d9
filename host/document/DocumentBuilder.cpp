// Building a document database from checked file data, describing it back, and writing its file.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>

#include "database/DataBaseManager.h"
#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "document/PlugInDataConversion.h"
#include "document/PrintSettings.h"
#include "font/FontCatalog.h"
#include "font/FontModel.h"
#include "host/FileReader.h"
#include "host/IColorProfile.h"
#include "host/IDocument.h"
#include "host/IFontFamily.h"
#include "host/IInk.h"
#include "host/ILink.h"
#include "host/IOverriddenDocPrefs.h"
#include "host/IPlugInDataVersions.h"
#include "host/ISpotColorPrefs.h"
#include "host/ITransparencyPrefs.h"
#include "kernel/BossInternals.h"
#include "kernel/Kernel.h"
#include "link/LinkModel.h"
#include "placed/ColorProfiles.h"
#include "text/TextBuilder.h"

namespace hostdoc {
namespace {

// The class of each host object to which the file gives a UID.
std::map<uint32, ClassID> HostClassesByUid(const qdoc::DocumentFile& file) {
  std::map<uint32, ClassID> out;
  auto note = [&](uint32 uid, ClassID c) {
    // A UID of 0 means the file gave none, so it gets no entry. The root needs none either: for an
    // add-in on the document or the workspace, Build picks the class from the target and never
    // looks here.
    if (uid) out[uid] = c;
  };
  note(file.workspaceUid, kDocWorkspaceBoss);
  for (const auto& [name, uid] : file.inkUids) note(uid, kInkBoss);
  for (const auto& s : file.swatches) note(s.uid, kSwatchBoss);
  for (const auto& l : file.layers) note(l.uid, kDocumentLayerBoss);
  std::vector<std::pair<uint32, ClassID>> textUids;
  hosttext::ListTextUIDs(file, &textUids);
  for (const auto& [uid, c] : textUids) note(uid, c);
  // A std::function, because a plain lambda could not call itself. Items nest to any depth, and an
  // add-in may name an item inside a group as well as one directly on a spread.
  std::function<void(const qdoc::Item&)> item = [&](const qdoc::Item& it) {
    note(it.uid, ClassOfItemKind(int32(it.kind)));
    for (const auto& c : it.children) item(c);
  };
  // The last parameter is auto so that masters and ordinary spreads, which are different types,
  // share one walk. The walk relies on both having layerUids, pages and items.
  auto spread = [&](uint32 uid, ClassID c, const auto& s) {
    note(uid, c);
    for (uint32 l : s.layerUids) note(l, kSpreadLayerBoss);
    for (const auto& p : s.pages) note(p.uid, kPageBoss);
    for (const auto& it : s.items) item(it);
  };
  for (const auto& m : file.masters) spread(m.uid, kMasterSpreadBoss, m);
  for (const auto& s : file.spreads) spread(s.uid, kSpreadBoss, s);
  return out;
}

// Every implementation the session knows, and whether it persists.
std::map<uint32, bool> KnownImplementations() {
  // Build needs three answers from this map. An id that is absent belongs to nothing loaded and
  // leads to a warning, an id mapped to false is known but never stored and makes the file
  // refused, and an id mapped to true may carry data.
  std::map<uint32, bool> out;
  for (const auto& info : hostkernel::ListImplementations()) out[info.id.Get()] = info.persistent;
  return out;
}

// Classes or implementations of a file that nothing loaded defines: how often each occurs and
// where first, for one warning each.
class UnknownData {
 public:
  // try_emplace leaves an existing entry alone, so firstAt stays at the first place while the
  // count grows. A class 9000 noted at "/pluginObjects/2/class" and then at
  // "/pluginObjects/5/class" starts at 0, counts to 1 and 2, and gives one warning that begins
  // with the first place and says "(2 uses)".
  void Note(uint32 id, const std::string& where) {
    auto [it, added] = fSeen.try_emplace(id, Seen{0, where});
    ++it->second.count;
  }
  // The map is sorted by id, so the warnings come out in ascending id order and not in the order
  // of the file.
  void AddWarnings(const char* what, std::vector<std::string>* out) const {
    for (const auto& [id, seen] : fSeen) {
      out->push_back(seen.firstAt + ": " + what + " " + std::to_string(id) + " is defined by no loaded plug-in (" +
                     std::to_string(seen.count) + (seen.count == 1 ? " use" : " uses") +
                     "); its data is kept as it is and saved back");
    }
  }

 private:
  struct Seen {
    size_t count;
    std::string firstAt;
  };
  std::map<uint32, Seen> fSeen;
};

// Tells whether the class itself lists the implementation. Build asks this besides whether the
// implementation persists, since a persistent implementation that belongs to another class has no
// place on the object.
bool ClassHasImpl(ClassID cls, uint32 impl) {
  for (const auto& e : hostkernel::GetClassInterfaces(cls)) {
    if (e.impl.Get() == impl) return true;
  }
  return false;
}

// Marks the data that the file's own sections carry. Describe leaves these streams out of the
// add-ins it writes, and Build refuses an add-in that holds one, so a value has one source only. A
// new host data implementation must be covered here, or Describe would write it a second time as
// an add-in.
bool IsDocumentDataImpl(ImplementationID id) {
  return (id.Get() >= 3700 && id.Get() <= 3709) || hosttext::IsTextDataImpl(id) || IsPrintSettingsDataImpl(id) ||
         id == kOverriddenDocPrefsImpl || id == kPlugInDataVersionsImpl;
}

// Classes whose objects the file describes in its own sections, never as plug-in objects.
bool IsHostDescribedClass(ClassID cls) {
  // Two places depend on this list. Build refuses a plug-in object of such a class, and Describe
  // drops an object of such a class that its walk did not reach, where it would otherwise write it
  // out as a plug-in object.
  static const ClassID kClasses[] = {kDocBoss,       kDocWorkspaceBoss, kSpreadBoss,        kMasterSpreadBoss,
                                     kPageBoss,      kSpreadLayerBoss,  kDocumentLayerBoss, kSplineItemBoss,
                                     kGroupItemBoss, kTextFrameBoss,    kImageItemBoss,     kPDFItemBoss,
                                     kEPSItemBoss,   kSwatchBoss,       kInkBoss,           kStoryBoss,
                                     kLinkBoss,      kLinkResourceBoss, kFontFamilyBoss};
  for (ClassID c : kClasses) {
    if (c == cls) return true;
  }
  return hosttext::IsTextClass(cls);
}

// Both conversions go by number, so the two enums must give the same number to the same state. A
// state added to one of them needs its counterpart at the same value in the other.
hostlink::URLState ToLinkState(qdoc::UrlState s) { return hostlink::URLState(int(s)); }
qdoc::UrlState FromLinkState(hostlink::URLState s) { return qdoc::UrlState(int(s)); }

// The link specs of the file: top-level links with their child links nested under them.
struct LinkPlan {
  std::vector<size_t> topLevel;                     // indexes into file.links
  std::map<std::string, std::vector<size_t>> kids;  // parent id -> child indexes, in file order
};

// Sorts link indexes by parent in one pass. With link 0 "A" of no parent and links 1 and 2 both
// naming "A" as parent, topLevel becomes {0} and kids["A"] becomes {1, 2}. Keeping the file order
// matters, as SpecOf and CollectIds both walk these lists.
LinkPlan PlanLinks(const qdoc::DocumentFile& f) {
  LinkPlan plan;
  for (size_t i = 0; i < f.links.size(); ++i) {
    if (f.links[i].parent.empty())
      plan.topLevel.push_back(i);
    else
      plan.kids[f.links[i].parent].push_back(i);
  }
  return plan;
}

// Runs twice for one document: Build validates the result before a database exists, and BuildAll
// computes it again for CreateDocumentFonts. It reads the text, so it has to run while the stories
// are still there.
std::vector<hostfont::DocumentFontSpec> FontSpecsOf(const qdoc::DocumentFile& f) {
  std::vector<hostfont::DocumentFontSpec> fonts;
  for (const auto& font : f.fonts) fonts.push_back({font.family, font.style, font.missing});
  // The fonts the text names are the document's too; the file's list may mark them missing.
  for (const auto& font : hosttext::FontsOfText(f)) {
    // A font counts as listed when the family is equal and SameStyle accepts the style, so a style
    // need not be spelled the same. The listed entry stays as it is, which keeps its missing mark;
    // the entry from the text is added only when no match is found.
    const bool listed = std::any_of(fonts.begin(), fonts.end(), [&](const hostfont::DocumentFontSpec& d) {
      return d.family == font.family && hostfont::SameStyle(d.style, font.style);
    });
    if (!listed) fonts.push_back(font);
  }
  return fonts;
}

// The link alone, without its children.
hostlink::LinkSpec SpecOfLink(const qdoc::Link& l) {
  hostlink::LinkSpec s;
  // A URL decides the kind before the embedded mark is looked at, so a link that has both becomes
  // a URL link. The path below follows the same test and takes the address in that case.
  s.kind = !l.url.empty() ? hostlink::LinkKind::kURL
           : l.embedded   ? hostlink::LinkKind::kEmbedded
                          : hostlink::LinkKind::kFile;
  s.path = l.url.empty() ? l.path : l.url;
  s.recordedTime = l.modified;
  s.recordedSize = l.size;
  if (!l.url.empty()) s.urlState = ToLinkState(l.urlState);
  const qdoc::LinkFacts& lf = l.facts;
  s.facts.pixelWidth = lf.pixelWidth, s.facts.pixelHeight = lf.pixelHeight,
  s.facts.bitsPerChannel = lf.bitsPerChannel;
  s.facts.colorSpace = lf.colorSpace, s.facts.ppiX = lf.ppiX, s.facts.ppiY = lf.ppiY,
  s.facts.iccProfile = lf.iccProfile;
  s.facts.spotCount = lf.spotCount, s.facts.pageCount = lf.pageCount;
  s.facts.neededFonts = lf.neededFonts, s.facts.suppliedFonts = lf.suppliedFonts;
  s.placement = l.placement;
  return s;
}

// The link with its children.
hostlink::LinkSpec SpecOf(const qdoc::DocumentFile& f, const LinkPlan& plan, size_t i) {
  // Recurses through the plan, so children of children are nested too. Children are appended in
  // file order, the same order in which CollectIds lists them.
  hostlink::LinkSpec s = SpecOfLink(f.links[i]);
  if (auto it = plan.kids.find(f.links[i].id); it != plan.kids.end()) {
    for (size_t k : it->second) s.children.push_back(SpecOf(f, plan, k));
  }
  return s;
}

// What the link area finds wrong with one link of the file, at the key of the file that holds it:
// the link area names its fields as "<where>.path", ".facts.neededFonts[2]"; a URL link's address is
// its "url".
std::string CheckLink(const qdoc::Link& l, size_t index) {
  // The empty second argument makes the fault begin with the bare field name, which is then turned
  // into a key of the file. For link 4, ".facts.neededFonts[2]: text" becomes
  // "/links/4/facts/neededFonts/2: text": a dot or an opening bracket turns into a slash and a
  // closing bracket is dropped.
  const std::string fault = hostlink::ValidateLinkSpec(SpecOfLink(l), "");
  if (fault.empty()) return {};
  // Without a ": " the position is npos, so the field is the whole fault, and the last line then
  // quotes the fault uncut instead of taking what follows the colon.
  const size_t colon = fault.find(": ");
  const std::string field = fault.substr(0, colon);
  std::string at = "/links/" + std::to_string(index);
  if (field == ".path" && !l.url.empty()) {
    at += "/url";
  } else {
    for (char ch : field) {
      if (ch == '.' || ch == '[') at += '/';
      else if (ch != ']') at += ch;
    }
  }
  // The link area quotes the path whole; a message keeps to an excerpt.
  constexpr size_t kMaxFaultBytes = 160;
  return at + ": " + (colon == std::string::npos ? fault : FileReader::Excerpt(fault.substr(colon + 2), kMaxFaultBytes));
}

// Ids of a link and its children, depth first, as CreateLink makes them.
void CollectIds(const qdoc::DocumentFile& f, const LinkPlan& plan, size_t i, std::vector<std::string>* ids) {
  // The link goes in before its children. CollectUIDs walks the made links in the same way, and
  // BuildAll pairs the two lists by position, so a change to one walk must be made in the other or
  // ids end up on the wrong links.
  ids->push_back(f.links[i].id);
  if (auto it = plan.kids.find(f.links[i].id); it != plan.kids.end()) {
    for (size_t k : it->second) CollectIds(f, plan, k, ids);
  }
}
void CollectUIDs(IDataBase* db, UID link, std::vector<UID>* uids) {
  uids->push_back(link);
  InterfacePtr<ILink> l(static_cast<ILink*>(db->Instantiate(link, ILink::kDefaultIID)));
  // Without the interface the children cannot be reached, but the link's own UID is already in the
  // list, so its place in the pairing holds.
  if (!l) return;
  UIDList kids = l->GetChildLinks();
  for (UID k : kids.UIDs()) CollectUIDs(db, k, uids);
}

// A step of the build that cannot go on (no UID left, an object that cannot be made).
struct BuildFault {
  std::string message;
};

std::string ObjectText(IDataBase* db, UID uid, ImplementationID impl) {
  return "class " + std::to_string(db->GetClass(uid).Get()) + ", UID " + std::to_string(uid.Get()) +
         ", implementation " + std::to_string(impl.Get());
}

class Builder {
 public:
  // With `consumable` (the same description as `f`), the stories are let go once the text is built
  // and each spread's items once the spread is, so that the model's objects take the memory they
  // held instead of fresh memory.
  Builder(const qdoc::DocumentFile& f, hostdb::DataBase* db, qdoc::DocumentFile* consumable)
      : fFile(f), fDB(db), fConsumable(consumable), fText(f, db) {}

  // Make and Fields throw from deep inside nested items, which spares those calls a status to pass
  // up. The fault ends here as an ordinary kFailure. The database may be half built by then; the
  // Build function outside the class closes it.
  DocStatus Build() {
    try {
      return BuildAll();
    } catch (const BuildFault& f) {
      return {kFailure, f.message};
    }
  }

 private:
  // The order of the steps carries the names: a step fills the maps that later ones look up.
  // Swatches, inks and layers come before text, text before spreads, and spreads before links,
  // which need to know the item that places them. Plug-in data comes after the objects it sits on.
  DocStatus BuildAll() {
    // Objects the file gives UIDs to keep them, so that plug-in data naming them stays right.
    Reserve(fFile.workspaceUid, kDocWorkspaceBoss);
    // The reserving is finished before the first NewUID call. Otherwise a new object could be
    // handed a number that the file gives to an object further on. Make also counts on it, as it
    // returns a UID from the file without creating anything.
    for (const auto& s : fFile.swatches) Reserve(s.uid, kSwatchBoss);
    for (const auto& l : fFile.layers) Reserve(l.uid, kDocumentLayerBoss);
    std::vector<std::pair<uint32, ClassID>> textUids;
    hosttext::ListTextUIDs(fFile, &textUids);
    for (const auto& [uid, cls] : textUids) Reserve(uid, cls);
    for (const auto& m : fFile.masters) ReserveSpread(m, kMasterSpreadBoss);
    for (const auto& s : fFile.spreads) ReserveSpread(s, kSpreadBoss);
    for (const auto& [name, uid] : fFile.inkUids) Reserve(uid, kInkBoss);
    for (size_t i = 0; i < fFile.foreign.size(); ++i) {
      const qdoc::ForeignBoss& b = fFile.foreign[i];
      IDataBase::Snapshot snap{ClassID(b.cls), {}};
      for (size_t k = 0; k < b.images.size(); ++k) {
        // The streams go in with the object but are checked later, in the checked reading near the
        // end. fPlaces remembers where each one stood in the file, so that a misfit found then can
        // still be reported at its key.
        snap.images.push_back({ImplementationID(b.images[k].impl), b.images[k].data});
        fPlaces[{b.uid, b.images[k].impl}] = StreamPlace("/pluginObjects/", i, k);
      }
      // Objects of a class nothing loaded defines are kept as their bytes, to be saved back.
      if (hostkernel::IsClassDefined(snap.cls))
        fDB->Resurrect(UID(b.uid), snap);
      else
        fDB->KeepUndefined(UID(b.uid), snap);
    }

    const UID root = fDB->GetRootUID();
    if (InterfacePtr<IPlugInDataVersions> versions{QueryStoredVersions(fDB)})
      for (const qdoc::PlugInVersion& v : fFile.plugInVersions)
        versions->SetVersion(PluginID(v.plugin), v.major, v.minor);
    // doc, and ws below, are references into the objects' own data. They are held and written to
    // until the end of the build while many other objects are made, so that data must not move in
    // the meantime.
    auto& doc = Fields<DocData>(root, kDocDataIID);
    doc.name = fFile.name;
    doc.workspace = Make(fFile.workspaceUid, kDocWorkspaceBoss);
    auto& ws = Fields<WorkspaceData>(doc.workspace, kWorkspaceDataIID);
    const qdoc::Preferences& p = fFile.preferences;
    ws.pageWidth = p.pageWidth, ws.pageHeight = p.pageHeight, ws.orientation = int32(p.orientation);
    ws.facingPages = p.facingPages, ws.pageNaming = int32(p.pageNaming);
    const double b[4] = {p.bleed.top, p.bleed.bottom, p.bleed.inside, p.bleed.outside};
    const double sl[4] = {p.slug.top, p.slug.bottom, p.slug.inside, p.slug.outside};
    // The four places mean top, bottom, inside and outside, in that order. Describe reads them
    // back by position, so the order must be changed in both or in neither.
    for (int i = 0; i < 4; ++i) ws.bleed[i] = b[i], ws.slug[i] = sl[i];
    ws.unitH = int32(fFile.units.horizontal), ws.unitV = int32(fFile.units.vertical);
    ws.unitText = int32(fFile.units.textSize), ws.unitStroke = int32(fFile.units.stroke);
    ws.blendingSpace = p.blendingSpace == qdoc::BlendingSpace::kRGB ? ITransparencyPrefs::kBlendRGB
                                                                    : ITransparencyPrefs::kBlendCMYK;
    ws.spotColorMode =
        p.spotLabValues ? ISpotColorPrefs::kSpotsUseLabValues : ISpotColorPrefs::kSpotsUseAlternateValues;

    // The ink list starts with the process inks, goes on with the ink of each spot swatch and ends
    // with the inks the file lists on their own. MakeInk also enters each one in fInks, where
    // mixed inks and items find it.
    for (const auto& name : qdoc::ProcessInkNames()) ws.inks.push_back(MakeInk(name, IInk::kProcess));
    for (const auto& s : fFile.swatches) {
      UID uid = Make(s.uid, kSwatchBoss);
      auto& f = Fields<SwatchData>(uid, kSwatchDataIID);
      f.name = s.name, f.model = int32(s.model), f.values = s.values, f.spot = s.spot;
      // The ink of a spot swatch bears the swatch's name and is remembered in the swatch. That
      // reference lets Describe tell it from a free-standing spot ink and leave it out of the
      // file's ink list.
      if (s.spot) {
        f.ink = MakeInk(s.name, IInk::kSpot);
        ws.inks.push_back(f.ink);
      }
      fSwatches[s.name] = uid;
      ws.swatches.push_back(uid);
    }
    for (const auto& name : fFile.inks) ws.inks.push_back(MakeInk(name, IInk::kSpot));
    // What mixed inks and gradients name exists now: every ink and every swatch.
    for (size_t i = 0; i < fFile.swatches.size(); ++i) {
      // The first pass pushed one UID for each swatch in file order, so index i means the same
      // swatch in both lists. Two passes are needed because a gradient may name a swatch listed
      // after it.
      const qdoc::Swatch& s = fFile.swatches[i];
      // This is the second call of Fields on the same swatch. It counts on getting the fields back
      // as they stand, with the name and values from the first pass still in them.
      auto& f = Fields<SwatchData>(ws.swatches[i], kSwatchDataIID);
      f.kind = int32(s.kind), f.gradientType = int32(s.gradientType);
      for (const auto& part : s.mixedInks) {
        // Names are taken to be known by now. A lookup with [] does not fail on a strange name; it
        // would enter it with a default UID.
        f.mixedInks.push_back(fInks[part.ink]);
        f.mixedTints.push_back(part.tint);
      }
      for (const auto& stop : s.stops) {
        f.stopSwatches.push_back(fSwatches[stop.swatch]);
        f.stopPositions.push_back(stop.position);
        f.stopTints.push_back(stop.tint);
      }
    }

    for (const auto& l : fFile.layers) {
      UID uid = Make(l.uid, kDocumentLayerBoss);
      auto& f = Fields<LayerData>(uid, kLayerDataIID);
      f.name = l.name, f.visible = l.visible, f.printable = l.printable, f.locked = l.locked;
      fLayers[l.name] = uid;
      // fLayerOrder keeps the layers in file order for BuildSpread, which matches spread layer
      // UIDs to them by index and takes the first one for items that name no layer.
      fLayerOrder.push_back(uid);
      doc.layers.push_back(uid);
    }
    // The fonts the text names, before the stories are let go.
    const std::vector<hostfont::DocumentFontSpec> fonts = FontSpecsOf(fFile);
    // Items inside the text go through the same BuildItem as items on a page, so swatches and inks
    // have to be ready. The text comes before the spreads because BuildItem asks StoryOf for the
    // story of a frame.
    if (std::string m = fText.BuildContent(doc.workspace, &doc.stories,
                                           [this](const qdoc::Item& it, UID parent) { return BuildItem(it, parent); });
        !m.empty())
      return {kCorruptDataError, m};
    // Swapping with an empty temporary gives the memory back at once, where clear() would keep the
    // capacity. fConsumable is the same object as fFile, so from here on fFile has no stories
    // either and nothing below may read them.
    if (fConsumable) std::vector<qdoc::Story>().swap(fConsumable->text.stories);

    // Master spreads first (pages name them), then their "based on", then the spreads.
    for (const auto& m : fFile.masters) fMasters[m.name] = Make(m.uid, kMasterSpreadBoss);
    for (const auto& m : fFile.masters) {
      UID uid = fMasters[m.name];
      BuildSpread(uid, m.pages, m.items, m.layerUids);
      auto& f = Fields<SpreadData>(uid, kSpreadDataIID);
      f.masterName = m.name, f.masterPrefix = m.prefix;
      f.basedOn = m.basedOn.empty() ? kInvalidUID : fMasters[m.basedOn];
      doc.masters.push_back(uid);
    }
    for (size_t i = 0; i < fFile.spreads.size(); ++i) {
      const qdoc::Spread& s = fFile.spreads[i];
      UID uid = Make(s.uid, kSpreadBoss);
      BuildSpread(uid, s.pages, s.items, s.layerUids);
      doc.spreads.push_back(uid);
      // Empties the items of this spread but leaves the spread itself in the list, so the loop can
      // go on over fFile, which is the same object. Whatever later steps need from an item must
      // have been noted while it was built, as fPlacedBy and the text builder do.
      if (fConsumable) std::vector<qdoc::Item>().swap(fConsumable->spreads[i].items);
    }

    // Runs once the last spread is built, when each text frame has been announced through
    // NoteTextFrame. Earlier, a frame could still be absent.
    if (std::string m = fText.FinishFrames(); !m.empty()) return {kCorruptDataError, m};

    // Links: each top-level link with its children, naming the item that places it.
    const LinkPlan plan = PlanLinks(fFile);
    for (size_t i : plan.topLevel) {
      const std::string where = "/links/" + std::to_string(i);
      // BuildItem noted which item places which link. A link that no item names is still made,
      // with kInvalidUID as its object.
      auto placed = fPlacedBy.find(fFile.links[i].id);
      hostlink::CreateResult r = hostlink::CreateLink(
          fDB, placed == fPlacedBy.end() ? kInvalidUID : placed->second, SpecOf(fFile, plan, i), where);
      if (!r.ok()) return {r.code, r.message};
      std::vector<std::string> ids;
      std::vector<UID> uids;
      CollectIds(fFile, plan, i, &ids);
      CollectUIDs(fDB, r.link, &uids);
      // Pairs the file's ids with the UIDs just made. For "A" with children "B" and "C" the lists
      // are {A, B, C} and three UIDs in the same depth-first order. The loop ends with the shorter
      // list. Describe uses these pairs to give the links their old ids again.
      for (size_t k = 0; k < ids.size() && k < uids.size(); ++k) {
        doc.linkIds.push_back(ids[k]);
        doc.linkUIDs.push_back(uids[k]);
      }
    }

    if (!fonts.empty()) {
      hostfont::FontResult r = hostfont::CreateDocumentFonts(fDB, fonts, "/fonts");
      if (!r.ok()) return {r.code, r.message};
    }

    hostplaced::CreateWorkingProfiles(fDB, fFile.colorSettings);

    // Plug-in data is read now, all of it and checked: data that does not read back whole refuses
    // the file, as the file's own sections do, rather than leave an object silently empty.
    fDB->BeginCheckedReading();
    for (size_t i = 0; i < fFile.addIns.size(); ++i) {
      const qdoc::AddInData& a = fFile.addIns[i];
      UID target = a.target == qdoc::AddInData::Target::kDocument    ? root
                   : a.target == qdoc::AddInData::Target::kWorkspace ? doc.workspace
                                                                     : UID(a.uid);
      for (size_t k = 0; k < a.images.size(); ++k) {
        // The place is recorded before the stream is restored, so that a misfit raised by it can
        // be traced. The key is the real target UID, also where the file only said document or
        // workspace.
        fPlaces[{target.Get(), a.images[k].impl}] = StreamPlace("/addIns/", i, k);
        fDB->RestoreImage(target, ImplementationID(a.images[k].impl), a.images[k].data);
      }
    }
    for (const auto& b : fFile.foreign) {
      // An object of an undefined class went in as bare bytes through KeepUndefined. No loaded
      // code could read it, so it is left out of the check.
      if (hostkernel::IsClassDefined(ClassID(b.cls))) (void)fDB->ReadStoredObject(UID(b.uid));
    }
    const std::vector<hostdb::DataBase::ReadMisfit> misfits = fDB->EndCheckedReading();
    if (!misfits.empty()) {
      // One misfit is enough to refuse the file, so only the first is reported. A stream without
      // an entry in fPlaces is reported without a key in front.
      const hostdb::DataBase::ReadMisfit& m = misfits.front();
      auto place = fPlaces.find({m.uid.Get(), m.impl.Get()});
      const std::string where = place != fPlaces.end() ? place->second + ": " : std::string();
      return {kCorruptDataError, where + m.what + " (" + ObjectText(fDB, m.uid, m.impl) + ")"};
    }
    InitPrintSettings(fDB, doc.workspace, fFile.printSettings);
    return {};
  }

  // Builds the key of a stream: section "/pluginObjects/", object 2 and image 0 give
  // "/pluginObjects/2/implementations/0/data".
  static std::string StreamPlace(const char* section, size_t object, size_t image) {
    return section + std::to_string(object) + "/implementations/" + std::to_string(image) + "/data";
  }

  // The fields of a data implementation of a new object.
  template <class D>
  auto Fields(UID uid, IID iid) -> decltype(std::declval<D&>().Init()) {
    // The data is missing when the object does not exist or its class does not carry that
    // implementation. Going on would mean writing through null, so the build stops. The return
    // type is whatever Init gives, which the callers bind as a reference to write into.
    D* data = PeekData<D>(fDB, uid, iid);
    if (!data) throw BuildFault{"UID " + std::to_string(uid.Get()) + ": the object cannot be made"};
    return data->Init();
  }
  void Reserve(uint32 uid, ClassID cls) {
    // 0 is left for Make to number later. The snapshot holds the class and no streams, so the
    // object starts without stored data and the steps after this fill it in.
    if (uid) fDB->Resurrect(UID(uid), IDataBase::Snapshot{cls, {}});
  }
  template <class S>
  void ReserveSpread(const S& s, ClassID cls) {
    Reserve(s.uid, cls);
    for (uint32 uid : s.layerUids) Reserve(uid, kSpreadLayerBoss);
    for (const auto& p : s.pages) Reserve(p.uid, kPageBoss);
    for (const auto& it : s.items) ReserveItem(it);
  }
  void ReserveItem(const qdoc::Item& it) {
    // The class must come from the same ClassOfItemKind call as in BuildItem. Make does not look
    // at the class when the file gives a UID, so a difference would not show there.
    Reserve(it.uid, ClassOfItemKind(int32(it.kind)));
    for (const auto& c : it.children) ReserveItem(c);
  }
  UID Make(uint32 fileUid, ClassID cls) {
    // Nothing is created here: the object exists since Reserve. A new kind of object with a UID in
    // the file therefore needs a Reserve call too, or Fields will find no data for it and stop the
    // build.
    if (fileUid) return UID(fileUid);
    const UID uid = fDB->NewUID(cls);
    if (!uid.IsValid()) throw BuildFault{fDB->GetLastErrorMessage()};
    return uid;
  }
  UID MakeInk(const std::string& name, IInk::Kind kind) {
    // The file keeps ink UIDs in a map by name, apart from the inks themselves. An ink without an
    // entry passes 0 and gets a new UID.
    auto kept = fFile.inkUids.find(name);
    UID uid = Make(kept == fFile.inkUids.end() ? 0 : kept->second, kInkBoss);
    auto& f = Fields<InkData>(uid, kInkDataIID);
    f.name = name, f.kind = kind;
    fInks[name] = uid;
    return uid;
  }

  void BuildSpread(UID spread, const std::vector<qdoc::Page>& pages, const std::vector<qdoc::Item>& items,
                   const std::vector<uint32>& layerUids) {
    auto& s = Fields<SpreadData>(spread, kSpreadDataIID);
    // Pages stand side by side from left to right, x being the sum of the widths so far. Three
    // pages of widths 600, 400 and 600 get the offsets 0, 600 and 1000. Each page's bounds start
    // at 0,0 in its own space; only toSpread holds the offset.
    double x = 0;
    for (const auto& p : pages) {
      UID uid = Make(p.uid, kPageBoss);
      auto& f = Fields<PageData>(uid, kPageDataIID);
      const double w = p.width.value_or(fFile.preferences.pageWidth),
                   h = p.height.value_or(fFile.preferences.pageHeight);
      f.spread = spread, f.bounds = QRRect(0, 0, w, h), f.toSpread = QRMatrix(1, 0, 0, 1, x, 0);
      // Remembers that the size came from the page and not from the preferences, so that Describe
      // writes a size only for such a page and the others go on following the preferences.
      f.ownSize = p.width.has_value();
      f.master = p.master.empty() ? kInvalidUID : fMasters[p.master];
      if (p.section) {
        f.startsSection = true, f.sectionPrefix = p.section->prefix, f.sectionStart = p.section->start;
        f.sectionStyle = int32(p.section->style);
      }
      x += w;
      s.pages.push_back(uid);
    }
    // Document layer -> the spread layer and its fields, which take the layer's items.
    std::map<UID, std::pair<UID, SpreadLayerFields*>> layerOf;
    for (size_t i = 0; i < fLayerOrder.size(); ++i) {
      const UID docLayer = fLayerOrder[i];
      // Each document layer gets a spread layer, whether or not it has items here. The file's UIDs
      // are matched by index: with three layers and two UIDs, the third spread layer is given a
      // new one.
      UID uid = Make(i < layerUids.size() ? layerUids[i] : 0, kSpreadLayerBoss);
      auto& f = Fields<SpreadLayerData>(uid, kSpreadLayerDataIID);
      f.spread = spread, f.docLayer = docLayer;
      // The address of the fields is kept through the item loop below, while BuildItem makes
      // further objects. This holds as long as a spread layer's data stays where it is.
      layerOf[docLayer] = {uid, &f};
      s.layers.push_back(uid);
    }
    // A document of one layer puts every item on it.
    if (layerOf.size() == 1) layerOf.begin()->second.second->items.reserve(items.size());
    for (const auto& it : items) {
      // An item without a layer name goes onto the first document layer. front() needs at least
      // one layer to exist, so a spread with such items depends on the document having one.
      UID docLayer = it.layer.empty() ? fLayerOrder.front() : Named(fLayers, it.layer, &fRecentLayers);
      const auto& [sl, fields] = layerOf[docLayer];
      UID uid = BuildItem(it, sl);
      fields->items.push_back(uid);
    }
  }

  // Builds the item first and then its children, each with this item as parent; for an item
  // directly on a spread the parent is the spread layer. The children's UIDs are stored in file
  // order.
  UID BuildItem(const qdoc::Item& it, UID parent) {
    UID uid = Make(it.uid, ClassOfItemKind(int32(it.kind)));
    auto& f = Fields<ItemData>(uid, kItemDataIID);
    f.kind = int32(it.kind), f.name = it.name, f.parent = parent;
    f.bounds = QRRect(it.bounds.left, it.bounds.top, it.bounds.right, it.bounds.bottom);
    const auto& t = it.transform;
    f.transform = QRMatrix(t.a, t.b, t.c, t.d, t.tx, t.ty);
    f.fill = it.fill.empty() ? kInvalidUID : Named(fSwatches, it.fill, &fRecentSwatches);
    f.stroke = it.stroke.empty() ? kInvalidUID : Named(fSwatches, it.stroke, &fRecentSwatches);
    f.fillTint = it.fillTint, f.strokeTint = it.strokeTint, f.strokeWeight = it.strokeWeight;
    f.overprintFill = it.overprintFill, f.overprintStroke = it.overprintStroke,
    f.overprintGap = it.overprintGap;
    f.opacity = it.opacity, f.blendMode = int32(it.blendMode), f.nonPrinting = it.nonPrinting,
    f.hidden = it.hidden, f.knockout = it.knockout;
    // Packs the yes-or-no marks into one number with a bit for each. DescribeItem takes them apart
    // with the same flags, so a new mark has to be added in both places.
    f.interactive = (it.button ? kButtonFlag : 0) | (it.multiState ? kMultiStateFlag : 0) |
                    (it.formField ? kFormFieldFlag : 0) | (it.animated ? kAnimatedFlag : 0) |
                    (it.media && it.media->legacyFormat ? kLegacyMediaFlag : 0);
    // -1 stands for no media, since a kind is 0 or more. DescribeItem tests for >= 0 before it
    // makes a media entry.
    f.mediaKind = it.media ? int32(it.media->kind) : -1;
    f.story = it.story.empty() ? kInvalidUID : fText.StoryOf(it.story);
    for (const auto& ink : it.inks) f.inks.push_back(fInks[ink]);
    // Kept for the links, which are made after the spreads. If two items name the same link, the
    // one built later replaces the earlier.
    if (!it.link.empty()) fPlacedBy[it.link] = uid;
    f.children.reserve(it.children.size());
    for (const auto& c : it.children) f.children.push_back(BuildItem(c, uid));
    // The text builder keeps what it threads the frame by: the item goes with its spread.
    if (it.kind == qdoc::ItemKind::kTextFrame) fText.NoteTextFrame(it, uid);
    return uid;
  }

  // Items name few swatches and layers, each many times over: the names looked up last are kept
  // with what they gave.
  struct RecentNamed {
    std::array<std::pair<std::string, UID>, 8> names;
    size_t next = 0;
  };
  static UID Named(std::unordered_map<std::string, UID>& uids, const std::string& name, RecentNamed* recent) {
    // Comparing the length and first character first spares most full comparisons. The test for an
    // empty n keeps front() off slots that are still unused. A kept UID stays right because the
    // swatch and layer maps are complete before the first item is built.
    for (const auto& [n, uid] : recent->names) {
      if (n.size() == name.size() && !n.empty() && n.front() == name.front() && n == name) return uid;
    }
    // The eight slots are filled in turn: the ninth new name gets index 8 % 8 = 0 and pushes out
    // the oldest. An evicted name is simply looked up in the map again.
    auto& slot = recent->names[recent->next++ % recent->names.size()];
    slot = {name, uids[name]};
    return slot.second;
  }

  const qdoc::DocumentFile& fFile;
  hostdb::DataBase* fDB;
  // Null when the caller keeps its description. Otherwise it points to the same object that fFile
  // refers to, so what is emptied through it is gone from fFile as well.
  qdoc::DocumentFile* fConsumable;
  RecentNamed fRecentSwatches, fRecentLayers;
  // Where in the file each plug-in stream is, by (UID, implementation).
  std::map<std::pair<uint32, uint32>, std::string> fPlaces;
  // Hashed: a document of many stories and placed graphics looks each one up by name.
  std::unordered_map<std::string, UID> fSwatches, fLayers, fMasters, fInks, fPlacedBy;
  std::vector<UID> fLayerOrder;
  hosttext::TextBuilder fText;
};

// ---- describing -----------------------------------------------------------------------------------

class Describer {
 public:
  // `writtenFor`: the file the description is for, so that relative link paths still reach their
  // files from its folder (save as, save a copy); nil to keep them as they are.
  Describer(IDataBase* db, const std::filesystem::path* writtenFor) : fDB(db), fWrittenFor(writtenFor) {}

  qdoc::DocumentFile Describe() {
    qdoc::DocumentFile out;
    const UID root = fDB->GetRootUID();
    auto* docData = PeekData<DocData>(fDB, root, kDocDataIID);
    auto* wsData =
        docData ? PeekData<WorkspaceData>(fDB, docData->Read().workspace, kWorkspaceDataIID) : nullptr;
    // Without document or workspace data the caller gets a default description, not an error.
    // WriteDocumentFileTo therefore checks the root class before it asks.
    if (!wsData) return out;
    const DocFields& doc = docData->Read();
    for (size_t i = 0; i < doc.linkUIDs.size() && i < doc.linkIds.size(); ++i)
      fLinkIds[doc.linkUIDs[i]] = doc.linkIds[i];
    // The root goes into both sets by hand because the file does not record its UID. Plug-in data
    // on it is written with the document as its target.
    fHost.insert(root);
    fKept.insert(root);
    out.name = doc.name;
    out.workspaceUid = Keep(doc.workspace);
    const WorkspaceFields& ws = wsData->Read();
    qdoc::Preferences& p = out.preferences;
    p.pageWidth = ws.pageWidth, p.pageHeight = ws.pageHeight,
    p.orientation = qdoc::Orientation(ws.orientation);
    p.facingPages = ws.facingPages, p.pageNaming = qdoc::PageNaming(ws.pageNaming);
    p.bleed = {ws.bleed[0], ws.bleed[1], ws.bleed[2], ws.bleed[3]};
    p.slug = {ws.slug[0], ws.slug[1], ws.slug[2], ws.slug[3]};
    p.blendingSpace = ws.blendingSpace == ITransparencyPrefs::kBlendRGB ? qdoc::BlendingSpace::kRGB
                                                                        : qdoc::BlendingSpace::kCMYK;
    p.spotLabValues = ws.spotColorMode == ISpotColorPrefs::kSpotsUseLabValues;
    if (InterfacePtr<IOverriddenDocPrefs> o{static_cast<IOverriddenDocPrefs*>(fDB->Instantiate(doc.workspace, kOverriddenDocPrefsIID))}) {
      p.overriddenMode = o->GetMode();
      p.overriddenFlag = o->GetFlag() != kFalse;
    }
    out.units = {qdoc::Unit(ws.unitH), qdoc::Unit(ws.unitV), qdoc::Unit(ws.unitText), qdoc::Unit(ws.unitStroke)};
    // Collects the inks that belong to spot swatches. The loop over the inks leaves these out of
    // out.inks, since building the file again makes them from their swatches; listed in both
    // places, such an ink would be made twice.
    std::set<UID> swatchInks;
    for (UID s : ws.swatches) {
      const SwatchFields& f = PeekData<SwatchData>(fDB, s, kSwatchDataIID)->Read();
      fNames[s] = f.name;
      if (f.spot) swatchInks.insert(f.ink);
    }
    for (UID ink : ws.inks) {
      const InkFields& f = PeekData<InkData>(fDB, ink, kInkDataIID)->Read();
      out.inkUids[f.name] = Keep(ink);
      fNames[ink] = f.name;
      if (f.kind == IInk::kSpot && !swatchInks.count(ink)) out.inks.push_back(f.name);
    }
    // Mixed inks and gradients name inks and swatches: described once every name is known.
    for (UID s : ws.swatches) {
      const SwatchFields& f = PeekData<SwatchData>(fDB, s, kSwatchDataIID)->Read();
      qdoc::Swatch sw;
      sw.name = f.name, sw.model = qdoc::ColorModel(f.model), sw.values = f.values, sw.spot = f.spot, sw.uid = Keep(s);
      sw.kind = qdoc::SwatchKind(f.kind), sw.gradientType = qdoc::GradientType(f.gradientType);
      // The parts are stored as parallel lists, here inks and tints. The loop stops at the shorter
      // one, so lists of unequal length lose their unmatched tail and are not read past the end.
      for (size_t k = 0; k < f.mixedInks.size() && k < f.mixedTints.size(); ++k)
        sw.mixedInks.push_back({fNames[f.mixedInks[k]], f.mixedTints[k]});
      for (size_t k = 0; k < f.stopSwatches.size() && k < f.stopPositions.size() && k < f.stopTints.size(); ++k)
        sw.stops.push_back({fNames[f.stopSwatches[k]], f.stopPositions[k], f.stopTints[k]});
      out.swatches.push_back(std::move(sw));
    }
    for (UID l : doc.layers) {
      const LayerFields& f = PeekData<LayerData>(fDB, l, kLayerDataIID)->Read();
      out.layers.push_back({f.name, f.visible, f.printable, f.locked, Keep(l)});
      fNames[l] = f.name;
    }
    // Master names are entered ahead of the spreads because a page or a "based on" may refer to a
    // master that is described later.
    for (UID m : doc.masters) fNames[m] = PeekData<SpreadData>(fDB, m, kSpreadDataIID)->Read().masterName;
    // Links before items (the text's inline items too), so that placed items find their link's id.
    for (UID top : hostlink::ListTopLevelLinks(fDB)) DescribeLinkTree(top, std::string(), &out);
    // Fills fStoryIds, from which DescribeItem takes the story id of a text frame, so it has to
    // come before the spreads.
    hosttext::DescribeText(fDB, &out.text, &fStoryIds, [this](UID item) { return DescribeItem(item); });
    for (UID m : doc.masters) {
      const SpreadFields& f = PeekData<SpreadData>(fDB, m, kSpreadDataIID)->Read();
      qdoc::MasterSpread ms;
      ms.uid = Keep(m), ms.name = f.masterName, ms.prefix = f.masterPrefix;
      ms.basedOn = f.basedOn.IsValid() ? fNames[f.basedOn] : std::string();
      DescribeSpread(m, &ms.pages, &ms.items, &ms.layerUids);
      out.masters.push_back(std::move(ms));
    }
    for (UID s : doc.spreads) {
      qdoc::Spread sp;
      sp.uid = Keep(s);
      DescribeSpread(s, &sp.pages, &sp.items, &sp.layerUids);
      out.spreads.push_back(std::move(sp));
    }
    if (InterfacePtr<IPlugInDataVersions> versions{QueryStoredVersions(fDB)})
      for (const PlugInDataVersion& v : versions->GetVersions())
        out.plugInVersions.push_back({v.plugin.Get(), v.major, v.minor});
    for (const auto& f : hostfont::DescribeDocumentFonts(fDB))
      out.fonts.push_back({f.family, f.style, f.forcedMissing});
    DescribePrintSettings(fDB, doc.workspace, &out.printSettings);
    out.colorSettings = hostplaced::DescribeWorkingProfiles(fDB);

    // Everything else in the database belongs to others: the plug-in's objects are kept as their
    // streams; objects of the link and font areas are described by those areas.
    for (UID uid : fDB->GetAllUIDs()) {
      // By this loop the walk above has passed each object it describes through Keep. The rest is
      // sorted by class and by that record: skipped, written as an add-in on a host object, or
      // written whole as a plug-in object.
      const ClassID cls = fDB->GetClass(uid);
      if (IsOtherHostClass(cls)) continue;
      // An object of the model that nothing reaches any more has nothing to say in the file.
      if (!fHost.count(uid) && IsHostDescribedClass(cls)) continue;
      IDataBase::Snapshot snap = fDB->CaptureSnapshot(uid);
      if (fHost.count(uid)) {
        // Plug-in data on host objects the file does not name by UID (spread layers, inks) cannot be
        // written so that it finds its object again; the file keeps what it can address.
        if (!fKept.count(uid)) continue;
        qdoc::AddInData a;
        a.target = uid == root            ? qdoc::AddInData::Target::kDocument
                   : uid == doc.workspace ? qdoc::AddInData::Target::kWorkspace
                                          : qdoc::AddInData::Target::kUID;
        if (a.target == qdoc::AddInData::Target::kUID) a.uid = uid.Get();
        // Keeps only the streams that the file's own sections do not already hold. A host object
        // without other streams ends up with no images and gets no add-in entry.
        for (auto& [impl, bytes] : snap.images) {
          if (!IsDocumentDataImpl(impl)) a.images.push_back({impl.Get(), std::move(bytes)});
        }
        if (!a.images.empty()) out.addIns.push_back(std::move(a));
        continue;
      }
      qdoc::ForeignBoss b{uid.Get(), cls.Get(), {}};
      for (auto& [impl, bytes] : snap.images) b.images.push_back({impl.Get(), std::move(bytes)});
      out.foreign.push_back(std::move(b));
    }
    return out;
  }

 private:
  // These classes are passed over without asking whether the walk reached them, because Describe
  // calls their own describing functions and does not put their objects through Keep.
  static bool IsOtherHostClass(ClassID cls) {
    return cls == kLinkBoss || cls == kLinkResourceBoss || cls == kFontFamilyBoss || cls == kColorProfileBoss ||
           hosttext::IsTextClass(cls);
  }
  // A host object whose UID the file records.
  uint32 Keep(UID uid) {
    // Being in these sets is what makes the last loop of Describe write an object's plug-in
    // streams as an add-in. A host object described without this call would lose them.
    fHost.insert(uid);
    fKept.insert(uid);
    return uid.Get();
  }

  void DescribeLinkTree(UID link, const std::string& parentId, qdoc::DocumentFile* out) {
    std::optional<hostlink::LinkSpec> spec =
        fWrittenFor ? hostlink::DescribeLink(fDB, link, *fWrittenFor) : hostlink::DescribeLink(fDB, link);
    // A link that cannot be described is left out together with its children, as the recursion
    // ends here.
    if (!spec) return;
    // A link keeps the id it had in the file; one added since is named after its UID, such as
    // "link-57". If that id is already used, a "+" is appended until it is free, giving
    // "link-57+". Ids must differ because children and items refer to links by them.
    std::string id = fLinkIds.count(link) ? fLinkIds[link] : "link-" + std::to_string(link.Get());
    while (fUsedLinkIds.count(id)) id += "+";
    fUsedLinkIds.insert(id);
    qdoc::Link l;
    l.id = id;
    if (spec->kind == hostlink::LinkKind::kURL) {
      l.url = spec->path;
      l.urlState = FromLinkState(spec->urlState);
    } else {
      l.path = spec->path;
      l.embedded = spec->kind == hostlink::LinkKind::kEmbedded;
      // An embedded link may have no name; the file format wants a path, so it gets its id.
      if (l.path.empty()) l.path = id;
    }
    l.size = spec->recordedSize, l.modified = spec->recordedTime;
    l.parent = parentId;
    const LinkResourceFacts& f = spec->facts;
    l.facts.pixelWidth = f.pixelWidth, l.facts.pixelHeight = f.pixelHeight,
    l.facts.bitsPerChannel = f.bitsPerChannel;
    l.facts.colorSpace = f.colorSpace, l.facts.ppiX = f.ppiX, l.facts.ppiY = f.ppiY,
    l.facts.iccProfile = f.iccProfile;
    l.facts.spotCount = f.spotCount, l.facts.pageCount = f.pageCount;
    l.facts.neededFonts = f.neededFonts, l.facts.suppliedFonts = f.suppliedFonts;
    l.placement = spec->placement;
    // The link is written before its children, so in the list a parent stands ahead of the links
    // that name it.
    out->links.push_back(l);
    InterfacePtr<ILink> li(static_cast<ILink*>(fDB->Instantiate(link, ILink::kDefaultIID)));
    if (!li) return;
    // Lets DescribeItem find the link from the item. This is why the links are described before
    // the text and the spreads.
    if (li->GetObject().IsValid()) fItemLinks[li->GetObject()] = id;
    UIDList kids = li->GetChildLinks();
    for (UID k : kids.UIDs()) DescribeLinkTree(k, id, out);
  }

  void DescribeSpread(UID spread, std::vector<qdoc::Page>* pages, std::vector<qdoc::Item>* items,
                      std::vector<uint32>* layerUids) {
    const SpreadFields& s = PeekData<SpreadData>(fDB, spread, kSpreadDataIID)->Read();
    for (UID p : s.pages) {
      const PageFields& f = PeekData<PageData>(fDB, p, kPageDataIID)->Read();
      qdoc::Page pg;
      pg.uid = Keep(p);
      pg.master = f.master.IsValid() ? fNames[f.master] : std::string();
      if (f.ownSize) pg.width = f.bounds.Width(), pg.height = f.bounds.Height();
      if (f.startsSection)
        pg.section = qdoc::Section{f.sectionPrefix, f.sectionStart, qdoc::NumberStyle(f.sectionStyle)};
      pages->push_back(pg);
    }
    // Items come out grouped by layer, in the order they have within each. Items a, b and c on
    // layers L1, L2 and L1 are written as a, c, b. The UIDs are written in layer order, which is
    // what BuildSpread matches by index.
    for (UID sl : s.layers) {
      layerUids->push_back(Keep(sl));
      const SpreadLayerFields& f = PeekData<SpreadLayerData>(fDB, sl, kSpreadLayerDataIID)->Read();
      for (UID item : f.items) {
        qdoc::Item it = DescribeItem(item);
        // Only items directly on the spread get a layer name. Nested items leave it empty, and
        // BuildItem does not ask for it.
        it.layer = fNames[f.docLayer];
        items->push_back(std::move(it));
      }
    }
  }

  qdoc::Item DescribeItem(UID uid) {
    const ItemFields& f = PeekData<ItemData>(fDB, uid, kItemDataIID)->Read();
    qdoc::Item it;
    it.uid = Keep(uid), it.kind = qdoc::ItemKind(f.kind), it.name = f.name;
    it.bounds = {f.bounds.Left(), f.bounds.Top(), f.bounds.Right(), f.bounds.Bottom()};
    it.transform = {f.transform.A(), f.transform.B(),  f.transform.C(),
                    f.transform.D(), f.transform.Tx(), f.transform.Ty()};
    it.fill = f.fill.IsValid() ? fNames[f.fill] : std::string();
    it.stroke = f.stroke.IsValid() ? fNames[f.stroke] : std::string();
    it.fillTint = f.fillTint, it.strokeTint = f.strokeTint, it.strokeWeight = f.strokeWeight;
    it.overprintFill = f.overprintFill, it.overprintStroke = f.overprintStroke,
    it.overprintGap = f.overprintGap;
    it.opacity = f.opacity, it.blendMode = qdoc::BlendMode(f.blendMode), it.nonPrinting = f.nonPrinting,
    it.hidden = f.hidden, it.knockout = f.knockout;
    it.button = f.interactive & kButtonFlag, it.multiState = f.interactive & kMultiStateFlag;
    it.formField = f.interactive & kFormFieldFlag, it.animated = f.interactive & kAnimatedFlag;
    if (f.mediaKind >= 0) it.media = qdoc::Media{qdoc::MediaKind(f.mediaKind), bool(f.interactive & kLegacyMediaFlag)};
    if (f.story.IsValid()) it.story = fStoryIds[f.story];
    if (it.kind == qdoc::ItemKind::kTextFrame) it.textFrame = hosttext::DescribeTextFrame(fDB, uid);
    for (UID ink : f.inks) it.inks.push_back(fNames[ink]);
    if (auto l = fItemLinks.find(uid); l != fItemLinks.end()) it.link = l->second;
    for (UID c : f.children) it.children.push_back(DescribeItem(c));
    return it;
  }

  IDataBase* fDB;
  const std::filesystem::path* fWrittenFor;
  std::set<UID> fHost, fKept;
  // One map holds the names of swatches, inks, layers and masters together. They cannot collide,
  // as a UID stands for a single object in the database.
  std::map<UID, std::string> fNames, fStoryIds, fLinkIds, fItemLinks;
  std::set<std::string> fUsedLinkIds;
};

}  // namespace

namespace {

DocStatus Build(const qdoc::DocumentFile& file, qdoc::DocumentFile* consumable, const std::string& name,
                IDataBase** out) {
  *out = nullptr;
  if (!hostkernel::IsSessionRunning()) return {kFailure, "no session is running"};
  // Checks that need the session, all before anything is made. Data of a plug-in that is not
  // loaded (a class or an implementation nothing defines) is kept as it is, with a warning; data
  // that a loaded plug-in or the host defines must be a persistent part of its object.
  const std::map<uint32, bool> known = KnownImplementations();
  auto isPersistent = [&](uint32 impl) {
    auto it = known.find(impl);
    return it != known.end() && it->second;
  };
  UnknownData undefinedClasses, unknownImpls;
  for (size_t i = 0; i < file.foreign.size(); ++i) {
    const qdoc::ForeignBoss& b = file.foreign[i];
    const std::string at = "/pluginObjects/" + std::to_string(i);
    // Such an object would compete with the one the sections describe, so the file is refused
    // before anything is made.
    if (IsHostDescribedClass(ClassID(b.cls))) {
      return {kCorruptDataError,
              at + "/class: class " + std::to_string(b.cls) + " is described by the file's own sections"};
    }
    if (!hostkernel::IsClassDefined(ClassID(b.cls))) {
      // The streams of an undefined class are not looked at: without the class there is nothing to
      // check them against, and one warning for the class covers them.
      undefinedClasses.Note(b.cls, at + "/class");
      continue;
    }
    for (size_t k = 0; k < b.images.size(); ++k) {
      const std::string id = at + "/implementations/" + std::to_string(k) + "/id";
      // Asked before the class is, because a class cannot list an implementation that nobody has
      // defined, and the next test would refuse data that is meant to be kept.
      if (!known.count(b.images[k].impl)) {
        unknownImpls.Note(b.images[k].impl, id);
        continue;
      }
      if (!ClassHasImpl(ClassID(b.cls), b.images[k].impl) || !isPersistent(b.images[k].impl)) {
        return {kCorruptDataError, id + ": implementation " + std::to_string(b.images[k].impl) +
                                       " is not a persistent part of class " + std::to_string(b.cls)};
      }
    }
  }
  std::map<uint32, ClassID> hostClasses;  // made when an add-in names an object by UID
  for (size_t i = 0; i < file.addIns.size(); ++i) {
    const qdoc::AddInData& a = file.addIns[i];
    ClassID cls = a.target == qdoc::AddInData::Target::kDocument ? kDocBoss : kDocWorkspaceBoss;
    if (a.target == qdoc::AddInData::Target::kUID) {
      // The parser made sure the UID belongs to an object of the file; add-ins go onto host objects.
      if (hostClasses.empty()) hostClasses = HostClassesByUid(file);
      auto it = hostClasses.find(a.uid);
      // A UID without a host object gives kInvalidClass, which the tests below turn into a
      // refusal.
      cls = it == hostClasses.end() ? kInvalidClass : it->second;
    }
    for (size_t k = 0; k < a.images.size(); ++k) {
      const uint32 impl = a.images[k].impl;
      // Unknown data is kept with a warning only on a valid object, and not under an id the host
      // reserves for its own data. What fails those two conditions falls through to the refusal
      // below.
      if (cls != kInvalidClass && !known.count(impl) && !IsDocumentDataImpl(ImplementationID(impl))) {
        unknownImpls.Note(impl, "/addIns/" + std::to_string(i) + "/implementations/" + std::to_string(k) + "/id");
        continue;
      }
      if (cls == kInvalidClass || !ClassHasImpl(cls, impl) || !isPersistent(impl) ||
          IsDocumentDataImpl(ImplementationID(impl))) {
        return {kCorruptDataError, "/addIns/" + std::to_string(i) + "/implementations/" + std::to_string(k) +
                                       "/id: implementation " + std::to_string(a.images[k].impl) +
                                       " is not a persistent add-in of that object"};
      }
    }
  }
  for (size_t i = 0; i < file.links.size(); ++i) {
    if (std::string m = CheckLink(file.links[i], i); !m.empty()) return {kCorruptDataError, m};
  }
  // Checked here so that a bad font entry is reported while there is still no database to take
  // down.
  const std::vector<hostfont::DocumentFontSpec> fonts = FontSpecsOf(file);
  if (std::string m = hostfont::ValidateDocumentFonts(fonts, "/fonts"); !m.empty())
    return {kCorruptDataError, m};

  hostdb::DBStatus st;
  hostdb::DataBase* db = hostdb::DataBaseManager::Get().CreateDataBase(kDocBoss, name, &st);
  if (!db) return {st.code, st.message};
  // With a consumable, the stories and the spreads' items of file may be gone after this line. The
  // preferences are left alone, so the code below can still read them.
  DocStatus built = Builder(file, db, consumable).Build();
  // Set after the build because the workspace is reached through the document, whose fields the
  // builder has just filled. With mode 0 and no flag nothing is written.
  if (built.ok() && (file.preferences.overriddenMode != 0 || file.preferences.overriddenFlag)) {
    InterfacePtr<IDocument> document(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
    const UIDRef ws = document ? document->GetDocWorkSpace() : UIDRef();
    InterfacePtr<IOverriddenDocPrefs> o(ws.IsNull() ? nullptr : static_cast<IOverriddenDocPrefs*>(ws.Instantiate(kOverriddenDocPrefsIID)));
    if (o) {
      o->SetMode(file.preferences.overriddenMode);
      o->SetFlag(file.preferences.overriddenFlag ? kTrue : kFalse);
    }
  }
  if (!built.ok()) {
    // The fonts are forgotten while db still exists, and the database is closed after that. The
    // result of closing is dropped so that the caller gets the reason the build failed. *out stays
    // null.
    hostfont::ForgetDocumentFonts(db);
    (void)hostdb::DataBaseManager::Get().CloseDataBase(db);
    return built;
  }
  *out = db;
  undefinedClasses.AddWarnings("class", &built.warnings);
  unknownImpls.AddWarnings("implementation", &built.warnings);
  return built;
}

}  // namespace

// The caller's description is left whole, at the cost of holding it in memory beside the model
// while that is built.
DocStatus BuildDocument(const qdoc::DocumentFile& file, const std::string& name, IDataBase** out) {
  return Build(file, nullptr, name, out);
}

DocStatus BuildDocument(qdoc::DocumentFile&& file, const std::string& name, IDataBase** out) {
  // Passes the same object twice, once to read from and once to empty while building. The caller
  // must expect the stories and the spreads' items to be gone afterwards.
  return Build(file, &file, name, out);
}

qdoc::DocumentFile DescribeDocument(IDataBase* db, const std::filesystem::path* writtenFor) {
  return Describer(db, writtenFor).Describe();
}

DocStatus WriteDocumentFileTo(IDataBase* db, const std::filesystem::path& file) {
  if (!db || db->GetRootClass() != kDocBoss)
    return {kInvalidParameterError, file.string() + ": not a document"};
  // The whole text is made in memory before the disk is touched. Passing the target path makes
  // relative link paths count from the folder of the new file.
  const std::string text = qdoc::WriteDocumentFile(DescribeDocument(db, &file));
  // A fresh temporary name beside the file, made exclusively so that nothing already there (a
  // stale file, a link placed by someone else) is written through.
  static unsigned counter = 0;
  std::filesystem::path tmp;
  std::FILE* out = nullptr;
  // The suffix is added to the full path, so "a.doc" becomes something like "a.doc.tmp-1234-1" in
  // the same folder, where a rename can replace the target in one step. The "x" makes fopen fail
  // on an existing file; the counter then gives another name, up to 100 times.
  for (int attempt = 0; attempt < 100 && !out; ++attempt) {
    tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    out = std::fopen(tmp.c_str(), "wbx");
  }
  if (!out) return {kFileWriteError, file.string() + ": cannot create a temporary file beside it"};
  // The order matters: fflush hands the buffered bytes to the system and fsync waits until they
  // are on the disk. Renaming before that could leave a short or empty file under the real name
  // after a crash.
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                       std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
  // fclose comes first in the condition so that the stream is closed even when writing failed. Its
  // own result counts too, as closing can still report an error.
  if (std::fclose(out) != 0 || !written) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return {kFileWriteError, file.string() + ": cannot write the document"};
  }
  std::error_code ec;
  // Until this succeeds the old file is untouched, so a failed save does not cost the user the
  // previous version. A reader sees either the old file or the complete new one.
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return {kFileWriteError, file.string() + ": cannot replace the file: " + ec.message()};
  }
  return {};
}

}  // namespace hostdoc
