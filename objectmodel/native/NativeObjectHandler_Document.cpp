// The book and document handlers.
#include "objectmodel/native/NativeObjectHandler_Document.h"

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightOptions.h"
#include "host/IDocument.h"
#include "host/ILayerList.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

// The facets of the document that stand for its lists; offered whatever the rules visit.
constexpr ClassID kListFacets[] = {kOTStoryList,         kOTSwatchList,      kOTCharStyleList,
                                   kOTParaStyleList,     kOTObjectStyleList, kOTTableStyleList,
                                   kOTTableCellStyleList};

// Offers one child for each UID in list order, with no check for duplicates; an empty list offers
// nothing. The helper must have a current object, since each identifier takes its document number.
void AddUIDChildren(IPreflightExpansionHelper* helper, ClassID type, const UIDList& uids, bool unlinked) {
  for (UID uid : uids.UIDs())
    helper->AddChild(NativeObjectHandler_UIDBased::MakeChildID(type, helper, uid), unlinked);
}

}  // namespace

// The text is fixed, so the object is ignored and may be null.
void NativeObjectHandler_Book::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_Book");
}

void NativeObjectHandler_Document::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("Document");
}

void NativeObjectHandler_Document::IterateChildren(IPreflightExpansionHelper* helper) const {
  const PreflightObjectID* current = helper ? helper->GetCurrentObjectID() : nullptr;
  // Without a current object there is no document number to build child identifiers from, so
  // nothing is offered.
  if (!current) return;
  const UIDRef document = CurrentObjectRef(helper);
  InterfacePtr<IPreflightOptions> options(helper->QueryProcessOptions());

  // Asking first spares the scope lookup when no spread is wanted.
  if (helper->IsClassWanted(kOTSpread))
    AddUIDChildren(helper, kOTSpread,
                   preflight::objectmodel::GetSpreadsInScope(options, helper->GetTargetDocument()), false);

  if (helper->IsClassWanted(kOTDocumentLayer)) {
    InterfacePtr<ILayerList> layers(static_cast<ILayerList*>(document.Instantiate(kLayerListIID)));
    // A document without a layer list counts as having no layers. Page scope plays no part: every
    // layer is offered.
    const int32 count = layers ? layers->GetCount() : 0;
    for (int32 i = 0; i < count; ++i)
      helper->AddChild(MakeChildID(kOTDocumentLayer, helper, layers->GetNthLayerUID(i)), false);
  }

  // Pages are the only children offered here as unlinked.
  if (helper->IsClassWanted(kOTPage))
    AddUIDChildren(helper, kOTPage,
                   preflight::objectmodel::GetPagesInScope(options, helper->GetTargetDocument()), true);

  // Both answers are read first, so the document root and the utilities are fetched once, and only
  // if a facet is wanted.
  const bool spelling = helper->IsClassWanted(kOTSpelling);
  const bool trackedChanges = helper->IsClassWanted(kOTTrackedChange);
  if (spelling || trackedChanges) {
    InterfacePtr<IDocument> root(static_cast<IDocument*>(document.Instantiate(kDocumentIID)));
    InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
    PreflightObjectID facet;
    // The order of the tests matters: the root and utilities are known to be present before the
    // call, and a nil identifier is not offered. The same variable is then refilled for tracked
    // changes.
    if (root && utils && spelling && !utils->MakeSpellingObjectID(facet, root).IsNil())
      helper->AddChild(facet, false);
    if (root && utils && trackedChanges && !utils->MakeTrackedChangeObjectID(facet, root).IsNil())
      helper->AddChild(facet, false);
  }

  // The list identifiers are built on the document's UID, so without one they are left out;
  // children offered earlier stay.
  if (document.GetUID() == kInvalidUID) return;
  // All seven lists carry the document's own UID and differ only in type: for UID 1, the story
  // list and the swatch list both hold 1.
  for (ClassID list : kListFacets) helper->AddChild(MakeChildID(list, helper, document.GetUID()), false);
}
