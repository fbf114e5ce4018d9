// The text rules' test fixture.
#include "TextRuleTestSupport.h"

#include "host/DocumentIDs.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/IWaxRun.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightSpellState.h"
#include "plugin/PreflightImplIDs.h"
#include "text/TextBuilder.h"

namespace builtintest {

namespace {

// Opens the shared text document and turns story positions, frames and table cells into the object
// IDs that text rule tests visit. SetUp must succeed first, because the helpers work on the
// document and database it stores. Most IDs are made by the object model utilities, and Runs also
// reads each run's data back to find where the next one starts.
InterfacePtr<IPreflightObjectModelUtils> Utils() {
  return InterfacePtr<IPreflightObjectModelUtils>(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
}

}  // namespace

void TextRuleTest::SetUp() {
  RuleTest::SetUp();
  // A fatal assertion in the base SetUp returns only from that function, so the failure has to be
  // checked here before going on.
  if (HasFatalFailure()) return;
  // Each document carries the spell watch's state, as the plug-in's frame adds it.
  hostkernel::DefinitionSet set;
  set.source = "text rule tests";
  set.addIns.push_back(hostkernel::AddInDefinition{hostkernel::ClassRef(kDocBoss),
                                                   {{kPreflightSpellStateIID, kPreflightSpellStateImpl}}});
  // Applied before Open, so that the document is opened with the spell state interface already in
  // its definition. The set is moved from and must not be used afterwards.
  hostkernel::Status applied = hostkernel::ApplyDefinitions(std::move(set));
  ASSERT_TRUE(applied.ok()) << applied.message;
  fDoc = Open("text-rules.qdoc");
  ASSERT_NE(fDoc, nullptr);
  fDB = ::GetDataBase(fDoc);
}

// Collects a story's runs in text order by jumping from one run to the next; a run of 18
// characters found at index 0 moves the walk to 18.
std::vector<PreflightObjectID> TextRuleTest::Runs(uint32 story, bool adornments) {
  std::vector<PreflightObjectID> runs;
  InterfacePtr<IPreflightObjectModelUtils> utils = Utils();
  for (int32 index = 0; index < 100000;) {
    PreflightObjectID run;
    utils->MakeWaxRunObjectID(run, UIDRef(fDB, UID(story)), index);
    const std::optional<objectinstance::WaxRunBlock> block = objectinstance::ReadWaxRun(run);
    // A position without a run is stepped over one character at a time, so gaps inside a story
    // don't end the walk. The limit is on position, not on the number of misses: a miss at 300
    // goes on to 301, a miss at 4001 stops.
    if (run.IsNil() || !block) {
      // Past the composed text, or text no line holds.
      if (index > 4000) break;
      ++index;
      continue;
    }
    runs.push_back(run);
    // Adornment IDs directly follow the run they belong to, one for each class the run reports.
    if (adornments) {
      PreflightObjectID plain;
      utils->MakeWaxRunObjectID(plain, UIDRef(fDB, UID(story)), index);
      preflight::objectmodel::WaxRunLookup lookup;
      lookup.database = fDB;
      lookup.story = UID(story);
      lookup.index = index;
      InterfacePtr<IWaxRun> wax(static_cast<IWaxRun*>(preflight::objectmodel::QueryWaxRunAt(lookup)));
      std::vector<ClassID> classes;
      if (wax) wax->GetAdornments(&classes);
      for (ClassID cls : classes) runs.push_back(Adornment(story, index, cls));
    }
    // Moves at least one character, since a zero-length run would otherwise be found again at the
    // same index.
    index += std::max<int32>(1, int32(block->range.length));
  }
  return runs;
}

// The ID is returned as made, without the nil check that Runs applies.
PreflightObjectID TextRuleTest::RunAt(uint32 story, int32 index) {
  PreflightObjectID run;
  Utils()->MakeWaxRunObjectID(run, UIDRef(fDB, UID(story)), index);
  return run;
}

PreflightObjectID TextRuleTest::Adornment(uint32 story, int32 index, ClassID cls) {
  PreflightObjectID adorned;
  Utils()->MakeWaxRunAdornmentObjectID(adorned, UIDRef(fDB, UID(story)), index, cls);
  return adorned;
}

PreflightObjectID TextRuleTest::Content(uint32 frame) {
  return ID(fDoc, kOTTextContent, hosttext::TextContentOf(fDB, UID(frame)).Get());
}

PreflightObjectID TextRuleTest::TextRange(uint32 story, int32 start, int32 length) {
  PreflightObjectID id;
  Utils()->MakeTextRangeObjectID(id, UIDRef(fDB, UID(story)), start, length);
  return id;
}

// Gives an empty ID when the table has no model or no frame. The cell is always taken in the
// table's first frame, and the area's end is exclusive: row 2, column 1 becomes {2, 1, 3, 2}.
PreflightObjectID TextRuleTest::TableFrameCell(uint32 table, int32 row, int32 column) {
  InterfacePtr<ITableModel> model(static_cast<ITableModel*>(fDB->Instantiate(UID(table), kTableModelIID)));
  if (!model || model->GetFrameCount() == 0) return {};
  PreflightObjectID id;
  Utils()->MakeTableCellObjectID(id, UIDRef(fDB, UID(table)), UIDRef(fDB, model->GetNthFrameUID(0)),
                                 GridArea{row, column, row + 1, column + 1});
  // The utilities make a table cell ID; its area is read back and wrapped again under the frame
  // cell type, keeping the same document.
  return objectinstance::MakeTableAreaObjectID(kOTTableFrameCell, id.GetDocumentID(),
                                               *objectinstance::ReadTableArea(id));
}

PreflightObjectID TextRuleTest::Spelling() {
  PreflightObjectID id;
  Utils()->MakeSpellingObjectID(id, fDoc);
  return id;
}

PreflightObjectID TextRuleTest::TrackedChanges() {
  PreflightObjectID id;
  Utils()->MakeTrackedChangeObjectID(id, fDoc);
  return id;
}

}  // namespace builtintest
