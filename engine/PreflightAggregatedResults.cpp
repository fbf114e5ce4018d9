// The aggregated-results tree: node records in one array, sibling chains sorted lazily in the natural
// order of the nodes' display names.
#include "engine/PreflightAggregatedResults.h"

#include <algorithm>
#include <vector>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace preflight {

namespace {
// Keeps a tree of result nodes whose siblings are read in the natural order of their display
// names. AddNode puts a child at the front of its parent's chain and marks the parent unsorted;
// the methods that depend on order call SortChildren first, so a batch of additions costs one
// sort. Nodes refer to each other by ID, an offset into one array, so links survive the array's
// growth. Clear makes the root and restarts the numbering, so IDs kept from before it must be
// dropped.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

// Finds the first differing position and looks further only when both texts have a digit there.
// "RC:9:x" against "RC:10:x" differs at 3 with d = 1, but at 4 only the second text goes on with a
// digit, so the answer is -1.
int32 NaturalCompare(std::u16string_view a, std::u16string_view b) {
  const size_t m = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < m && a[i] == b[i]) ++i;
  if (i == m) {
    if (a.size() == b.size()) return 0;
    return a.size() > b.size() ? 1 : -1;
  }
  const char16_t ca = a[i];
  const char16_t cb = b[i];
  const bool da = IsDigit(ca);
  const bool db = IsDigit(cb);
  if (!da && !db) return ca > cb ? 1 : -1;
  if (da != db) {
    // The character before i is the same in both texts, so testing it in `a` is enough. "a12"
    // against "a1b" parts inside a number and gives 1; "a1" against "ab" parts where a number
    // starts and gives -1.
    const bool insideNumber = i > 0 && IsDigit(a[i - 1]);
    // Where a number starts, digits come first; inside one, the text that goes on with a digit has
    // the longer number.
    if (!insideNumber) return da ? -1 : 1;
    return da ? 1 : -1;
  }
  // Both numbers differ here: the longer number is greater, else the first differing digit decides.
  const int32 d = ca > cb ? 1 : -1;
  for (size_t j = i + 1; j < m; ++j) {
    const bool ja = IsDigit(a[j]);
    const bool jb = IsDigit(b[j]);
    if (!ja) return jb ? -1 : d;
    if (!jb) return 1;
  }
  // The shorter text ended while both were still in digits, so only the next character of the
  // longer one can lengthen a number: "8" against "10" gives -1 although d is 1.
  if (a.size() == b.size()) return d;
  if (a.size() > b.size()) return IsDigit(a[m]) ? 1 : d;
  return IsDigit(b[m]) ? -1 : d;
}

}  // namespace preflight

namespace {

constexpr uint32 kBaseID = 1;

class PreflightAggregatedResults : public CQRUnknown<IPreflightAggregatedResults> {
 public:
  explicit PreflightAggregatedResults(IQRBoss* boss) : CQRUnknown(boss) { Clear(); }

  // The test against fBase comes first because the subtraction is unsigned: ID 0 would wrap to a
  // huge index. The public methods pass through this check, directly or through one another,
  // before they use At on a caller's ID.
  bool IsValidNode(uint32 node) const override {
    return node >= fBase && node - fBase < fNodes.size() && !fNodes[node - fBase].removed;
  }
  uint32 GetRootNode() const override { return fBase; }

  void Clear() override {
    fNodes.clear();
    fBase = kBaseID;
    InterfacePtr<IPreflightResultNodeInfo> root;
    // Without the utilities the root still gets its slot, with a nil object, so GetRootNode names
    // a valid node after Clear.
    if (InterfacePtr<IPreflightAggregatedResultsUtils> utils(
            UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
        utils)
      root.reset(utils->CreateNamedNode(QRString(), WideString()));
    fNodes.push_back(Node{std::move(root)});
  }

  // Answers 0 for an invalid parent. RemoveNode never shrinks the array, so no ID is handed out
  // twice between two calls of Clear.
  uint32 AddNode(uint32 parent, IPreflightResultNodeInfo* object) override {
    if (!IsValidNode(parent)) return 0;
    const uint32 id = fBase + uint32(fNodes.size());
    Node added{InterfacePtr<IPreflightResultNodeInfo>::Share(object)};
    added.parent = parent;
    Node& p = At(parent);
    // Linking in at the front needs no walk; siblings with equal names therefore read newest first
    // after the stable sort.
    added.nextSibling = p.firstChild;
    fNodes.push_back(std::move(added));
    // `p` may have moved with the array's growth.
    Node& owner = At(parent);
    owner.firstChild = id;
    if (owner.lastChild == 0) owner.lastChild = id;
    ++owner.childCount;
    owner.needsSort = true;
    return id;
  }

  // Removes the subtree from the leaves up and keeps the slots. Removing the root leaves no valid
  // parent, so AddNode answers 0 until Clear.
  void RemoveNode(uint32 node) override {
    if (!IsValidNode(node)) return;
    while (At(node).firstChild != 0) RemoveNode(At(node).firstChild);
    Node& n = At(node);
    if (n.parent != 0) {
      Node& p = At(n.parent);
      uint32 previous = 0;
      for (uint32 c = p.firstChild; c != 0 && c != node; c = At(c).nextSibling) previous = c;
      if (previous == 0)
        p.firstChild = n.nextSibling;
      else
        At(previous).nextSibling = n.nextSibling;
      // Becomes 0 when the only child goes, which AddNode relies on to set lastChild afresh.
      if (p.lastChild == node) p.lastChild = previous;
      --p.childCount;
    }
    n.parent = 0;
    n.nextSibling = 0;
    n.object.reset();
    n.removed = true;
  }

  uint32 GetParent(uint32 node) const override { return IsValidNode(node) ? At(node).parent : 0; }
  uint32 GetChildCount(uint32 node) const override { return IsValidNode(node) ? At(node).childCount : 0; }

  uint32 GetFirstChild(uint32 node) override {
    if (!IsValidNode(node)) return 0;
    SortChildren(node);
    return At(node).firstChild;
  }
  // Sorts again when a sibling was added since the last read, so a walk misses an added node that
  // sorts before the current one.
  uint32 GetNextSibling(uint32 node) override {
    if (!IsValidNode(node)) return 0;
    SortChildren(At(node).parent);
    return At(node).nextSibling;
  }

  uint32 GetChildIndex(uint32 parent, uint32 child) override {
    if (!IsValidNode(parent) || !IsValidNode(child) || At(child).parent != parent) return kNoChildIndex;
    SortChildren(parent);
    uint32 index = 0;
    for (uint32 c = At(parent).firstChild; c != 0; c = At(c).nextSibling, ++index)
      if (c == child) return index;
    return kNoChildIndex;
  }

  uint32 GetDepth(uint32 node) const override {
    uint32 depth = 0;
    // Parents always have lower IDs than their children, so the walk ends.
    for (uint32 p = GetParent(node); p != 0; p = GetParent(p)) ++depth;
    return depth;
  }

  IPreflightResultNodeInfo* QueryNodeObject(uint32 node) const override {
    if (!IsValidNode(node)) return nullptr;
    return InterfacePtr<IPreflightResultNodeInfo>(At(node).object).forget();
  }

  // Lists each child before its own descendants and appends to `out` without clearing it. Kind 0
  // takes every child; a child of another kind is not counted, but a recursive call still descends
  // into it. With a nil `out` it only counts.
  uint32 CollectChildren(uint32 node, uint32 kind, bool recursive, ZorpVector<uint32>* out) override {
    if (!IsValidNode(node)) return 0;
    SortChildren(node);
    uint32 count = 0;
    for (uint32 c = At(node).firstChild; c != 0; c = At(c).nextSibling) {
      const Node& child = At(c);
      if (kind == 0 || (child.object && child.object->GetKind() == kind)) {
        ++count;
        if (out) out->push_back(c);
      }
      if (recursive) count += CollectChildren(c, kind, true, out);
    }
    return count;
  }

  // Only the structure is copied: both trees share the node objects. AddNode puts each node at the
  // front, so siblings with equal names come out in reverse.
  uint32 CopySubtree(uint32 targetParent, IPreflightAggregatedResults* source, uint32 sourceNode,
                     bool includeNode) override {
    if (!source || !source->IsValidNode(sourceNode)) return 0;
    // Read the whole source subtree first: a copy into the same tree (even into the subtree itself)
    // then never walks what it adds.
    std::vector<CopyEntry> entries;
    if (includeNode)
      entries.push_back(
          CopyEntry{InterfacePtr<IPreflightResultNodeInfo>(source->QueryNodeObject(sourceNode)), -1});
    ReadSubtree(source, sourceNode, includeNode ? 0 : -1, entries);
    std::vector<uint32> added(entries.size(), 0);
    uint32 count = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const int32 parentEntry = entries[i].parentEntry;
      // A parent stands before its children in `entries`, so its new ID is already known; where
      // adding it failed the ID is 0 and its whole branch is left out.
      const uint32 parent = parentEntry < 0 ? targetParent : added[size_t(parentEntry)];
      added[i] = parent != 0 ? AddNode(parent, entries[i].object) : 0;
      if (added[i] != 0) ++count;
    }
    return count;
  }

 private:
  struct Node {
    InterfacePtr<IPreflightResultNodeInfo> object;
    uint32 parent = 0;
    uint32 firstChild = 0;
    uint32 lastChild = 0;
    uint32 nextSibling = 0;
    uint32 childCount = 0;
    // Set by AddNode alone, so a display name that changes after a sort moves the node only once a
    // sibling is added.
    bool needsSort = false;
    bool removed = false;
  };
  struct CopyEntry {
    InterfacePtr<IPreflightResultNodeInfo> object;
    // Index of the entry to add it under; -1 for the target parent.
    int32 parentEntry;
  };

  Node& At(uint32 node) { return fNodes[node - fBase]; }
  const Node& At(uint32 node) const { return fNodes[node - fBase]; }

  static void ReadSubtree(IPreflightAggregatedResults* source, uint32 node, int32 parentEntry,
                          std::vector<CopyEntry>& entries) {
    for (uint32 c = source->GetFirstChild(node); c != 0; c = source->GetNextSibling(c)) {
      entries.push_back(
          CopyEntry{InterfacePtr<IPreflightResultNodeInfo>(source->QueryNodeObject(c)), parentEntry});
      ReadSubtree(source, c, int32(entries.size() - 1), entries);
    }
  }

  void SortChildren(uint32 node) {
    // GetNextSibling passes parent 0 for the root, which must be turned away before At.
    if (node == 0 || !At(node).needsSort) return;
    Node& n = At(node);
    n.needsSort = false;
    if (n.childCount < 2) return;
    struct Entry {
      std::u16string name;
      uint32 id;
    };
    std::vector<Entry> entries;
    entries.reserve(n.childCount);
    for (uint32 c = n.firstChild; c != 0 && entries.size() < n.childCount; c = At(c).nextSibling) {
      const Node& child = At(c);
      entries.push_back(Entry{child.object ? child.object->GetDisplayName().Units() : std::u16string(), c});
    }
    if (entries.size() < n.childCount) return;
    // A stable sort: it never relies on the comparison being a strict order, and equal names keep
    // their chain order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
      return preflight::NaturalCompare(x.name, y.name) < 0;
    });
    n.firstChild = entries.front().id;
    n.lastChild = entries.back().id;
    for (size_t i = 0; i < entries.size(); ++i)
      At(entries[i].id).nextSibling = i + 1 < entries.size() ? entries[i + 1].id : 0;
  }

  std::vector<Node> fNodes;
  uint32 fBase = kBaseID;
};

const preflight::FactoryRecord<PreflightAggregatedResults> gPreflightAggregatedResultsRecord{
    kPreflightAggregatedResultsImpl};

}  // namespace
