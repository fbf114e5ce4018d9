// Walking up an artwork tree.
#include "objectmodel/artwork/ArtworkContextWalk.h"

namespace artwork {
namespace {

// Parents lie before their children in the buffer; a walk that does not go down is a broken link,
// and stops rather than loop.
uint32 Up(const ArtworkTree& tree, uint32 index) {
  const uint32 parent = tree.GetParent(index);
  return parent < index ? parent : 0;
}

}  // namespace

uint32 CountMatches(const ArtworkTree& tree, uint32 start, const NodeMatch& match, bool stopAtFirst) {
  uint32 count = 0;
  for (uint32 i = start; i != 0; i = Up(tree, i)) {
    if (!match(tree, i)) continue;
    ++count;
    if (stopAtFirst) break;
  }
  return count;
}

uint32 FindNthMatch(const ArtworkTree& tree, uint32 start, const NodeMatch& match, uint32 n) {
  uint32 count = 0;
  for (uint32 i = start; i != 0; i = Up(tree, i))
    if (match(tree, i) && ++count == n + 1) return i;
  return 0;
}

bool IsAnyContext(const ArtworkTree& tree, uint32 index) { return IsContextKind(tree.GetKind(index)); }

bool IsKind(const ArtworkTree& tree, uint32 index, RecordKind kind) { return tree.GetKind(index) == kind; }

}  // namespace artwork
