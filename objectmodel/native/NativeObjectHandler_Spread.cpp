// The spread handler.
#include "objectmodel/native/NativeObjectHandler_Spread.h"

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightOptions.h"
#include "host/IDataBase.h"
#include "host/IDocumentLayer.h"
#include "host/ILayerList.h"
#include "host/ISpread.h"
#include "host/InterfacePtr.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"

namespace {

// Whether the document layer takes part under the options' layer scope; any other scope than the
// two named ones takes every layer.
bool IsLayerInScope(const IDocumentLayer* layer, const IPreflightOptions* options) {
  // Missing options count as the scope that takes all layers.
  const int32 scope = options ? options->GetScope() : int32(PreflightLayers::kAll);
  // Under the visible scope a visible but non-printing layer still takes part; under the
  // visible-and-printable scope it is left out. A hidden layer fails both.
  if (scope == int32(PreflightLayers::kVisible)) return layer->IsVisible();
  if (scope == int32(PreflightLayers::kVisibleAndPrintable))
    return layer->IsVisible() && layer->IsPrintable();
  return true;
}

}  // namespace

void NativeObjectHandler_Spread::GetObjectDescription(QRString* out, IPreflightObject* object) const {
  if (!out) return;
  InterfacePtr<ISpread> spread(object ? static_cast<ISpread*>(object->GetUIDRef().Instantiate(kSpreadIID))
                                      : nullptr);
  // A spread known to have no pages gets the key without a parameter. A spread that could not be
  // instantiated goes on to the parameter form, with an empty page list.
  if (spread && spread->GetNumPages() == 0) {
    *out = QRString("kPreflightOD_Spread", QRString::TranslateDuringCall::kYes);
    return;
  }
  *out = QRString("kPreflightOD_Spread ^1", QRString::TranslateDuringCall::kYes);
  InterfacePtr<IPreflightUtils> hub = nativeobjectmodel::QueryHub();
  QRString pages = hub && spread ? hub->GetPageListName(spread) : QRString("");
  // Page names are document data, so the list must not be treated as a string key when it is put
  // into the translated pattern.
  pages.SetTranslatable(false);
  StringUtils::ReplaceStringParameters(out, pages);
}

bool NativeObjectHandler_Spread::CanShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kTest);
}

bool NativeObjectHandler_Spread::ShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kPerform);
}

// Offers two independent kinds of children, pages first and then spread layers, each only when its
// type is wanted.
void NativeObjectHandler_Spread::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  InterfacePtr<ISpread> spread(static_cast<ISpread*>(CurrentObjectRef(helper).Instantiate(kSpreadIID)));
  if (!spread) return;
  // The options may be missing; the layer test below accepts null and then takes each layer.
  InterfacePtr<IPreflightOptions> options(helper->QueryProcessOptions());

  if (helper->IsClassWanted(kOTPage)) {
    // The page scope is applied here, so a page outside it never becomes a child of the spread.
    const UIDList pages = preflight::objectmodel::GetSpreadPagesInScope(options, spread);
    for (UID page : pages.UIDs()) helper->AddChild(MakeChildID(kOTPage, helper, page), false);
  }

  // Returning is harmless to the pages, which have been added by now; a block added after the
  // layers would be skipped by this return.
  if (!helper->IsClassWanted(kOTSpreadLayer)) return;
  IDataBase* target = helper->GetTargetDocument();
  if (!target) return;
  // The layer list belongs to the document, not to the spread, so it is taken from the root object
  // of the target database.
  InterfacePtr<ILayerList> layers(
      static_cast<ILayerList*>(target->Instantiate(target->GetRootUID(), kLayerListIID)));
  // Without a layer list the count is 0 and the loop does not run.
  const int32 count = layers ? layers->GetCount() : 0;
  for (int32 i = 0; i < count; ++i) {
    InterfacePtr<IDocumentLayer> layer(static_cast<IDocumentLayer*>(layers->QueryLayer(i)));
    // Scope is judged on the document layer, which holds the visible and printable settings,
    // before the spread's own layer is looked up.
    if (!layer || !IsLayerInScope(layer, options)) continue;
    // Maps the document layer to this spread's counterpart. The child carries the counterpart's
    // UID, so one document layer gives a different child on each spread; without a counterpart
    // there is no child.
    InterfacePtr<IQRUnknown> spreadLayer(spread->QueryLayer(layer, nullptr, nullptr));
    if (spreadLayer) helper->AddChild(MakeChildID(kOTSpreadLayer, helper, ::GetUID(spreadLayer)), false);
  }
}
