// Building the text of a document from its file, and describing it back in the same form.
#include "text/TextBuilder.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "document/DocumentData.h"
#include "font/FontCatalog.h"
#include "host/DocumentIDs.h"
#include "host/IDocument.h"
#include "host/TextIDs.h"
#include "text/StoryData.h"
#include "text/StyleData.h"
#include "text/TextImplIDs.h"
#include "text/TextObjectData.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// The data of a boss that is being built (no before-image needed).
template <class F>
F& Init(IDataBase* db, UID uid, IID iid) {
  // The boss must already exist with this data, because the pointer is used unchecked. Builders
  // call Init again on a boss they have filled, for example to add a child to a style group, so
  // they rely on it handing back the same fields, not cleared ones. BuildContent also holds such
  // references while it creates further bosses.
  return PeekData<hostdoc::DataImpl<F>>(db, uid, iid)->Init();
}

// A UID from the file is taken as it stands and `cls` is then ignored, so that boss must have been
// created beforehand with the right class; ListTextUIDs gives the pairs of UID and class to do it
// with. Only a zero, meaning the file gave no UID, makes a new boss here.
UID Make(IDataBase* db, uint32 fileUid, ClassID cls) { return fileUid ? UID(fileUid) : db->NewUID(cls); }

// Walks depth first in file order and passes on styles only: a group contributes its children, not
// itself.
void ForEachStyle(const std::vector<qdoc::StyleNode>& nodes, const auto& each) {
  for (const auto& n : nodes) {
    if (n.isGroup)
      ForEachStyle(n.children, each);
    else
      each(n.style);
  }
}

void AddFont(std::vector<hostfont::DocumentFontSpec>* out, std::set<std::pair<std::string, std::string>>* seen,
             const FontValue& f) {
  // An empty family means the font is inherited, so there is no face to list.
  if (f.family.empty()) return;
  // "", "Regular", "Book" ... name one face: it is the document's once.
  const std::string style = hostfont::IsRegularStyleName(f.style) ? std::string() : f.style;
  // The set compares the normalised style, but the list keeps the spelling met first: a family
  // noted with "Regular" and later with "" gives one entry, spelled "Regular".
  if (seen->emplace(f.family, style).second) out->push_back({f.family, f.style, false});
}

// A value holds one alternative, so at most one of the four tests hits per entry. Kenten, ruby and
// bullets are looked into because each carries a font of its own beside the font attribute.
void AddFontsOf(const AttrSet& set, std::vector<hostfont::DocumentFontSpec>* out,
                std::set<std::pair<std::string, std::string>>* seen) {
  for (const auto& [cls, v] : set.Entries()) {
    if (auto* f = std::get_if<FontValue>(&v)) AddFont(out, seen, *f);
    if (auto* k = std::get_if<KentenValue>(&v)) AddFont(out, seen, k->font);
    if (auto* r = std::get_if<RubyValue>(&v)) AddFont(out, seen, r->font);
    if (auto* b = std::get_if<BulletValue>(&v)) AddFont(out, seen, b->font);
  }
}

void AddBodyFonts(const qdoc::TextBody& b, std::vector<hostfont::DocumentFontSpec>* out,
                  std::set<std::pair<std::string, std::string>>* seen) {
  for (const auto& r : b.paragraphs) AddFontsOf(r.attributes, out, seen);
  for (const auto& r : b.characters) AddFontsOf(r.attributes, out, seen);
}

}  // namespace

// Collects the UIDs the file gives, each with the class that BuildContent later passes to Make for
// the same object, so the two must change together. Zeros are left out, and repeated UIDs are
// passed on as they come. Root groups, root styles, text contents, columns and table frames do not
// occur here, since they get new UIDs on each build.
void ListTextUIDs(const qdoc::DocumentFile& f, std::vector<std::pair<uint32, ClassID>>* out) {
  auto note = [out](uint32 uid, ClassID cls) {
    if (uid) out->push_back({uid, cls});
  };
  const qdoc::TextContent& t = f.text;
  for (int k = 0; k < kStyleKindCount; ++k) {
    // A std::function, because the lambda has to call itself for nested groups. It captures `k`,
    // from which the class of each style follows.
    std::function<void(const std::vector<qdoc::StyleNode>&)> walk = [&](const std::vector<qdoc::StyleNode>& nodes) {
      for (const auto& n : nodes) {
        if (n.isGroup) {
          note(n.groupUid, kStyleGroupBoss);
          walk(n.children);
        } else {
          note(n.style.uid, StyleClassOf(StyleKind(k)));
        }
      }
    };
    walk(t.styles.kinds[k]);
  }
  for (const auto& c : t.settings.conditions) note(c.uid, kConditionBoss);
  for (const auto& v : t.settings.variables) note(v.uid, kTextVariableBoss);
  for (const auto& s : t.stories) {
    note(s.uid, kStoryBoss);
    for (const auto& fn : s.footnotes) note(fn.uid, kFootnoteBoss);
    for (const auto& n : s.notes) note(n.uid, kNoteBoss);
    for (const auto& tb : s.tables) {
      note(tb.uid, kTableModelBoss);
      for (const auto& c : tb.cells) note(c.uid, kCellTextBoss);
    }
    for (const auto& v : s.variables) note(v.uid, kVariableInstanceBoss);
    // Page items inside an inline carry UIDs too, at any depth, and their class comes from the
    // item kind rather than from a fixed text class.
    std::function<void(const qdoc::Item&)> item = [&](const qdoc::Item& it) {
      note(it.uid, hostdoc::ClassOfItemKind(int32(it.kind)));
      for (const auto& c : it.children) item(c);
    };
    for (const auto& in : s.inlines) {
      note(in.uid, kInlineBoss);
      for (const auto& it : in.item) item(it);
    }
    for (const auto& a : s.anchors) note(a.uid, kXRefDestinationBoss);
    for (const auto& x : s.crossReferences) {
      note(x.uid, kXRefSourceBoss);
      // BuildContent uses this UID only when the cross-reference names no anchor of the file;
      // destinations that are anchors are already listed through the story's anchors.
      note(x.destinationUid, kXRefDestinationBoss);
    }
  }
}

// Lists the fonts in the order they are first met: defaults, then styles, then the stories with
// their footnotes, notes and table cells. All passes share `seen`, so a face used in several
// places appears once.
std::vector<hostfont::DocumentFontSpec> FontsOfText(const qdoc::DocumentFile& f) {
  std::vector<hostfont::DocumentFontSpec> out;
  std::set<std::pair<std::string, std::string>> seen;
  const qdoc::TextContent& t = f.text;
  // Text without a font attribute falls back to the table's default font, so that font counts as
  // soon as there is a story. The document's defaults are laid over it first: if they name a font,
  // the table's default is replaced and not listed.
  if (!t.stories.empty()) {
    AttrSet defaults;
    for (const AttrInfo& a : AttributeTable()) {
      if (a.cls == kTextAttrFont) defaults.Set(a.cls, a.dflt);
    }
    defaults.Apply(t.styles.defaults);
    AddFontsOf(defaults, &out, &seen);
  }
  // Adds nothing new when there are stories, as the defaults were merged in above. It matters for
  // a document without stories, whose own default fonts are still listed.
  AddFontsOf(t.styles.defaults, &out, &seen);
  // Kinds 0 and 1 are the paragraph and character styles, the same two maps that BuildContent
  // hands to BodyAppender.
  for (int k = 0; k < 2; ++k) ForEachStyle(t.styles.kinds[k], [&](const qdoc::Style& s) { AddFontsOf(s.attributes, &out, &seen); });
  for (const auto& s : t.stories) {
    AddBodyFonts(s.body, &out, &seen);
    for (const auto& fn : s.footnotes) AddBodyFonts(fn.body, &out, &seen);
    for (const auto& n : s.notes) AddBodyFonts(n.body, &out, &seen);
    for (const auto& tb : s.tables) {
      for (const auto& c : tb.cells) AddBodyFonts(c.body, &out, &seen);
    }
  }
  return out;
}

// ---- building -------------------------------------------------------------------------------------

namespace {

// Appends a text body as a thread of the story: its text with the closing paragraph end, one
// paragraph run per paragraph, its character runs and its changes.
struct BodyAppender {
  IDataBase* db;
  StoryFields& f;
  const std::map<std::string, UID>* paraStyles;
  const std::map<std::string, UID>* charStyles;
  UID rootPara, rootChar;

  // Both an empty name and a name that is not in the map give the root style, so a run always ends
  // up with a style. Describer::StyleName writes the root style as an empty name to match.
  UID StyleOf(const std::map<std::string, UID>& styles, const std::string& name, UID root) const {
    if (name.empty()) return root;
    auto it = styles.find(name);
    return it == styles.end() ? root : it->second;
  }

  // All bodies of a story share one text, one after the other. With "abc" as the story and "de" as
  // a footnote, the threads start at 0 and 4 and span 4 and 3 characters, each including its
  // closing paragraph end. Positions in `b` are relative to the body and are shifted by `start`.
  void Append(const qdoc::TextBody& b, ThreadKind kind, UID owner, uint32 key, UID holder) {
    const int32 start = int32(f.text.size());
    const int32 length = int32(b.text.size());
    f.text += b.text;
    f.text += kParagraphEndChar;
    // Owner and key together identify a thread when the text is described again: the key is the
    // cell's index for a table cell and 0 for the other kinds.
    f.threads.push_back({kind, owner, key, start, length + 1, holder});
    // A story's first body: its runs take the room they need at once (the body's paragraphs, and
    // its character runs at most); later bodies grow them as usual.
    if (f.paras.empty()) {
      const char16_t* body = f.text.data() + start;
      f.paras.reserve(size_t(std::count_if(body, body + length, IsParagraphEnd)) + 1);
    }
    if (f.chars.empty()) f.chars.reserve(std::max<size_t>(b.characters.size(), 1));
    // Paragraph runs: the file's runs, or one of the root style, cut into paragraphs; the last run
    // takes the closing paragraph end. The text stays where it is while they are added.
    const char16_t* const text = f.text.data();
    // Emits one run at each paragraph end, and one more where the file's run stops inside a
    // paragraph. A single file run over "ab", a paragraph end and "cd" covers 6 characters with
    // the closing end and becomes two runs of 3, both with its style and attributes.
    auto addParagraphs = [&](int32 runStart, int32 runLength, UID style, const AttrSet& attributes) {
      int32 from = start + runStart;
      const int32 to = from + runLength;
      for (int32 i = from; i < to; ++i) {
        if (IsParagraphEnd(text[i]) || i + 1 == to) {
          f.paras.push_back({i + 1 - from, style, attributes});
          from = i + 1;
        }
      }
    };
    static const AttrSet kNoAttributes;
    // An empty body still yields one run of length 1, which holds just the closing paragraph end.
    if (b.paragraphs.empty()) addParagraphs(0, length + 1, rootPara, kNoAttributes);
    for (size_t k = 0; k < b.paragraphs.size(); ++k) {
      const qdoc::TextRun& r = b.paragraphs[k];
      const int32 runLength = r.length + (k + 1 == b.paragraphs.size() ? 1 : 0);
      addParagraphs(r.start, runLength, StyleOf(*paraStyles, r.style, rootPara), r.attributes);
    }
    // Equal neighbours are joined, even across two bodies: a story of 3 characters and a footnote
    // of 2, both without character runs, share a single run of 4 + 3 = 7. Code that wants one
    // body's runs must therefore cut them at the thread's borders, as Describer::Runs does.
    auto addCharacters = [&](int32 runLength, UID style, const AttrSet& attributes) {
      if (runLength == 0) return;
      if (!f.chars.empty() && f.chars.back().style == style && f.chars.back().overrides == attributes)
        f.chars.back().length += runLength;
      else
        f.chars.push_back({runLength, style, attributes});
    };
    if (b.characters.empty()) addCharacters(length + 1, rootChar, kNoAttributes);
    // Unlike paragraph runs, only the lengths count here, not `r.start`, so the file's character
    // runs must be in order and cover the body without gaps. The last one grows by 1 for the
    // closing paragraph end.
    for (size_t k = 0; k < b.characters.size(); ++k) {
      const qdoc::TextRun& r = b.characters[k];
      const int32 runLength = r.length + (k + 1 == b.characters.size() ? 1 : 0);
      addCharacters(runLength, StyleOf(*charStyles, r.style, rootChar), r.attributes);
    }
    for (const auto& c : b.changes) f.changes.push_back({int32(c.kind), start + c.start, c.length, c.author, c.time});
  }
};

}  // namespace

// Answers once BuildContent has given the stories their UIDs; an unknown id gives the invalid UID.
UID TextBuilder::StoryOf(const std::string& id) const {
  auto it = fStories.find(id);
  return it == fStories.end() ? kInvalidUID : it->second;
}

// Builds in the order of dependence: styles, conditions and variables, then the UIDs of all
// stories, then all anchors, and only then the stories' contents, which look these up by name.
// Returns an empty string on success. A story that fails its check ends the build with a message,
// and `stories` then holds only those before it.
std::string TextBuilder::BuildContent(UID workspace, std::vector<UID>* stories, const ItemBuilder& buildItem) {
  fWorkspace = workspace;
  const qdoc::TextContent& t = fFile.text;
  auto& ws = Init<TextWorkspaceFields>(fDB, workspace, kTextWorkspaceDataIID);

  // Style trees: a root group per kind holding the root style first, then the file's nodes.
  for (int k = 0; k < kStyleKindCount; ++k) {
    const StyleKind kind = StyleKind(k);
    const UID rootGroup = fDB->NewUID(kStyleGroupBoss);
    auto& rg = Init<StyleGroupFields>(fDB, rootGroup, kStyleGroupDataIID);
    rg.kind = k;
    const UID rootStyle = fDB->NewUID(StyleClassOf(kind));
    auto& rs = Init<StyleFields>(fDB, rootStyle, kStyleDataIID);
    rs.kind = k, rs.name = RootStyleName(kind), rs.group = rootGroup, rs.root = true;
    // The document's text defaults live in the root paragraph style, where DescribeText reads them
    // back. The other root styles get no attributes here.
    if (kind == StyleKind::kParagraph) rs.attributes = t.styles.defaults;
    rg.children.push_back(rootStyle);
    ws.rootGroups[k] = rootGroup;
    ws.rootStyles[k] = rootStyle;
    std::function<void(const std::vector<qdoc::StyleNode>&, UID)> build = [&](const std::vector<qdoc::StyleNode>& nodes,
                                                                               UID parent) {
      for (const auto& n : nodes) {
        if (n.isGroup) {
          const UID g = Make(fDB, n.groupUid, kStyleGroupBoss);
          auto& gf = Init<StyleGroupFields>(fDB, g, kStyleGroupDataIID);
          gf.kind = k, gf.name = n.groupName, gf.parent = parent;
          // The group joins its parent before its own children are built, so the children lists
          // keep the file's order at each level.
          Init<StyleGroupFields>(fDB, parent, kStyleGroupDataIID).children.push_back(g);
          build(n.children, g);
          continue;
        }
        const UID s = Make(fDB, n.style.uid, StyleClassOf(kind));
        auto& sf = Init<StyleFields>(fDB, s, kStyleDataIID);
        sf.kind = k, sf.name = n.style.name, sf.group = parent, sf.attributes = n.style.attributes;
        Init<StyleGroupFields>(fDB, parent, kStyleGroupDataIID).children.push_back(s);
        // Names are looked up per kind, without regard to the group: if two groups hold a style of
        // the same name, the later one is found.
        fStyles[k][n.style.name] = s;
      }
    };
    build(t.styles.kinds[k], rootGroup);
    // A second pass, because a style may be based on one that comes later in the file and has no
    // UID until the tree is complete.
    ForEachStyle(t.styles.kinds[k], [&](const qdoc::Style& s) {
      if (!s.basedOn.empty()) Init<StyleFields>(fDB, fStyles[k][s.name], kStyleDataIID).basedOn = fStyles[k][s.basedOn];
    });
  }

  for (const auto& c : t.settings.conditions) {
    const UID u = Make(fDB, c.uid, kConditionBoss);
    auto& cf = Init<ConditionFields>(fDB, u, kConditionDataIID);
    cf.name = c.name, cf.visible = c.visible, cf.indicator = c.indicator;
    ws.conditions.push_back(u);
    fConditions[c.name] = u;
  }
  ws.indicatorMode = t.settings.conditionIndicators;
  for (const auto& v : t.settings.variables) {
    const UID u = Make(fDB, v.uid, kTextVariableBoss);
    auto& vf = Init<VariableFields>(fDB, u, kVariableDataIID);
    vf.name = v.name;
    // The type alone tells the two kinds apart when DescribeText reads a variable back; only
    // caption variables name a provider.
    vf.type = (v.kind == qdoc::TextVariable::Kind::kCaption ? kCaptionMetadataVariableType : kCustomTextVariableType).Get();
    vf.provider = v.kind == qdoc::TextVariable::Kind::kCaption ? kCaptionDataProviderBoss.Get() : 0;
    vf.field = v.field, vf.text = v.text;
    ws.variables.push_back(u);
    fVariables[v.name] = u;
  }

  // Stories first, and every text anchor, so that cross-references can name anchors of any story.
  // Each story's place in the map, which stays while the map grows: a story whose id comes again
  // takes the UID given last, as the map holds it.
  std::vector<const UID*> storyOf;
  storyOf.reserve(t.stories.size());
  fStories.reserve(t.stories.size());
  for (const auto& s : t.stories) {
    UID& uid = fStories[s.id];
    uid = Make(fDB, s.uid, kStoryBoss);
    storyOf.push_back(&uid);
  }
  for (size_t i = 0; i < t.stories.size(); ++i) {
    for (const auto& a : t.stories[i].anchors) {
      const UID d = Make(fDB, a.uid, kXRefDestinationBoss);
      auto& df = Init<DestinationFields>(fDB, d, kDestinationDataIID);
      // Kind 0 is an anchor in this document's text. The story is kept with it so that
      // DescribeText can still assign the anchor to a story after its text is gone.
      df.kind = 0, df.name = a.name, df.story = *storyOf[i], df.id = a.id;
      fAnchors[a.id] = d;
    }
  }
  for (size_t i = 0; i < t.stories.size(); ++i) {
    const qdoc::Story& s = t.stories[i];
    const UID story = *storyOf[i];
    // Only stories with tables are remembered here; FinishFrames goes back to them to make the
    // table frames.
    if (!s.tables.empty()) fTableStories[s.id] = story;
    StoryFields& f = Init<StoryFields>(fDB, story, kStoryDataIID);
    BodyAppender add{fDB, f, &fStyles[0], &fStyles[1], ws.rootStyles[0], ws.rootStyles[1]};
    // Most stories are their body alone: its text and closing paragraph end take no more room than
    // they need (appended, the end would double it).
    f.text.reserve(s.body.text.size() + 1);
    // The story's own body has to be appended first: DescribeText takes threads[0] as the body
    // without looking at its kind.
    add.Append(s.body, ThreadKind::kStory, story, 0, story);
    for (const auto& fn : s.footnotes) {
      const UID u = Make(fDB, fn.uid, kFootnoteBoss);
      Init<OwnedFields>(fDB, u, kFootnoteDataIID).story = story;
      // The position is stored as the file gives it, without the shift by `start` that a body's
      // runs and changes get.
      f.anchors.push_back({fn.at, u});
      add.Append(fn.body, ThreadKind::kFootnote, u, 0, u);
    }
    for (const auto& n : s.notes) {
      const UID u = Make(fDB, n.uid, kNoteBoss);
      auto& nf = Init<NoteFields>(fDB, u, kNoteDataIID);
      nf.story = story, nf.author = n.author;
      f.anchors.push_back({n.at, u});
      add.Append(n.body, ThreadKind::kNote, u, 0, kInvalidUID);
    }
    for (const auto& tb : s.tables) {
      const UID u = Make(fDB, tb.uid, kTableModelBoss);
      auto& tf = Init<TableFields>(fDB, u, kTableDataIID);
      tf.story = story;
      tf.style = tb.style.empty() ? ws.rootStyles[int(StyleKind::kTable)] : fStyles[3][tb.style];
      tf.attributes = tb.attributes, tf.rowHeights = tb.rowHeights, tf.columnWidths = tb.columnWidths;
      // Every grid position belongs to one cell: the file's, or an empty one of its own.
      const int32 nr = int32(tb.rowHeights.size()), nc = int32(tb.columnWidths.size());
      // Maps each grid position, row by row, to the file's cell covering it. In a table of 2 rows
      // and 3 columns, a cell at row 0, column 1 that spans 2 columns fills places 1 and 2; places
      // no cell covers stay null.
      std::vector<const qdoc::TableCell*> at(size_t(nr) * size_t(nc), nullptr);
      for (const auto& c : tb.cells) {
        for (int32 r = c.row; r < c.row + c.rowSpan; ++r)
          for (int32 k = c.column; k < c.column + c.columnSpan; ++k) at[size_t(r) * size_t(nc) + size_t(k)] = &c;
      }
      // Stands in for positions the file leaves out. Its empty style name leads to the root cell
      // style and its empty body to a single closing paragraph end, so such a cell has a thread
      // like any other.
      static const qdoc::TableCell kEmpty;
      for (int32 r = 0; r < nr; ++r) {
        for (int32 k = 0; k < nc; ++k) {
          const qdoc::TableCell* c = at[size_t(r) * size_t(nc) + size_t(k)];
          // A merged cell is built once, at its top left position. In the 2 by 3 example above
          // this leaves 5 cells, in row order whatever their order in the file.
          if (c && (c->row != r || c->column != k)) continue;  // inside a merged cell
          const qdoc::TableCell& cell = c ? *c : kEmpty;
          CellEntry e;
          e.row = r, e.col = k, e.rowSpan = c ? c->rowSpan : 1, e.colSpan = c ? c->columnSpan : 1;
          e.text = Make(fDB, c ? c->uid : 0, kCellTextBoss);
          e.style = cell.style.empty() ? ws.rootStyles[int(StyleKind::kCell)] : fStyles[4][cell.style];
          e.attributes = cell.attributes;
          auto& ct = Init<CellTextFields>(fDB, e.text, kCellTextDataIID);
          // The cell's index is the size before it is added, and the thread below gets the same
          // number as its key. DescribeText finds a cell's body by that index, so the order of
          // `cells` must not change without the threads and these fields.
          ct.table = u, ct.cell = int32(tf.cells.size());
          add.Append(cell.body, ThreadKind::kCell, u, uint32(tf.cells.size()), e.text);
          tf.cells.push_back(std::move(e));
        }
      }
      f.anchors.push_back({tb.at, u});
    }
    for (const auto& v : s.variables) {
      const UID u = Make(fDB, v.uid, kVariableInstanceBoss);
      auto& vf = Init<InstanceFields>(fDB, u, kInstanceDataIID);
      vf.story = story, vf.variable = fVariables[v.variable];
      f.anchors.push_back({v.at, u});
    }
    for (const auto& in : s.inlines) {
      const UID u = Make(fDB, in.uid, kInlineBoss);
      // Set before the item is built, so that buildItem runs with an inline that already knows its
      // story. Only the first item of the list is built, and without a builder the inline keeps an
      // invalid item.
      Init<InlineFields>(fDB, u, kInlineDataIID).story = story;
      const UID item = in.item.empty() || !buildItem ? kInvalidUID : buildItem(in.item.front(), u);
      Init<InlineFields>(fDB, u, kInlineDataIID).item = item;
      f.anchors.push_back({in.at, u});
    }
    // The anchors were collected kind by kind, so a footnote at 9 may precede a table at 4;
    // sorting brings them into text order.
    std::sort(f.anchors.begin(), f.anchors.end(), [](const Anchor& a, const Anchor& b) { return a.index < b.index; });
    for (const auto& a : s.anchors) {
      // An anchor whose text is gone keeps its destination, so cross-references still lead to it,
      // but it gets no mark and thus no place in the text.
      if (!a.gone) f.marks.push_back({MarkKind::kDestination, a.at, 0, fAnchors[a.id]});
    }
    for (const auto& x : s.crossReferences) {
      const UID u = Make(fDB, x.uid, kXRefSourceBoss);
      UID dest;
      // References to the same anchor share its destination. Any other reference gets one of its
      // own, of kind 1 for an anchor named in `document` and kind 2 for a URL, which wins if both
      // are given.
      if (!x.anchor.empty()) {
        dest = fAnchors[x.anchor];
      } else {
        dest = Make(fDB, x.destinationUid, kXRefDestinationBoss);
        auto& df = Init<DestinationFields>(fDB, dest, kDestinationDataIID);
        df.kind = x.url.empty() ? 1 : 2;
        df.document = x.document, df.anchorName = x.anchorName, df.url = x.url;
        df.name = x.url.empty() ? x.anchorName : x.url;
      }
      auto& sf = Init<XRefSourceFields>(fDB, u, kXRefSourceDataIID);
      sf.story = story, sf.destination = dest, sf.shownText = x.shownText;
      f.marks.push_back({MarkKind::kXRefSource, x.start, x.length, u});
    }
    f.generation = NextGeneration();
    // Checked after the runs, threads, anchors and marks are all in place, since the check is on
    // the finished story.
    if (std::string fault = f.Check(); !fault.empty()) return "story \"" + s.id + "\": " + fault;
    stories->push_back(story);
  }
  return {};
}

// Records the frame for FinishFrames and copies its settings. It looks up the object style by
// name, so the styles must have been built before. The thread place is stored with a flag, because
// a given place of 0 differs from none.
void TextBuilder::NoteTextFrame(const qdoc::Item& item, UID frame) {
  const qdoc::TextFrame& s = item.textFrame;
  fFrames.push_back({frame, s.thread.value_or(0), s.thread.has_value(), !item.story.empty()});
  auto& tf = Init<TextFrameFields>(fDB, frame, kTextFrameDataIID);
  tf.columns = s.columns, tf.gutter = s.gutter, tf.columnWidth = s.columnWidth, tf.insets = s.insets;
  tf.threadGiven = s.thread.has_value();
  if (!s.objectStyle.empty()) tf.objectStyle = fStyles[int(StyleKind::kObject)][s.objectStyle];
}

// To be run once, after BuildContent and after the last NoteTextFrame, since it appends columns,
// frames and table frames to what is there. Returns an empty string, or a message when a frame or
// story lacks its data.
std::string TextBuilder::FinishFrames() {
  // The frames of the stories with their places in the threads, to be sorted by story, place and
  // frame: each story's frames in the order of their places.
  struct Threaded {
    UID story;
    int32 place;
    UID frame;
    bool operator<(const Threaded& o) const {
      // The UID comes last, so frames of one story with equal places still get a fixed order.
      return std::tie(story, place, frame) < std::tie(o.story, o.place, o.frame);
    }
  };
  std::vector<Threaded> threaded;
  threaded.reserve(fFrames.size());
  int32 order = 0;
  for (const NotedFrame& nf : fFrames) {
    const UID frame = nf.uid;
    auto* data = PeekData<TextFrameData>(fDB, frame, kTextFrameDataIID);
    const auto* item = data ? PeekData<hostdoc::ItemData>(data, hostdoc::kItemDataIID) : nullptr;
    if (!item) return "a text frame without its data";
    auto& tf = data->Init();
    tf.content = fDB->NewUID(kTextContentBoss);
    Init<TextPartFields>(fDB, tf.content, kTextPartDataIID).frame = frame;
    // The number of column bosses follows the computed layout, not the stored column count, so the
    // frame's settings must already be filled in.
    const FrameLayout layout = LayoutOfFrame(fDB, tf);
    tf.columnUIDs.reserve(size_t(layout.columns));
    for (int32 c = 0; c < layout.columns; ++c) {
      const UID col = fDB->NewUID(kTextColumnBoss);
      auto& pf = Init<TextPartFields>(fDB, col, kTextPartDataIID);
      pf.frame = frame, pf.column = c;
      tf.columnUIDs.push_back(col);
    }
    // A frame without a story has its content and columns by now; it only stays out of the
    // threads.
    if (!nf.hasStory) continue;
    // The counter runs over all frames with a story, also those with a given place. If A and C
    // give no place and D gives 0, their places are 0, 1 and 0, and A and D are then ordered by
    // UID. Only the order matters, so gaps left by other stories do no harm.
    const int32 place = nf.threadGiven ? nf.thread : order;
    ++order;
    // The frame's item names its story as the document builder found it; a frame naming no story
    // of the file threads nothing.
    if (const UID story = item->Read().story; story.IsValid()) threaded.push_back({story, place, frame});
  }
  std::sort(threaded.begin(), threaded.end());
  // Takes one story's group at a time; the inner loop moves `i` to the group's end, which is why
  // the outer loop has no step of its own. For stories 5, 5, 8 the groups are [0, 2) and [2, 3).
  for (size_t i = 0; i < threaded.size();) {
    size_t end = i;
    while (end < threaded.size() && threaded[end].story == threaded[i].story) ++end;
    auto* story = PeekData<StoryData>(fDB, threaded[i].story, kStoryDataIID);
    if (!story) return "UID " + std::to_string(threaded[i].story.Get()) + ": a story without its data";
    auto& f = story->Init();
    f.frames.reserve(f.frames.size() + (end - i));
    for (; i < end; ++i) f.frames.push_back(threaded[i].frame);
  }
  // A table splits at most once per column its story's thread runs through, and never within a row.
  for (const auto& [id, story] : fTableStories) {
    const auto& f = PeekData<StoryData>(fDB, story, kStoryDataIID)->Read();
    int32 columns = 0;
    // Needs the finished frame lists and columns from above, so the tables can only come last.
    for (UID frame : f.frames) columns += int32(Init<TextFrameFields>(fDB, frame, kTextFrameDataIID).columnUIDs.size());
    for (const Anchor& a : f.anchors) {
      if (fDB->GetClass(a.item) != kTableModelBoss) continue;
      auto& tf = Init<TableFields>(fDB, a.item, kTableDataIID);
      // With 3 frames of 2 columns, a table of 4 rows gets 4 pieces and one of 10 rows gets 6. A
      // story without frames still gives its tables one piece.
      const int32 count = std::max(1, std::min(columns, int32(tf.rowHeights.size())));
      for (int32 i = 0; i < count; ++i) {
        const UID fr = fDB->NewUID(kTableFrameBoss);
        auto& ff = Init<TableFrameFields>(fDB, fr, kTableFrameDataIID);
        ff.table = a.item, ff.piece = i;
        tf.frames.push_back(fr);
      }
    }
  }
  return {};
}

// ---- describing -----------------------------------------------------------------------------------

namespace {

struct Describer {
  IDataBase* db;
  std::map<UID, std::string> styleNames;
  std::set<UID> rootStyles;

  // Needs both collections filled first, which DescribeText does before it reads a node or a run.
  // A root style or an unknown one gives an empty name, which the builder turns back into the root
  // style.
  std::string StyleName(UID style) const {
    if (rootStyles.count(style)) return {};
    auto it = styleNames.find(style);
    return it == styleNames.end() ? std::string() : it->second;
  }

  std::vector<qdoc::StyleNode> Nodes(UID group) {
    std::vector<qdoc::StyleNode> out;
    auto* g = PeekData<StyleGroupData>(db, group, kStyleGroupDataIID);
    if (!g) return out;
    for (UID c : g->Read().children) {
      if (db->GetClass(c) == kStyleGroupBoss) {
        auto* cg = PeekData<StyleGroupData>(db, c, kStyleGroupDataIID);
        if (!cg) continue;
        qdoc::StyleNode n;
        n.isGroup = true, n.groupName = cg->Read().name, n.groupUid = c.Get();
        n.children = Nodes(c);
        out.push_back(std::move(n));
        continue;
      }
      auto* s = PeekData<StyleData>(db, c, kStyleDataIID);
      // The root style is left out, because BuildContent makes a new one for each kind.
      if (!s || s->Read().root) continue;
      qdoc::StyleNode n;
      n.style.name = s->Read().name, n.style.uid = c.Get(), n.style.attributes = s->Read().attributes;
      out.push_back(std::move(n));
    }
    return out;
  }

  void FillBasedOn(std::vector<qdoc::StyleNode>& nodes) {
    for (auto& n : nodes) {
      if (n.isGroup) {
        FillBasedOn(n.children);
        continue;
      }
      auto* s = PeekData<StyleData>(db, UID(n.style.uid), kStyleDataIID);
      // A style based on the root style comes out with an empty name, the same as one based on
      // nothing.
      if (s && s->Read().basedOn.IsValid()) n.style.basedOn = StyleName(s->Read().basedOn);
    }
  }

  // The runs of [start, end) as the file gives them: relative to the body, paragraph runs of equal
  // attributes joined, a lone root run of no overrides left out.
  std::vector<qdoc::TextRun> Runs(const std::vector<StyleRun>& runs, int32 start, int32 end) {
    std::vector<qdoc::TextRun> out;
    int32 at = 0;
    for (const StyleRun& r : runs) {
      // `at` is the run's start in the whole story, and the run is cut to the body. With runs of 4
      // and 3 and a body [4, 6), the first leaves nothing and the second gives start 0, length 2.
      const int32 rs = std::max(at, start), re = std::min(at + r.length, end);
      at += r.length;
      if (re <= rs) continue;
      qdoc::TextRun tr{rs - start, re - rs, StyleName(r.style), r.overrides};
      // Paragraph boundaries vanish in the joined run; BodyAppender cuts it again at the paragraph
      // ends.
      if (!out.empty() && out.back().style == tr.style && out.back().attributes == tr.attributes)
        out.back().length += tr.length;
      else
        out.push_back(std::move(tr));
    }
    // BodyAppender builds the same single root run from an empty list.
    if (out.size() == 1 && out[0].style.empty() && out[0].attributes.Empty()) out.clear();
    return out;
  }

  qdoc::TextBody Body(const StoryFields& f, const ThreadInfo& t) {
    qdoc::TextBody b;
    // A thread at 4 with span 3 ends at 6 here, which leaves 2 characters of text.
    const int32 end = t.start + t.span - 1;  // without the closing paragraph end
    b.text = f.text.substr(size_t(t.start), size_t(end - t.start));
    b.paragraphs = Runs(f.paras, t.start, end);
    b.characters = Runs(f.chars, t.start, end);
    for (const ChangeRange& c : f.changes) {
      // Changes are stored for the whole story, so each is cut to this body and made relative to
      // it; one that lies outside is dropped.
      const int32 cs = std::max(c.start, t.start), ce = std::min(c.start + c.length, end);
      if (ce > cs) b.changes.push_back({qdoc::TrackedChange::Kind(c.kind), cs - t.start, ce - cs, c.author, c.time});
    }
    return b;
  }
};

}  // namespace

void DescribeText(IDataBase* db, qdoc::TextContent* out, std::map<UID, std::string>* storyIds,
                  const std::function<qdoc::Item(UID item)>& describeItem) {
  TextWorkspaceData* wsd = WorkspaceTextData(db);
  auto* docData = PeekData<hostdoc::DocData>(db, db->GetRootUID(), hostdoc::kDocDataIID);
  // Without the workspace's or the document's data, `out` and `storyIds` stay as they were.
  if (!wsd || !docData) return;
  const TextWorkspaceFields& ws = wsd->Read();
  Describer d{db, {}, {}};
  for (UID u : db->GetAllUIDs()) {
    if (auto* s = PeekData<StyleData>(db, u, kStyleDataIID)) {
      d.styleNames[u] = s->Read().name;
      if (s->Read().root) d.rootStyles.insert(u);
    }
  }
  for (int k = 0; k < kStyleKindCount; ++k) {
    out->styles.kinds[k] = d.Nodes(ws.rootGroups[k]);
    d.FillBasedOn(out->styles.kinds[k]);
  }
  if (auto* r = PeekData<StyleData>(db, ws.rootStyles[0], kStyleDataIID)) out->styles.defaults = r->Read().attributes;

  std::map<UID, std::string> conditionNames;
  for (UID c : ws.conditions) {
    auto* cd = PeekData<ConditionData>(db, c, kConditionDataIID);
    if (!cd) continue;
    out->settings.conditions.push_back({cd->Read().name, c.Get(), cd->Read().visible, cd->Read().indicator});
  }
  out->settings.conditionIndicators = ws.indicatorMode;
  std::map<UID, std::string> variableNames;
  for (UID v : ws.variables) {
    auto* vd = PeekData<VariableData>(db, v, kVariableDataIID);
    if (!vd) continue;
    const VariableFields& vf = vd->Read();
    qdoc::TextVariable tv;
    tv.name = vf.name, tv.uid = v.Get();
    tv.kind = vf.type == kCaptionMetadataVariableType.Get() ? qdoc::TextVariable::Kind::kCaption : qdoc::TextVariable::Kind::kCustom;
    tv.field = vf.field, tv.text = vf.text;
    out->settings.variables.push_back(std::move(tv));
    // Variable instances hold a UID while the file wants a name, so this map has to be complete
    // before the stories are read.
    variableNames[v] = vf.name;
  }

  for (UID story : docData->Read().stories) {
    auto* sd = PeekData<StoryData>(db, story, kStoryDataIID);
    if (!sd) continue;
    const StoryFields& f = sd->Read();
    qdoc::Story s;
    s.id = "story-" + std::to_string(story.Get());
    s.uid = story.Get();
    (*storyIds)[story] = s.id;
    s.body = d.Body(f, f.threads[0]);
    for (const Anchor& a : f.anchors) {
      const ClassID cls = db->GetClass(a.item);
      // Finds the text belonging to an anchored object. A footnote or note is left out if it has
      // no thread, whereas a cell stays with an empty body so that the grid remains whole.
      auto threadOf = [&](UID owner, uint32 key) -> const ThreadInfo* {
        for (const ThreadInfo& t : f.threads) {
          if (t.owner == owner && t.key == key && t.kind != ThreadKind::kStory) return &t;
        }
        return nullptr;
      };
      if (cls == kFootnoteBoss) {
        if (const ThreadInfo* t = threadOf(a.item, 0)) s.footnotes.push_back({a.item.Get(), a.index, d.Body(f, *t)});
      } else if (cls == kNoteBoss) {
        auto* nd = PeekData<NoteData>(db, a.item, kNoteDataIID);
        if (const ThreadInfo* t = threadOf(a.item, 0))
          s.notes.push_back({a.item.Get(), a.index, nd ? nd->Read().author : std::string(), d.Body(f, *t)});
      } else if (cls == kTableModelBoss) {
        auto* td = PeekData<TableData>(db, a.item, kTableDataIID);
        if (!td) continue;
        const TableFields& tf = td->Read();
        qdoc::Table t;
        t.uid = a.item.Get(), t.at = a.index, t.style = d.StyleName(tf.style), t.attributes = tf.attributes;
        t.rowHeights = tf.rowHeights, t.columnWidths = tf.columnWidths;
        for (size_t i = 0; i < tf.cells.size(); ++i) {
          const CellEntry& c = tf.cells[i];
          qdoc::TableCell cell;
          cell.uid = c.text.Get(), cell.row = c.row, cell.column = c.col, cell.rowSpan = c.rowSpan, cell.columnSpan = c.colSpan;
          cell.style = d.StyleName(c.style), cell.attributes = c.attributes;
          if (const ThreadInfo* th = threadOf(a.item, uint32(i))) cell.body = d.Body(f, *th);
          t.cells.push_back(std::move(cell));
        }
        s.tables.push_back(std::move(t));
      } else if (cls == kVariableInstanceBoss) {
        auto* vd = PeekData<InstanceData>(db, a.item, kInstanceDataIID);
        // An instance whose variable is not in the workspace's list is kept, with an empty name.
        if (vd) s.variables.push_back({a.item.Get(), a.index, variableNames[vd->Read().variable]});
      } else if (cls == kInlineBoss) {
        auto* id = PeekData<InlineData>(db, a.item, kInlineDataIID);
        if (!id) continue;
        qdoc::InlineItem in;
        in.uid = a.item.Get(), in.at = a.index;
        if (id->Read().item.IsValid() && describeItem) in.item.push_back(describeItem(id->Read().item));
        s.inlines.push_back(std::move(in));
      }
    }
    for (const Mark& m : f.marks) {
      if (m.kind == MarkKind::kDestination) {
        auto* dd = PeekData<DestinationData>(db, m.item, kDestinationDataIID);
        if (dd) s.anchors.push_back({dd->Read().id, m.item.Get(), m.start, dd->Read().name});
      }
    }
    for (const Mark& m : f.marks) {
      if (m.kind != MarkKind::kXRefSource) continue;
      auto* xd = PeekData<XRefSourceData>(db, m.item, kXRefSourceDataIID);
      auto* dd = xd ? PeekData<DestinationData>(db, xd->Read().destination, kDestinationDataIID) : nullptr;
      if (!xd || !dd) continue;
      qdoc::CrossReference x;
      x.uid = m.item.Get(), x.start = m.start, x.length = m.length, x.shownText = xd->Read().shownText;
      const DestinationFields& df = dd->Read();
      // The counterpart of the choice in BuildContent: a text anchor is named by its id, which
      // works even when it has no place, while other destinations are written out in full with
      // their UID.
      if (df.kind == 0) {
        x.anchor = df.id;
      } else {
        x.destinationUid = xd->Read().destination.Get();
        x.document = df.document, x.anchorName = df.anchorName, x.url = df.url;
      }
      s.crossReferences.push_back(std::move(x));
    }
    out->stories.push_back(std::move(s));
  }
  // Anchors whose text was deleted stay, without a place, in the story they were in (the first
  // story when that one is gone), so that cross-references to them stay unresolved.
  std::set<UID> placed;
  for (const auto& s : out->stories) {
    for (const auto& a : s.anchors) placed.insert(UID(a.uid));
  }
  for (UID u : db->GetAllUIDs()) {
    auto* dd = PeekData<DestinationData>(db, u, kDestinationDataIID);
    // Destinations of kinds 1 and 2 are written with their cross-references, so only text anchors
    // without a mark are handled here. With no story there is nowhere to put them.
    if (!dd || dd->Read().kind != 0 || placed.count(u) || out->stories.empty()) continue;
    size_t target = 0;
    for (size_t i = 0; i < out->stories.size(); ++i) {
      if (out->stories[i].uid == dd->Read().story.Get()) target = i;
    }
    qdoc::TextAnchor gone;
    // The `gone` flag keeps BuildContent from giving the anchor a mark when the file is read
    // again.
    gone.id = dd->Read().id, gone.uid = u.Get(), gone.name = dd->Read().name, gone.gone = true;
    out->stories[target].anchors.push_back(std::move(gone));
  }
}

qdoc::TextFrame DescribeTextFrame(IDataBase* db, UID frame) {
  qdoc::TextFrame out;
  auto* d = PeekData<TextFrameData>(db, frame, kTextFrameDataIID);
  if (!d) return out;
  const TextFrameFields& f = d->Read();
  out.columns = f.columns, out.gutter = f.gutter, out.columnWidth = f.columnWidth, out.insets = f.insets;
  if (auto* s = PeekData<StyleData>(db, f.objectStyle, kStyleDataIID)) out.objectStyle = s->Read().name;
  // The place in the thread: written for every frame of a story that runs through several.
  auto* item = PeekData<hostdoc::ItemData>(db, frame, hostdoc::kItemDataIID);
  if (item && item->Read().story.IsValid()) {
    if (auto* sd = PeekData<StoryData>(db, item->Read().story, kStoryDataIID)) {
      const auto& frames = sd->Read().frames;
      auto it = std::find(frames.begin(), frames.end(), frame);
      // The place counts from 0, so the last of three frames gets 2. A frame that is alone in its
      // story gets none, and FinishFrames then goes by the order of the frames.
      if (it != frames.end() && frames.size() > 1) out.thread = int32(it - frames.begin());
    }
  }
  return out;
}

// A new boss class for text has to be added to this list by hand. The frame is not in it: its text
// data sits on the same boss as its item data.
bool IsTextClass(ClassID cls) {
  static constexpr ClassID kClasses[] = {
      kStoryBoss,        kFootnoteBoss,   kNoteBoss,      kTableModelBoss,     kCellTextBoss,       kTableFrameBoss,
      kTextContentBoss,  kTextColumnBoss, kParaStyleBoss, kCharStyleBoss,      kObjectStyleBoss,    kTableStyleBoss,
      kCellStyleBoss,    kStyleGroupBoss, kConditionBoss, kTextVariableBoss,   kVariableInstanceBoss, kXRefSourceBoss,
      kXRefDestinationBoss, kInlineBoss};
  for (ClassID c : kClasses) {
    if (c == cls) return true;
  }
  return false;
}

bool IsTextDataImpl(ImplementationID impl) {
  // Relies on the numbering of the IDs: whatever lies between the two bounds, both included,
  // counts as text data. The two named singly are tested on their own, and an ID added outside the
  // range needs its own test as well.
  return (impl.Get() >= kStoryDataImpl.Get() && impl.Get() <= kTextPartDataImpl.Get()) || impl == kSpellingPrefsImpl ||
         impl == kInlineDataImpl;
}

UID TextContentOf(IDataBase* db, UID frame) {
  auto* d = PeekData<TextFrameData>(db, frame, kTextFrameDataIID);
  return d ? d->Read().content : kInvalidUID;
}

namespace {
// Checks the class before it reads the data, so callers may pass a null database, an invalid UID
// or some other boss and get null back.
const TextPartFields* PartOf(IDataBase* db, UID part) {
  if (!db || !part.IsValid()) return nullptr;
  const ClassID cls = db->GetClass(part);
  if (cls != kTextContentBoss && cls != kTextColumnBoss) return nullptr;
  auto* d = PeekData<TextPartData>(db, part, kTextPartDataIID);
  return d ? &d->Read() : nullptr;
}
}  // namespace

UID TextPartParent(IDataBase* db, UID part) {
  const TextPartFields* p = PartOf(db, part);
  if (!p) return kInvalidUID;
  // A negative column marks the content itself, whose parent is the frame. A column, numbered from
  // 0, has the frame's content as its parent, which gives the chain column, content, frame.
  return p->column < 0 ? p->frame : TextContentOf(db, p->frame);
}

// Contents and columns both store their frame, so no walk up the chain is needed.
UID TextPartFrame(IDataBase* db, UID part) {
  const TextPartFields* p = PartOf(db, part);
  return p ? p->frame : kInvalidUID;
}

}  // namespace hosttext
