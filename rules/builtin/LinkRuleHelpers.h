// What the two link rules share: finding the link of a visited page item, walking a link and its
// child links, and reporting one case of their records with text frames of one story told once.
#pragma once

#include <functional>

#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/UID.h"
#include "host/WideString.h"

class IPreflightAggregatedResults;
class IPreflightResultRecordTable;
class IPreflightVisitInfo;

namespace preflight::builtin {

// The deepest chain of child links a walk follows below an item's own link. Placed files nest a few
// levels at most; a corrupt document may hold a chain of any length, which is not followed further.
inline constexpr int32 kMaxLinkDepth = 64;

// The link of the visited object: its reference when the object is a page item with a link that
// can be read; a nil database otherwise (the visit then ends).
UIDRef FindLinkOfVisitedItem(IPreflightVisitInfo* visit);

// A link's name as the reports give it: "'photo.png'", or "[Unknown]" when its resource has no name.
QRString LinkNameText(const WideString& resourceName);
// The ancestor path of a child of a link whose own name text and path are given: nearest first.
QRString ChildLinkPath(const QRString& parentName, const QRString& parentPath);

// What the walk tells of one link. `accessKind` and `state` come from the link's resource; `status`
// from the link itself.
struct LinkFacts {
  int32 accessKind = 0;
  int32 state = 0;
  int32 status = 0;
  WideString name;
  UIDList children;
};

// Whether to look below a link the walk has just seen.
enum class Descend { kNo, kYes };

// Walks the link and its child links depth first, each list in its order, calling `see` with each
// link's facts and its ancestor path (empty for the link itself). A link whose resource cannot be
// read ends that branch. Each link is seen at most once and no deeper than kMaxLinkDepth below the
// first, so a corrupt document whose links form a cycle or an endless chain ends the walk quietly.
using SeeLink = std::function<Descend(const LinkFacts& facts, const QRString& path)>;
void WalkLinks(const UIDRef& link, const SeeLink& see);

// The records of the table with the given code, reported under one criteria node (made under
// `parent` when `criteriaNode` is still 0) with the problem and fix texts. An item visited through
// several of its facets is reported once, through the first record. Records of linked text frames
// that show the same story are reported once, through the frame that comes first in the story; a
// frame whose story cannot be reached is left out.
void AggregateLinkCase(const IPreflightResultRecordTable* records, ClassID code, const WideString& ruleID,
                       const QRString& criteria, const QRString& problem, const QRString& fix,
                       IPreflightAggregatedResults* tree, uint32 parent, uint32* criteriaNode);

// The records of linked text frames reduced as above, the others first and in their order.
InterfacePtr<IPreflightResultRecordTable> ReduceLinkedTextFrameRecords(
    const IPreflightResultRecordTable* records);

}  // namespace preflight::builtin
