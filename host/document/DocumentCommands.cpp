// The document's edit commands: one command class per edit, sharing one implementation that runs
// the edit's change and then tells the subject the edit names.
#include "document/DocumentCommands.h"

#include <functional>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDocLinkManager.h"
#include "host/IDocument.h"
#include "host/ILink.h"
#include "host/ISubject.h"
#include "kernel/Kernel.h"
#include "link/LinkModel.h"

namespace hostdoc {

// One implementation serves all the edit commands: a command carries its change as a closure, its
// notices and its name, all filled in by Run before processing. Do performs the change and
// DoNotify announces it, so a new edit needs a class registration and a closure, not a subclass.
class EditCmd : public Command {
 public:
  using Command::Command;
  std::function<ErrorCode()> fChange;
  // Sent in order after a successful change: (workspace subject?, protocol).
  std::vector<std::pair<bool, IID>> fNotices;
  // The name CreateName hands out; Run sets it from its name argument, for example "Show Layer" or
  // "Hide Layer" depending on the flag given to SetLayerVisible.
  std::string fName;

 protected:
  // Do returns nothing, so a failed change is reported through the global error code. A command
  // whose closure was never set counts as a failure, not as an empty success.
  void Do() override {
    ErrorCode e = fChange ? fChange() : kFailure;
    if (e != kSuccess) ErrorUtils::QRSetGlobalErrorCode(e);
  }
  void DoNotify() override {
    IDataBase* db = GetItemListReference().GetDataBase();
    // The database comes from the item list first and from the command's target second; with
    // neither there is no subject to reach, so nothing is sent.
    if (!db) db = GetTarget();
    if (!db) return;
    for (const auto& [onWorkspace, protocol] : fNotices) {
      InterfacePtr<ISubject> subject;
      if (onWorkspace) {
        subject.reset(QueryDocWorkspaceInterface<ISubject>(db));
      } else {
        // Notices not meant for the workspace go to the subject on the document's root object,
        // whichever item was edited. Observers learn what changed from the command passed along
        // with the message.
        subject.reset(static_cast<ISubject*>(db->Instantiate(db->GetRootUID(), kSubjectIID)));
      }
      // The protocol's own number doubles as the message ID, so an observer can tell edits apart
      // by either value.
      if (subject) subject->Change(MessageID(protocol.Get()), protocol, static_cast<ICommand*>(this));
    }
  }
  QRString* CreateName() override { return fName.empty() ? nullptr : new QRString(std::string_view(fName)); }
};

namespace {

constexpr ImplementationID kEditCmdImpl{3780};

// Every edit in this file goes through here after checking its arguments. Items become the
// command's item list, which observers can read; target is optional and is passed by the edits
// that work on the document as a whole. The closure must return an error code, and notices are
// sent in the order given.
ErrorCode Run(ClassID cls, const UIDList& items, IDataBase* target, const char* name,
              std::vector<std::pair<bool, IID>> notices, std::function<ErrorCode()> change) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
  if (!cmd) return kFailure;
  cmd->SetItemList(items);
  if (target) cmd->SetTarget(target);
  // This cast holds only because DefineCommands gives each command class kEditCmdImpl as its
  // kCommandIID implementation. Passing a class registered with a different implementation would
  // make the writes below undefined behaviour.
  auto* edit = static_cast<EditCmd*>(cmd.get());
  edit->fName = name;
  edit->fNotices = std::move(notices);
  // The change may rewrite the item list (a deletion names what is left); it sees the command.
  edit->fChange = std::move(change);
  return CmdUtils::ProcessCommand(cmd);
}

UIDList One(const UIDRef& r) {
  UIDList l(r.GetDataBase());
  l.Append(r.GetUID());
  return l;
}
UIDList Root(IDataBase* db) {
  UIDList l(db);
  l.Append(db->GetRootUID());
  return l;
}

// Gives the item's data, or null when the object has none. The edits use that null both to reject
// arguments that are not page items and to tell a group parent from a spread layer.
ItemData* Item(IDataBase* db, UID uid) { return PeekData<ItemData>(db, uid, kItemDataIID); }

void Erase(std::vector<UID>& v, UID uid) { std::erase(v, uid); }

// Lays the pages of a spread out side by side again after one came or went.
void Relayout(IDataBase* db, UID spread) {
  auto* s = PeekData<SpreadData>(db, spread, kSpreadDataIID);
  if (!s) return;
  // x is the running left edge. Two pages 612 wide get offsets 0 and 612; if the first is removed,
  // the second is moved from 612 to 0.
  double x = 0;
  for (UID p : s->Read().pages) {
    auto* pd = PeekData<PageData>(db, p, kPageDataIID);
    if (!pd) continue;
    // Edit is called only when the offset really differs, so pages already in place are left
    // untouched.
    if (pd->Read().toSpread.Tx() != x || pd->Read().toSpread.Ty() != 0)
      pd->Edit().toSpread = QRMatrix(1, 0, 0, 1, x, 0);
    x += pd->Read().bounds.Width();
  }
}

// Deletes an item depth first: its children, then the links whose object is this item, then the
// item itself. It does not take the item out of its parent's list; a caller that keeps the parent
// must do that, as DeletePageItem does.
void DeleteTree(IDataBase* db, UID uid) {
  auto* d = Item(db, uid);
  if (d) {
    for (UID c : d->Read().children) DeleteTree(db, c);
  }
  InterfacePtr<IQRUnknown> doc(db->Instantiate(db->GetRootUID(), kDocumentIID));
  // Links are separate objects that point at their item, so deleting the item alone would leave
  // them naming an object that no longer exists.
  for (UID link : hostlink::ListTopLevelLinks(db)) {
    InterfacePtr<ILink> l(static_cast<ILink*>(db->Instantiate(link, ILink::kDefaultIID)));
    if (l && l->GetObject() == uid) hostlink::DeleteLink(db, link);
  }
  db->DeleteUID(uid);
}

// Deletes a spread layer with everything on it. The spread's own list of layers is left as it is,
// which suits DeletePage because it deletes the spread straight afterwards.
void DeleteSpreadLayerItems(IDataBase* db, UID spreadLayer) {
  auto* d = PeekData<SpreadLayerData>(db, spreadLayer, kSpreadLayerDataIID);
  if (!d) return;
  for (UID item : d->Read().items) DeleteTree(db, item);
  db->DeleteUID(spreadLayer);
}

void DefineCommands(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<EditCmd>(kEditCmdImpl, "kDocumentEditCmdImpl"));
  // Every class passed to Run must be listed here. The classes differ only in ID and name; the
  // behaviour comes from the closure.
  for (auto [cls, name] : {std::pair{kMoveItemCmdBoss, "kMoveItemCmdBoss"},
                           {kResizeItemCmdBoss, "kResizeItemCmdBoss"},
                           {kSetFillCmdBoss, "kSetFillCmdBoss"},
                           {kSetStrokeCmdBoss, "kSetStrokeCmdBoss"},
                           {kNewPageItemCmdBoss, "kNewPageItemCmdBoss"},
                           {kDeletePageItemCmdBoss, "kDeletePageItemCmdBoss"},
                           {kNewPageCmdBoss, "kNewPageCmdBoss"},
                           {kDeletePageCmdBoss, "kDeletePageCmdBoss"},
                           {kSetPageSizeCmdBoss, "kSetPageSizeCmdBoss"},
                           {kSetBleedCmdBoss, "kSetBleedCmdBoss"},
                           {kRelinkCmdBoss, "kRelinkCmdBoss"},
                           {kShowLayerCmdBoss, "kShowLayerCmdBoss"}}) {
    set.classes.push_back({cls, name, {}, {{kCommandIID, kEditCmdImpl}}});
  }
}

}  // namespace

void AddCommandDefinitions(hostkernel::DefinitionSet& set) { DefineCommands(set); }

// Moves items by an offset measured on the pasteboard, whatever scaling or rotation their parents
// apply. The whole list is checked before the command is made, so one object that is not an item
// refuses the entire move.
ErrorCode MoveItems(const UIDList& items, QRReal dx, QRReal dy) {
  IDataBase* db = items.GetDataBase();
  if (!db || items.IsEmpty()) return kInvalidParameterError;
  for (UID u : items.UIDs()) {
    if (!Item(db, u)) return kInvalidParameterError;
  }
  return Run(kMoveItemCmdBoss, items, nullptr, "Move", {{false, kItemMovedProtocol}}, [=] {
    for (UID u : items.UIDs()) {
      // A move on the pasteboard is a translation after the item's own transform and its parents'.
      auto* d = Item(db, u);
      const QRMatrix parentToPb = InnerToPasteboard(db, d->Read().parent);
      const QRMatrix toPb = d->Read().transform.Then(parentToPb);
      const QRMatrix moved = toPb.Then(QRMatrix(1, 0, 0, 1, dx, dy));
      // The moved transform is brought back into the parent's space through the inverse. With a
      // parent that scales by 2, an item at x 3 sits at 6 on the pasteboard; a dx of 10 makes that
      // 16, and the inverse stores 8. A parent transform that cannot be inverted has no such
      // answer, so the command fails.
      std::optional<QRMatrix> inv = parentToPb.Inverse();
      if (!inv) return kInvalidParameterError;
      d->Edit().transform = moved.Then(*inv);
    }
    return kSuccess;
  });
}

// Replaces the item's bounds and leaves its transform alone. Edges must be in order, but equal
// edges pass, so a width or height of zero is allowed.
ErrorCode ResizeItem(const UIDRef& item, const QRRect& bounds) {
  if (!Item(item.GetDataBase(), item.GetUID())) return kInvalidParameterError;
  if (bounds.Left() > bounds.Right() || bounds.Top() > bounds.Bottom()) return kInvalidParameterError;
  return Run(kResizeItemCmdBoss, One(item), nullptr, "Resize", {{false, kItemResizedProtocol}}, [=] {
    Item(item.GetDataBase(), item.GetUID())->Edit().bounds = bounds;
    return kSuccess;
  });
}

namespace {
// An invalid UID stands for no swatch, which is how SetFill and SetStroke clear a paint. Any other
// UID must name a swatch object.
bool IsSwatchOrNone(IDataBase* db, UID swatch) {
  return !swatch.IsValid() || db->GetClass(swatch) == kSwatchBoss;
}
}  // namespace

// Swatch and tint are set together, with tint a percentage from 0 to 100 inclusive: 100 is
// accepted and 100.5 refused. A refused call returns before a command exists, so nothing changes
// and no observer is told.
ErrorCode SetFill(const UIDRef& item, UID swatch, QRReal tint) {
  IDataBase* db = item.GetDataBase();
  if (!Item(db, item.GetUID()) || !IsSwatchOrNone(db, swatch) || tint < 0 || tint > 100)
    return kInvalidParameterError;
  return Run(kSetFillCmdBoss, One(item), nullptr, "Fill", {{false, kItemPaintProtocol}}, [=] {
    auto& f = Item(db, item.GetUID())->Edit();
    f.fill = swatch, f.fillTint = tint;
    return kSuccess;
  });
}

ErrorCode SetStroke(const UIDRef& item, UID swatch, QRReal weight) {
  IDataBase* db = item.GetDataBase();
  if (!Item(db, item.GetUID()) || !IsSwatchOrNone(db, swatch) || weight < 0 ||
      weight > qdoc::kMaxStrokeWeight) {
    return kInvalidParameterError;
  }
  return Run(kSetStrokeCmdBoss, One(item), nullptr, "Stroke", {{false, kItemPaintProtocol}}, [=] {
    auto& f = Item(db, item.GetUID())->Edit();
    f.stroke = swatch, f.strokeWeight = weight;
    return kSuccess;
  });
}

// Creates one item at the end of its parent's list, where the parent is a spread layer or a group.
// No swatch is assigned here; SetFill and SetStroke do that.
ErrorCode NewPageItem(const UIDRef& parent, const qdoc::Item& spec, UID* out) {
  IDataBase* db = parent.GetDataBase();
  if (out) *out = kInvalidUID;
  if (!db) return kInvalidParameterError;
  const ClassID pcls = db->GetClass(parent.GetUID());
  const bool intoGroup = pcls == kGroupItemBoss;
  if (pcls != kSpreadLayerBoss && !intoGroup) return kInvalidParameterError;
  // Only a plain, single item can be made this way: groups, placed kinds, and specs that carry
  // children or a link are refused.
  if (!spec.children.empty() || !spec.link.empty() || IsPlacedKind(int32(spec.kind)) ||
      spec.kind == qdoc::ItemKind::kGroup) {
    return kInvalidParameterError;
  }
  if (spec.bounds.left > spec.bounds.right || spec.bounds.top > spec.bounds.bottom)
    return kInvalidParameterError;
  UID made;
  // The closure captures by reference because it writes made, which is read after Run returns; the
  // captured locals must outlive the command's processing.
  ErrorCode e = Run(
      kNewPageItemCmdBoss, One(parent), nullptr, "New Item", {{false, kItemAddedProtocol}},
      [&]() -> ErrorCode {
        made = db->NewUID(ClassOfItemKind(int32(spec.kind)));
        auto* d = Item(db, made);
        if (!d) return kFailure;
        auto& f = d->Init();
        f.kind = int32(spec.kind), f.name = spec.name, f.parent = parent.GetUID();
        f.bounds = QRRect(spec.bounds.left, spec.bounds.top, spec.bounds.right, spec.bounds.bottom);
        const auto& t = spec.transform;
        f.transform = QRMatrix(t.a, t.b, t.c, t.d, t.tx, t.ty);
        f.fillTint = spec.fillTint, f.strokeTint = spec.strokeTint, f.strokeWeight = spec.strokeWeight;
        f.opacity = spec.opacity, f.nonPrinting = spec.nonPrinting, f.hidden = spec.hidden;
        if (intoGroup)
          Item(db, parent.GetUID())->Edit().children.push_back(made);
        else
          PeekData<SpreadLayerData>(db, parent.GetUID(), kSpreadLayerDataIID)->Edit().items.push_back(made);
        return kSuccess;
      });
  if (e == kSuccess && out) *out = made;
  return e;
}

ErrorCode DeletePageItem(const UIDRef& item) {
  IDataBase* db = item.GetDataBase();
  auto* d = Item(db, item.GetUID());
  if (!d) return kInvalidParameterError;
  const UID parent = d->Read().parent;
  // The notification names the parent: the item itself is gone when observers hear of it.
  UIDList parentList(db);
  parentList.Append(parent);
  return Run(kDeletePageItemCmdBoss, parentList, nullptr, "Delete", {{false, kItemDeletedProtocol}}, [=] {
    // A group parent has item data and keeps its members in children; otherwise the parent is
    // tried as a spread layer, which keeps them in items. The entry goes before DeleteTree runs,
    // so the parent's list does not name a deleted object.
    if (auto* p = Item(db, parent))
      Erase(p->Edit().children, item.GetUID());
    else if (auto* sl = PeekData<SpreadLayerData>(db, parent, kSpreadLayerDataIID))
      Erase(sl->Edit().items, item.GetUID());
    DeleteTree(db, item.GetUID());
    return kSuccess;
  });
}

// Adds a page to the given spread, or to a new spread at the end of the document when spread is
// invalid. A negative index appends; for an existing spread, an index beyond the page count or a
// spread already at its page limit is refused.
ErrorCode NewPage(IDataBase* db, UID spread, int32 index, UID* out) {
  if (out) *out = kInvalidUID;
  if (!db) return kInvalidParameterError;
  auto* doc = PeekData<DocData>(db, db->GetRootUID(), kDocDataIID);
  if (!doc) return kInvalidParameterError;
  if (spread.IsValid()) {
    auto* s = PeekData<SpreadData>(db, spread, kSpreadDataIID);
    if (!s || db->GetClass(spread) != kSpreadBoss ||
        s->Read().pages.size() >= size_t(qdoc::kMaxPagesPerSpread)) {
      return kInvalidParameterError;
    }
    if (index > int32(s->Read().pages.size())) return kInvalidParameterError;
  }
  std::vector<std::pair<bool, IID>> notices;
  // The spread list changes only when a spread is created, and observers then hear of the spread
  // before the page.
  if (!spread.IsValid()) notices.push_back({false, kSpreadListProtocol});
  notices.push_back({false, kPageListProtocol});
  UID made;
  ErrorCode e = Run(kNewPageCmdBoss, Root(db), db, "New Page", notices, [&]() -> ErrorCode {
    InterfacePtr<IDocumentPrefs> prefs(QueryDocumentPrefs(db));
    UID target = spread;
    if (!target.IsValid()) {
      target = db->NewUID(kSpreadBoss);
      auto& sf = PeekData<SpreadData>(db, target, kSpreadDataIID)->Init();
      // A new spread gets one spread layer for each document layer, in the same order, so that
      // each document layer has a place for items on it.
      for (UID docLayer : doc->Read().layers) {
        UID sl = db->NewUID(kSpreadLayerBoss);
        auto& lf = PeekData<SpreadLayerData>(db, sl, kSpreadLayerDataIID)->Init();
        lf.spread = target, lf.docLayer = docLayer;
        sf.layers.push_back(sl);
      }
      doc->Edit().spreads.push_back(target);
    }
    made = db->NewUID(kPageBoss);
    auto& pf = PeekData<PageData>(db, made, kPageDataIID)->Init();
    const QRPageSize size = prefs ? prefs->GetPageSize() : QRPageSize(612, 792);
    pf.spread = target, pf.bounds = QRRect(0, 0, size.DesignWidth(), size.DesignHeight());
    auto& pages = PeekData<SpreadData>(db, target, kSpreadDataIID)->Edit().pages;
    // With two pages, index 1 inserts between them and -1 gives 2, the end. A new spread has no
    // pages yet, so any index ends up as 0 there.
    const size_t at = index < 0 || size_t(index) > pages.size() ? pages.size() : size_t(index);
    pages.insert(pages.begin() + std::ptrdiff_t(at), made);
    // Page offsets depend on the order and widths of the pages, so they are worked out again after
    // the insertion.
    Relayout(db, target);
    return kSuccess;
  });
  if (e != kSuccess) return e;
  if (out) *out = made;
  SendPageRangeSignal(db);
  return kSuccess;
}

// Deletes a page, and its spread too when that was the spread's last page. Pages whose owner is
// not an ordinary spread are refused, and so is deleting the only page left.
ErrorCode DeletePage(const UIDRef& page) {
  IDataBase* db = page.GetDataBase();
  auto* p = PeekData<PageData>(db, page.GetUID(), kPageDataIID);
  if (!p) return kInvalidParameterError;
  const UID spread = p->Read().spread;
  if (db->GetClass(spread) != kSpreadBoss) return kInvalidParameterError;
  if (AllPages(db).size() <= 1) return kFailure;
  auto* s = PeekData<SpreadData>(db, spread, kSpreadDataIID);
  // Decided before the command runs, because both the notices and the closure depend on it.
  const bool spreadGoes = s->Read().pages.size() == 1;
  std::vector<std::pair<bool, IID>> notices;
  if (spreadGoes) notices.push_back({false, kSpreadListProtocol});
  notices.push_back({false, kPageListProtocol});
  ErrorCode e = Run(kDeletePageCmdBoss, Root(db), db, "Delete Page", notices, [=] {
    Erase(s->Edit().pages, page.GetUID());
    db->DeleteUID(page.GetUID());
    if (spreadGoes) {
      // Items belong to the spread's layers, not to a page, so they are deleted only when the
      // whole spread goes. The layers must go before the spread, since the list of them is read
      // from the spread's data.
      for (UID sl : s->Read().layers) DeleteSpreadLayerItems(db, sl);
      Erase(PeekData<DocData>(db, db->GetRootUID(), kDocDataIID)->Edit().spreads, spread);
      db->DeleteUID(spread);
    } else {
      Relayout(db, spread);
    }
    return kSuccess;
  });
  if (e == kSuccess) SendPageRangeSignal(db);
  return e;
}

// Sets the document's page size and orientation, then resizes the pages that follow it. Width and
// height must each lie within the page side limits, ends included.
ErrorCode SetPageSize(IDataBase* db, const QRPageSize& size) {
  if (!db || size.DesignWidth() < qdoc::kMinPageSide || size.DesignWidth() > qdoc::kMaxPageSide ||
      size.DesignHeight() < qdoc::kMinPageSide || size.DesignHeight() > qdoc::kMaxPageSide) {
    return kInvalidParameterError;
  }
  return Run(kSetPageSizeCmdBoss, Root(db), db, "Page Size", {{true, kDocumentPrefsProtocol}}, [=] {
    InterfacePtr<IDocumentPrefs> prefs(QueryDocumentPrefs(db));
    if (!prefs) return kFailure;
    prefs->SetPageSize(size);
    prefs->SetOrientation(size.DesignIsWide() ? IDocumentPrefs::kLandscape : IDocumentPrefs::kPortrait);
    // Pages that follow the document's size take the new one.
    for (UID p : AllPages(db)) {
      auto* pd = PeekData<PageData>(db, p, kPageDataIID);
      if (pd && !pd->Read().ownSize)
        pd->Edit().bounds = QRRect(0, 0, size.DesignWidth(), size.DesignHeight());
    }
    auto* doc = PeekData<DocData>(db, db->GetRootUID(), kDocDataIID);
    // This runs after all pages have their new bounds, because offsets add up widths. With two
    // pages going from 612 to 500 wide, the second moves from 612 to 500; pages with their own
    // size keep it but may still shift.
    for (UID s : doc->Read().spreads) Relayout(db, s);
    return kSuccess;
  });
}

ErrorCode SetBleed(IDataBase* db, const DocumentMargins& b) {
  for (double v : {b.top, b.bottom, b.inside, b.outside}) {
    // Written as a negated range test so that a NaN, which fails every comparison, is refused
    // along with negative and oversized values.
    if (!(v >= 0 && v <= qdoc::kMaxBleedOrSlug)) return kInvalidParameterError;
  }
  if (!db) return kInvalidParameterError;
  return Run(kSetBleedCmdBoss, Root(db), db, "Bleed", {{true, kDocumentPrefsProtocol}}, [=] {
    InterfacePtr<IDocumentPrefs> prefs(QueryDocumentPrefs(db));
    if (!prefs) return kFailure;
    prefs->SetBleed(b);
    return kSuccess;
  });
}

// Points the link's resource at a new URI through the document's link manager. If the manager
// refuses the URI, its error is returned and the link is not updated.
ErrorCode Relink(const UIDRef& link, const URI& uri) {
  IDataBase* db = link.GetDataBase();
  InterfacePtr<ILink> l(db ? static_cast<ILink*>(db->Instantiate(link.GetUID(), ILink::kDefaultIID))
                           : nullptr);
  if (!l) return kInvalidParameterError;
  const UID resource = l->GetResourceUID();
  return Run(kRelinkCmdBoss, One(link), nullptr, "Relink", {{false, kLinkResourceProtocol}}, [=] {
    InterfacePtr<IDocLinkManager> mgr(
        static_cast<IDocLinkManager*>(db->Instantiate(db->GetRootUID(), IDocLinkManager::kDefaultIID)));
    if (!mgr) return kFailure;
    if (ErrorCode e = mgr->RelinkResource(resource, uri); e != kSuccess) return e;
    // A user's relink accepts the new file as it is now: without this the link would still compare
    // the new file with the old one's time and size and show as modified.
    UIDList relinked(db);
    relinked.Append(link.GetUID());
    mgr->UpdateLinkList(relinked, kTrue);
    return kSuccess;
  });
}

// Stores the flag on the document layer itself; the spread layers that refer to it are not
// touched. The layer list notice is sent even when the flag already had this value.
ErrorCode SetLayerVisible(const UIDRef& layer, bool visible) {
  IDataBase* db = layer.GetDataBase();
  auto* l = PeekData<LayerData>(db, layer.GetUID(), kLayerDataIID);
  if (!l) return kInvalidParameterError;
  return Run(kShowLayerCmdBoss, One(layer), nullptr, visible ? "Show Layer" : "Hide Layer",
             {{false, kLayerListProtocol}}, [=] {
               PeekData<LayerData>(db, layer.GetUID(), kLayerDataIID)->Edit().visible = visible;
               return kSuccess;
             });
}

}  // namespace hostdoc
