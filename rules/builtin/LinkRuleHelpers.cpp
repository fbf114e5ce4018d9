// The link walk and the reporting shared by the missing-or-modified and the inaccessible-URL rules.
#include "rules/builtin/LinkRuleHelpers.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IFrameText.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/ILinkUtils.h"
#include "host/IPageItem.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace preflight::builtin {

namespace {

// Reads one link's facts; false when the UID names no link or its resource cannot be read.
bool ReadLinkFacts(const UIDRef& link, LinkFacts* out) {
  InterfacePtr<ILink> face(static_cast<ILink*>(link.Instantiate(kLinkIID)));
  if (!face) return false;
  // The resource is known only by a UID, which has meaning within one database, so it is
  // instantiated from the link's own database.
  const UID resourceUID = face->GetResourceUID();
  if (resourceUID == kInvalidUID) return false;
  InterfacePtr<ILinkResource> resource(
      static_cast<ILinkResource*>(UIDRef(link.GetDataBase(), resourceUID).Instantiate(kLinkResourceIID)));
  if (!resource) return false;
  // The output is written only after both the link and its resource were obtained, so a false
  // return leaves `*out` as the caller passed it.
  out->accessKind = int32(resource->GetAccessKind());
  out->state = int32(resource->GetState());
  out->status = int32(face->GetStatus());
  out->name = resource->GetName(kTrue);
  out->children = face->GetChildLinks();
  return true;
}

// The records with the first record of each host item only. A placed document is both a graphic and
// a linked item of this host, so the rule visits one item through two facets that walk the same link;
// the item is reported once, through the facet visited first.
InterfacePtr<IPreflightResultRecordTable> DropRepeatedItemRecords(
    IPreflightAggregatedResultsUtils* utils, const IPreflightResultRecordTable* records) {
  InterfacePtr<IPreflightResultRecordTable> kept(utils->CreateResultRecordTable());
  if (!kept) return {};
  std::set<std::pair<uint32, uint32>> items;
  for (int32 i = 0; i < records->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(records->QueryRecord(i));
    if (!record) continue;
    const PreflightObjectID& object = record->GetObjectID();
    // A UID is unique only within its document, so the key pairs it with the document ID. With
    // records for (1, 210), (1, 210) and (2, 210), the second insert fails and its record is
    // skipped, while the third is kept.
    if (!items.insert({object.GetDocumentID(), objectinstance::ReadUID(object).Get()}).second) continue;
    kept->AddRecord(record.get());
  }
  return kept;
}

}  // namespace

UIDRef FindLinkOfVisitedItem(IPreflightVisitInfo* visit) {
  if (!visit) return {};
  InterfacePtr<IPreflightObject> object(visit->QueryObject());
  const UIDRef item = ObjectUIDRef(object.get());
  if (!item.GetDataBase()) return {};
  InterfacePtr<IPageItem> pageItem(static_cast<IPageItem*>(item.Instantiate(kPageItemIID)));
  if (!pageItem) return {};
  InterfacePtr<ILinkUtils> links(UtilsBoss::QueryUtils<ILinkUtils>());
  if (!links) return {};
  const UIDRef link = links->FindLink(item);
  if (!link.GetDataBase() || link.GetUID() == kInvalidUID) return {};
  // This interface is fetched only to prove that the link can be opened as a link; WalkLinks
  // instantiates it again for itself. Since each failure returns an empty reference, callers need
  // to test only the database of the result.
  InterfacePtr<ILink> face(static_cast<ILink*>(link.Instantiate(kLinkIID)));
  if (!face) return {};
  return link;
}

QRString LinkNameText(const WideString& resourceName) {
  if (resourceName.empty()) return QRString("[Unknown]");
  QRString text("'");
  text.AppendW(resourceName);
  text.Append("'");
  return text;
}

// The parent's name goes in front of its own path. For a child of 'b.pdf', itself placed in
// 'a.pdf', the result is "'b.pdf', 'a.pdf'"; for a child of the first link the parent path is
// empty and no comma is added.
QRString ChildLinkPath(const QRString& parentName, const QRString& parentPath) {
  QRString path = parentName;
  if (!parentPath.IsEmpty()) {
    path.Append(", ");
    path.Append(parentPath);
  }
  path.SetTranslatable(false);
  return path;
}

void WalkLinks(const UIDRef& link, const SeeLink& see) {
  struct Pending {
    UID uid;
    QRString path;
    int32 depth;
  };
  IDataBase* db = link.GetDataBase();
  // Calling an empty std::function throws, so a missing callback ends the walk here.
  if (!db || !see) return;
  // Child links are plain UIDs resolved in this one database, so the UID alone is enough as a key.
  std::set<UID> seen;
  // An explicit stack keeps a deep chain off the call stack; children are pushed last first so that
  // they are taken in their list's order.
  std::vector<Pending> stack;
  stack.push_back({link.GetUID(), QRString(std::u16string()), 0});
  while (!stack.empty()) {
    // The entry is moved out before the pop destroys it, and a reference would not survive the
    // pushes below.
    Pending at = std::move(stack.back());
    stack.pop_back();
    // Links are marked when taken, not when pushed, so one listed under two parents may wait on
    // the stack twice. The second is dropped here, and the callback gets the path through the
    // parent reached first.
    if (at.uid == kInvalidUID || !seen.insert(at.uid).second) continue;
    LinkFacts facts;
    if (!ReadLinkFacts(UIDRef(db, at.uid), &facts)) continue;
    // The callback runs before the depth test, so a link at depth 64 is still seen but its
    // children are not pushed.
    if (see(facts, at.path) == Descend::kNo || at.depth >= kMaxLinkDepth) continue;
    if (facts.children.Length() == 0) continue;
    const QRString childPath = ChildLinkPath(LinkNameText(facts.name), at.path);
    // For children 10, 11, 12 the pushes run 12, 11, 10, so 10 is popped next, and everything
    // below it is handled before 11.
    for (int32 i = facts.children.Length() - 1; i >= 0; --i)
      stack.push_back({facts.children.At(i), childPath, at.depth + 1});
  }
}

InterfacePtr<IPreflightResultRecordTable> ReduceLinkedTextFrameRecords(
    const IPreflightResultRecordTable* records) {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !records) return {};
  InterfacePtr<IPreflightResultRecordTable> reduced(utils->CreateResultRecordTable());
  if (!reduced) return {};
  // Holds the best frame record so far for each story, with its frame index. These records can be
  // added only after the loop, because a later record may show an earlier frame.
  std::map<uint32, std::pair<InterfacePtr<IPreflightResultRecord>, int32>> byStory;
  for (int32 i = 0; i < records->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(records->QueryRecord(i));
    if (!record) continue;
    if (record->GetObjectID().GetClassID() != kOTTextFrameWithLink) {
      reduced->AddRecord(record.get());
      continue;
    }
    const UIDRef frame = ObjectUIDRef(record->GetObjectID());
    InterfacePtr<IFrameText> text(
        frame.GetDataBase() ? static_cast<IFrameText*>(frame.Instantiate(kFrameTextIID)) : nullptr);
    if (!text) continue;
    const UID story = text->GetTextModelUID();
    if (story == kInvalidUID) continue;
    const int32 rank = text->GetFrameIndex();
    auto it = byStory.find(story.Get());
    // Ties keep the record met first.
    if (it != byStory.end() && it->second.second <= rank) continue;
    byStory[story.Get()] = {record, rank};
  }
  // The map is sorted by key, so these records come out by ascending story UID, not in table
  // order.
  for (auto& [story, entry] : byStory) reduced->AddRecord(entry.first.get());
  return reduced;
}

void AggregateLinkCase(const IPreflightResultRecordTable* records, ClassID code, const WideString& ruleID,
                       const QRString& criteria, const QRString& problem, const QRString& fix,
                       IPreflightAggregatedResults* tree, uint32 parent, uint32* criteriaNode) {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !records || !tree || !criteriaNode) return;
  InterfacePtr<IPreflightResultRecordTable> picked(utils->FilterResultsByValue(records, code, false));
  // Leaving before the node is made keeps a case without records from producing an empty criteria
  // heading.
  if (!picked || picked->GetCount() == 0) return;
  // The node ID lives in the caller's variable, so cases that pass the same variable share one
  // node, made by the first case with records. If adding fails it stays 0, and the next case tries
  // again.
  if (*criteriaNode == 0) *criteriaNode = utils->AddCriteriaNode(tree, parent, criteria, ruleID);
  if (*criteriaNode == 0) return;
  // Repeated items go before the frames are reduced, and the order matters: an item recorded first
  // as a graphic and then as a text frame keeps only its graphic record, which the story reduction
  // passes through untouched.
  InterfacePtr<IPreflightResultRecordTable> once = DropRepeatedItemRecords(utils.get(), picked.get());
  if (!once) return;
  InterfacePtr<IPreflightResultRecordTable> reduced = ReduceLinkedTextFrameRecords(once.get());
  if (!reduced) return;
  for (int32 i = 0; i < reduced->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(reduced->QueryRecord(i));
    if (!record) continue;
    InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(record->GetObjectID()));
    InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
    if (!data) continue;
    data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), problem);
    data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), fix);
    utils->AttachNode(tree, *criteriaNode, node.get());
  }
}

}  // namespace preflight::builtin
