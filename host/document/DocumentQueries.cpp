// Queries over a document's data that the views, the builder, the commands and the utilities share.
#include <algorithm>

#include "document/DocumentData.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "document/PageNames.h"
#include "host/IDocumentPrefs.h"
#include "host/IInk.h"
#include "host/IInkList.h"
#include "host/TextIDs.h"
#include "text/TextBuilder.h"

namespace hostdoc {
namespace {

// Reads a document's data records to answer what the views, commands and utilities ask: which
// pages there are and what they are called, and where an item stands. Page names rest on page
// order: AllPages flattens the spreads, PageNameOf numbers a page by its index there, and
// PageListNameOf joins such names into runs. SpreadOf, LayerOf and InnerToPasteboard climb from an
// item through its parents, and cross from an inline to its frame by the hooks kept in two file
// globals. SetInlineHooks must have run before inlines can be placed.
int32 IndexOf(const std::vector<UID>& v, UID uid) {
  auto it = std::find(v.begin(), v.end(), uid);
  return it == v.end() ? -1 : int32(it - v.begin());
}

}  // namespace

// The order is that of the spreads in the document data, then of the pages in each spread, so
// index + 1 is the absolute page number. A null database or a root without document data gives an
// empty list; a spread without data is skipped.
std::vector<UID> AllPages(IDataBase* db) {
  std::vector<UID> out;
  auto* d = db ? PeekData<DocData>(db, db->GetRootUID(), kDocDataIID) : nullptr;
  if (!d) return out;
  for (UID s : d->Read().spreads) {
    if (auto* sd = PeekData<SpreadData>(db, s, kSpreadDataIID))
      out.insert(out.end(), sd->Read().pages.begin(), sd->Read().pages.end());
  }
  return out;
}

std::vector<UID> ProcessInks(IDataBase* db) {
  std::vector<UID> out;
  InterfacePtr<IInkList> inks(QueryDocWorkspaceInterface<IInkList>(db));
  if (!inks) return out;
  for (int32 i = 0; i < inks->GetInkCount(); ++i) {
    auto* d = PeekData<InkData>(db, inks->GetNthInkUID(i), kInkDataIID);
    if (d && d->Read().kind == IInk::kProcess) out.push_back(inks->GetNthInkUID(i));
  }
  return out;
}

IDocumentPrefs* QueryDocumentPrefs(IDataBase* db) { return QueryDocWorkspaceInterface<IDocumentPrefs>(db); }

// Returns false, with `out` untouched, when `page` has no page data or is not among AllPages.
bool PageNameOf(IDataBase* db, UID page, PageNaming naming, bool withSectionPrefix, std::string* out) {
  auto* p = PeekData<PageData>(db, page, kPageDataIID);
  if (!p) return false;
  // Master pages carry their master's prefix.
  if (auto* s = PeekData<SpreadData>(db, p->Read().spread, kSpreadDataIID);
      s && db->GetClass(p->Read().spread) == kMasterSpreadBoss) {
    *out = s->Read().masterPrefix;
    return true;
  }
  const std::vector<UID> pages = AllPages(db);
  const int32 index = IndexOf(pages, page);
  if (index < 0) return false;
  InterfacePtr<IDocumentPrefs> prefs(QueryDocumentPrefs(db));
  // kDocument is resolved to one of the other two here, so the code below meets only those.
  // Without preferences the section naming applies.
  if (naming == PageNaming::kDocument)
    naming = prefs && prefs->GetPageNaming() == 1 ? PageNaming::kAbsolute : PageNaming::kSection;
  if (naming == PageNaming::kAbsolute) {
    *out = std::to_string(index + 1);
    return true;
  }
  // A section name depends on the pages before it, so one entry goes in for each page up to this
  // one, empty where no section starts. For index 4 that is five entries, and the last name that
  // comes back is this page's.
  std::vector<std::optional<qdoc::Section>> starts;
  for (int32 i = 0; i <= index; ++i) {
    auto* pd = PeekData<PageData>(db, pages[size_t(i)], kPageDataIID);
    if (pd && pd->Read().startsSection) {
      starts.push_back(qdoc::Section{withSectionPrefix ? pd->Read().sectionPrefix : std::string(),
                                     pd->Read().sectionStart, qdoc::NumberStyle(pd->Read().sectionStyle)});
    } else {
      starts.emplace_back();
    }
  }
  *out = qdoc::SectionPageNames(starts).back();
  return true;
}

// With absolute naming, pages 1, 2, 3 and 5 give "1-3, 5". The order of `list` is kept and only
// ascending neighbours join: 3, 2, 1 stays "3, 2, 1", and a page listed twice is named twice.
std::string PageListNameOf(IDataBase* db, const std::vector<UID>& list, PageNaming naming,
                           bool withSectionPrefix, bool joinRuns) {
  const std::vector<UID> pages = AllPages(db);
  std::string out;
  for (size_t i = 0; i < list.size();) {
    // The test for an index >= 0 matters: a page outside AllPages has index -1, and -1 + 1 would
    // make it look like the neighbour of the first page.
    size_t j = i;
    // A run: pages that follow each other in the document.
    while (joinRuns && j + 1 < list.size() && IndexOf(pages, list[j]) >= 0 &&
           IndexOf(pages, list[j + 1]) == IndexOf(pages, list[j]) + 1) {
      ++j;
    }
    std::string first, last;
    // A page that has no name is dropped before the separator is written, so it leaves no stray
    // comma.
    if (!PageNameOf(db, list[i], naming, withSectionPrefix, &first)) {
      ++i;
      continue;
    }
    if (!out.empty()) out += ", ";
    out += first;
    if (j > i && PageNameOf(db, list[j], naming, withSectionPrefix, &last)) out += "-" + last;
    i = j + 1;
  }
  return out;
}

namespace {
// Null until SetInlineHooks runs; until then no inline has a place and no frame has inlines.
InlinePlacer gPlacer = nullptr;
FrameInlines gFrameInlines = nullptr;
}  // namespace

void SetInlineHooks(InlinePlacer placer, FrameInlines inlines) { gPlacer = placer, gFrameInlines = inlines; }

std::optional<InlinePlacement> PlaceInline(IDataBase* db, UID inlineItem) {
  return gPlacer && db->GetClass(inlineItem) == kInlineBoss ? gPlacer(db, inlineItem) : std::nullopt;
}

std::vector<UID> InlinesOfFrame(IDataBase* db, UID frame) {
  return gFrameInlines ? gFrameInlines(db, frame) : std::vector<UID>();
}

// The guard ends the walk after 256 steps, so a loop in the parent links cannot hang it; the
// answer is then kInvalidUID.
UID SpreadOf(IDataBase* db, UID obj) {
  for (int guard = 0; guard < 256 && obj.IsValid(); ++guard) {
    const ClassID cls = db->GetClass(obj);
    if (cls == kSpreadBoss || cls == kMasterSpreadBoss) return obj;
    // An inline that is set nowhere gets kInvalidUID, which ends the loop: it has no spread.
    if (cls == kInlineBoss) {
      const std::optional<InlinePlacement> at = PlaceInline(db, obj);
      obj = at ? at->frame : kInvalidUID;
      continue;
    }
    if (cls == kSpreadLayerBoss) {
      auto* d = PeekData<SpreadLayerData>(db, obj, kSpreadLayerDataIID);
      return d ? d->Read().spread : kInvalidUID;
    }
    if (cls == kPageBoss) {
      auto* d = PeekData<PageData>(db, obj, kPageDataIID);
      return d ? d->Read().spread : kInvalidUID;
    }
    auto* d = PeekData<ItemData>(db, obj, kItemDataIID);
    obj = d ? d->Read().parent : hosttext::TextPartParent(db, obj);
  }
  return kInvalidUID;
}

// Answers the document layer that the spread layer refers to, not the spread layer itself. An
// object with no spread layer above it gives kInvalidUID.
UID LayerOf(IDataBase* db, UID obj) {
  for (int guard = 0; guard < 256 && obj.IsValid(); ++guard) {
    if (db->GetClass(obj) == kInlineBoss) {
      const std::optional<InlinePlacement> at = PlaceInline(db, obj);
      obj = at ? at->frame : kInvalidUID;
      continue;
    }
    if (db->GetClass(obj) == kSpreadLayerBoss) {
      auto* d = PeekData<SpreadLayerData>(db, obj, kSpreadLayerDataIID);
      return d ? d->Read().docLayer : kInvalidUID;
    }
    auto* d = PeekData<ItemData>(db, obj, kItemDataIID);
    obj = d ? d->Read().parent : hosttext::TextPartParent(db, obj);
  }
  return kInvalidUID;
}

// Transforms are appended from the inside out: an item moved by 10 in a group moved by 100 ends up
// moved by 110. The order must stay so, since rotations and scalings do not commute with moves.
QRMatrix InnerToPasteboard(IDataBase* db, UID obj) {
  QRMatrix m;
  for (int guard = 0; guard < 256 && obj.IsValid(); ++guard) {
    if (db->GetClass(obj) == kInlineBoss) {
      // An inline stands in its frame where the text sets it; one that is set nowhere (overset)
      // stays in its own space.
      const std::optional<InlinePlacement> at = PlaceInline(db, obj);
      if (!at) break;
      m = m.Then(at->toFrame);
      obj = at->frame;
      continue;
    }
    auto* d = PeekData<ItemData>(db, obj, kItemDataIID);
    if (!d) {
      // A text frame's content and columns lie untransformed in the frame; else a spread layer or a
      // spread: pasteboard space.
      obj = hosttext::TextPartParent(db, obj);
      continue;
    }
    m = m.Then(d->Read().transform);
    obj = d->Read().parent;
  }
  return m;
}

}  // namespace hostdoc
