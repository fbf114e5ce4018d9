// The document-layer and spread-layer handlers.
#include "objectmodel/native/NativeObjectHandler_Layer.h"

#include <optional>
#include <vector>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightOptions.h"
#include "host/ICallback.h"
#include "host/IDataBase.h"
#include "host/IDrawMgr.h"
#include "host/IOffscreenPort.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/artwork/ArtworkDrawing.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

// What the host's drawing of one spread layer calls for every item it draws. Lives for one expansion;
// each drawing goes through a draw helper of its own, which carries the drawing's options and page
// area (the host leaves out what does not touch the area).
class DrawIteratorClient : public ICallback {
 public:
  explicit DrawIteratorClient(IPreflightExpansionHelper* helper) : fHelper(helper) {}

  // A new draw helper for the next drawing, replacing the previous one; nil when it cannot be made.
  IOffscreenPort* NewPort() {
    fPort.reset(static_cast<IOffscreenPort*>(CreateObject(kPreflightDrawHelperBoss, kOffscreenPortIID)));
    return fPort.get();
  }
  IQRUnknown* QueryDrawPort() const override {
    return fPort ? InterfacePtr<IOffscreenPort>::Share(fPort.get()).forget() : nullptr;
  }

  void Callback(IQRUnknown* drawn, const QRMatrix&) override {
    if (!drawn) return;
    if (InterfacePtr<ISpreadLayer> layer(drawn, kSpreadLayerIID); layer) return;
    InterfacePtr<IPageItem> item(drawn, kPageItemIID);
    const UID uid = ::GetUID(drawn);
    if (!item || uid == kInvalidUID) return;
    const PreflightObjectID child = NativeObjectHandler_UIDBased::MakeChildID(kOTPageItem, fHelper, uid);
    if (SitsOnSpreadLayer(item))
      fHelper->AddChild(child, false);
    else
      fHelper->AddChildSecondary(child);
    // Text-frame columns (host interface 399) would add their parcels here; this host draws none.
  }

 private:
  static bool SitsOnSpreadLayer(const IPageItem* item) {
    InterfacePtr<IRelatedObjects> hierarchy(item, kRelatedObjectsIID);
    if (!hierarchy) return false;
    InterfacePtr<ISpreadLayer> parent(static_cast<ISpreadLayer*>(hierarchy->QueryParent(kSpreadLayerIID)));
    return bool(parent);
  }

  IPreflightExpansionHelper* fHelper;
  InterfacePtr<IOffscreenPort> fPort;
};

// Draws the layer once through a fresh draw helper: only what touches `area` (with the page's
// matrix) when it is not empty, the whole layer when it is.
void DrawLayerOnce(IPageItem* layerItem, DrawIteratorClient& client, const IPreflightOptions* options,
                   const QRRect& area, const QRMatrix& pageMatrix) {
  IOffscreenPort* port = client.NewPort();
  if (!port) return;
  InterfacePtr<IDrawMgr> drawOptions(port, kDrawManagerIID);
  if (drawOptions) {
    drawOptions->SetDrawOption(kSpreadLayerDrawOption, 1);
    // Non-printing items (marked so, or on a layer that does not print) take no part unless the
    // options check them: the non-printing handler's watch leaves them out.
    if (!options || !options->GetOptionNp()) drawOptions->SetDrawOption(kArtworkNonPrintDrawOption, 1);
  }
  const bool clipped = !area.IsEmpty();
  const QRMatrix none(0, 0, 0, 0, 0, 0);
  if (clipped) port->SetPageArea(&area, &pageMatrix, &none);
  layerItem->Draw(QRMatrix(), &client, DrawFlags::kInspection);
  if (clipped) port->SetPageArea(nullptr, nullptr, nullptr);
}

}  // namespace

void NativeObjectHandler_DocumentLayer::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Layer");
}

void NativeObjectHandler_SpreadLayer::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Layer");
}

void NativeObjectHandler_SpreadLayer::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  const UIDRef ref = CurrentObjectRef(helper);
  InterfacePtr<IPageItem> layerItem(static_cast<IPageItem*>(ref.Instantiate(kPageItemIID)));
  if (!layerItem) return;
  InterfacePtr<IPreflightOptions> options(helper->QueryProcessOptions());
  InterfacePtr<IRelatedObjects> hierarchy(layerItem, kRelatedObjectsIID);
  InterfacePtr<ISpread> spread(
      hierarchy ? static_cast<ISpread*>(ref.GetDataBase()->Instantiate(hierarchy->GetSpreadUID(), kSpreadIID))
                : nullptr);
  if (!spread) return;

  std::vector<QRRect> areas;
  std::vector<QRMatrix> matrices;
  preflight::objectmodel::GetPageAreasOfSpread(options, spread, true, &areas, &matrices);

  DrawIteratorClient client(helper);
  if (areas.empty()) {
    // No areas means the spread is drawn whole, but only when every page of it is in scope: a spread
    // none of whose pages is in scope has nothing to check, not everything.
    const UIDList inScope = preflight::objectmodel::GetSpreadPagesInScope(options, spread);
    if (inScope.Length() == spread->GetNumPages()) DrawLayerOnce(layerItem, client, options, QRRect(), QRMatrix());
    return;
  }
  // A page whose bounds could not be resolved (an empty rectangle) is drawn unclipped rather than
  // left out.
  for (size_t i = 0; i < areas.size() && i < matrices.size(); ++i)
    DrawLayerOnce(layerItem, client, options, areas[i], matrices[i]);
}
