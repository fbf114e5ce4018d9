// The overprint rule: every place where overprint was switched on, on page items, text and its
// rules, underlines and strikethroughs, run adornments, and the strokes, gaps and fills of tables and
// cells. It reads the settings of the document's own objects, not the drawing.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/AttributeBossList.h"
#include "host/IBoolAttribute.h"
#include "host/IDataBase.h"
#include "host/IItemAttributes.h"
#include "host/INonPrintUtils.h"
#include "host/IStoryList.h"
#include "host/ITableAttributes.h"
#include "host/ITableBoolAttribute.h"
#include "host/ITableFrame.h"
#include "host/ITextModel.h"
#include "host/ITextScanner.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightTableCellInfo.h"
#include "objectmodel/native/IPreflightTextRangeInfo.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "plugin/WaxRunAdornmentReader.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/ColourRuleHelpers.h"

namespace {

using namespace preflight::builtin;

// What overprints, as the real value of a record.
enum OverprintKind : int32 { kFillKind = 0, kPartKind = 1, kStrokeKind = 2, kGapKind = 3 };
// The text of each kind; the part of a table fill is named by its subpart alone.
constexpr std::array<std::string_view, 4> kKindTexts = {
    "kOverprintRule_What_Fill", "", "kOverprintRule_What_Stroke", "kOverprintRule_What_Gap"};

// Pairs an attribute with the kind its record receives when the attribute is on. The tables below
// drive the checks, so the visiting code has no branch per attribute.
struct AttributeRow {
  ClassID attribute;
  OverprintKind kind;
};

// The text attributes a composed run is scanned for, in the scanner's order.
constexpr std::array<ClassID, 12> kTextClasses = {kTextAttrOverprintFill,
                                                  kTextAttrOverprintStroke,
                                                  kParaAttrRuleAbove,
                                                  kParaAttrRuleAboveOverprint,
                                                  kParaAttrRuleBelow,
                                                  kParaAttrRuleBelowOverprint,
                                                  kParaAttrRuleAboveGapOverprint,
                                                  kParaAttrRuleBelowGapOverprint,
                                                  kTextAttrUnderlineOverprint,
                                                  kTextAttrUnderlineGapOverprint,
                                                  kTextAttrStrikeOverprint,
                                                  kTextAttrStrikeGapOverprint};

// A group of attributes that share one record, with the attribute that must be on for the group
// to count (a rule's overprint means nothing while the rule is off), kInvalidClass for none.
struct TextGroup {
  // Written once into the group's record, as its integer value, to tell AggregateResults which
  // part the kinds belong to.
  ClassID subpart;
  // Looked up among the attributes collected for the run, so a condition must also stand in
  // kTextClasses. One that was not collected reads as off, and its whole group is skipped.
  ClassID condition;
  // Tested in this order, which is also the order of the kinds in the record. These attributes too
  // are found only if kTextClasses lists them.
  std::array<AttributeRow, 2> rows;
};
// A run can yield up to five records, one per group. An underline that overprints in both stroke
// and gap gives one record with kinds 2 and 3; a strikethrough on the same run gets a record of
// its own.
constexpr std::array<TextGroup, 5> kTextGroups = {{
    {kSubpartNone,
     kInvalidClass,
     {{{kTextAttrOverprintFill, kFillKind}, {kTextAttrOverprintStroke, kStrokeKind}}}},
    {kSubpartRuleAbove,
     kParaAttrRuleAbove,
     {{{kParaAttrRuleAboveOverprint, kStrokeKind}, {kParaAttrRuleAboveGapOverprint, kGapKind}}}},
    {kSubpartRuleBelow,
     kParaAttrRuleBelow,
     {{{kParaAttrRuleBelowOverprint, kStrokeKind}, {kParaAttrRuleBelowGapOverprint, kGapKind}}}},
    {kSubpartTextUnderline,
     kInvalidClass,
     {{{kTextAttrUnderlineOverprint, kStrokeKind}, {kTextAttrUnderlineGapOverprint, kGapKind}}}},
    {kSubpartTextStrikethrough,
     kInvalidClass,
     {{{kTextAttrStrikeOverprint, kStrokeKind}, {kTextAttrStrikeGapOverprint, kGapKind}}}},
}};

// One cell or table attribute with the part it belongs to. Rows of the same subpart must stand
// next to each other: GroupIndex counts changes of subpart, so a subpart that came back later
// would open a second group and a second record.
struct TableRow {
  ClassID subpart;
  AttributeRow row;
};

// Cell attributes, in the order tested.
constexpr std::array<TableRow, 15> kCellRows = {{
    {kSubpartNone, {kAttrCellFillOverprint, kFillKind}},
    {kSubpartBorder, {kAttrCellTopStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrCellTopGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrCellBottomStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrCellBottomGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrCellLeftStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrCellLeftGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrCellRightStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrCellRightGapOverprint, kGapKind}},
    {kSubpartCellDiagonal, {kAttrCellDiagonalStrokeOverprint, kStrokeKind}},
    {kSubpartCellDiagonal, {kAttrCellDiagonalGapOverprint, kGapKind}},
    {kSubpartCellInnerRow, {kAttrCellInnerRowStrokeOverprint, kStrokeKind}},
    {kSubpartCellInnerRow, {kAttrCellInnerRowGapOverprint, kGapKind}},
    {kSubpartCellInnerCol, {kAttrCellInnerColumnStrokeOverprint, kStrokeKind}},
    {kSubpartCellInnerCol, {kAttrCellInnerColumnGapOverprint, kGapKind}},
}};

// The attributes of a whole table, in the order tested.
constexpr std::array<TableRow, 24> kTableRows = {{
    {kSubpartBorder, {kAttrTableRightBorderGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableRightBorderStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableTopBorderGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableTopBorderStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableLeftBorderGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableLeftBorderStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableBottomBorderGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableBottomBorderStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableHeaderGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableHeaderStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableRowGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableRowStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableSecondRowGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableSecondRowStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableFooterGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableFooterStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableColumnGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableColumnStrokeOverprint, kStrokeKind}},
    {kSubpartBorder, {kAttrTableSecondColumnGapOverprint, kGapKind}},
    {kSubpartBorder, {kAttrTableSecondColumnStrokeOverprint, kStrokeKind}},
    {kSubpartFill, {kAttrTableRowFillOverprint, kPartKind}},
    {kSubpartFill, {kAttrTableSecondRowFillOverprint, kPartKind}},
    {kSubpartFill, {kAttrTableColumnFillOverprint, kPartKind}},
    {kSubpartFill, {kAttrTableSecondColumnFillOverprint, kPartKind}},
}};

// The record of one group of a visit: made when the group's first attribute is found on.
using RecordHolder = InterfacePtr<IPreflightResultRecord>;

// The holder of a table row's group: groups follow one another in the tables, so one holder per
// distinct subpart, in order of first appearance.
template <size_t N>
constexpr size_t GroupIndex(const std::array<TableRow, N>& rows, size_t row) {
  // Counts the changes of subpart from row 0 up to the given row. In kCellRows the fill in row 0
  // is group 0, the border rows 1 to 8 are group 1, the diagonals in rows 9 and 10 group 2, the
  // inner rows group 3 and the inner columns group 4.
  size_t group = 0;
  // Starts at 1 because each step looks back one row. For row 0 the loop does not run and the
  // group stays 0.
  for (size_t i = 1; i <= row; ++i)
    if (rows[i].subpart.Get() != rows[i - 1].subpart.Get()) ++group;
  return group;
}
template <size_t N>
constexpr size_t GroupCount(const std::array<TableRow, N>& rows) {
  // The group index never falls from one row to the next, so the last row holds the highest one
  // and adding 1 gives the count: 5 for kCellRows, 2 for kTableRows. The table must not be empty,
  // since N - 1 would wrap.
  return GroupIndex(rows, N - 1) + 1;
}

// Each visit reads the overprint switches of one object and turns them into records: the integer
// value names the part, the real values list the kinds that are on. Text, cells and table frames
// get one record per attribute group, page items and adornments a single one. AggregateResults
// later joins the records of an object into one line. An object with nothing switched on leaves no
// record, and so does one whose interfaces or database cannot be reached.
class OverprintRule final : public ObjectGroupedRule {
 public:
  using ObjectGroupedRule::ObjectGroupedRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    return {kOTPageItem, kOTWaxRun, kOTWaxRunAdornment, kOTTableFrameCell, kOTTableFrame};
  }

  void Visit(IPreflightVisitInfo* visit) override {
    // The ID is dereferenced below to choose the handler, so a visit without one is dropped before
    // the object is made.
    if (!visit || !visit->GetObjectID()) return;
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    if (!object) return;
    const ClassID type = visit->GetObjectID()->GetClassID();
    if (type == kOTPageItem) VisitPageItem(visit, object.get());
    if (type == kOTWaxRun) VisitWaxRun(visit, object.get());
    if (type == kOTWaxRunAdornment) VisitAdornment(visit, object.get());
    if (type == kOTTableFrame) VisitTableFrame(visit, object.get());
    if (type == kOTTableFrameCell) VisitCell(visit, object.get());
  }

  // One problem line per object that names every place that overprints, and the fix.
  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateByObject(process, ruleNodes, results, categoryNode, nullptr, Key("kOverprintRule_Criteria"),
                      [](const Group& group) {
                        // Collects one entry per kind, joined by semicolons. A record with kinds 2
                        // and 3 adds its part twice, first followed by the stroke text and then by
                        // the gap text.
                        QRString places;
                        for (int32 i = 0; i < group.records->GetCount(); ++i) {
                          InterfacePtr<IPreflightResultRecord> record(group.records->QueryRecord(i));
                          // A record that cannot be fetched is passed over, and the remaining ones
                          // still reach the line.
                          if (!record) continue;
                          const QRString names = SubpartNames(group.utils, record.get());
                          ZorpVector<double> kinds;
                          record->GetRealValues(kinds);
                          for (double kind : kinds) {
                            // The separator goes in before an entry, and only when something is
                            // already there, so the list neither starts nor ends with one.
                            if (!places.IsEmpty()) places.Append(QRString("; "));
                            places.Append(names);
                            // Kinds are stored as reals; truncation turns them back into a table
                            // index, so 3.0 picks the gap text.
                            const double k = std::trunc(kind);
                            // The range is tested before the table is indexed. Kind 1 has an empty
                            // text, so a table fill ends here with just its part's name in the
                            // list, and so does a kind outside 0 to 3.
                            if (k < 0 || k >= double(kKindTexts.size()) || kKindTexts[size_t(k)].empty())
                              continue;
                            // A page item's record names no part: its kinds stand alone.
                            if (!names.IsEmpty()) places.Append(QRString(" "));
                            places.Append(Translated(kKindTexts[size_t(k)]));
                          }
                        }
                        // The list is put together from text that is already translated, so it is
                        // marked as not to be translated again when it replaces ^1.
                        places.SetTranslatable(false);
                        group.node->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                                                   TranslatedWith("kOverprintRule_Problem ^1", places));
                        group.node->AddLabeledInfo(int32(PreflightInfoLabel::kFix),
                                                   Key("kOverprintRule_Fix"));
                      });
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }

  // An attribute that is missing from the list counts as off, just like one that is present with a
  // false value. The answer therefore means something only for classes the caller collected into
  // the list.
  virtual bool IsBoolAttributeOn(const AttributeBossList& attributes, ClassID cls) {
    InterfacePtr<IBoolAttribute> value(
        static_cast<IBoolAttribute*>(attributes.QueryByClassID(cls, kBoolAttributeIID)));
    return value && value->GetBoolValue() != 0;
  }

  // The holder stays null while the attribute is off, so a group with nothing on costs no record.
  // The caller passes the same holder for both rows of a group.
  virtual void CheckTextAttribute(IPreflightVisitInfo* visit, RecordHolder& holder,
                                  const AttributeBossList& attributes, ClassID cls, int32 kind,
                                  ClassID subpart) {
    if (IsBoolAttributeOn(attributes, cls)) Add(visit, holder, kind, subpart);
  }

  virtual void CheckCellAttribute(const IPreflightTableCellInfo* cell, IPreflightVisitInfo* visit,
                                  RecordHolder& holder, ClassID cls, int32 kind, ClassID subpart) {
    if (!cell) return;
    // The cell info tells only where the table is; the setting itself is read from the table's own
    // attributes.
    const UIDRef tableRef = cell->GetTableRef();
    if (!tableRef.GetDataBase()) return;
    InterfacePtr<ITableAttributes> table(
        static_cast<ITableAttributes*>(tableRef.Instantiate(kTableAttributesIID)));
    if (!table) return;
    const GridArea area = cell->GetCellArea();
    // The cell is addressed by the top left corner of its area. One that spans rows 2 to 3 and
    // columns 1 to 4 is asked at row 2, column 1, whatever its size.
    InterfacePtr<ITableBoolAttribute> value(static_cast<ITableBoolAttribute*>(table->QueryCellAttribute(
        GridAddress{area.topRow, area.leftCol}, cls, kTableBoolAttributeIID, 0, 1)));
    if (value && value->GetBoolValue() != 0) Add(visit, holder, kind, subpart);
  }

  virtual void CheckTableAttribute(const ITableFrame* frame, IPreflightVisitInfo* visit, RecordHolder& holder,
                                   ClassID cls, int32 kind, ClassID subpart) {
    if (!frame) return;
    // The frame only leads to the table model, which holds the attributes. Frames that show parts
    // of the same table therefore get the same answers, each for its own visit.
    const UIDRef modelRef = frame->GetTableModelRef();
    if (!modelRef.GetDataBase()) return;
    InterfacePtr<ITableAttributes> table(
        static_cast<ITableAttributes*>(modelRef.Instantiate(kTableAttributesIID)));
    if (!table) return;
    InterfacePtr<ITableBoolAttribute> value(
        static_cast<ITableBoolAttribute*>(table->QueryTableAttribute(cls, kTableBoolAttributeIID)));
    if (value && value->GetBoolValue() != 0) Add(visit, holder, kind, subpart);
  }

 private:
  // Kept as a member so that answers outlive a single visit and serve the other runs of the same
  // story. This is why VisitWaxRun and MayOverprint are not static, unlike the handlers that need
  // no state.
  KeptStoryAnswers fStoryAnswers;

  // Makes the group's record on first use, naming the part it describes, and adds the kind.
  static void Add(IPreflightVisitInfo* visit, RecordHolder& holder, int32 kind, ClassID subpart) {
    // A failed creation leaves the holder null, so the next attribute of the group that is on
    // tries again.
    if (!holder) {
      holder.reset(visit->CreateResultRecord());
      if (!holder) return;
      // Added only when the record is made, so that the part is stored once however many kinds
      // follow.
      holder->AddIntValue(subpart.Get());
    }
    // With stroke and gap both on, the first call makes the record and adds 2, and the second
    // finds the holder filled and adds just 3.
    holder->AddRealValue(double(kind));
  }

  static void VisitPageItem(IPreflightVisitInfo* visit, const IPreflightObject* object) {
    const UIDRef ref = object->GetUIDRef();
    if (!ref.GetDataBase()) return;
    InterfacePtr<IItemAttributes> attributes(
        static_cast<IItemAttributes*>(ref.Instantiate(kItemAttributesIID)));
    InterfacePtr<INonPrintUtils> utils(UtilsBoss::QueryUtils<INonPrintUtils>());
    if (!attributes || !utils) return;
    // A query that fails counts as off.
    auto on = [&](ErrorCode (INonPrintUtils::*query)(bool16*, const IItemAttributes*) const) {
      // Starts as off, and the value is looked at only after the query reports success.
      bool16 value = kFalse;
      return (utils.get()->*query)(&value, attributes.get()) == kSuccess && value != kFalse;
    };
    const bool fill = on(&INonPrintUtils::GetFillOverprint);
    const bool stroke = on(&INonPrintUtils::GetStrokeOverprint);
    const bool gap = on(&INonPrintUtils::GetGapOverprint);
    // All three answers are read before a record is created, since creating one is what reports
    // the object.
    if (!fill && !stroke && !gap) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    // No integer value is added, unlike in Add: these kinds describe the item as a whole. The
    // order is fill, stroke, gap, and the problem line keeps it.
    if (fill) record->AddRealValue(kFillKind);
    if (stroke) record->AddRealValue(kStrokeKind);
    if (gap) record->AddRealValue(kGapKind);
  }

  void VisitWaxRun(IPreflightVisitInfo* visit, IPreflightObject* object) {
    InterfacePtr<IPreflightTextRangeInfo> range(object, kPreflightTextRangeInfoIID);
    if (!range) return;
    const UIDRef story = range->GetStoryRef();
    if (!story.GetDataBase()) return;
    InterfacePtr<ITextScanner> scanner(static_cast<ITextScanner*>(story.Instantiate(kTextScannerIID)));
    // The story is checked as a whole first, so the runs of a story with nothing on skip their own
    // scan. A true answer only means the run has to be scanned; it can come from a paragraph rule
    // that is on without any overprint.
    if (!scanner || !MayOverprint(story, scanner.get())) return;
    AttributeBossList attributes;
    const int32 start = range->GetStartIndex();
    // The scanner takes a start and an end index, not a length: a run of 12 characters at index 40
    // passes 40 and 52.
    scanner->CollectAttributes(&attributes, kTextClasses.data(), int32(kTextClasses.size()), start,
                               start + int32(range->GetLength()), 0, 0);
    for (const TextGroup& group : kTextGroups) {
      if (group.condition != kInvalidClass && !IsBoolAttributeOn(attributes, group.condition)) continue;
      // A fresh holder for each group keeps their kinds in separate records, each with its own
      // subpart.
      RecordHolder holder;
      for (const AttributeRow& row : group.rows)
        CheckTextAttribute(visit, holder, attributes, row.attribute, row.kind, group.subpart);
    }
  }

  // False when none of the scanned attributes is on anywhere in the story, so that no run of it has
  // one on: most stories have none, and the scan of every run made twelve attribute objects a run.
  // The answer is kept with the document's spelling stamp, which moves whenever a story's text or
  // attributes or the styles change; a document that cannot tell gives a new stamp every time.
  bool MayOverprint(const UIDRef& story, const ITextScanner* scanner) {
    IDataBase* db = story.GetDataBase();
    // The story list, which supplies the stamp, is reached through the database's root object.
    InterfacePtr<IStoryList> stories(
        static_cast<IStoryList*>(db->Instantiate(db->GetRootUID(), kStoryListIID)));
    InterfacePtr<ITextModel> model(static_cast<ITextModel*>(story.Instantiate(kTextModelIID)));
    // When the story cannot be judged, the answer is true, which only costs the scan of the run.
    // Answering false would hide any overprint in it.
    if (!stories || !model) return true;
    return fStoryAnswers.Answer(db, story.GetUID(), stories->GetSpellingStamp(), [&] {
      // Past the last index too: a run may start at the end of its story.
      AttributeBossList whole;
      // The end index is one past the story's length: a length of 10 scans from 0 to 11. A
      // negative length is treated as 0, so the range is never empty.
      scanner->CollectAttributes(&whole, kTextClasses.data(), int32(kTextClasses.size()), 0,
                                 std::max(model->TotalLength(), 0) + 1, 0, 0);
      bool anyOn = false;
      // Lookups stop once one attribute is on, because the short circuit skips the call for the
      // remaining classes.
      for (ClassID cls : kTextClasses) anyOn = anyOn || IsBoolAttributeOn(whole, cls);
      return anyOn;
    });
  }

  static void VisitAdornment(IPreflightVisitInfo* visit, IPreflightObject* object) {
    WaxRunAdornmentReader reader(object);
    bool fill = false, stroke = false;
    // The flags are tested only if the reader succeeds, and no record is made when it fails or
    // both are off. There is no gap here, as the reader reports just fill and stroke.
    if (!reader.GetAdornmentOverprint(&fill, &stroke) || (!fill && !stroke)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    if (fill) record->AddRealValue(kFillKind);
    if (stroke) record->AddRealValue(kStrokeKind);
    record->AddIntValue(kSubpartNone.Get());
  }

  void VisitTableFrame(IPreflightVisitInfo* visit, const IPreflightObject* object) {
    const UIDRef ref = object->GetUIDRef();
    if (!ref.GetDataBase()) return;
    InterfacePtr<ITableFrame> frame(static_cast<ITableFrame*>(ref.Instantiate(kTableFrameIID)));
    if (!frame) return;
    // Two holders, for the border rows 0 to 19 and the fill rows 20 to 23, so a frame yields at
    // most two records. The size comes from the table and follows it when rows are added.
    std::array<RecordHolder, GroupCount(kTableRows)> holders;
    // Each row hands over the holder of its group, so all border switches that are on add to one
    // record.
    for (size_t i = 0; i < kTableRows.size(); ++i)
      CheckTableAttribute(frame.get(), visit, holders[GroupIndex(kTableRows, i)], kTableRows[i].row.attribute,
                          kTableRows[i].row.kind, kTableRows[i].subpart);
  }

  void VisitCell(IPreflightVisitInfo* visit, IPreflightObject* object) {
    InterfacePtr<IPreflightTableCellInfo> cell(object, kPreflightTableCellInfoIID);
    if (!cell) return;
    // One holder for each of the five parts. All four sides share the border holder, so a cell
    // with its top and left strokes on gets one border record with kind 2 in it twice.
    std::array<RecordHolder, GroupCount(kCellRows)> holders;
    for (size_t i = 0; i < kCellRows.size(); ++i)
      CheckCellAttribute(cell.get(), visit, holders[GroupIndex(kCellRows, i)], kCellRows[i].row.attribute,
                         kCellRows[i].row.kind, kCellRows[i].subpart);
  }
};

const preflight::FactoryRecord<OverprintRule> gOverprintRuleRecord{kOverprintRuleImpl};
const preflight::rules::BuiltInRuleRegistration gOverprintRule{"TRVO_Overprint"};

}  // namespace
