// The built-in rule tests' session and results source.
#include "RuleTestSession.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <filesystem>
#include <ostream>

#include "document/DocumentModel.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "host/IDocItemList.h"
#include "host/IStoryList.h"
#include "host/Session.h"
#include "host/StringTable.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/MirexClientPlugIn.h"
#include "plugin/PreflightIDs.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleService.h"
#include "rules/PreflightRuleIDs.h"
#include "rules/PreflightVisitInfo.h"

namespace builtintest {

namespace {

// The reference that QueryUtils hands out goes straight into the returned pointer, which releases
// it. The callers below test the pointer before use, since TearDown also runs when SetUp has
// stopped early.
InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

InterfacePtr<IPreflightAggregatedResultsUtils> ResultsUtils() {
  return InterfacePtr<IPreflightAggregatedResultsUtils>(
      UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
}

// The definition files whose implementations this binary links.
constexpr const char* kBossFiles[] = {"engine-managers.json", "results.json", "native-objectmodel.json",
                                      "rules.json", "rules-builtin-pages.json", "link-rules.json",
                                      "text-rules.json", "artwork-drawing.json", "artwork-objectmodel.json",
                                      "opi-rule.json", "rules-builtin-objects.json", "image-artwork-rules.json",
                                      "drawn-text-rules.json", "colour-rules.json"};

// The string comes by value because Translate() changes it in place, so the caller's copy keeps
// its untranslated form.
std::string Text(QRString s) {
  s.Translate();
  return s.GetUTF8String();
}

// Writes the descendants of node depth first, one line each, and leaves out node itself, so a call
// on the root starts with its children at depth 0. Each level indents by two spaces: a child of a
// top-level node gets "  Mark | Problem: ..." below its parent's line. The expected trees in the
// tests depend on this exact form, down to the final line break.
void WriteNode(IPreflightAggregatedResults* tree, uint32 node, int depth, std::string* out) {
  // Node number 0 ends the list of siblings, which is why AddResultNode and the tree must not use
  // it for a real node.
  for (uint32 child = tree->GetFirstChild(node); child; child = tree->GetNextSibling(child)) {
    InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(child));
    out->append(size_t(2 * depth), ' ');
    if (info) {
      out->append(Text(info->GetName()));
      ZorpVector<QRStringPair> lines;
      info->GetInfoList(lines);
      for (const QRStringPair& line : lines)
        out->append(" | " + Text(line.Key()) + ": " + Text(line.Value()));
    }
    // The line break is written even for a node without info, so the output still shows that the
    // node is there.
    out->append("\n");
    WriteNode(tree, child, depth + 1, out);
  }
}

}  // namespace

// ---- results source -------------------------------------------------------------------------------

void RecordSource::GetResultNodes(ZorpVector<uint32>* out) const {
  out->clear();
  for (const auto& [node, table] : fTables) out->push_back(node);
}

// Copying the stored pointer adds a reference and forget() passes it to the caller, who has to
// release it. The table in fTables keeps its own reference. An unknown node gives null.
IPreflightResultRecordTable* RecordSource::QueryRecordTable(uint32 node) const {
  auto it = fTables.find(node);
  return it == fTables.end() ? nullptr : InterfacePtr<IPreflightResultRecordTable>(it->second).forget();
}

// Numbers follow the count of tables held, so the first table becomes node 100 and the second 101.
// They stay unique as long as no entry is taken out of fTables.
uint32 RecordSource::AddResultNode(IPreflightResultRecordTable* table) {
  // Result nodes of a process database are never 0 or 1 (the root).
  const uint32 node = uint32(fTables.size()) + 100;
  // Share adds a reference of its own instead of taking over the caller's. VisitAll needs this,
  // because its own pointer to the table goes at the end of each loop turn while the source is
  // read later.
  fTables[node] = InterfacePtr<IPreflightResultRecordTable>::Share(table);
  return node;
}

// GoogleTest prints the facts through this operator when a comparison fails. The page count record
// for seven pages shows as {code 80385, reals [7], detail ""}.
std::ostream& operator<<(std::ostream& os, const RecordFacts& r) {
  os << "{code " << r.code << ", reals [";
  for (size_t i = 0; i < r.reals.size(); ++i) os << (i ? ", " : "") << r.reals[i];
  return os << "], detail \"" << r.detail << "\"}";
}

// ---- the fixture ----------------------------------------------------------------------------------

void RuleTest::SetUp() {
  // The steps depend on each other: the implementations are registered before the definitions that
  // refer to them are applied, and start-up is finished before any object is asked for. A failed
  // ASSERT leaves SetUp at once, and GoogleTest then skips the test body but still runs TearDown.
  ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
  PluginID id = kVeluPluginID;
  ThePlugIn().RegisterImplementations(id);
  std::vector<hostkernel::DefinitionSet> sets;
  for (const char* file : kBossFiles) {
    hostkernel::DefinitionSet set;
    hostkernel::Status s = hostkernel::ReadBossDefinitionsFile(
        std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "bosses" / file, &set);
    ASSERT_TRUE(s.ok()) << s.message;
    sets.push_back(std::move(set));
  }
  // The definitions of all the files are applied in one call, after the last file has been read,
  // so a file that fails to read leaves nothing half applied.
  hostkernel::Status applied = hostkernel::ApplyDefinitions(std::move(sets));
  ASSERT_TRUE(applied.ok()) << applied.message;
  hostkernel::Status started = hostkernel::FinishStartup();
  ASSERT_TRUE(started.ok()) << started.message;
  std::string error;
  // The tests compare whole English sentences, so the strings are loaded for "en" whatever the
  // machine's language.
  ASSERT_EQ(StringTable::LoadFolder(std::filesystem::path(QUILL_SOURCE_DIR) / "resources" / "strings", &error,
                                    "en"),
            kSuccess)
      << error;
  // The object-model registry collects the native service, as the preflight manager's start-up does.
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
  ASSERT_TRUE(model) << "no object model on the hub";
  model->Startup();
}

void RuleTest::TearDown() {
  // The fixture lets go of its documents first, so that it holds none of them when the model shuts
  // down and the documents are closed.
  fDocuments.clear();
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightObjectModel> model(hub ? hub->QueryObjectModel() : nullptr);
  // The model can be null here when SetUp failed before it was reached.
  if (model) model->Shutdown();
  hostdoc::CloseAllDocuments();
}

IDocument* RuleTest::Open(const std::string& fixture) {
  return OpenFile(std::string(QUILL_TEST_DIR) + "/fixtures/" + fixture);
}

IDocument* RuleTest::OpenFile(const std::string& path) {
  IDocument* raw = nullptr;
  // A failure is recorded with EXPECT, which does not stop the test, and null is returned. The
  // tests therefore follow Open with ASSERT_TRUE(doc).
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(path), hostdoc::OpenMode::kNormal, &raw);
  EXPECT_TRUE(st.ok()) << path << ": " << st.message;
  if (!st.ok()) return nullptr;
  // The entry in fDocuments lasts until TearDown, so a test uses the returned pointer without
  // releasing it.
  fDocuments.emplace_back(raw);
  return raw;
}

IDocument* RuleTest::OpenFragment(const std::string& members) {
  // The counter separates the fragments of one process and the process ID separates test processes
  // that run at the same time in the same temporary folder.
  static int counter = 0;
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                     ("rule-fragment-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(++counter) + ".qdoc");
  {
    // The inner block closes the stream, and so flushes the text, before OpenFile reads the file.
    // The members follow a comma inside the outer braces, so they must be at least one JSON
    // member, without braces of their own.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << R"({"format": "quill-document", "version": 1, )" << members << "}";
  }
  IDocument* doc = OpenFile(path.string());
  std::error_code ignored;
  // The file goes whether or not it opened, and a failure to remove it does not affect the test.
  std::filesystem::remove(path, ignored);
  return doc;
}

UIDRef RuleTest::FirstStory(IDocument* document) {
  IDataBase* db = ::GetDataBase(document);
  // The story list is an interface on the database's root object. Without a database, a list or a
  // story the result is a default UIDRef.
  InterfacePtr<IStoryList> stories(
      db ? static_cast<IStoryList*>(db->Instantiate(db->GetRootUID(), kStoryListIID)) : nullptr);
  return stories && stories->GetStoryCount() > 0 ? stories->GetNthStoryRef(0) : UIDRef();
}

uint32 RuleTest::DocumentNumber(IDocument* document) const {
  InterfacePtr<IPreflightUtils> hub = Hub();
  InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
  // This number goes into the object IDs and into RecordSource::documentID, and the two must agree
  // for a rule to find the document of its records. It is 0 without a manager or a document.
  return manager && document ? manager->GetDocumentID(document->GetDocDataBase()) : 0;
}

PreflightObjectID RuleTest::ID(IDocument* document, ClassID type, uint32 uid) const {
  return objectinstance::MakeUIDObjectID(type, DocumentNumber(document), UID(uid));
}

PreflightObjectID RuleTest::DocumentID(IDocument* document) const {
  // The document is identified by the root UID of its database. A null document gives UID 0 under
  // document number 0.
  return ID(document, kOTDocument, document ? document->GetDocDataBase()->GetRootUID().Get() : 0);
}

std::vector<PreflightObjectID> RuleTest::PageIDs(IDocument* document) const {
  std::vector<PreflightObjectID> ids;
  InterfacePtr<IDocItemList> pages(document, kDocItemListIID);
  if (!pages) return ids;
  for (int32 i = 0; i < pages->GetPageCount(); ++i)
    ids.push_back(ID(document, kOTPage, pages->GetNthPageUID(i).Get()));
  return ids;
}

InterfacePtr<IPreflightRuleInfo> RuleTest::MakeRule(const char* ruleID) const {
  InterfacePtr<IPreflightRuleService> service(static_cast<IPreflightRuleService*>(
      CreateObject(kPreflightNativeRuleServiceBoss, kPreflightRuleServiceIID)));
  // The EXPECT marks the test as failed and the empty pointer lets it go on, so callers assert the
  // result before using the rule.
  EXPECT_TRUE(service) << "no native rule service";
  if (!service) return {};
  InterfacePtr<IPreflightRuleInfo> rule(service->CreateRule(WideString(ruleID), nullptr));
  EXPECT_TRUE(rule) << "the native rule service does not make " << ruleID;
  return rule;
}

void RuleTest::SetData(IPreflightRuleInfo* rule, const char* key, const ScriptData& value) {
  InterfacePtr<IPreflightRuleData> data(rule, kPreflightRuleDataIID);
  // A failed ASSERT returns from this helper alone; the calling test carries on with the data
  // unset.
  ASSERT_TRUE(data);
  data->SetData(QRString(key, QRString::TranslateDuringCall::kNo), value);
}

InterfacePtr<IPreflightRuleVisitor> RuleTest::Visitor(IPreflightRuleInfo* rule) {
  return InterfacePtr<IPreflightRuleVisitor>(rule, kPreflightRuleVisitorIID);
}

InterfacePtr<IPreflightOptions> RuleTest::Options(int32 scope) const {
  InterfacePtr<IPreflightOptions> options(CreateObject2<IPreflightOptions>(kPreflightOptionsBoss));
  if (options) options->SetScope(scope);
  return options;
}

std::vector<RecordFacts> RuleTest::VisitAll(IPreflightRuleInfo* rule,
                                            const std::vector<PreflightObjectID>& objects,
                                            RecordSource* source, IPreflightOptions* options,
                                            uint64 pass) {
  // Visits the objects in the order given and flattens their records into one list, which the
  // tests compare as a whole, order included. With a source, the tables are also kept for a later
  // aggregation.
  std::vector<RecordFacts> facts;
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule);
  EXPECT_TRUE(visitor);
  if (!visitor) return facts;
  // This local keeps the default options alive for the whole loop, as each visit gets only a plain
  // pointer. Options passed by the caller take their place.
  InterfacePtr<IPreflightOptions> defaults = Options();
  uint32 node = 10;
  for (const PreflightObjectID& object : objects) {
    // Visit nodes count up from 10 and are separate from the source's numbers. With three objects
    // the visits are 10, 11 and 12; if only the second leaves records, its table becomes source
    // node 100.
    PreflightVisitInfo visit(object, node++, options ? options : defaults.get(), nullptr, pass);
    visitor->Visit(&visit);
    InterfacePtr<IPreflightResultRecordTable> table(visit.QueryRecordTable());
    // A visit that leaves no table has found nothing to report and adds no facts.
    if (!table) continue;
    for (int32 i = 0; i < table->GetCount(); ++i) {
      InterfacePtr<IPreflightResultRecord> r(table->QueryRecord(i));
      RecordFacts f;
      f.code = r->GetSubpart().Get();
      ZorpVector<double> reals;
      r->GetRealValues(reals);
      f.reals.assign(reals.begin(), reals.end());
      f.detail = Text(r->GetDetail());
      facts.push_back(f);
    }
    // Empty tables stay out, so the aggregation sees only nodes that hold records.
    if (source && table->GetCount() > 0) source->AddResultNode(table.get());
  }
  return facts;
}

std::string RuleTest::Aggregate(IPreflightRuleInfo* rule, IDocument* document,
                                const std::vector<PreflightObjectID>& objects, IPreflightOptions* options) {
  RecordSource source;
  source.documentID = DocumentNumber(document);
  // The returned facts are dropped because the records reach the aggregation through the source.
  // With no records the rule is still called, with an empty node list.
  VisitAll(rule, objects, &source, options);
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = ResultsUtils();
  InterfacePtr<IPreflightAggregatedResults> tree(utils ? utils->CreateAggregatedResults() : nullptr);
  EXPECT_TRUE(tree);
  if (!tree) return {};
  ZorpVector<uint32> nodes;
  source.GetResultNodes(&nodes);
  // The temporary visitor lives until the end of this statement and so outlasts the call. The rule
  // adds its nodes under the tree's root, which WriteTree then leaves out of the text.
  Visitor(rule)->AggregateResults(&source, nodes, tree.get(), tree->GetRootNode());
  return WriteTree(tree.get());
}

std::string RuleTest::WriteTree(IPreflightAggregatedResults* tree) {
  std::string out;
  if (tree) WriteNode(tree, tree->GetRootNode(), 0, &out);
  return out;
}

std::string RuleTest::AggregateRecords(IPreflightRuleInfo* rule, IDocument* document,
                                       const std::vector<MadeRecord>& records) {
  InterfacePtr<IPreflightAggregatedResultsUtils> utils = ResultsUtils();
  EXPECT_TRUE(utils);
  if (!utils) return {};
  // The records are made by hand and go into one table under one node, so the rule's Visit is not
  // run. Unlike in Aggregate, the node is added even when there are no records.
  InterfacePtr<IPreflightResultRecordTable> table(utils->CreateResultRecordTable());
  for (const MadeRecord& made : records) {
    InterfacePtr<IPreflightResultRecord> record(utils->CreateResultRecord());
    record->SetObjectID(made.object);
    record->SetSubpart(made.subpart);
    for (double v : made.reals) record->AddRealValue(v);
    QRString detail(made.detail);
    // The detail stands as given, so a text that happens to match a string key is not replaced.
    detail.SetTranslatable(false);
    record->SetDetail(detail);
    table->AddRecord(record.get());
  }
  RecordSource source;
  source.documentID = DocumentNumber(document);
  source.AddResultNode(table.get());
  InterfacePtr<IPreflightAggregatedResults> tree(utils->CreateAggregatedResults());
  EXPECT_TRUE(tree);
  if (!tree) return {};
  ZorpVector<uint32> nodes;
  source.GetResultNodes(&nodes);
  Visitor(rule)->AggregateResults(&source, nodes, tree.get(), tree->GetRootNode());
  std::string out;
  WriteNode(tree.get(), tree->GetRootNode(), 0, &out);
  return out;
}

}  // namespace builtintest
