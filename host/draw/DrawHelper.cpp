// The draw helper's interfaces: views over one shared state on the helper's boss (class
// kOffscreenPortBoss), and the graphics context built on its view port.
#include <cassert>

#include "draw/DrawState.h"
#include "draw/DrawWalk.h"
#include "graphics/CapturePort.h"
#include "graphics/Dictionary.h"
#include "host/IDocument.h"
#include "host/IDrawAuxPort.h"
#include "host/IDrawPort.h"
#include "host/IDrawSetup.h"
#include "host/IDrawTargetPort.h"
#include "host/IDrwEvtDispatcher.h"
#include "host/IOffscreenPort.h"
#include "host/IViewPort.h"
#include "host/Session.h"
#include "host/ShellGraphicsContext.h"
#include "kernel/Kernel.h"

namespace hostdraw {
namespace {

// Declares no methods: it only lets the shared state hang on a boss as one more interface, which
// StateOf finds under kDrawStateIID.
class IDrawStateHolder : public IQRUnknown {};

// Owns the state by value, so the target, the preferences and the interrupter are let go when this
// object is destroyed.
class DrawStateImpl : public CQRUnknown<IDrawStateHolder> {
 public:
  using CQRUnknown::CQRUnknown;
  DrawState state;
};

// Base of the helper's interfaces, which keep no fields of their own. What is written through one
// is seen through the others on the same boss: an option set through DrawMgrImpl is what
// ViewPortImpl reads as the resolution.
template <class I>
class StateView : public CQRUnknown<I> {
 public:
  using CQRUnknown<I>::CQRUnknown;

 protected:
  // Requires that the boss also carries kDrawStateIID. The state is looked up afresh on each call,
  // so methods that touch several fields keep the reference in a local.
  DrawState& S() const {
    DrawState* s = StateOf(static_cast<const I*>(this));
    assert(s && "a draw helper interface on a boss without the helper's state");
    return *s;
  }
};

class OffscreenPortImpl : public StateView<IOffscreenPort> {
 public:
  using StateView::StateView;
  // A page counts as set only when all three parts are given. With an area and a matrix but no
  // device matrix, hasPage is false and GetPageArea answers kFalse; parts left out fall back to
  // default values, so nothing of an earlier page remains.
  void SetPageArea(const QRRect* area, const QRMatrix* pageToSpread, const QRMatrix* device) override {
    DrawState& s = S();
    s.hasPage = area && pageToSpread && device;
    s.pageArea = area ? *area : QRRect();
    s.pageToSpread = pageToSpread ? *pageToSpread : QRMatrix();
    s.deviceMatrix = device ? *device : QRMatrix();
  }
  // Each output may be null when the caller doesn't need it. On kFalse none of them is written.
  bool16 GetPageArea(QRRect* area, QRMatrix* pageToSpread, QRMatrix* device) const override {
    const DrawState& s = S();
    if (!s.hasPage) return kFalse;
    if (area) *area = s.pageArea;
    if (pageToSpread) *pageToSpread = s.pageToSpread;
    if (device) *device = s.deviceMatrix;
    return kTrue;
  }
  void SetInterrupter(DrawInterrupter* interrupter) override {
    DrawState& s = S();
    // The new interrupter is counted before the old one is released; in the other order, setting
    // the same object again could delete it when this held the last count. Null just clears the
    // place.
    if (interrupter) interrupter->AddRef();
    if (s.interrupter) s.interrupter->Release();
    s.interrupter = interrupter;
  }
  // Returns the pointer without adding a count, so it is good only while the state still holds the
  // interrupter.
  DrawInterrupter* GetInterrupter() const override { return S().interrupter; }
  // Clears the same flag as IDrawPort::End but leaves the interrupted flag, so WasInterrupted
  // still answers for this drawing until the next Begin.
  void EndDrawing() override { S().begun = false; }
  bool16 WasInterrupted() const override { return S().interrupted ? kTrue : kFalse; }
};

class DrawMgrImpl : public StateView<IDrawMgr> {
 public:
  using StateView::StateView;
  // Starts the options afresh; the target, page area, set-up and interrupter keep their values.
  void Init(int32 mode, int32 reserved) override {
    DrawState& s = S();
    s.initMode = mode, s.initReserved = reserved;
    s.options.clear();
    s.log.clear();
  }
  // The map holds the latest value and the log each setting in order. Setting one option to 1 and
  // then to 2 leaves 2 in the map and two entries in the log.
  void SetDrawOption(DrawOptionID option, int32 value) override {
    DrawState& s = S();
    s.options[option.Get()] = value;
    s.log.push_back({option, value});
  }
  int32 GetDrawOption(DrawOptionID option, int32 defaultValue) const override {
    return S().Option(option, defaultValue);
  }
  // Tells an option that was set to its default value from one that was never set, which
  // GetDrawOption can't.
  bool16 HasDrawOption(DrawOptionID option) const override {
    return S().options.count(option.Get()) ? kTrue : kFalse;
  }
  std::vector<OptionSetting> GetOptionLog() const override { return S().log; }
  // kTrue stands for a complete drawing only; every other outcome becomes kFalse.
  bool16 Draw(const UIDRef& item, ShellGraphicsContext* context, int32 flags) override {
    return DrawWithHelper(this, item, context, flags) == DrawOutcome::kComplete ? kTrue : kFalse;
  }
};

class DrawSetupImpl : public StateView<IDrawSetup> {
 public:
  using StateView::StateView;
  // The document is kept as a plain pointer without a count, so it must outlive its use here. The
  // preferences below are counted.
  void SetDocument(IDocument* document) override { S().document = document; }
  IDocument* GetDocument() const override { return S().document; }
  void SetDrawPrefs(IQRUnknown* prefs) override { S().prefs = InterfacePtr<IQRUnknown>::Share(prefs); }
  void SetSettings(int32 screenMode, int32 masters, int32 placedContent) override {
    DrawState& s = S();
    s.screenMode = screenMode, s.masters = masters, s.placedContent = placedContent;
    // Set only here, so the state can tell settings that were given from the defaults 0, 0 and 1
    // that GetSettings returns before that.
    s.setUp = true;
  }
  void GetSettings(int32* screenMode, int32* masters, int32* placedContent) const override {
    const DrawState& s = S();
    if (screenMode) *screenMode = s.screenMode;
    if (masters) *masters = s.masters;
    if (placedContent) *placedContent = s.placedContent;
  }
};

class DrawTargetPortImpl : public StateView<IDrawTargetPort> {
 public:
  using StateView::StateView;
  // Shares the object behind the handle, so the state keeps its own count on the target until
  // another is set. GetTarget hands out the handle without one.
  void SetTarget(ZIBRef port) override { S().target = qgm::Ref<qgm::Object>::Share(qgm::FromHandle(port)); }
  ZIBRef GetTarget() const override { return qgm::ToHandle(S().target.get()); }
};

class DrawPortImpl : public StateView<IDrawPort> {
 public:
  using StateView::StateView;
  void Prepare() override { S().prepared = true; }
  void Begin() override {
    DrawState& s = S();
    s.begun = true;
    // Cleared at the start so that an interruption of the previous drawing isn't reported for this
    // one.
    s.interrupted = false;
  }
  void End() override { S().begun = false; }
  bool16 IsBegun() const override { return S().begun ? kTrue : kFalse; }
  // A recording step that fails raises its ZIBError to the drawing that called the handler.
  void OpenGroup(const char* name, ZIBRef dict) override {
    // Groups are recorded only when the target resolves to a capture port; for other targets, and
    // for a null or empty name, the call does nothing.
    qgm::CapturePort* port = qgm::ResolveCapturePort(qgm::ToHandle(S().target.get()));
    if (!port || !name || !*name) return;
    port->AddMetadata(kQGMMetadataMarker, name, qgm::Ref<qgm::Dictionary>::Share(qgm::As<qgm::Dictionary>(dict)));
  }
  void CloseGroup(const char* name) override {
    qgm::CapturePort* port = qgm::ResolveCapturePort(qgm::ToHandle(S().target.get()));
    if (!port || !name || !*name) return;
    // The end of a group uses the same marker key and name as its start, but with no dictionary.
    // The same conditions as in OpenGroup skip it, so a group that wasn't opened for lack of a
    // name or port gets no end either.
    port->AddMetadata(kQGMMetadataMarker, name, nullptr);
  }
};

class DrawAuxPortImpl : public StateView<IDrawAuxPort> {
 public:
  using StateView::StateView;
  void Prepare() override { S().auxPrepared = true; }
  bool16 IsPrepared() const override { return S().auxPrepared ? kTrue : kFalse; }
};

class ViewPortImpl : public StateView<IViewPort> {
 public:
  using StateView::StateView;
  // 72 applies until the option is set; after a setting of 144 this returns 144.
  int32 GetResolution() const override { return S().Option(kDrawResolutionOption, 72); }
};

template <class T>
void Add(hostkernel::DefinitionSet& set, ImplementationID id, const char* name) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<T>(id, name));
}

}  // namespace

// Null for a null object or a boss without the state, which lets callers use it as a test for a
// draw helper.
DrawState* StateOf(const IQRUnknown* obj) {
  if (!obj) return nullptr;
  IQRUnknown* q = obj->QueryInterface(kDrawStateIID);
  if (!q) return nullptr;
  // The count from the query is given back at once, so the returned pointer is borrowed: it holds
  // only while the boss keeps the state alive.
  q->Release();
  // The cast relies on DrawStateImpl being what implements kDrawStateIID; another class under that
  // ID would break it.
  return &static_cast<DrawStateImpl*>(static_cast<IDrawStateHolder*>(q))->state;
}

// A new interface needs both an Add call and an entry in the class list. The state must stay in
// that list, since the StateView classes reach it through their boss.
void DefineDrawHelperClass(hostkernel::DefinitionSet& set) {
  Add<DrawStateImpl>(set, kDrawStateImpl, "kDrawStateImpl");
  Add<OffscreenPortImpl>(set, kOffscreenPortImpl, "kOffscreenPortImpl");
  Add<DrawMgrImpl>(set, kDrawMgrImpl, "kDrawMgrImpl");
  Add<DrawSetupImpl>(set, kDrawSetupImpl, "kDrawSetupImpl");
  Add<DrawTargetPortImpl>(set, kDrawTargetPortImpl, "kDrawTargetPortImpl");
  Add<DrawPortImpl>(set, kDrawPortImpl, "kDrawPortImpl");
  Add<DrawAuxPortImpl>(set, kDrawAuxPortImpl, "kDrawAuxPortImpl");
  Add<ViewPortImpl>(set, kViewPortImpl, "kViewPortImpl");
  set.classes.push_back({kOffscreenPortBoss,
                         "kOffscreenPortBoss",
                         {},
                         {{kDrawStateIID, kDrawStateImpl},
                          {kOffscreenPortIID, kOffscreenPortImpl},
                          {kDrawManagerIID, kDrawMgrImpl},
                          {kDrawSetupIID, kDrawSetupImpl},
                          {kDrawTargetPortIID, kDrawTargetPortImpl},
                          {kDrawPortIID, kDrawPortImpl},
                          {kDrawAuxPortIID, kDrawAuxPortImpl},
                          {kViewPortIID, kViewPortImpl}}});
}

}  // namespace hostdraw

// ---- the graphics context ---------------------------------------------------------------------------

ShellGraphicsContext::ShellGraphicsContext(const void*, const void*, IQRUnknown* viewPort, const QRMatrix& viewMatrix,
                                           const void*)
    : fViewPort(viewPort), fMatrix(viewMatrix) {}

// The view port, the draw port and the draw manager sit on one boss, so a query on the view port
// finds the others. The result carries a count for the caller to release; it is null without a
// view port.
IDrawPort* ShellGraphicsContext::QueryDrawPort() const {
  return fViewPort ? static_cast<IDrawPort*>(fViewPort->QueryInterface(kDrawPortIID)) : nullptr;
}

IDrawMgr* ShellGraphicsContext::QueryDrawManager() const {
  return fViewPort ? static_cast<IDrawMgr*>(fViewPort->QueryInterface(kDrawManagerIID)) : nullptr;
}

// Comes from the session rather than the view port's boss, so contexts in one session share their
// handlers.
IDrwEvtDispatcher* ShellGraphicsContext::GetDispatcher() const { return hostdraw::SessionDispatcher(); }
