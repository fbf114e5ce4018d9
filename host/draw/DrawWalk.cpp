// The drawing walk: spreads, masters, layers and items in paint order, the draw events around the
// drawing and each item, the interrupter, and the marks of each item.
#include "draw/DrawWalk.h"

#include <optional>
#include <utility>

#include "document/DocumentData.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "draw/DrawState.h"
#include "draw/Finally.h"
#include "draw/ItemPainter.h"
#include "draw/TextPainter.h"
#include "graphics/CapturePort.h"
#include "host/DrawEvents.h"
#include "host/DrawInterrupter.h"
#include "host/IDrawMgr.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IDrwEvtHandler.h"
#include "host/IDynamicDocumentsContext.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/IServiceRegistry.h"
#include "host/IViewPort.h"
#include "host/QGMClient.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"

namespace hostdraw {
namespace {

using hostdoc::ItemFields;
using hostdoc::PeekData;

// Drawings in progress on this thread: a drawing started inside another one is nested.
thread_local int tDrawDepth = 0;

// Masters based on masters are drawn to this depth at most (the loader refuses loops already).
constexpr int kMaxMasterDepth = 16;

// The host's interrupt decision: any key but Control, and any mouse button, stop a drawing.
class HostInterruptContext final : public IDrawInterruptContext {
 public:
  int32 InterruptDecision(int32 kind) override {
    return kind == int32(UserInput::kKey) || kind == int32(UserInput::kMouseButton) ? 1 : 0;
  }
};

QRRect VisibleBounds(const ItemFields& f) {
  if (!f.stroke.IsValid() || f.strokeWeight <= 0) return f.bounds;
  QRRect g = f.bounds;
  g.Inset(-f.strokeWeight / 2, -f.strokeWeight / 2);
  return g;
}

bool IsZero(const QRMatrix& m) {
  return m.A() == 0 && m.B() == 0 && m.C() == 0 && m.D() == 0 && m.Tx() == 0 && m.Ty() == 0;
}

class Drawing {
 public:
  struct Setup {
    IDataBase* db = nullptr;
    // Any interface of the draw helper's boss; nil for a drawing without draw options.
    IQRUnknown* helper = nullptr;
    ShellGraphicsContext* context = nullptr;
    ICallback* callback = nullptr;
    qgm::CapturePort* capture = nullptr;
    int32 flags = 0;
    QRMatrix toDrawing;
    std::optional<QRRect> clip;
  };

  explicit Drawing(const Setup& s)
      : fDB(s.db), fHelper(s.helper), fState(StateOf(s.helper)), fCallback(s.callback), fCapture(s.capture),
        fFlags(s.flags), fToDrawing(s.toDrawing), fClip(s.clip) {
    fDispatcher = SessionDispatcher();
    if (s.context) {
      fContext = s.context;
    } else if (fHelper) {
      InterfacePtr<IQRUnknown> view(fHelper, kViewPortIID);
      fOwnContext.emplace(nullptr, nullptr, view.get(), QRMatrix(), nullptr);
      fContext = &*fOwnContext;
    }
    if (fHelper) fDDC = InterfacePtr<IDynamicDocumentsContext>(fHelper, kDynamicDocumentsContextIID);
    if (fCapture) fPainter.emplace(fDB, *fCapture);
    const bool settingMasters = fState && fState->setUp && fState->masters != 0;
    fMasters = ((fFlags & DrawFlags::kDrawMasterItems) || settingMasters) && !(fFlags & DrawFlags::kSkipMasterItems);
    fScope = fState ? fState->Option(kDrawScopeDrawOption, 0) : 0;
  }

  DrawOutcome Run(DrawRoot kind, UID root) {
    const bool nested = tDrawDepth > 0;
    ++tDrawDepth;
    Finally depth([] { --tDrawDepth; });
    fNested = nested;
    if (!nested) RegisterHandlers();
    DrawOutcome outcome = DrawOutcome::kComplete;
    {
      // The closing events go on every path; the opening ones before anything is drawn.
      Finally close([&] { SendClosingEvents(); });
      try {
        SendOpeningEvents();
        if (!Walk(kind, root)) outcome = DrawOutcome::kNotDrawn;
      } catch (const Interrupted&) {
        outcome = DrawOutcome::kInterrupted;
      } catch (const ZIBError&) {
        outcome = DrawOutcome::kFailed;
      } catch (const std::bad_alloc&) {
        outcome = DrawOutcome::kFailed;
      }
    }
    return outcome;
  }

 private:
  // ---- events -------------------------------------------------------------------------------------

  bool Send(DrawEventID event, IQRUnknown* item, const QRMatrix& m) {
    if (!fDispatcher) return false;
    DrawEventData data(item, fContext, fHelper, fFlags, m);
    return fDispatcher->DispatchDrawEvent(event, &data) != kFalse;
  }

  void SendOpeningEvents() {
    if (fNested) {
      Send(kNestedDrawBeginEvent, nullptr, fToDrawing);
      return;
    }
    Send((fFlags & DrawFlags::kDrawForOutput) ? kPrintDrawBeginEvent : kDrawBeginEvent, nullptr, fToDrawing);
    Send(kDrawItemsBeginEvent, nullptr, fToDrawing);
  }

  void SendClosingEvents() {
    if (fNested) {
      Send(kNestedDrawEndEvent, nullptr, fToDrawing);
      return;
    }
    // Each closing event is sent even when the one before raised.
    try {
      Send(kDrawItemsEndEvent, nullptr, fToDrawing);
    } catch (const ZIBError&) {
    }
    Send(kDrawEndEvent, nullptr, fToDrawing);
  }

  // Every draw-event handler the session's services declare, registered with the dispatcher at the
  // start of every drawing (registration is idempotent).
  void RegisterHandlers() {
    ISession* session = GetExecutionContextSession();
    if (!session || !fDispatcher) return;
    InterfacePtr<IServiceRegistry> registry(session, kServiceRegistryIID);
    if (!registry) return;
    const int32 n = registry->GetServiceProviderCount(kDrawEventHandlerService);
    for (int32 i = 0; i < n; ++i) {
      InterfacePtr<IDrwEvtHandler> handler(static_cast<IDrwEvtHandler*>(
          registry->QueryNthServiceProvider(kDrawEventHandlerService, i, kDrwEvtHandlerIID)));
      if (handler) handler->RegisterHandler(fDispatcher);
    }
  }

  // ---- interruption -------------------------------------------------------------------------------

  void Poll() {
    DrawInterrupter* interrupter = fState ? fState->interrupter : nullptr;
    if (!interrupter) return;
    const uint64 marks = fCapture ? fCapture->MarkCount() : fReported;
    if (marks - fLastPoll < uint64(interrupter->GetCheckInterval())) return;
    fLastPoll = marks;
    HostInterruptContext* context = new HostInterruptContext;
    interrupter->SetInterruptContext(context);
    int32 stop = 0;
    {
      Finally clear([&] {
        interrupter->SetInterruptContext(nullptr);
        context->Release();
      });
      stop = interrupter->CheckForUserInput();
    }
    if (stop == 0) return;
    fState->interrupted = true;
    throw Interrupted{};
  }

  // ---- the walk -----------------------------------------------------------------------------------

  bool LayerPasses(UID docLayer) const {
    auto* l = PeekData<hostdoc::LayerData>(fDB, docLayer, hostdoc::kLayerDataIID);
    if (!l) return true;
    const hostdoc::LayerFields& f = l->Read();
    // The scope option, when set, stands for the layer flags.
    if (fScope == 2) return f.visible;
    if (fScope == 3) return f.visible && f.printable;
    if (fScope == 1) return true;
    if ((fFlags & DrawFlags::kSkipHiddenLayers) && !f.visible) return false;
    if ((fFlags & DrawFlags::kSkipNonPrintingLayers) && !f.printable) return false;
    return true;
  }

  bool Walk(DrawRoot kind, UID root) {
    switch (kind) {
      case DrawRoot::kSpread: {
        if (!PeekData<hostdoc::SpreadData>(fDB, root, hostdoc::kSpreadDataIID)) return false;
        WithPageArea([&] { DrawSpread(root, kInvalidUID); });
        return true;
      }
      case DrawRoot::kPage: {
        auto* p = PeekData<hostdoc::PageData>(fDB, root, hostdoc::kPageDataIID);
        if (!p) return false;
        WithPageArea([&] { DrawSpread(p->Read().spread, root); });
        return true;
      }
      case DrawRoot::kSpreadLayer: {
        if (!PeekData<hostdoc::SpreadLayerData>(fDB, root, hostdoc::kSpreadLayerDataIID)) return false;
        WithPageArea([&] { DrawSpreadLayer(root, fToDrawing); });
        return true;
      }
      case DrawRoot::kItem:
        if (!PeekData<hostdoc::ItemData>(fDB, root, hostdoc::kItemDataIID)) return false;
        WithPageArea([&] { DrawItem(root, fToDrawing); });
        return true;
    }
    return false;
  }

  // The helper's page area: what does not touch it is left out, and a recording is clipped to it
  // (in a tiled port, as a tile in the page's coordinates).
  template <class F>
  void WithPageArea(F&& draw) {
    if (!fState || !fState->hasPage) {
      draw();
      return;
    }
    if (!IsZero(fState->deviceMatrix)) fToDrawing = fToDrawing.Then(fState->deviceMatrix);
    const QRMatrix pageToDrawing = fState->pageToSpread.Then(fToDrawing);
    const QRRect area = fState->pageArea;
    const std::optional<QRMatrix> drawingToPage = pageToDrawing.Inverse();
    if (fPainter && fCapture->IsTiled() && drawingToPage) {
      fPainter->BeginAreaClip(area, QRMatrix(), pageToDrawing);
      Finally end([&] { fPainter->EndGroup(); });
      fToDrawing = fToDrawing.Then(*drawingToPage);
      fClip = area;
      draw();
      return;
    }
    fClip = pageToDrawing.Transform(area);
    if (!fPainter) {
      draw();
      return;
    }
    fPainter->BeginAreaClip(area, pageToDrawing, QRMatrix());
    Finally end([&] { fPainter->EndGroup(); });
    draw();
  }

  void DrawSpread(UID spread, UID onlyPage) {
    auto* s = PeekData<hostdoc::SpreadData>(fDB, spread, hostdoc::kSpreadDataIID);
    if (!s) return;
    const hostdoc::SpreadFields& sf = s->Read();
    for (size_t i = 0; i < sf.pages.size(); ++i) {
      const UID page = sf.pages[i];
      if (onlyPage.IsValid() && page != onlyPage) continue;
      auto* p = PeekData<hostdoc::PageData>(fDB, page, hostdoc::kPageDataIID);
      if (!p) continue;
      const QRMatrix pageToDrawing = p->Read().toSpread.Then(fToDrawing);
      if (onlyPage.IsValid()) {
        const QRRect pageRect = pageToDrawing.Transform(p->Read().bounds);
        fClip = fClip ? fClip->Intersection(pageRect) : pageRect;
      }
      // A page the drawing's area does not reach takes no master items.
      if (fClip && !pageToDrawing.Transform(p->Read().bounds).Intersects(*fClip)) continue;
      if (fMasters && p->Read().master.IsValid()) DrawMasterForPage(p->Read().master, i, pageToDrawing, 0);
    }
    for (UID sl : sf.layers) DrawSpreadLayer(sl, fToDrawing);
  }

  // Master items of `masterSpread` that fall to the page at `pageIndex`, placed where that page is.
  void DrawMasterForPage(UID masterSpread, size_t pageIndex, const QRMatrix& pageToDrawing, int depth) {
    auto* m = PeekData<hostdoc::SpreadData>(fDB, masterSpread, hostdoc::kSpreadDataIID);
    if (!m || m->Read().pages.empty() || depth > kMaxMasterDepth) return;
    if (m->Read().basedOn.IsValid()) DrawMasterForPage(m->Read().basedOn, pageIndex, pageToDrawing, depth + 1);
    const size_t mi = std::min(pageIndex, m->Read().pages.size() - 1);
    auto* mp = PeekData<hostdoc::PageData>(fDB, m->Read().pages[mi], hostdoc::kPageDataIID);
    if (!mp) return;
    const QRMatrix& t = mp->Read().toSpread;
    // The master page's spread-to-page matrix is the inverse of its translation-only placement.
    const QRMatrix masterToPage(1, 0, 0, 1, -t.Tx(), -t.Ty());
    const QRMatrix toDrawing = masterToPage.Then(pageToDrawing);
    for (UID sl : m->Read().layers) DrawSpreadLayer(sl, toDrawing);
  }

  void DrawSpreadLayer(UID spreadLayer, const QRMatrix& toDrawing) {
    auto* d = PeekData<hostdoc::SpreadLayerData>(fDB, spreadLayer, hostdoc::kSpreadLayerDataIID);
    if (!d || !LayerPasses(d->Read().docLayer)) return;
    for (UID item : d->Read().items) DrawItem(item, toDrawing);
  }

  void DrawItem(UID item, const QRMatrix& parentToDrawing) {
    auto* d = PeekData<hostdoc::ItemData>(fDB, item, hostdoc::kItemDataIID);
    if (!d) return;
    const ItemFields& f = d->Read();
    // Hidden items are never painted; an inspection reports them too (with what they hold), for
    // checks that look at every item the document has.
    if (f.hidden && !(fCallback && (fFlags & DrawFlags::kInspection))) return;
    const QRMatrix m = f.transform.Then(parentToDrawing);
    InterfacePtr<IQRUnknown> pi(fDB->Instantiate(item, kPageItemIID));
    if (!pi) return;
    // The drawing's non-printing question: a handler that answers leaves the item out.
    if (Send(fNested ? kNestedDrawItemQueryEvent : kDrawItemQueryEvent, pi.get(), m)) return;
    const bool touches = !fClip || m.Transform(VisibleBounds(f)).Intersects(*fClip);
    if (fCallback) {
      if (touches) {
        fCallback->Callback(pi.get(), m);
        ++fReported;
        Poll();
      }
      for (UID c : f.children) DrawItem(c, m);
      if (f.kind == int32(qdoc::ItemKind::kTextFrame)) DrawInlines(item, m);
      return;
    }
    // A recording leaves out what lies wholly outside the drawing's area.
    if (!touches || !fPainter) return;
    PaintItem(item, pi.get(), f, m);
  }

  // The items anchored in a text frame's text, where the text sets them.
  void DrawInlines(UID frame, const QRMatrix& frameToDrawing) {
    for (UID in : hostdoc::InlinesOfFrame(fDB, frame)) {
      const std::optional<hostdoc::InlinePlacement> at = hostdoc::PlaceInline(fDB, in);
      InterfacePtr<IRelatedObjects> kids(static_cast<IRelatedObjects*>(fDB->Instantiate(in, kRelatedObjectsIID)));
      if (!at || at->frame != frame || !kids) continue;
      for (int32 k = 0; k < kids->GetChildCount(); ++k) DrawItem(kids->GetChildUID(k), at->toFrame.Then(frameToDrawing));
    }
  }

  void PaintItem(UID item, IQRUnknown* pi, const ItemFields& f, const QRMatrix& m) {
    ItemPainter& painter = *fPainter;
    if (fDDC) fDDC->PushDrawnItem(pi);
    Finally popItem([&] {
      if (fDDC) fDDC->PopDrawnItem();
    });
    Send(kItemBeginEvent, pi, m);
    Finally endItem([&] { Send(kItemEndEvent, pi, m); });
    std::optional<Finally<std::function<void()>>> transparency;
    if (ItemPainter::IsTransparent(f)) {
      painter.BeginTransparency(f);
      transparency.emplace([&] { painter.EndGroup(); });
    }
    if (ItemPainter::HasFill(f)) {
      Send(kFillBeginEvent, pi, m);
      Finally endFill([&] { Send(kFillEndEvent, pi, m); });
      painter.Fill(f, m);
    }
    Poll();
    DrawContent(item, f, m);
    if (ItemPainter::HasStroke(f)) {
      Send(kStrokeBeginEvent, pi, m);
      Finally endStroke([&] { Send(kStrokeEndEvent, pi, m); });
      painter.Stroke(f, m);
    }
    Poll();
  }

  void DrawContent(UID item, const ItemFields& f, const QRMatrix& m) {
    switch (qdoc::ItemKind(f.kind)) {
      case qdoc::ItemKind::kImage:
      case qdoc::ItemKind::kPDF:
      case qdoc::ItemKind::kEPS:
        fPainter->Placed(item, f, m, [&](bool begin) {
          InterfacePtr<IQRUnknown> pi(fDB->Instantiate(item, kPageItemIID));
          Send(begin ? kGraphicProxyBeginEvent : kGraphicProxyEndEvent, pi.get(), m);
        });
        Poll();
        return;
      case qdoc::ItemKind::kTextFrame: {
        // One text painter for the drawing, so its fonts are looked up once.
        if (!fText) fText.emplace(fDB, *fPainter, fDDC.get(), [this] { Poll(); });
        fText->DrawFrameText(item, m);
        for (UID c : f.children) DrawItem(c, m);
        DrawInlines(item, m);
        return;
      }
      case qdoc::ItemKind::kGraphicFrame: {
        if (f.children.empty()) return;
        // A frame's graphic shows only inside the frame.
        fPainter->BeginClip(f, m);
        Finally end([&] { fPainter->EndGroup(); });
        for (UID c : f.children) DrawItem(c, m);
        return;
      }
      default:
        for (UID c : f.children) DrawItem(c, m);
        return;
    }
  }

  IDataBase* fDB;
  IQRUnknown* fHelper;
  DrawState* fState;
  ICallback* fCallback;
  qgm::CapturePort* fCapture;
  int32 fFlags;
  QRMatrix fToDrawing;
  std::optional<QRRect> fClip;
  IDrwEvtDispatcher* fDispatcher = nullptr;
  std::optional<ShellGraphicsContext> fOwnContext;
  ShellGraphicsContext* fContext = nullptr;
  InterfacePtr<IDynamicDocumentsContext> fDDC;
  std::optional<ItemPainter> fPainter;
  std::optional<TextPainter> fText;
  bool fMasters = false;
  int32 fScope = 0;
  bool fNested = false;
  uint64 fReported = 0;
  uint64 fLastPoll = 0;
};

// What a UID of the document is, for a drawing's root.
bool RootOf(IDataBase* db, UID uid, DrawRoot* kind, QRMatrix* toDrawing) {
  if (PeekData<hostdoc::SpreadData>(db, uid, hostdoc::kSpreadDataIID)) {
    *kind = DrawRoot::kSpread;
  } else if (PeekData<hostdoc::PageData>(db, uid, hostdoc::kPageDataIID)) {
    *kind = DrawRoot::kPage;
  } else if (PeekData<hostdoc::SpreadLayerData>(db, uid, hostdoc::kSpreadLayerDataIID)) {
    *kind = DrawRoot::kSpreadLayer;
  } else if (auto* item = PeekData<hostdoc::ItemData>(db, uid, hostdoc::kItemDataIID)) {
    *kind = DrawRoot::kItem;
    // An item is drawn where it lies on its spread.
    *toDrawing = hostdoc::InnerToPasteboard(db, item->Read().parent).Then(*toDrawing);
  } else {
    return false;
  }
  return true;
}

}  // namespace

IDrwEvtDispatcher* SessionDispatcher() {
  ISession* session = GetExecutionContextSession();
  if (!session) return nullptr;
  InterfacePtr<IDrwEvtDispatcher> d(session, kDrawEventDispatcherIID);
  return d.get();  // the session keeps it
}

DrawOutcome DrawForInspection(const InspectionRequest& r) {
  if (!r.db || !r.callback) return DrawOutcome::kNotDrawn;
  InterfacePtr<IQRUnknown> helper(r.callback->QueryDrawPort());
  Drawing::Setup s;
  s.db = r.db;
  s.helper = StateOf(helper.get()) ? helper.get() : nullptr;
  s.callback = r.callback;
  s.flags = r.flags;
  s.toDrawing = r.toDrawing;
  s.clip = r.clip;
  return Drawing(s).Run(r.kind, r.root);
}

DrawOutcome DrawWithHelper(IDrawMgr* helper, const UIDRef& item, ShellGraphicsContext* context, int32 flags) {
  DrawState* state = StateOf(helper);
  if (!state || !item.GetDataBase()) return DrawOutcome::kNotDrawn;
  qgm::CapturePort* capture = qgm::ResolveCapturePort(qgm::ToHandle(state->target.get()));
  if (!capture) return DrawOutcome::kNotDrawn;
  DrawRoot kind = DrawRoot::kSpread;
  QRMatrix toDrawing;
  if (!RootOf(item.GetDataBase(), item.GetUID(), &kind, &toDrawing)) return DrawOutcome::kNotDrawn;
  // The capture port is held for the drawing: a handler may drop the helper's target meanwhile.
  qgm::Ref<qgm::Object> hold = state->target;
  Drawing::Setup s;
  s.db = item.GetDataBase();
  s.helper = helper;
  s.context = context;
  s.capture = capture;
  s.flags = flags;
  s.toDrawing = toDrawing;
  const DrawOutcome outcome = Drawing(s).Run(kind, item.GetUID());
  if (outcome == DrawOutcome::kInterrupted) state->interrupted = true;
  return outcome;
}

}  // namespace hostdraw
