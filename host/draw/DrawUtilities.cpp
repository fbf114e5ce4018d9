// The drawing utilities on the utilities boss: page bounds and page-area drawing (11354), page tiling
// (31767), and the ink collector.
#include <optional>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "draw/DrawState.h"
#include "draw/DrawWalk.h"
#include "graphics/CapturePort.h"
#include "host/IDrawingUtils.h"
#include "host/IGeometry.h"
#include "host/IInkResourceData.h"
#include "host/IItemInks.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/IPageTileUtils.h"
#include "host/ITransform.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"

namespace hostdraw {
namespace {

// GetPagesBounds reads stored page data directly, while DrawPageArea draws through the item's
// interfaces and keeps its working state on the port. Neither method stores anything in this
// object.
class DrawingUtilsImpl : public CQRUnknown<IDrawingUtils> {
 public:
  using CQRUnknown::CQRUnknown;

  // Each page's box is carried into its spread's coordinates before the union, so the result is
  // meaningful for pages of one spread. UIDs without page data are skipped, and with none left a
  // default rectangle comes back.
  QRRect GetPagesBounds(const UIDList& pages) const override {
    IDataBase* db = pages.GetDataBase();
    QRRect r;
    bool any = false;
    for (UID uid : pages.UIDs()) {
      auto* p = hostdoc::PeekData<hostdoc::PageData>(db, uid, hostdoc::kPageDataIID);
      if (!p) continue;
      const QRRect b = p->Read().toSpread.Transform(p->Read().bounds);
      // The first box replaces the default rectangle instead of being united with it, so the
      // default cannot stretch the result.
      r = any ? r.Union(b) : b;
      any = true;
    }
    return any ? r : QRRect();
  }

  bool16 DrawPageArea(IQRUnknown* port, const IGeometry* page, IPageItem* parent, ICallback* collector,
                      int32 flags) const override {
    // All checks come before SetPageArea, so a refused call leaves the port's page area as it was.
    if (!port || !page || !parent || !collector || !StateOf(port)) return kFalse;
    InterfacePtr<IOffscreenPort> offscreen(port, kOffscreenPortIID);
    InterfacePtr<ITransform> transform(page, kTransformIID);
    if (!offscreen || !transform) return kFalse;
    // The page's area in its own coordinates, and where it lies on the spread.
    const QRRect area = page->GetPathBoundingBox(QRMatrix());
    const QRMatrix toSpread = transform->GetInnerToParentMatrix();
    // Six zeros stand for no device matrix: the walk's IsZero test skips such a matrix instead of
    // multiplying by it.
    const QRMatrix none(0, 0, 0, 0, 0, 0);
    offscreen->SetPageArea(&area, &toSpread, &none);
    // The collector draws through the port it is given.
    struct Through final : ICallback {
      ICallback* inner;
      IQRUnknown* port;
      void Callback(IQRUnknown* item, const QRMatrix& m) override { inner->Callback(item, m); }
      // The caller takes over the reference and releases it, as DrawForInspection does through its
      // InterfacePtr, hence the AddRef.
      IQRUnknown* QueryDrawPort() const override {
        port->AddRef();
        return port;
      }
    } through;
    // Both pointers are borrowed, which holds because the wrapper lives only for this call.
    through.inner = collector;
    through.port = port;
    // Page masters are walked only with this flag or a matching helper setting, and
    // kSkipMasterItems in the caller's flags still wins.
    parent->Draw(QRMatrix(), &through, flags | DrawFlags::kDrawMasterItems);
    // The port outlives this call, and a page area left on it would clip the next drawing made
    // with it.
    offscreen->SetPageArea(nullptr, nullptr, nullptr);
    return kTrue;
  }
};

class PageTileUtilsImpl : public CQRUnknown<IPageTileUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  void SetTileTarget(ZIBRef target) override {
    // The flag changes how the walk applies a page area: a tiled port records in the page's own
    // coordinates. A target that resolves to no capture port is ignored.
    if (qgm::CapturePort* port = qgm::ResolveCapturePort(target)) port->SetTiled(true);
  }
  bool16 IsTiled(ZIBRef target) const override {
    qgm::CapturePort* port = qgm::ResolveCapturePort(target);
    return port && port->IsTiled() ? kTrue : kFalse;
  }
};

}  // namespace

void DefineDrawingUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DrawingUtilsImpl>(kDrawingUtilsImpl, "kDrawingUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<PageTileUtilsImpl>(kPageTileUtilsImpl, "kPageTileUtilsImpl"));
  // Both interfaces are added to the utilities boss under the implementation IDs registered just
  // above, so the IDs must stay paired.
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss),
                        {{kDrawingUtilsIID, kDrawingUtilsImpl}, {kPageTileUtilsIID, kPageTileUtilsImpl}}});
}

}  // namespace hostdraw

// The matrix is not needed, since inks do not depend on placement. Items without the inks
// interface are passed over.
void InkResourceCollector::Callback(IQRUnknown* item, const QRMatrix&) {
  InterfacePtr<IItemInks> inks(item, kItemInksIID);
  if (inks && fData) inks->ReportInks(fData);
}
