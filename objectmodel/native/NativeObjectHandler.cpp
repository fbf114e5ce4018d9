// The shared behaviour of the native object handlers: identifier strings, page strings, validity,
// preflight object bosses, showing page items and walking a page item's hierarchy children.
#include "objectmodel/native/NativeObjectHandler.h"

#include <algorithm>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightOptions.h"
#include "host/DocumentIDs.h"
#include "host/IDataBase.h"
#include "host/IItemAttributes.h"
#include "host/ILayoutUtils.h"
#include "host/INonPrintUtils.h"
#include "host/IPageItem.h"
#include "host/IRelatedObjects.h"
#include "host/IItemSelectionUtils.h"
#include "host/ISpread.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/IPreflightWaxAdornmentInfo.h"
#include "objectmodel/native/IPreflightWaxInfo.h"
#include "objectmodel/native/NativeObjectModelSupport.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"

namespace {

// Wraps the result of UIDRef::Instantiate in an InterfacePtr, which releases the reference when it
// goes out of scope. The cast is unchecked, so `iid` must be the identifier of interface `I`.
template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref, IID iid) {
  return InterfacePtr<I>(static_cast<I*>(ref.Instantiate(iid)));
}

// A new preflight object boss of `cls` that keeps the identifier; nil when the host cannot make one.
InterfacePtr<IPreflightObject> NewObjectBoss(ClassID cls, const PreflightObjectID& object) {
  InterfacePtr<IPreflightObject> boss(CreateObject2<IPreflightObject>(cls));
  // The identifier has to be on the boss before any InitInfo call, because the InitFromObjectID
  // methods decode the identifier that the boss keeps.
  if (boss) boss->SetObjectID(object);
  return boss;
}

// Lets one info interface of a new boss decode the boss's identifier into its own fields. A boss
// without that interface is left as it is, so call this only after NewObjectBoss has stored the
// identifier.
template <class Info>
void InitInfo(const IPreflightObject* boss) {
  InterfacePtr<Info> info(boss, Info::kDefaultIID);
  if (info) info->InitFromObjectID();
}

// Content classes that ShowPageItem does not select or scroll to themselves; it goes up to their
// hierarchy parent instead. A class added here can only be shown when its items have a parent.
bool IsContentItemShownThroughFrame(ClassID cls) {
  return cls == kContentItemClass611 || cls == kContentItemClass551 || cls == kImageItemBoss ||
         cls == kPDFItemBoss || cls == kEPSItemBoss;
}

// The non-printing filter of the process options: everything passes when non-printing objects are
// checked; otherwise an item the host's test calls non-printing is left out.
bool PassesNonPrintingFilter(IPreflightExpansionHelper* helper, IQRUnknown* item) {
  InterfacePtr<IPreflightOptions> options(helper->QueryProcessOptions());
  // Missing options count as non-printing objects not being checked, so the item still goes
  // through the host's test below.
  if (options && options->GetOptionNp()) return true;
  InterfacePtr<IItemAttributes> attributes(item, kItemAttributesIID);
  // The filter drops an item only on a definite answer: an item without attributes, or a host
  // without the test utility, lets it pass.
  if (!attributes) return true;
  InterfacePtr<INonPrintUtils> nonPrint(UtilsBoss::QueryUtils<INonPrintUtils>());
  if (!nonPrint) return true;
  int32 nonPrinting = 0;
  nonPrint->TestNonPrinting(&nonPrinting, attributes);
  return nonPrinting == 0;
}

}  // namespace

// ---- NativeObjectHandler ---------------------------------------------------------------------------

NativeObjectHandler::NativeObjectHandler(ClassID type, WideString name)
    : fType(type), fName(std::move(name)) {}

NativeObjectHandler::~NativeObjectHandler() = default;

void NativeObjectHandler::GetTypeName(WideString* out) const {
  if (out) *out = fName;
}

bool NativeObjectHandler::IsInTypeHierarchy() const {
  const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(fType);
  // A type without a row in the type table counts as part of the hierarchy; only a row can take it
  // out. IsInVisitHierarchy follows the same rule with its own flag.
  return !row || row->inTypeHierarchy;
}

bool NativeObjectHandler::IsInVisitHierarchy() const {
  const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(fType);
  return !row || row->inVisitHierarchy;
}

// The base answer for types that have nothing to show. A handler whose objects can be brought into
// view has to override both this and ShowObject.
bool NativeObjectHandler::CanShowObject(const PreflightObjectID&) const { return false; }

bool NativeObjectHandler::ShowObject(const PreflightObjectID&) const { return false; }

// Copies the type table's children in table order. The assignment replaces whatever the caller's
// list held, so results of several types do not pile up in one list.
void NativeObjectHandler::GetChildTypes(std::vector<ClassID>* out) const {
  if (!out) return;
  const std::span<const ClassID> children = objecttypes::GetChildTypes(fType);
  out->assign(children.begin(), children.end());
}

void NativeObjectHandler::GetParentTypes(std::vector<ClassID>* out) const {
  // No parents by default, but the list is still cleared so that the caller never reads entries
  // from an earlier call.
  if (out) out->clear();
}

void NativeObjectHandler::GetVisitChildTypes(std::vector<ClassID>* out) const {
  if (!out) return;
  const std::span<const ClassID> children = objecttypes::GetVisitChildTypes(fType);
  out->assign(children.begin(), children.end());
}

void NativeObjectHandler::IterateChildren(IPreflightExpansionHelper*) const {}

bool NativeObjectHandler::IsValid(const PreflightObjectID&) const { return true; }

IPreflightObject* NativeObjectHandler::CreatePreflightObject(const PreflightObjectID&) const {
  return nullptr;
}

// Builds the leading part of the identifier strings from the numeric class: class 500 gives
// "OCL500". GetObjectIDString calls it before appending its own fields, and the text handlers
// override it with a fixed prefix.
void NativeObjectHandler::GetClassString(QRString* out, const PreflightObjectID& object) const {
  if (!out) return;
  *out = QRString("OCL");
  out->AppendNumber(int64(object.GetClassID().Get()));
}

// ---- NativeObjectHandler_UIDBased ------------------------------------------------------------------

void NativeObjectHandler_UIDBased::GetObjectIDString(QRString* out, const PreflightObjectID& object) const {
  if (!out) return;
  GetClassString(out, object);
  out->Append(":");
  out->AppendNumber(int64(objectinstance::ReadUID(object).Get()));
}

// The text is emptied first, so each early return below means "on no page". Objects whose document
// is unknown, or that have no hierarchy interface, end that way; the rest are named by
// GetPageStringOfHierarchy.
void NativeObjectHandler_UIDBased::GetObjectPageString(QRString* out, const PreflightObjectID& object) const {
  if (!out) return;
  *out = QRString();
  const UIDRef ref = ResolveUIDRef(object);
  if (!ref.GetDataBase()) return;
  InterfacePtr<IRelatedObjects> hierarchy = Instantiate<IRelatedObjects>(ref, kRelatedObjectsIID);
  if (!hierarchy) return;
  GetPageStringOfHierarchy(out, ref);
}

bool NativeObjectHandler_UIDBased::IsValid(const PreflightObjectID& object) const {
  IDataBase* db = nativeobjectmodel::DataBaseOfDocument(object.GetDocumentID());
  // A document the manager no longer knows cannot say; its objects stay until it is dropped.
  if (!db) return true;
  // Only the UID is tested here, not whether the object behind it still has the class the
  // identifier names.
  return db->IsValidUID(objectinstance::ReadUID(object));
}

IPreflightObject* NativeObjectHandler_UIDBased::CreatePreflightObject(const PreflightObjectID& object) const {
  const UIDRef ref = ResolveUIDRef(object);
  // Tested before a boss is made, since ResolveUIDRef only pairs the database with the UID and
  // does not check that the UID exists. The database test must come first because the last test
  // calls through it.
  if (!ref.GetDataBase() || ref.GetUID() == kInvalidUID || !ref.GetDataBase()->IsValidUID(ref.GetUID()))
    return nullptr;
  InterfacePtr<IPreflightObject> boss = NewObjectBoss(kPreflightUIDObjectBoss, object);
  if (!boss) return nullptr;
  boss->SetUIDRef(ref);
  // Hands the reference to the caller; returning the plain pointer would let the InterfacePtr
  // release the boss on the way out.
  return boss.forget();
}

// Offers one child to the helper as a page item. A child without the page item interface, or one
// the non-printing filter rejects, is skipped silently and the walk goes on with its siblings.
void NativeObjectHandler_UIDBased::VisitPageItem(IPreflightExpansionHelper* helper, IQRUnknown* child) const {
  if (!helper || !child) return;
  InterfacePtr<IPageItem> item(child, kPageItemIID);
  if (!item || !PassesNonPrintingFilter(helper, child)) return;
  helper->AddChild(MakeChildID(kOTPageItem, helper, ::GetUID(child)), false);
}

// Walks the direct children of the helper's current object in hierarchy order, without descending
// further. Each child goes through VisitPageItem, which decides whether it is offered.
void NativeObjectHandler_UIDBased::VisitHierarchyChildren(IPreflightExpansionHelper* helper) const {
  if (!helper) return;
  InterfacePtr<IRelatedObjects> hierarchy =
      Instantiate<IRelatedObjects>(CurrentObjectRef(helper), kRelatedObjectsIID);
  if (!hierarchy) return;
  const int32 count = hierarchy->GetChildCount();
  for (int32 i = 0; i < count; ++i) {
    InterfacePtr<IQRUnknown> child(hierarchy->QueryChild(i, kRelatedObjectsIID));
    if (child) VisitPageItem(helper, child);
  }
}

void NativeObjectHandler_UIDBased::GetPageStringOfHierarchy(QRString* out, const UIDRef& node) {
  if (!out) return;
  *out = QRString();
  InterfacePtr<ILayoutUtils> layout(UtilsBoss::QueryUtils<ILayoutUtils>());
  InterfacePtr<IPreflightUtils> hub = nativeobjectmodel::QueryHub();
  if (!layout || !hub || !node.GetDataBase()) return;
  const UID owner = layout->GetOwnerPageUID(node, 1);
  if (owner == kInvalidUID) return;
  const UIDRef ownerRef(node.GetDataBase(), owner);
  // The spread is asked first: in this host a spread is drawn like a page item too, but an owner
  // that is a spread means the object lies on no page, and is named by the spread's pages.
  if (InterfacePtr<ISpread> spread = Instantiate<ISpread>(ownerRef, kSpreadIID)) {
    *out = hub->GetPageListName(spread);
    // Leaving here keeps the spread's page list name: a spread also answers to the page item
    // interface, so the lookup below would overwrite it.
    return;
  }
  if (InterfacePtr<IPageItem> page = Instantiate<IPageItem>(ownerRef, kPageItemIID))
    *out = hub->GetPageName(page);
}

// Tests or performs the showing of a page item. With ShowMode::kTest it runs the same checks but
// neither selects nor scrolls, so the test and the real call agree on which items qualify.
bool NativeObjectHandler_UIDBased::ShowPageItem(const UIDRef& item, ShowMode mode) {
  if (!item.GetDataBase() || item.GetUID() == kInvalidUID) return false;
  InterfacePtr<IPageItem> pageItem = Instantiate<IPageItem>(item, kPageItemIID);
  if (!pageItem) return false;
  // Content is shown through its container. For an image 500 inside frame 400, the call for 500
  // repeats itself for 400 with the same mode; were 400 a content class too, it would climb again.
  // Without a parent the answer is false.
  if (IsContentItemShownThroughFrame(::GetClass(pageItem))) {
    InterfacePtr<IRelatedObjects> hierarchy(pageItem, kRelatedObjectsIID);
    const UID parent = hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
    if (parent == kInvalidUID) return false;
    return ShowPageItem(UIDRef(item.GetDataBase(), parent), mode);
  }
  if (mode == ShowMode::kTest) return true;
  // Selected through the host's selection utilities, then brought into view; the answer is whether
  // it was shown.
  InterfacePtr<IItemSelectionUtils> selection(static_cast<IItemSelectionUtils*>(UtilsBoss::QueryUtils(IItemSelectionUtils::kDefaultIID)));
  // Selecting is optional: without the selection utility the item is still scrolled into view, and
  // the result depends on the scrolling alone.
  if (selection) selection->SelectItem(item);
  InterfacePtr<IPreflightUtils> hub = nativeobjectmodel::QueryHub();
  return hub && hub->ScrollItemIntoView(item);
}

// Pairs the UID in the identifier with the database of its document number. An unknown document
// gives a nil database, which callers must test before using the reference.
UIDRef NativeObjectHandler_UIDBased::ResolveUIDRef(const PreflightObjectID& object) {
  IDataBase* db = nativeobjectmodel::DataBaseOfDocument(object.GetDocumentID());
  if (!db) return UIDRef(nullptr, kInvalidUID);
  return UIDRef(db, objectinstance::ReadUID(object));
}

// A child lies in the same document as the object being expanded, so it takes over that object's
// document number; without a current object the number is 0.
PreflightObjectID NativeObjectHandler_UIDBased::MakeChildID(ClassID type, IPreflightExpansionHelper* helper,
                                                            UID child) {
  const PreflightObjectID* current = helper ? helper->GetCurrentObjectID() : nullptr;
  return objectinstance::MakeUIDObjectID(type, current ? current->GetDocumentID() : 0, child);
}

UIDRef NativeObjectHandler_UIDBased::CurrentObjectRef(IPreflightExpansionHelper* helper) {
  // The pointer is borrowed from the helper, so it is deliberately not put in an InterfacePtr,
  // which would release a reference not owned here.
  IPreflightObject* object = helper ? helper->GetCurrentObjectBoss() : nullptr;
  return object ? object->GetUIDRef() : UIDRef();
}

// ---- NativeObjectHandler_TextBase ------------------------------------------------------------------

void NativeObjectHandler_TextBase::GetClassString(QRString* out, const PreflightObjectID&) const {
  if (out) *out = QRString("TXT");
}

// Names a text object by story and start index, read from a temporary boss that decodes the
// identifier. Story 310 and start 25 give "TXT:310:25". Without the info interface the invalid UID
// and 0 fill the fields, so the string keeps its three parts.
void NativeObjectHandler_TextBase::GetObjectIDString(QRString* out, const PreflightObjectID& object) const {
  if (!out) return;
  GetClassString(out, object);
  InterfacePtr<IPreflightObject> boss(CreatePreflightObject(object));
  InterfacePtr<IPreflightTextRangeInfo> info(boss, kPreflightTextRangeInfoIID);
  out->Append(":");
  out->AppendNumber(int64(info ? info->GetStoryRef().GetUID().Get() : kInvalidUID.Get()));
  out->Append(":");
  out->AppendNumber(int64(info ? info->GetStartIndex() : 0));
}

void NativeObjectHandler_TextBase::GetObjectPageString(QRString* out, const PreflightObjectID&) const {
  if (out) *out = QRString();
}

bool NativeObjectHandler_TextBase::CanShowObject(const PreflightObjectID&) const { return true; }

IPreflightObject* NativeObjectHandler_TextBase::CreatePreflightObject(const PreflightObjectID& object) const {
  const ClassID type = object.GetClassID();
  // Runs and adornments share a boss class of their own. Both get the wax info and the text range
  // info, an adornment also the adornment info; plain ranges and characters get the text range
  // info alone.
  const bool isRun = type == kOTWaxRun || type == kOTWaxRunAdornment;
  InterfacePtr<IPreflightObject> boss =
      NewObjectBoss(isRun ? kPreflightWaxObjectBoss : kPreflightTextRangeObjectBoss, object);
  if (!boss) return nullptr;
  if (isRun) InitInfo<IPreflightWaxInfo>(boss);
  InitInfo<IPreflightTextRangeInfo>(boss);
  if (type == kOTWaxRunAdornment) InitInfo<IPreflightWaxAdornmentInfo>(boss);
  return boss.forget();
}

// ---- NativeObjectHandler_TableCellBase -------------------------------------------------------------

void NativeObjectHandler_TableCellBase::GetObjectIDString(QRString* out,
                                                          const PreflightObjectID& object) const {
  if (!out) return;
  GetClassString(out, object);
  InterfacePtr<IPreflightObject> boss(CreatePreflightObject(object));
  InterfacePtr<IPreflightTableCellInfo> info(boss, kPreflightTableCellInfoIID);
  const GridArea area = info ? info->GetCellArea() : GridArea();
  out->Append(":");
  out->AppendNumber(int64(info ? info->GetTableRef().GetUID().Get() : kInvalidUID.Get()));
  // The order is left, top, right, bottom. Table 200 with left 0, top 1, right 2 and bottom 3
  // appends ":200:0:1:2:3" after the class string.
  for (int32 coordinate : {area.leftCol, area.topRow, area.rightCol, area.bottomRow}) {
    out->Append(":");
    out->AppendNumber(int64(coordinate));
  }
}

void NativeObjectHandler_TableCellBase::GetObjectPageString(QRString* out, const PreflightObjectID&) const {
  if (out) *out = QRString();
}

IPreflightObject* NativeObjectHandler_TableCellBase::CreatePreflightObject(
    const PreflightObjectID& object) const {
  InterfacePtr<IPreflightObject> boss = NewObjectBoss(kPreflightTableCellObjectBoss, object);
  if (!boss) return nullptr;
  InitInfo<IPreflightTableCellInfo>(boss);
  return boss.forget();
}

// ---- NativeObjectHandler_FromTypeTable ------------------------------------------------------------

template <class Base>
void NativeObjectHandler_FromTypeTable<Base>::GetObjectDescription(QRString* out, IPreflightObject*) const {
  if (!out) return;
  // The description depends on the type alone; the object passed in is ignored. A row with a
  // description key sets that key, and otherwise the handler's own name is used.
  const objecttypes::ObjectTypeInfo* row = objecttypes::FindObjectType(this->GetType());
  if (row && !row->descriptionKey.empty()) {
    out->SetKey(row->descriptionKey);
    return;
  }
  *out = QRString(this->Name());
}

// The template's member is defined in this source file, so other sources can link only against the
// bases instantiated here. A handler built on another base needs its own line.
template class NativeObjectHandler_FromTypeTable<NativeObjectHandler_UIDBased>;
template class NativeObjectHandler_FromTypeTable<NativeObjectHandler_StyleListBase>;
template class NativeObjectHandler_FromTypeTable<NativeObjectHandler_TextBase>;
template class NativeObjectHandler_FromTypeTable<NativeObjectHandler_TableCellBase>;
