// Expanding a document as a process does: every object the object models make of it, from the
// document down, each offered child taken (the artwork of each spread included), and the objects of
// the types a rule visits picked out of them.
#pragma once

#include <vector>

#include "engine/IPreflightOptions.h"
#include "host/IDocument.h"
#include "host/PreflightObjectID.h"
#include "rules/IPreflightRuleVisitor.h"

namespace builtintest {

// The document's tree: its objects breadth first from the document object (which comes first), and
// for each the position of the object that offered it (-1 for the document).
struct ExpandedDocument {
  std::vector<PreflightObjectID> objects;
  std::vector<int32> parents;
};
// Nil options stand for the defaults.
ExpandedDocument ExpandDocument(IDocument* document, uint32 documentNumber, IPreflightOptions* options);

// The objects of `all` whose type the visitor asks to visit, in the order of `all`.
std::vector<PreflightObjectID> ObjectsToVisit(IPreflightRuleVisitor* visitor,
                                              const std::vector<PreflightObjectID>& all);

}  // namespace builtintest
