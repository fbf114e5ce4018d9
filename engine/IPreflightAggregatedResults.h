// The aggregated results of a preflight run: a tree with one root, a node per rule category, a node
// per rule under it and a node per object with a problem under that. Each node holds a reference to a
// result node (IPreflightResultNodeInfo); the tree itself keeps no texts.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "host/ZorpVector.h"

class IPreflightResultNodeInfo;

constexpr ClassID kPreflightAggregatedResultsBoss{80447};

// Node IDs count from 1 in the order of creation and are never reused before Clear; 0 is no node.
// Every operation answers its neutral value (0, nil, nothing, kNoChildIndex) for an ID that is not
// valid, and a removed node never becomes valid again. Siblings stand in the natural order of their
// display names, sorted when somebody walks them (GetFirstChild, GetNextSibling, GetChildIndex,
// CollectChildren); GetChildCount and GetParent never sort.
class IPreflightAggregatedResults : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80452};
  static constexpr uint32 kNoChildIndex = 0xFFFFFFFF;

  virtual bool IsValidNode(uint32 node) const = 0;
  virtual uint32 GetRootNode() const = 0;
  // Releases every node and makes a fresh root (an empty named node); the tree is made this way.
  virtual void Clear() = 0;
  // Links the node (a reference of the tree's own; nil is kept as nil) as the parent's first child
  // and answers its ID; 0 when the parent is not valid.
  virtual uint32 AddNode(uint32 parent, IPreflightResultNodeInfo* node) = 0;
  // Removes the node and its whole subtree; the order of the remaining siblings is kept.
  virtual void RemoveNode(uint32 node) = 0;
  virtual uint32 GetParent(uint32 node) const = 0;
  virtual uint32 GetChildCount(uint32 node) const = 0;
  virtual uint32 GetFirstChild(uint32 node) = 0;
  virtual uint32 GetNextSibling(uint32 node) = 0;
  // The child's position among the parent's children from 0; kNoChildIndex when it is not one.
  virtual uint32 GetChildIndex(uint32 parent, uint32 child) = 0;
  // 0 for the root and for IDs that are not valid.
  virtual uint32 GetDepth(uint32 node) const = 0;
  // The node's result node with a reference for the caller; nil when not valid or empty.
  virtual IPreflightResultNodeInfo* QueryNodeObject(uint32 node) const = 0;
  // Counts the children whose kind is `kind` (0: every child) and appends them to `out` when given;
  // recursive: the whole subtree in pre-order.
  virtual uint32 CollectChildren(uint32 node, uint32 kind, bool recursive, ZorpVector<uint32>* out) = 0;
  // Adds the subtree of the source's node under `targetParent` (with the node itself when
  // `includeNode`), sharing the result-node objects; answers the number of nodes added. The source
  // subtree is read whole before anything is added, so a tree may copy into itself.
  virtual uint32 CopySubtree(uint32 targetParent, IPreflightAggregatedResults* source, uint32 sourceNode,
                             bool includeNode) = 0;
};
constexpr IID kPreflightAggregatedResultsIID = IPreflightAggregatedResults::kDefaultIID;
