// The text rules' test fixture: the document "text-rules.qdoc" open, and the objects the text rules
// visit in it (a story's composed runs and their adornments, frames' text contents, table cells).
#pragma once

#include <vector>

#include "RuleTestSession.h"
#include "engine/IPreflightObjectModel.h"
#include "objectmodel/native/IPreflightObject.h"
#include "plugin/IPreflightUtils.h"
#include "host/IDataBase.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"

namespace builtintest {

class TextRuleTest : public RuleTest {
 protected:
  void SetUp() override;

  // The composed runs of the story in text order; with `adornments`, each run's adornments after it.
  std::vector<PreflightObjectID> Runs(uint32 story, bool adornments = false);
  // The run that holds the index.
  PreflightObjectID RunAt(uint32 story, int32 index);
  PreflightObjectID Adornment(uint32 story, int32 index, ClassID cls);
  // The text content of a text frame, as OTTextContent.
  PreflightObjectID Content(uint32 frame);
  // The text range of the story.
  PreflightObjectID TextRange(uint32 story, int32 start, int32 length);
  PreflightObjectID TableFrameCell(uint32 table, int32 row, int32 column);
  PreflightObjectID Spelling();
  PreflightObjectID TrackedChanges();

  IDocument* fDoc = nullptr;
  IDataBase* fDB = nullptr;
};

}  // namespace builtintest
