// The overset text rule: text frames, footnotes and table cells whose text does not fit, with the
// number of characters left over.
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IDataBase.h"
#include "host/IParcelList.h"
#include "host/ITableFrame.h"
#include "host/ITableModel.h"
#include "host/ITextContent.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/OversetCount.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Finds text that does not fit and reports how many characters are left over. Visit asks
// OversetListOf for the parcel list and for one of these codes, which serves both as the sign that
// the object is overset and as the subpart of its record. The count goes into the record as a real
// value. AggregateResults formats that count for the problem text and uses the subpart to choose
// the fix, so a new case needs a code, a branch in OversetListOf and a row in kFixes.
constexpr ClassID kOversetTextFrame{80415};
constexpr ClassID kOversetFootnote{80416};
constexpr ClassID kOversetTableCell{80417};

struct OversetCase {
  ClassID code;
  std::string_view fix;
};
constexpr OversetCase kFixes[] = {
    {kOversetTextFrame, "kOversetTextRule_Fix_TextFrame"},
    {kOversetFootnote, "kOversetTextRule_Fix_Footnote"},
    {kOversetTableCell, "kOversetTextRule_Fix_TableCell"},
};

// Returns null for a reference without a database or with an invalid UID, so callers need just one
// null test for a bad reference and a missing interface alike.
template <class I>
InterfacePtr<I> Instantiate(const UIDRef& ref, IID iid) {
  if (!ref.GetDataBase() || ref.GetUID() == kInvalidUID) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(ref.Instantiate(iid)));
}

bool IsOverset(const IParcelList* list) { return list && list->IsOverset(nullptr); }

// The parcel list of the object's text and the code of its case; nil when it is not overset.
InterfacePtr<IParcelList> OversetListOf(IPreflightVisitInfo* visit, IPreflightObject* object, ClassID* code) {
  const ClassID type = visit->GetObjectID()->GetClassID();
  const UIDRef ref = object->GetUIDRef();
  if (type == kOTTextContent) {
    InterfacePtr<ITextContent> content = Instantiate<ITextContent>(ref, kTextContentIID);
    if (!content || !content->IsOverset()) return nullptr;
    *code = kOversetTextFrame;
    // The text content knows that it is overset, but the characters are counted on the parcel list
    // of its story thread, so the list is taken from there.
    InterfacePtr<IQRUnknown> thread(content->QueryStoryThreadObject());
    return InterfacePtr<IParcelList>(thread, kParcelListIID);
  }
  if (type == kOTTextFootnote) {
    InterfacePtr<IParcelList> list = Instantiate<IParcelList>(ref, kParcelListIID);
    if (!IsOverset(list)) return nullptr;
    *code = kOversetFootnote;
    return list;
  }
  if (type == kOTTableFrameCell) {
    InterfacePtr<IPreflightTableCellInfo> cell(object, kPreflightTableCellInfoIID);
    if (!cell) return nullptr;
    InterfacePtr<ITableFrame> frame = Instantiate<ITableFrame>(cell->GetFrameRef(), kTableFrameIID);
    InterfacePtr<ITableModel> table(frame ? frame->QueryTableModel() : nullptr);
    if (!table) return nullptr;
    // The text of a cell is looked up by the top left corner of its area, so a merged cell is
    // asked once, at its first row and column.
    const GridArea area = cell->GetCellArea();
    InterfacePtr<IQRUnknown> text(table->QueryCellTextObject(GridAddress{area.topRow, area.leftCol}));
    InterfacePtr<IParcelList> list(text, kParcelListIID);
    if (!IsOverset(list)) return nullptr;
    *code = kOversetTableCell;
    return list;
  }
  return nullptr;
}

class OversetTextRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    return {kOTTextContent, kOTTextFootnote, kOTTableFrameCell};
  }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit || !visit->GetObjectID()) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    if (!object) return;
    ClassID code = kSubpartNone;
    InterfacePtr<IParcelList> list = OversetListOf(visit, object, &code);
    // The code decides, not the list. A text content can be overset while no parcel list is found
    // for its thread; it is still recorded, and the count of a null list is 0.
    if (code == kSubpartNone) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(code);
    // With a thread that starts at 100, spans 50 characters and is overset from 120, the last
    // index is 149 and the count is 29, the final paragraph end left out.
    record->AddRealValue(double(OversetCharacterCount(list)));
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils) return;
    // Problem and fix are passed empty because both depend on the record; the callback adds them
    // for each one.
    AggregateStandard(process, ruleNodes, results, categoryNode, Key("kOversetTextRule_Criteria"), QRString(),
                      QRString(), [&](IPreflightResultNodeData* data, const IPreflightResultRecord* record) {
                        QRString count;
                        utils->FormatNumber(count, record->GetMinRealValue());
                        data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                                             TranslatedWith("kOversetTextRule_Problem ^1", count));
                        for (const OversetCase& c : kFixes)
                          if (c.code == record->GetSubpart())
                            data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key(c.fix));
                      });
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<OversetTextRule> gOversetTextRuleRecord{kOversetTextRuleImpl};
const preflight::rules::BuiltInRuleRegistration gOversetTextRule{"TRVO_OversetText"};

}  // namespace
