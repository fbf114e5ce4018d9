// The document-layer and spread-layer handlers.
#include "objectmodel/native/NativeObjectHandler_Layer.h"

#include <optional>
#include <vector>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightOptions.h"
#include "host/ICallback.h"
#include "host/IDataBase.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/InterfacePtr.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/NativeObjectHandler_Text.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

// What the host's drawing of one spread layer calls for every item it draws. Lives for one expansion.
class DrawIteratorClient : public ICallback {
 public:
  explicit DrawIteratorClient(IPreflightExpansionHelper* helper) : fHelper(helper) {}

  // The area the next drawing is clipped to, in drawing (pasteboard) coordinates; none: unclipped.
  void SetClip(std::optional<QRRect> clip) { fClip = clip; }

  void Callback(IQRUnknown* drawn, const QRMatrix& innerToDrawing) override {
    if (!drawn) return;
    if (InterfacePtr<ISpreadLayer> layer(drawn, kSpreadLayerIID); layer) return;
    InterfacePtr<IPageItem> item(drawn, kPageItemIID);
    const UID uid = ::GetUID(drawn);
    if (!item || uid == kInvalidUID) return;
    // Clipping as the drawing port would: an item that marks nothing inside the area is not drawn there.
    if (fClip && !item->GetBounds(innerToDrawing, IPageItem::kVisibleBounds).Intersects(*fClip)) return;
    const PreflightObjectID child = NativeObjectHandler_UIDBased::MakeChildID(kOTPageItem, fHelper, uid);
    if (SitsOnSpreadLayer(item))
      fHelper->AddChild(child, false);
    else
      fHelper->AddChildSecondary(child);
    nativetext::AddColumnParcel(fHelper, drawn, nativetext::ColumnLink::kSecondary);
  }

 private:
  static bool SitsOnSpreadLayer(const IPageItem* item) {
    InterfacePtr<IRelatedObjects> hierarchy(item, kRelatedObjectsIID);
    if (!hierarchy) return false;
    InterfacePtr<ISpreadLayer> parent(static_cast<ISpreadLayer*>(hierarchy->QueryParent(kSpreadLayerIID)));
    return bool(parent);
  }

  IPreflightExpansionHelper* fHelper;
  std::optional<QRRect> fClip;
};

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

  // Non-printing items (marked so, or on a layer that does not print) take no part unless the options
  // check them; the host's non-printing test counts both.
  int32 flags = DrawFlags::kInspection;
  if (!options || !options->GetOptionNp())
    flags |= DrawFlags::kSkipNonPrintingItems | DrawFlags::kSkipNonPrintingLayers;

  DrawIteratorClient client(helper);
  if (areas.empty()) {
    // No areas means the spread is drawn whole, but only when every page of it is in scope: a spread
    // none of whose pages is in scope has nothing to check, not everything.
    const UIDList inScope = preflight::objectmodel::GetSpreadPagesInScope(options, spread);
    if (inScope.Length() == spread->GetNumPages()) layerItem->Draw(QRMatrix(), &client, flags);
    return;
  }
  for (size_t i = 0; i < areas.size() && i < matrices.size(); ++i) {
    // A page whose bounds could not be resolved is drawn unclipped rather than left out.
    client.SetClip(areas[i].IsEmpty() ? std::nullopt
                                      : std::optional<QRRect>(matrices[i].Transform(areas[i])));
    layerItem->Draw(QRMatrix(), &client, flags);
  }
}
