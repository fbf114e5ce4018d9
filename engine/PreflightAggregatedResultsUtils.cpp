// The aggregated-results utilities: containers, copies, filters and groups of record tables, the
// result-node makers, and numbers and lengths written as display texts.
#include <map>
#include <vector>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "engine/PreflightResultMerging.h"
#include "host/IDocument.h"
#include "host/IMeasurementUnits.h"
#include "host/IPageItem.h"
#include "host/IPageItemUtils.h"
#include "host/IUnitPrefs.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Turns the record tables of a preflight run into the nodes and texts of a results tree. Records
// are gathered from a process, merged by the functions in preflight::merging, and split into
// groups that share a subpart, a detail or an object. Node makers then create a result node, fill
// it through its data interface and leave it to be added to a tree under a heading. Lengths are
// written in the units of the process's document, or of the session workspace when that document
// gives none. Objects returned by pointer from the makers here carry a reference that the caller
// must release.
constexpr std::string_view kPPISuffix = " ppi";
constexpr std::u16string_view kSubpartNameSeparator = u", ";
// These two are string keys, stored untranslated in the nodes that MakeMissingLinkProblem builds.
constexpr std::string_view kMissingLinkProblemKey = "kMissingModifiedPreventsAnalysisProblem";
constexpr std::string_view kMissingLinkFixKey = "kMissingModifiedPreventsAnalysisFix";
// Which of the document's unit settings a length formatter writes in.
enum class LengthUse { kMeasurement, kSecondMeasurement, kTextSize, kStrokeWeight };

// The result may be nil, and callers test it before they go on to the object model or the
// preflight manager.
InterfacePtr<IPreflightUtils> QueryHub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

InterfacePtr<IPreflightObjectModel> QueryObjectModel() {
  auto hub = QueryHub();
  return InterfacePtr<IPreflightObjectModel>(hub ? hub->QueryObjectModel() : nullptr);
}

// Node info and node data are two interfaces of one boss: the makers fill a node through this one
// and hand it on through the other. Nil for a nil node or a boss without node data.
InterfacePtr<IPreflightResultNodeData> DataOf(const IPreflightResultNodeInfo* node) {
  return InterfacePtr<IPreflightResultNodeData>(
      node ? static_cast<IPreflightResultNodeData*>(node->QueryInterface(kPreflightResultNodeDataIID))
           : nullptr);
}

// Collects the positions of the records under each key, then makes one table for each key. The map
// puts the groups in ascending key order, while records keep their table order within a group:
// details B, A, B at positions 0, 1, 2 give the groups {1} and {0, 2}. The key type must therefore
// have an ordering.
template <class Key, class KeyOf>
void GroupRecords(IPreflightAggregatedResultsUtils* self, const IPreflightResultRecordTable* table,
                  PreflightRecordGroups& out, KeyOf keyOf) {
  // Cleared before the nil test, so a nil table leaves no groups from an earlier call behind.
  out.clear();
  if (!table) return;
  std::map<Key, ZorpVector<uint32>> byKey;
  for (int32 p = 0; p < table->GetCount(); ++p) {
    InterfacePtr<IPreflightResultRecord> record(table->QueryRecord(p));
    if (record) byKey[keyOf(record.get())].push_back(uint32(p));
  }
  for (const auto& [key, positions] : byKey)
    if (InterfacePtr<IPreflightResultRecordTable> group(self->CollectResultsByIndex(table, positions)); group)
      out.push_back(std::move(group));
}

// Holds no fields: the object model, the unit preferences and the other utilities are looked up
// afresh in each call, so a change to them shows in the next text or node.
class PreflightAggregatedResultsUtils : public CQRUnknown<IPreflightAggregatedResultsUtils> {
 public:
  explicit PreflightAggregatedResultsUtils(IQRBoss* boss) : CQRUnknown(boss) {}

  // The cast holds only because the interface ID asked for belongs to the type cast to; change the
  // two together, here and in the three makers below.
  IPreflightAggregatedResults* CreateAggregatedResults() override {
    return static_cast<IPreflightAggregatedResults*>(
        CreateObject(kPreflightAggregatedResultsBoss, kPreflightAggregatedResultsIID));
  }
  IPreflightResultRecord* CreateResultRecord() override {
    return static_cast<IPreflightResultRecord*>(
        CreateObject(kPreflightResultRecordBoss, kPreflightResultRecordIID));
  }
  IPreflightResultRecordTable* CreateResultRecordTable() override {
    return static_cast<IPreflightResultRecordTable*>(
        CreateObject(kPreflightResultRecordTableBoss, kPreflightResultRecordTableIID));
  }
  // The node comes without kind, object or texts set here; CreateRecordNode, CreateRuleNode and
  // CreateNamedNode build on it and fill these in.
  IPreflightResultNodeInfo* CreateResultNode() override {
    return static_cast<IPreflightResultNodeInfo*>(
        CreateObject(kPreflightResultNodeBoss, kPreflightResultNodeInfoIID));
  }

  // A nil source gives an empty table, not nil. Records follow the order of `resultNodes`; an ID
  // that is no rule-result node adds nothing, and one listed twice adds its records twice.
  IPreflightResultRecordTable* CopySelectedResults(IPreflightProcess* source,
                                                   const ZorpVector<uint32>& resultNodes) override {
    InterfacePtr<IPreflightResultRecordTable> out(CreateResultRecordTable());
    if (!out || !source) return out.forget();
    for (uint32 node : resultNodes) {
      InterfacePtr<IPreflightResultRecordTable> records(source->QueryRecordTable(node));
      if (records) out->AddRecords(records);
    }
    return out.forget();
  }

  // This method and the four stages after it pass their arguments straight to preflight::merging,
  // so the merging rules, and what a nil table gives, are settled there.
  IPreflightResultRecordTable* BuildAggregatedResults(IPreflightProcess* source,
                                                      const IPreflightResultRecordTable* table,
                                                      uint32 flags) override {
    return preflight::merging::BuildAggregatedResults(source, table, flags);
  }
  IPreflightResultRecordTable* GroupResultsStage1(IPreflightProcess* source,
                                                  const IPreflightResultRecordTable* table,
                                                  uint32 flags) override {
    return preflight::merging::GroupArtworkRecords(source, table, flags);
  }
  IPreflightResultRecordTable* GroupResultsStage2(const IPreflightResultRecordTable* table,
                                                  uint32 flags) override {
    return preflight::merging::GroupTextRangeRecords(table, flags);
  }
  IPreflightResultRecordTable* GroupResultsStage3(const IPreflightResultRecordTable* table, bool byRows,
                                                  uint32 flags) override {
    return preflight::merging::GroupTableCellRecords(table, byRows, flags);
  }
  IPreflightResultRecordTable* GroupResultsStage4(const IPreflightResultRecordTable* table,
                                                  uint32 flags) override {
    return preflight::merging::FinishRecords(table, flags);
  }

  // Nil for a nil table or no positions, but an empty table when none of the positions names a
  // record. The new table refers to the same records as the old one, so a change made to a record
  // through either shows in both.
  IPreflightResultRecordTable* CollectResultsByIndex(const IPreflightResultRecordTable* table,
                                                     const ZorpVector<uint32>& positions) override {
    if (!table || positions.empty()) return nullptr;
    InterfacePtr<IPreflightResultRecordTable> out(CreateResultRecordTable());
    if (!out) return nullptr;
    for (uint32 p : positions) {
      // A position outside the table names no record; QueryRecord answers nil and nothing is added.
      InterfacePtr<IPreflightResultRecord> record(table->QueryRecord(int32(p)));
      out->AddRecord(record);
    }
    return out.forget();
  }

  // With `exclude` false it keeps the records whose subpart is `code`, with true all the others.
  // The table is made only at the first record kept, so the answer is nil, not an empty table,
  // when nothing passes.
  IPreflightResultRecordTable* FilterResultsByValue(const IPreflightResultRecordTable* table,
                                                    const ClassID& code, bool exclude) override {
    if (!table) return nullptr;
    InterfacePtr<IPreflightResultRecordTable> out;
    for (int32 p = 0; p < table->GetCount(); ++p) {
      InterfacePtr<IPreflightResultRecord> record(table->QueryRecord(p));
      // Skips when match and `exclude` agree: a matching record is skipped if matches are
      // excluded, a different one if only matches are wanted.
      if (!record || (record->GetSubpart() == code) == exclude) continue;
      if (!out) out.reset(CreateResultRecordTable());
      if (!out) return nullptr;
      out->AddRecord(record);
    }
    return out.forget();
  }

  // Keyed by the number of the class ID, so groups come out in numeric order of their subparts,
  // not by name.
  void GroupRecordsBySubpart(const IPreflightResultRecordTable* table, PreflightRecordGroups& out) override {
    GroupRecords<uint32>(this, table, out,
                         [](const IPreflightResultRecord* r) { return r->GetSubpart().Get(); });
  }
  void GroupRecordsByDetail(const IPreflightResultRecordTable* table, PreflightRecordGroups& out) override {
    GroupRecords<QRString>(this, table, out, [](const IPreflightResultRecord* r) { return r->GetDetail(); });
  }
  void GroupRecordsByObject(const IPreflightResultRecordTable* table, PreflightRecordGroups& out) override {
    GroupRecords<PreflightObjectID>(this, table, out,
                                    [](const IPreflightResultRecord* r) { return r->GetObjectID(); });
  }

  // Decides by the object's class where that is enough; any other class needs the object model to
  // find a page item in a database, which is then asked whether it is a graphic. A failure at any
  // step answers false.
  bool IsPlacedContent(const IPreflightResultRecord* record) override {
    if (!record) return false;
    const PreflightObjectID& object = record->GetObjectID();
    const ClassID type = object.GetClassID();
    if (type == kOTImage || type == kOTPDF || type == kOTEPS || type == kOTQLDD) return true;
    auto model = QueryObjectModel();
    if (!model) return false;
    InterfacePtr<IPreflightObject> preflightObject(model->CreatePreflightObject(object));
    if (!preflightObject) return false;
    const UIDRef ref = preflightObject->GetUIDRef();
    // An object without a database has no page item to instantiate.
    if (!ref.GetDataBase()) return false;
    InterfacePtr<IPageItem> item(static_cast<IPageItem*>(ref.Instantiate(kPageItemIID)));
    if (!item) return false;
    InterfacePtr<IPageItemUtils> pageItemUtils(UtilsBoss::QueryUtils<IPageItemUtils>());
    return pageItemUtils && pageItemUtils->IsGraphic(ref);
  }

  // Like the three length formatters after it, takes points and only picks the unit setting;
  // FormatInUnit does the writing. The answer is `out` itself, so calls can be chained.
  QRString& FormatMeasurement(QRString& out, IPreflightProcess* source, const QRReal& points) override {
    return FormatInUnit(out, points, UnitFor(source, LengthUse::kMeasurement));
  }
  // Uses the vertical unit, where FormatMeasurement uses the horizontal one, so the two can show
  // the same length in different units.
  QRString& FormatSecondMeasurement(QRString& out, IPreflightProcess* source, const QRReal& points) override {
    return FormatInUnit(out, points, UnitFor(source, LengthUse::kSecondMeasurement));
  }
  QRString& FormatStrokeWeight(QRString& out, IPreflightProcess* source, const QRReal& points) override {
    return FormatInUnit(out, points, UnitFor(source, LengthUse::kStrokeWeight));
  }
  QRString& FormatTextSize(QRString& out, IPreflightProcess* source, const QRReal& points) override {
    return FormatInUnit(out, points, UnitFor(source, LengthUse::kTextSize));
  }

  QRString& FormatPPI(QRString& out, const QRReal& value) override {
    out = QRString(std::u16string());
    // The number and its suffix are finished text, so the suffix is not translated and the whole
    // is marked so that it is not looked up as a key.
    out.AppendNumber(double(value), 0, kTrue, kFalse);
    out.Append(QRString(kPPISuffix, QRString::TranslateDuringCall::kNo));
    out.SetTranslatable(false);
    return out;
  }
  QRString& FormatNumber(QRString& out, const QRReal& value) override {
    out = QRString(std::u16string());
    out.AppendNumber(double(value), 0, kFalse, kFalse);
    out.SetTranslatable(false);
    return out;
  }

  // Reads the record's integer values as class IDs and joins the names the object model has for
  // them, in ascending order of the values. Without a record or an object model the text is empty.
  QRString& JoinSubpartNames(QRString& out, const IPreflightResultRecord* record, bool translate) override {
    out = QRString();
    if (!record) return out;
    auto model = QueryObjectModel();
    if (!model) return out;
    ZorpVector<uint32> values;
    record->GetIntValues(values);
    int32 names = 0;
    for (uint32 value : values) {
      QRString name;
      model->GetSubpartName(&name, ClassID(value));
      // A value without a name is left out entirely, so no stray separator appears: names "Fill",
      // empty and "Stroke" give "Fill, Stroke" with `names` at 2.
      if (name.IsEmpty()) continue;
      if (translate) name.Translate();
      if (names == 0) {
        // The first name is taken over whole, not appended, so that a single name can stay a key
        // for later translation.
        out = name;
      } else {
        out.AppendW(kSubpartNameSeparator);
        out.Append(name);
      }
      ++names;
    }
    // One name may still be a key to translate; a joined list is finished text.
    out.SetTranslatable(names <= 1);
    return out;
  }

  // Answers the heading's node ID, or 0 when there is no tree, no node could be made or `parent`
  // is not valid in the tree. Callers add the rule's objects under that ID.
  uint32 AddCriteriaNode(IPreflightAggregatedResults* tree, uint32 parent, const QRString& criteria,
                         const WideString& ruleID) override {
    if (!tree) return 0;
    InterfacePtr<IPreflightResultNodeInfo> node(CreateNamedNode(criteria, ruleID));
    auto data = DataOf(node);
    if (!data) return 0;
    // Replaces the kind that CreateNamedNode has set, so that headings can be told from categories
    // and groups when nodes are collected by kind.
    data->SetKind(uint32(PreflightResultNodeKind::kCriteria));
    data->SetLocationFromRuleID(ruleID);
    return tree->AddNode(parent, node);
  }

  // Sets no location text, so siblings made here are ordered by page string and then by the
  // object's identifier; the natural comparison puts page 9 before page 10. Without an object
  // model the name and the page stay empty.
  IPreflightResultNodeInfo* CreateRecordNode(const PreflightObjectID& object) override {
    InterfacePtr<IPreflightResultNodeInfo> node(CreateResultNode());
    auto data = DataOf(node);
    if (!data) return nullptr;
    data->SetKind(uint32(PreflightResultNodeKind::kObject));
    data->SetObjectID(object);
    QRString description;
    QRString page;
    if (auto model = QueryObjectModel()) {
      model->GetObjectDescription(&description, object);
      model->GetObjectPageString(&page, object);
    }
    data->SetName(description);
    data->SetDetail(page);
    return node.forget();
  }

  // Differs from CreateRecordNode in two ways: the caller gives the name, and the rule's sort key
  // becomes the location text. Siblings therefore stand by rule first and by page second, and the
  // name does not affect their order.
  IPreflightResultNodeInfo* CreateRuleNode(const PreflightObjectID& object, const QRString& name,
                                           const WideString& ruleID) override {
    InterfacePtr<IPreflightResultNodeInfo> node(CreateResultNode());
    auto data = DataOf(node);
    if (!data) return nullptr;
    data->SetKind(uint32(PreflightResultNodeKind::kObject));
    data->SetObjectID(object);
    data->SetName(name);
    data->SetLocationFromRuleID(ruleID);
    QRString page;
    if (auto model = QueryObjectModel()) model->GetObjectPageString(&page, object);
    data->SetDetail(page);
    return node.forget();
  }

  // The node has no object, so its location text and name order it among its siblings. An empty
  // rule ID leaves the name alone to decide; the tree's root is made this way, with an empty name
  // as well.
  IPreflightResultNodeInfo* CreateNamedNode(const QRString& name, const WideString& ruleID) override {
    InterfacePtr<IPreflightResultNodeInfo> node(CreateResultNode());
    auto data = DataOf(node);
    if (!data) return nullptr;
    data->SetKind(uint32(PreflightResultNodeKind::kNamed));
    data->SetName(name);
    data->SetLocationFromRuleID(ruleID);
    return node.forget();
  }

  uint32 AttachNode(IPreflightAggregatedResults* tree, uint32 parent,
                    IPreflightResultNodeInfo* node) override {
    return tree ? tree->AddNode(parent, node) : 0;
  }

  // Adds one heading and under it one node for each object, however many records the object has. A
  // nil or empty table still leaves the heading in the tree, without children.
  void MakeMissingLinkProblem(IPreflightAggregatedResults* tree, uint32 parent,
                              const IPreflightResultRecordTable* table, const QRString& criteria,
                              const WideString& ruleID) override {
    const uint32 criteriaNode = AddCriteriaNode(tree, parent, criteria, ruleID);
    if (criteriaNode == 0) return;
    PreflightRecordGroups groups;
    GroupRecordsByObject(table, groups);
    for (const auto& group : groups) {
      // All records of a group share one object, so the first stands for the group.
      InterfacePtr<IPreflightResultRecord> first(group->QueryRecord(0));
      if (!first) continue;
      InterfacePtr<IPreflightResultNodeInfo> node(CreateRecordNode(first->GetObjectID()));
      auto data = DataOf(node);
      if (!data) continue;
      data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                           QRString(kMissingLinkProblemKey, QRString::TranslateDuringCall::kNo));
      data->AddLabeledInfo(int32(PreflightInfoLabel::kFix),
                           QRString(kMissingLinkFixKey, QRString::TranslateDuringCall::kNo));
      AttachNode(tree, criteriaNode, node);
    }
  }

  // Writes nothing but an empty text when the measurement utilities are not there or `unitIndex`
  // lies outside kPoints to kCentimeters.
  QRString& FormatInUnit(QRString& out, const QRReal& points, int16 unitIndex) override {
    out = QRString(std::u16string());
    out.SetTranslatable(false);
    InterfacePtr<IMeasurementUnits> units(UtilsBoss::QueryUtils<IMeasurementUnits>());
    // The range test must stand before the cast below, which would turn any number into a Unit.
    if (!units || unitIndex < IUnitPrefs::kPoints || unitIndex > IUnitPrefs::kCentimeters) return out;
    units->FormatLength(points, IUnitPrefs::Unit(unitIndex), IMeasurementUnits::kUnitPrecision, &out);
    // FormatLength has written to `out` since the flag was first cleared, so it is cleared again.
    out.SetTranslatable(false);
    return out;
  }

 private:
  // The unit preferences of the source's open document, else of the session workspace.
  static InterfacePtr<IUnitPrefs> QueryUnitPrefs(IPreflightProcess* source) {
    // Document number 0 means that the process has no document. A document that cannot be found,
    // or that has no unit preferences, also falls through to the session workspace.
    if (source && source->GetDocumentID() != 0) {
      auto hub = QueryHub();
      InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
      InterfacePtr<IDocument> document(manager ? manager->QueryDocument(source->GetDocumentID(), kFalse)
                                               : nullptr);
      if (document) {
        InterfacePtr<IUnitPrefs> prefs(
            static_cast<IUnitPrefs*>(document->GetDocWorkSpace().Instantiate(kUnitPrefsIID)));
        if (prefs) return prefs;
      }
    }
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IQRUnknown> workspace(session ? session->QueryWorkspace() : nullptr);
    return InterfacePtr<IUnitPrefs>(workspace, kUnitPrefsIID);
  }

  // The four unit settings, in the order the unit preferences declare them.
  static int16 UnitFor(IPreflightProcess* source, LengthUse use) {
    auto prefs = QueryUnitPrefs(source);
    // Lengths come in as points, so without preferences they are written in the unit they already
    // have.
    if (!prefs) return IUnitPrefs::kPoints;
    switch (use) {
      case LengthUse::kMeasurement:
        return int16(prefs->GetHorizontalUnit());
      case LengthUse::kSecondMeasurement:
        return int16(prefs->GetVerticalUnit());
      case LengthUse::kTextSize:
        return int16(prefs->GetTextSizeUnit());
      case LengthUse::kStrokeWeight:
        return int16(prefs->GetStrokeUnit());
    }
    return IUnitPrefs::kPoints;
  }
};

// The class has internal linkage, so other files cannot name it; this record pairs it with its
// implementation ID.
const preflight::FactoryRecord<PreflightAggregatedResultsUtils> gPreflightAggregatedResultsUtilsRecord{
    kPreflightAggregatedResultsUtilsImpl};

}  // namespace
