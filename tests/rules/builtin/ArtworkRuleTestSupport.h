// The artwork rules' test fixture: documents drawn into artwork through the artwork object-model
// service, and the drawn marks the rules visit.
#pragma once

#include <string>
#include <vector>

#include "RuleTestSession.h"

namespace builtintest {

// The tree with each object node's name written as "*": the object model names the nodes, and these
// tests judge the lines the rules write.
std::string WithoutObjectNames(const std::string& tree);

class ArtworkRuleTest : public RuleTest {
 protected:
  void SetUp() override;

  // Every artwork mark of every spread of the document, in drawing order.
  std::vector<PreflightObjectID> Marks(IDocument* document);

 private:
  std::vector<PreflightObjectID> Expand(IDocument* document);
};

}  // namespace builtintest
