// The artwork rules' test fixture: documents drawn into artwork through the artwork object-model
// service, and the drawn marks the rules visit, all of a document or those drawn for one page item.
#pragma once

#include <string>
#include <vector>

#include "RuleTestSession.h"

namespace builtintest {

// The tree with each object node's name (which the object model gives) written as "*": records on
// marks are reported on the page item or text run that drew them.
std::string WithoutObjectNames(const std::string& tree);

class ArtworkRuleTest : public RuleTest {
 protected:
  void SetUp() override;

  // Every artwork mark of every spread of the document, in drawing order.
  std::vector<PreflightObjectID> Marks(IDocument* document);
  // The marks drawn inside the shape context of the page item (at any depth).
  std::vector<PreflightObjectID> MarksOfItem(IDocument* document, uint32 item);
  // The marks whose first enclosing shape context is that of the item.
  std::vector<PreflightObjectID> MarksDirectlyOfItem(IDocument* document, uint32 item);

 private:
  std::vector<PreflightObjectID> Expand(IDocument* document);
};

}  // namespace builtintest
