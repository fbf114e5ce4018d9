// The list, swatch, style, spelling and tracked-change handlers.
#include "objectmodel/native/NativeObjectHandler_Lists.h"

#include "engine/IPreflightExpansionHelper.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IStoryList.h"
#include "host/IStyleGroupHierarchy.h"
#include "host/ISwatchList.h"
#include "host/IWorkspaceOwner.h"
#include "host/InterfacePtr.h"
#include "objectmodel/native/IPreflightObject.h"

namespace {

// The workspace of the document the list stands for (the list carries the document's UID).
InterfacePtr<IQRUnknown> WorkspaceOf(const UIDRef& document) {
  // A reference without a database, or with the invalid UID, names no document. Null comes back
  // before anything is instantiated, and the two callers then offer no children.
  if (!document.GetDataBase() || document.GetUID() == kInvalidUID) return nullptr;
  InterfacePtr<IDocument> root(static_cast<IDocument*>(document.Instantiate(kDocumentIID)));
  if (!root) return nullptr;
  // The workspace is an object of its own with its own reference, so reaching it from the document
  // takes a second instantiation.
  return InterfacePtr<IQRUnknown>(root->GetDocWorkSpace().Instantiate(kWorkspaceIID));
}

// Turns UIDs into child objects of one type, in the order given. Invalid UIDs are dropped here, so
// callers push whatever the host lists return: {12, kInvalidUID, 15} gives two children, 12 and
// 15. Duplicates are not filtered.
void AddChildren(IPreflightExpansionHelper* helper, ClassID type, const std::vector<UID>& uids) {
  for (UID uid : uids)
    if (uid != kInvalidUID)
      helper->AddChild(NativeObjectHandler_UIDBased::MakeChildID(type, helper, uid), false);
}

}  // namespace

void NativeObjectHandler_StoryList::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("Story List");
}

void NativeObjectHandler_StoryList::IterateChildren(IPreflightExpansionHelper* helper) const {
  // Asking first whether stories are wanted spares the walk over the list when no story child
  // would be used.
  if (!helper || !helper->IsClassWanted(kOTStory)) return;
  const UIDRef document = CurrentObjectRef(helper);
  if (!document.GetDataBase()) return;
  // The story list is an interface of the document object itself, so no workspace is needed here,
  // unlike for swatches and styles.
  InterfacePtr<IStoryList> stories(static_cast<IStoryList*>(document.Instantiate(kStoryListIID)));
  if (!stories) return;
  // The UIDs are gathered completely before the first child is added, so the helper is not called
  // while the host's list is being walked.
  std::vector<UID> uids;
  const int32 count = stories->GetStoryCount();
  for (int32 i = 0; i < count; ++i) uids.push_back(stories->GetNthStoryRef(i).GetUID());
  AddChildren(helper, kOTStory, uids);
}

void NativeObjectHandler_SwatchList::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("Swatch List");
}

void NativeObjectHandler_SwatchList::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper || !helper->IsClassWanted(kOTSwatch)) return;
  InterfacePtr<IQRUnknown> workspace = WorkspaceOf(CurrentObjectRef(helper));
  InterfacePtr<ISwatchList> swatches(workspace, kSwatchListIID);
  if (!swatches) return;
  std::vector<UID> uids;
  const int32 count = swatches->GetSwatchCount();
  for (int32 i = 0; i < count; ++i) uids.push_back(swatches->GetNthSwatchRef(i).GetUID());
  AddChildren(helper, kOTSwatch, uids);
}

void NativeObjectHandler_StyleListBase::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey(fLabel);
}

// One walk serves the five style lists: fStyleGroupIID picks the manager in the workspace, and
// fElementType is both the type tested as wanted and the type given to the children.
void NativeObjectHandler_StyleListBase::IterateChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  const UIDRef document = CurrentObjectRef(helper);
  InterfacePtr<IQRUnknown> workspace = WorkspaceOf(document);
  if (!workspace || !helper->IsClassWanted(fElementType)) return;
  InterfacePtr<IStyleGroupManager> groups(workspace, fStyleGroupIID);
  if (!groups) return;
  InterfacePtr<IStyleGroupHierarchy> root(
      static_cast<IStyleGroupHierarchy*>(groups->QueryRootHierarchy(kStyleGroupHierarchyIID)));
  if (!root) return;
  // The descendants are bare UIDs and mean something only in the database of the root they came
  // from, so they are instantiated through that same database below.
  IDataBase* db = ::GetDataBase(root);
  UIDList nodes(db);
  root->GetDescendents(&nodes, kStyleGroupHierarchyIID);
  std::vector<UID> styles;
  for (UID uid : nodes.UIDs()) {
    InterfacePtr<IStyleGroupHierarchy> node(
        static_cast<IStyleGroupHierarchy*>(db->Instantiate(uid, kStyleGroupHierarchyIID)));
    // The descendants can be style groups as well as styles. Only style nodes pass: from a group
    // holding styles A and B, A and B become children and the group itself does not.
    if (node && node->GetHierarchyType() == IStyleGroupHierarchy::kStyle) styles.push_back(uid);
  }
  AddChildren(helper, fElementType, styles);
}

void NativeObjectHandler_ResourceMember::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (!out) return;
  // The text comes from the type table, looked up by this handler's own type. A missing row or an
  // empty key leaves the caller's string as it was.
  const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(GetType());
  if (row && !row->descriptionKey.empty()) out->SetKey(row->descriptionKey);
}

bool NativeObjectHandler_ResourceMember::CanShowObject(const PreflightObjectID& object) const {
  // The test and the showing below take the same route and differ only in the mode, so the answer
  // here rests on the same helper that does the showing.
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kTest);
}

bool NativeObjectHandler_ResourceMember::ShowObject(const PreflightObjectID& object) const {
  return ShowPageItem(ResolveUIDRef(object), ShowMode::kPerform);
}

void NativeObjectHandler_SpellCheckState::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_SpellCheckState");
}

void NativeObjectHandler_TrackedChange::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (out) out->SetKey("kPreflightOD_TrackedChange");
}
