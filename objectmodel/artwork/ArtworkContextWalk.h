// Walks up an artwork tree from a node, matching contexts on the way: the counting and the n-th
// match that every context interface answers with.
#pragma once

#include <functional>

#include "objectmodel/artwork/ArtworkTree.h"

namespace artwork {

using NodeMatch = std::function<bool(const ArtworkTree&, uint32 index)>;

// Matches from `start` (the node itself or its parent) up to the root; with stopAtFirst at most 1.
uint32 CountMatches(const ArtworkTree& tree, uint32 start, const NodeMatch& match, bool stopAtFirst);
// The index of the (n+1)-th match from `start` up; 0 when there are fewer.
uint32 FindNthMatch(const ArtworkTree& tree, uint32 start, const NodeMatch& match, uint32 n);

bool IsAnyContext(const ArtworkTree& tree, uint32 index);
bool IsKind(const ArtworkTree& tree, uint32 index, RecordKind kind);

}  // namespace artwork
