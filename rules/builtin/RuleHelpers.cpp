// The shared helpers of the built-in rules.
#include "rules/builtin/RuleHelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentPrefs.h"
#include "host/IGeometry.h"
#include "host/IPageSizeUtils.h"
#include "host/ITransform.h"
#include "host/IWorkspaceOwner.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"

namespace preflight::builtin {

QRString Key(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kNo); }

QRString Translated(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kYes); }

QRString TranslatedWith(std::string_view key, const QRString& p1, const QRString& p2) {
  QRString text = Translated(key);
  StringUtils::ReplaceStringParameters(&text, p1, p2);
  return text;
}

// ---- rule data ------------------------------------------------------------------------------------

namespace {

// Scalar values read from rule data, by the data's stamp and the key. Rules read their data for every
// object they visit, and a read makes the key a string and looks it up among strings; the stamp
// changes with every change of the data, so a kept value is the stored one.
struct KeptValue {
  std::string key;
  ScriptData value;
  bool found;
};
constexpr size_t kMaxKeptStamps = 256;

// The values of one stamp, and where the next read probably is: a rule reads its keys in the same
// order at every visit, so the search starts after the key found last.
struct KeptValues {
  std::vector<KeptValue> values;
  size_t next = 0;

  const KeptValue* Find(std::string_view key) {
    const size_t n = values.size();
    for (size_t i = 0, at = next; i < n; ++i, at = at + 1 < n ? at + 1 : 0) {
      if (values[at].key != key) continue;
      next = at + 1 < n ? at + 1 : 0;
      return &values[at];
    }
    return nullptr;
  }
};

struct KeptTable {
  std::unordered_map<uint64, KeptValues> byStamp;
  // The stamp asked last and its values: a rule reads several keys of its data in a row, and the
  // values of a stamp stay where they are until the table is cleared.
  uint64 lastStamp = 0;
  KeptValues* last = nullptr;
};

KeptValues& KeptValuesOf(uint64 stamp) {
  thread_local KeptTable kept;
  if (kept.last && kept.lastStamp == stamp) return *kept.last;
  // Stamps of data that changed or went are never asked again: the whole table goes now and then.
  auto found = kept.byStamp.find(stamp);
  if (found == kept.byStamp.end()) {
    if (kept.byStamp.size() >= kMaxKeptStamps) kept.byStamp.clear();
    found = kept.byStamp.emplace(stamp, KeptValues()).first;
  }
  kept.lastStamp = stamp;
  kept.last = &found->second;
  return found->second;
}

bool IsScalar(const ScriptData& v) {
  switch (v.GetType()) {
    case ScriptData::kBoolean:
    case ScriptData::kShortInt:
    case ScriptData::kInt32:
    case ScriptData::kReal:
      return true;
    default:
      return false;
  }
}

// The stored value when the key is there, nil otherwise: a kept value as it is kept, another read
// into `scratch`. No value is made or copied for a kept key: rules ask for their data at every visit.
const ScriptData* StoredValue(const IPreflightRuleData* data, std::string_view key,
                              std::optional<ScriptData>* scratch) {
  KeptValues& kept = KeptValuesOf(data->GetStamp());
  if (const KeptValue* k = kept.Find(key)) return k->found ? &k->value : nullptr;
  bool found = false;
  ScriptData& value = scratch->emplace();
  data->GetData(Key(key), ScriptData(), &value, &found);
  // Other kinds of value (strings, lists, objects) are read afresh every time.
  if (!found || IsScalar(value))
    kept.values.push_back({std::string(key), found ? value : ScriptData(), found});
  return found ? &value : nullptr;
}

void SetDefault(IPreflightRuleData* data, std::string_view key, const ScriptData& defaultValue) {
  if (!data) return;
  const QRString k = Key(key);
  if (data->HasData(k)) {
    // A value the user set survives every update.
    if (data->GetDataType(k) == defaultValue.GetType()) return;
    data->RemoveData(k);
  }
  data->SetData(k, defaultValue);
}

}  // namespace

bool GetBoolRuleData(const IPreflightRuleData* data, std::string_view key, bool defaultValue) {
  if (!data) return defaultValue;
  std::optional<ScriptData> scratch;
  const ScriptData* v = StoredValue(data, key, &scratch);
  if (!v) return defaultValue;
  switch (v->GetType()) {
    case ScriptData::kBoolean:
    case ScriptData::kShortInt:
      return v->GetBoolean();
    default:
      return defaultValue;
  }
}

int32 GetNumberRuleData(const IPreflightRuleData* data, std::string_view key, int32 defaultValue) {
  if (!data) return defaultValue;
  std::optional<ScriptData> scratch;
  const ScriptData* v = StoredValue(data, key, &scratch);
  if (!v) return defaultValue;
  switch (v->GetType()) {
    case ScriptData::kInt32:
      return v->GetInt32();
    case ScriptData::kReal: {
      const QRReal r = v->GetReal();
      // Out-of-range and NaN reals would be undefined to convert.
      if (!(r > -2147483649.0 && r < 2147483648.0)) return defaultValue;
      return int32(std::trunc(r));
    }
    default:
      return defaultValue;
  }
}

QRReal& GetRealRuleData(const IPreflightRuleData* data, QRReal& out, std::string_view key,
                        QRReal defaultValue) {
  out = defaultValue;
  if (!data) return out;
  std::optional<ScriptData> scratch;
  const ScriptData* v = StoredValue(data, key, &scratch);
  if (v && v->GetType() == ScriptData::kReal) out = v->GetReal();
  return out;
}

void SetDefaultBoolRuleData(IPreflightRuleData* data, std::string_view key, bool defaultValue) {
  SetDefault(data, key, ScriptData::Boolean(defaultValue));
}

void SetDefaultInt32RuleData(IPreflightRuleData* data, std::string_view key, int32 defaultValue) {
  SetDefault(data, key, ScriptData::Int32(defaultValue));
}

void SetDefaultRealRuleData(IPreflightRuleData* data, std::string_view key, QRReal defaultValue) {
  SetDefault(data, key, ScriptData::Real(defaultValue));
}

void RemoveObsoleteRuleData(IPreflightRuleData* data, std::string_view key) {
  if (data && data->HasData(Key(key))) data->RemoveData(Key(key));
}

ErrorCode DefaultValidateRuleData(const IQRUnknown* rule, const QRString& key, const ScriptData&) {
  InterfacePtr<IPreflightRuleData> data(rule, kPreflightRuleDataIID);
  if (!data) return kRuleDataValueError;
  // Keys are ASCII; the round trip through the narrow form keeps exactly what a stored key can be.
  const QRString narrowed = Key(key.GetUTF8String());
  return data->HasData(narrowed) ? kSuccess : kRuleDataValueError;
}

InterfacePtr<IPreflightAggregatedResultsUtils> QueryResultsUtils() {
  return InterfacePtr<IPreflightAggregatedResultsUtils>(
      UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
}

// ---- object types ---------------------------------------------------------------------------------

ZorpVector<ClassID> DocumentObjectTypes() { return {kOTDocument}; }
ZorpVector<ClassID> PageObjectTypes() { return {kOTPage}; }
ZorpVector<ClassID> PageItemObjectTypes() { return {kOTPageItem}; }
ZorpVector<ClassID> ArtworkMarkObjectTypes() { return {kOTArtworkMark}; }

// ---- page geometry --------------------------------------------------------------------------------

UIDRef ObjectUIDRef(const IPreflightObject* object) { return object ? object->GetUIDRef() : UIDRef(); }

UIDRef ObjectUIDRef(const PreflightObjectID& object) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  if (!hub) return {};
  InterfacePtr<IPreflightObjectModel> model(hub->QueryObjectModel());
  if (!model) return {};
  InterfacePtr<IPreflightObject> made(model->CreatePreflightObject(object));
  return ObjectUIDRef(made.get());
}

QRPageSize GetDocumentPageSize(const PreflightObjectID& object) {
  return GetDocumentPageSize(ObjectUIDRef(object));
}

InterfacePtr<IDocumentPrefs> QueryDocumentPrefs(const UIDRef& anyObjectOfDocument) {
  IDataBase* db = anyObjectOfDocument.GetDataBase();
  if (!db) return {};
  InterfacePtr<IDocument> document(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), kDocumentIID)));
  if (!document) return {};
  const UIDRef workspaceRef = document->GetDocWorkSpace();
  InterfacePtr<IQRUnknown> workspace(workspaceRef.Instantiate(kWorkspaceIID));
  if (!workspace) return {};
  return InterfacePtr<IDocumentPrefs>(workspace.get(), kDocumentPrefsIID);
}

QRRect SideRect(const DocumentMargins& m) { return QRRect(m.inside, m.top, m.outside, m.bottom); }

QRPageSize GetDocumentPageSize(const UIDRef& anyObjectOfDocument) {
  InterfacePtr<IDocumentPrefs> prefs = QueryDocumentPrefs(anyObjectOfDocument);
  return prefs ? prefs->GetPageSize() : QRPageSize(0, 0);
}

QRPageSize GetPageSize(const UIDRef& page) {
  InterfacePtr<IGeometry> geometry(static_cast<IGeometry*>(page.Instantiate(kGeometryIID)));
  if (!geometry) return QRPageSize(0, 0);
  InterfacePtr<ITransform> transform(geometry.get(), kTransformIID);
  if (!transform) return QRPageSize(0, 0);
  QRReal xScale = 1, yScale = 1, rotation = 0, skew = 0;
  transform->GetTransformMatrix().GetTransformValues(&xScale, &yScale, &rotation, &skew);
  const QRRect bounds = geometry->GetPathBoundingBox();
  return QRPageSize(bounds.Width(), bounds.Height(), xScale, yScale);
}

QRPageSize TurnedPageSize(const QRPageSize& size) {
  // Exchanging the design sides together with their scale factors exchanges the output sides; a
  // turned size built from the output sides would apply the scale factors twice.
  return QRPageSize(size.DesignHeight(), size.DesignWidth(), size.YScale(), size.XScale());
}

bool IsSamePageSize(const QRPageSize& a, const QRPageSize& b) {
  auto same = [](QRReal x, QRReal y) {
    return std::fabs(x - y) <= kPageSizeTolerance + 1e-6 * std::max(std::fabs(x), std::fabs(y));
  };
  return same(a.OutputWidth(), b.OutputWidth()) && same(a.OutputHeight(), b.OutputHeight());
}

QRString DescribePageSize(const QRPageSize& size) {
  InterfacePtr<IPageSizeUtils> utils(UtilsBoss::QueryUtils<IPageSizeUtils>());
  QRString description;
  if (utils) utils->GetPageSizeDescription(size, &description);
  return description;
}

// ---- the rule base --------------------------------------------------------------------------------

InterfacePtr<IPreflightRuleData> BuiltInRule::QueryRuleData() const {
  return InterfacePtr<IPreflightRuleData>(this, kPreflightRuleDataIID);
}

WideString BuiltInRule::GetRuleID() const {
  InterfacePtr<IPreflightRuleInfo> info(this, kPreflightRuleInfoIID);
  return info ? info->GetRuleID() : WideString();
}

InterfacePtr<IPreflightResultRecordTable> BuiltInRule::CopyResults(
    IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils) return {};
  return InterfacePtr<IPreflightResultRecordTable>(utils->CopySelectedResults(process, ruleNodes));
}

InterfacePtr<IPreflightResultRecord> BuiltInRule::FirstResult(IPreflightProcess* process,
                                                              const ZorpVector<uint32>& ruleNodes) const {
  InterfacePtr<IPreflightResultRecordTable> table = CopyResults(process, ruleNodes);
  if (!table || table->GetCount() == 0) return {};
  return InterfacePtr<IPreflightResultRecord>(table->QueryRecord(0));
}

uint32 BuiltInRule::AggregateStandard(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                                      IPreflightAggregatedResults* tree, uint32 parent,
                                      const QRString& criteria, const QRString& problem, const QRString& fix,
                                      const EachNode& eachNode) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !tree) return 0;
  const WideString ruleID = GetRuleID();
  InterfacePtr<IPreflightResultRecordTable> all(utils->CopySelectedResults(process, ruleNodes));
  if (!all || all->GetCount() == 0) return 0;
  InterfacePtr<IPreflightResultRecordTable> merged(utils->BuildAggregatedResults(process, all.get(), 0));
  if (!merged || merged->GetCount() == 0) return 0;
  const uint32 criteriaNode = utils->AddCriteriaNode(tree, parent, criteria, ruleID);
  if (criteriaNode == 0) return 0;
  for (int32 i = 0; i < merged->GetCount(); ++i) {
    InterfacePtr<IPreflightResultRecord> record(merged->QueryRecord(i));
    if (!record) continue;
    InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRecordNode(record->GetObjectID()));
    InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
    if (!data) continue;
    if (!problem.IsNull()) data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), problem);
    if (!fix.IsNull()) data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), fix);
    if (eachNode) eachNode(data.get(), record.get());
    utils->AttachNode(tree, criteriaNode, node.get());
  }
  return criteriaNode;
}

uint32 BuiltInRule::AddDocumentRuleNode(IPreflightAggregatedResults* tree, uint32 parent,
                                        const PreflightObjectID& document, const QRString& name,
                                        const QRString& required, const QRString& currentLabel,
                                        const QRString& current, const QRString& fix) const {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
  if (!utils || !tree) return 0;
  InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateRuleNode(document, name, GetRuleID()));
  InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
  if (!data) return 0;
  data->AddLabeledInfo(int32(PreflightInfoLabel::kRequired), required);
  data->AddInfo(currentLabel, current);
  data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), fix);
  return utils->AttachNode(tree, parent, node.get());
}

}  // namespace preflight::builtin
