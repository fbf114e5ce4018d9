// Streaming style fields and resolving styles.
#include "text/StyleData.h"

#include "host/IDocument.h"
#include "host/InterfacePtr.h"

namespace hosttext {
namespace {

// Streams the fields of styles, style groups, conditions and the text workspace, and works out the
// attributes a style gives. Each ReadWrite serves both directions, so its order of calls is the
// stored format. ResolveStyle climbs the basedOn links and finds the root style through
// WorkspaceTextData, which goes from the database's root document to its workspace;
// DefaultAttributes takes the same way to the root paragraph style.
void XferUIDs(IQRStream* s, std::vector<UID>& v) {
  int32 n = int32(v.size());
  if (!s->XferCount(n, 4, "UID list")) return;
  // Reading sizes the list first, so that the loop below can fill the entries in place.
  if (s->IsReading()) v.assign(size_t(n), UID());
  for (UID& u : v) s->XferReference(u);
}

}  // namespace

ClassID StyleClassOf(StyleKind kind) {
  static constexpr ClassID kClasses[] = {kParaStyleBoss, kCharStyleBoss, kObjectStyleBoss, kTableStyleBoss,
                                         kCellStyleBoss};
  // Indexed by the enum's value, so the order must follow StyleKind: kTable is 3 and gives
  // kTableStyleBoss.
  return kClasses[int(kind)];
}

bool StyleKindAllows(StyleKind kind, AttrScope scope) {
  switch (kind) {
    case StyleKind::kParagraph:
      return scope == AttrScope::kParagraph || scope == AttrScope::kCharacter;
    case StyleKind::kCharacter:
      return scope == AttrScope::kCharacter;
    case StyleKind::kObject:
      return scope == AttrScope::kObject;
    case StyleKind::kTable:
      return scope == AttrScope::kTable;
    case StyleKind::kCell:
      return scope == AttrScope::kCell;
  }
  return false;
}

const char* RootStyleName(StyleKind kind) {
  static constexpr const char* kNames[] = {"[No Paragraph Style]", "[None]", "[None]", "[No Table Style]",
                                           "[None]"};
  return kNames[int(kind)];
}

void StyleFields::ReadWrite(IQRStream* s) {
  hostdoc::Xfer(s, kind);
  hostdoc::Xfer(s, name);
  s->XferReference(basedOn);
  s->XferReference(group);
  s->XferBool(root);
  attributes.ReadWrite(s);
}

void StyleGroupFields::ReadWrite(IQRStream* s) {
  hostdoc::Xfer(s, kind);
  hostdoc::Xfer(s, name);
  s->XferReference(parent);
  XferUIDs(s, children);
}

void TextWorkspaceFields::ReadWrite(IQRStream* s) {
  for (UID& u : rootGroups) s->XferReference(u);
  for (UID& u : rootStyles) s->XferReference(u);
  XferUIDs(s, conditions);
  s->XferInt32(indicatorMode);
  XferUIDs(s, variables);
}

void ConditionFields::ReadWrite(IQRStream* s) {
  hostdoc::Xfer(s, name);
  s->XferBool(visible);
  s->XferInt32(indicator);
}

TextWorkspaceData* WorkspaceTextData(IDataBase* db) {
  if (!db) return nullptr;
  InterfacePtr<IDocument> doc(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  if (!doc) return nullptr;
  return hostdoc::PeekData<TextWorkspaceData>(db, doc->GetDocWorkSpace().GetUID(), kTextWorkspaceDataIID);
}

AttrSet ResolveStyle(IDataBase* db, UID style) {
  std::vector<const StyleFields*> chain;
  for (UID at = style; at.IsValid() && chain.size() < 64;) {
    auto* d = hostdoc::PeekData<StyleData>(db, at, kStyleDataIID);
    if (!d) break;
    chain.push_back(&d->Read());
    at = d->Read().basedOn;
  }
  AttrSet out;
  if (chain.empty()) return out;
  // Every style of a kind falls back on the root of its kind, even when it is based on none.
  TextWorkspaceData* ws = WorkspaceTextData(db);
  const int32 kind = chain.front()->kind;
  // The kind is a plain number from the stream, so it is checked before it indexes rootStyles. A
  // chain that already ends in a root gets no second one.
  if (ws && kind >= 0 && kind < kStyleKindCount && !chain.back()->root) {
    if (auto* r = hostdoc::PeekData<StyleData>(db, ws->Read().rootStyles[kind], kStyleDataIID))
      chain.push_back(&r->Read());
  }
  // Applied from the far end, so nearer styles win: with 12 pt in the root, 10 pt in the parent
  // and no size in the style, the result is 10 pt.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.Apply((*it)->attributes);
  return out;
}

AttrSet DefaultAttributes(IDataBase* db) {
  AttrSet out;
  for (const AttrInfo& a : AttributeTable()) {
    if (a.scope == AttrScope::kCharacter || a.scope == AttrScope::kParagraph) out.Set(a.cls, a.dflt);
  }
  // A database that is no document keeps the plain table defaults.
  if (TextWorkspaceData* ws = WorkspaceTextData(db)) {
    if (auto* r = hostdoc::PeekData<StyleData>(db, ws->Read().rootStyles[int(StyleKind::kParagraph)],
                                               kStyleDataIID))
      out.Apply(r->Read().attributes);
  }
  return out;
}

}  // namespace hosttext
