// The entries of an aggregated-results tree as scripts read them: depth-first order with depths, the
// count of problems below a node in its name, translated texts and information pairs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScriptingTestSupport.h"
#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "host/Locale.h"
#include "scripting/IPreflightAggregatedResultsExport.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

using moduletest::ModuleTest;

class PreflightAggregatedResultsExportTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    fUtils.reset(UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
    ASSERT_TRUE(fUtils);
    fTree.reset(fUtils->CreateAggregatedResults());
    ASSERT_TRUE(fTree);
  }
  void TearDown() override {
    fTree.reset();
    fUtils.reset();
    ModuleTest::TearDown();
  }
  uint32 Add(uint32 parent, const char* name, PreflightResultNodeKind kind) {
    InterfacePtr<IPreflightResultNodeInfo> node(fUtils->CreateResultNode());
    InterfacePtr<IPreflightResultNodeData> data(node, kPreflightResultNodeDataIID);
    data->SetKind(uint32(kind));
    data->SetName(QRString(std::string_view(name)));
    return fUtils->AttachNode(fTree, parent, node);
  }
  ScriptData::List Entries() {
    InterfacePtr<IPreflightAggregatedResultsExport> exported(fTree, kPreflightProcessResultsIID);
    EXPECT_TRUE(exported);
    ScriptData::List out;
    exported->BuildEntries(QRString("Doc"), QRString("Profile"), out);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].GetQRString().GetUTF8String(), "Doc");
    EXPECT_EQ(out[1].GetQRString().GetUTF8String(), "Profile");
    return out.size() == 3 ? out[2].GetList() : ScriptData::List();
  }

  InterfacePtr<IPreflightAggregatedResultsUtils> fUtils;
  InterfacePtr<IPreflightAggregatedResults> fTree;
};

TEST_F(PreflightAggregatedResultsExportTest, ATreeOfOnlyItsRootHasNoEntries) {
  EXPECT_TRUE(Entries().empty());
}

TEST_F(PreflightAggregatedResultsExportTest, EntriesComeDepthFirstWithTheirDepthsAndProblemCounts) {
  // Category A holds rule A1 with problems p1 and p2, and a group G with problem p3; category B is
  // empty. A counts the three problems below it at any depth, A1 and G their own; a problem node and a
  // count of 0 never show one.
  const uint32 a = Add(fTree->GetRootNode(), "A", PreflightResultNodeKind::kNamed);
  const uint32 a1 = Add(a, "A1", PreflightResultNodeKind::kCriteria);
  Add(a1, "p1", PreflightResultNodeKind::kObject);
  Add(a1, "p2", PreflightResultNodeKind::kObject);
  const uint32 g = Add(a, "G", PreflightResultNodeKind::kNamed);
  Add(g, "p3", PreflightResultNodeKind::kObject);
  Add(fTree->GetRootNode(), "B", PreflightResultNodeKind::kNamed);
  struct Expected {
    int32 depth;
    const char* name;
  };
  const Expected expected[] = {{1, "A (3)"}, {2, "A1 (2)"}, {3, "p1"}, {3, "p2"},
                               {2, "G (1)"}, {3, "p3"},     {1, "B"}};
  const ScriptData::List entries = Entries();
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ScriptData::List& entry = entries[i].GetList();
    ASSERT_EQ(entry.size(), 5u);
    EXPECT_EQ(entry[0].GetInt32(), expected[i].depth) << i;
    EXPECT_EQ(entry[1].GetQRString().GetUTF8String(), expected[i].name) << i;
    EXPECT_FALSE(entry[1].GetQRString().IsTranslatable()) << i;
    EXPECT_EQ(entry[4].GetType(), ScriptData::kList) << i;
  }
}

TEST_F(PreflightAggregatedResultsExportTest, NamesAndInformationPairsAreTranslated) {
  InterfacePtr<IPreflightResultNodeInfo> node(fUtils->CreateResultNode());
  InterfacePtr<IPreflightResultNodeData> data(node, kPreflightResultNodeDataIID);
  data->SetKind(uint32(PreflightResultNodeKind::kObject));
  data->SetName(QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo));
  data->SetDetail(QRString("kept as stored"));
  data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                       QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo));
  fUtils->AttachNode(fTree, fTree->GetRootNode(), node);
  const ScriptData::List entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  const ScriptData::List& entry = entries[0].GetList();
  EXPECT_EQ(entry[1].GetQRString().GetUTF8String(), "[Basic] (working)");
  EXPECT_EQ(entry[2].GetQRString().GetUTF8String(), "kept as stored");
  EXPECT_NE(entry[3].GetQRString().GetUTF8String().find("[Basic] (working)"), std::string::npos);
  const ScriptData::List& pairs = entry[4].GetList();
  ASSERT_EQ(pairs.size(), 1u);
  ASSERT_EQ(pairs[0].GetList().size(), 2u);
  EXPECT_EQ(pairs[0].GetList()[1].GetQRString().GetUTF8String(), "[Basic] (working)");
  EXPECT_NE(pairs[0].GetList()[0].GetQRString().GetUTF8String(), "kPreflightProblemLabel")
      << "the label is translated";
}

// ---- the report through the report script ----------------------------------------------------------

namespace fs = std::filesystem;

// A report script that writes the arguments it was given (files as {"file": path}) to args.json in its
// script folder, then answers `reply`.
std::string CaptureScript(const std::string& reply) {
  return "var folder;\n"
         "for (var i = 0; i < args.length; i++)\n"
         "  if (args[i][0] === translate('kPreflight_Key_ScriptFolder')) folder = args[i][1];\n"
         "function plainOf(v) {\n"
         "  if (v instanceof File) return {file: v.path};\n"
         "  if (v instanceof Array) return v.map(plainOf);\n"
         "  return v;\n"
         "}\n"
         "new File(folder.path + '/args.json').write(JSON.stringify(args.map(plainOf)));\n" +
         reply + "\n";
}

class ReportExportTest : public scriptingtest::ScriptingTest {
 protected:
  void SetUp() override {
    ScriptingTest::SetUp();
    if (HasFatalFailure()) return;
    fEmpty = fDir / "no-scripts";
    fs::create_directories(fEmpty);
    // Neither folder has a report script unless a test puts one there.
    SetScriptFolder(FolderKeys::kApplicationScripts, fEmpty);
    SetScriptFolder(FolderKeys::kUserScripts, fEmpty);
    MakeTree();
  }
  void TearDown() override {
    fExport.reset();
    fTree.reset();
    fUtils.reset();
    ScriptingTest::TearDown();
  }
  void MakeTree() {
    fExport.reset();
    fTree.reset();
    fUtils.reset(UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
    fTree.reset(fUtils->CreateAggregatedResults());
    auto add = [this](uint32 parent, const char* name, PreflightResultNodeKind kind) {
      InterfacePtr<IPreflightResultNodeInfo> node(fUtils->CreateResultNode());
      InterfacePtr<IPreflightResultNodeData> data(node, kPreflightResultNodeDataIID);
      data->SetKind(uint32(kind));
      data->SetName(QRString(std::string_view(name)));
      return fUtils->AttachNode(fTree, parent, node);
    };
    const uint32 a = add(fTree->GetRootNode(), "Links", PreflightResultNodeKind::kNamed);
    const uint32 rule = add(a, "Missing links", PreflightResultNodeKind::kCriteria);
    add(rule, "logo.png", PreflightResultNodeKind::kObject);
    fExport.reset(
        static_cast<IPreflightAggregatedResultsExport*>(fTree->QueryInterface(kPreflightProcessResultsIID)));
    ASSERT_TRUE(fExport);
  }
  ErrorCode Prefs(QLFile* file, ZorpVector<QRStringPair>* types) {
    return fExport->GetExportPrefs(QRString("Doc.qdoc"), kFalse, QRString("Profile"), *file, *types);
  }
  ErrorCode Export(const fs::path& out, bool16 open = kFalse) {
    return fExport->ExportResults(QRString("Doc.qdoc"), kTrue, QRString("Profile"), QLFile(out), open);
  }
  static nlohmann::json Captured(const fs::path& scripts) {
    return nlohmann::json::parse(Read(scripts / "PreflightReport" / "args.json"));
  }
  static std::string T(const char* key) {
    return QRString(key, QRString::TranslateDuringCall::kYes).GetUTF8String();
  }

  fs::path fEmpty;
  InterfacePtr<IPreflightAggregatedResultsUtils> fUtils;
  InterfacePtr<IPreflightAggregatedResults> fTree;
  InterfacePtr<IPreflightAggregatedResultsExport> fExport;
};

// No report script in either folder: both operations answer 260, run nothing, write no file and leave
// their out arguments alone.
TEST_F(ReportExportTest, AMissingReportScriptGives260AndWritesNothing) {
  QLFile file(fs::path("/keep/this.html"));
  ZorpVector<QRStringPair> types;
  types.push_back(QRStringPair(QRString("kept"), QRString("k")));
  EXPECT_EQ(Prefs(&file, &types), kPreflightReportScriptMissingError);
  EXPECT_EQ(file.GetPath(), fs::path("/keep/this.html"));
  EXPECT_EQ(types.size(), 1u);
  const fs::path out = fDir / "never.html";
  EXPECT_EQ(Export(out), kPreflightReportScriptMissingError);
  EXPECT_FALSE(fs::exists(out));
}

// The export sends its nine arguments in order; a script found only in the user's folder names that
// folder's report-script folder; the preferences send five.
TEST_F(ReportExportTest, ArgumentsGoInOrderAndTheScriptFolderIsWhereTheScriptWas) {
  const fs::path user = ReportScripts("user", CaptureScript("true"));
  SetScriptFolder(FolderKeys::kUserScripts, user);
  const fs::path out = fDir / "r.html";
  ASSERT_EQ(Export(out, kTrue), kSuccess);
  const nlohmann::json exported = Captured(user);
  ASSERT_EQ(exported.size(), 9u) << exported.dump();
  const char* keys[] = {
      "kPreflight_Key_Action",          "kPreflight_Key_DocName",    "kPreflight_Key_IsBook",
      "kPreflight_Key_ProfileName",     "kPreflight_Key_OutputFile", "kPreflight_Key_ScriptFolder",
      "kPreflight_Key_OpenAfterCreate", "kPreflight_Key_Entries",    "kPreflight_Key_FontName"};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(exported[i][0], T(keys[i])) << i;
  EXPECT_EQ(exported[0][1], T("kPreflight_Value_ActionExport"));
  EXPECT_EQ(exported[2][1], true);  // a boolean
  EXPECT_EQ(exported[4][1]["file"], out.string());
  EXPECT_EQ(exported[5][1]["file"], (user / "PreflightReport").string());
  EXPECT_EQ(exported[6][1], 1);  // a short integer
  EXPECT_EQ(exported[7][1],
            nlohmann::json::parse(R"j([[1, "Links (1)", "", "", []], [2, "Missing links (1)", "", "", []],
                                                     [3, "logo.png", "", "", []]])j"));
  EXPECT_EQ(exported[8][1], "DejaVu Sans\tBook");

  QLFile file;
  ZorpVector<QRStringPair> types;
  ASSERT_EQ(Prefs(&file, &types), kFailure);  // "true" is not a list
  const nlohmann::json asked = Captured(user);
  ASSERT_EQ(asked.size(), 5u) << asked.dump();
  EXPECT_EQ(asked[0][1], T("kPreflight_Value_ActionGetPrefs"));
  EXPECT_EQ(asked[2][1], false);
  EXPECT_EQ(asked[4][0], T("kPreflight_Key_ScriptFolder"));
}

// The application's folder comes first when both have the script.
TEST_F(ReportExportTest, TheApplicationsScriptComesFirst) {
  const fs::path application = ReportScripts("application", CaptureScript("true"));
  const fs::path user = ReportScripts("user", "throw new Error('the user script ran');");
  SetScriptFolder(FolderKeys::kApplicationScripts, application);
  SetScriptFolder(FolderKeys::kUserScripts, user);
  EXPECT_EQ(Export(fDir / "r.html"), kSuccess);
  EXPECT_EQ(Captured(application)[5][1]["file"], (application / "PreflightReport").string());
}

// The reply: file types appended from lists of two or more strings (the rest of a list ignored), the
// default file replaced only by a file, other elements skipped; a reply that is no list gives 1 and
// changes nothing.
TEST_F(ReportExportTest, PreferencesRepliesAreReadAsTheyAreMeant) {
  struct Case {
    const char* reply;
    ErrorCode code;
    const char* file;  // the default file afterwards
    std::vector<std::pair<std::string, std::string>> types;
  };
  const Case cases[] = {
      {"[[translate('kPreflight_Key_DefaultFile'), new File('/out/a.html')],"
       " [translate('kPreflight_Key_FileTypes'), [['a', 'b'], ['c']]], ['other', 1], 5]",
       kSuccess,
       "/out/a.html",
       {{"a", "b"}}},
      {"[[translate('kPreflight_Key_FileTypes'), [['a', 'b', 'c', 'd']]],"
       " [translate('kPreflight_Key_FileTypes'), [['e', 'f']]]]",
       kSuccess,
       "/start.html",
       {{"a", "b"}, {"e", "f"}}},
      {"[[translate('kPreflight_Key_DefaultFile'), '/not/a/file.html'], [1, 2, 3], "
       "[translate('kPreflight_Key_DefaultFile')]]",
       kSuccess,
       "/start.html",
       {}},
      {"'not a list'", kFailure, "/start.html", {}},
      {"throw {number: 1234}", 1234, "/start.html", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const fs::path scripts = ReportScripts("case", CaptureScript(c.reply));
    SetScriptFolder(FolderKeys::kApplicationScripts, scripts);
    QLFile file(fs::path("/start.html"));
    ZorpVector<QRStringPair> types;
    EXPECT_EQ(Prefs(&file, &types), c.code);
    EXPECT_EQ(file.GetPath(), fs::path(c.file));
    std::vector<std::pair<std::string, std::string>> got;
    for (const QRStringPair& t : types) got.emplace_back(t.Key().GetUTF8String(), t.Value().GetUTF8String());
    EXPECT_EQ(got, c.types);
    fs::remove_all(scripts);
  }
}

// The reply keys are compared with the translations the export made: a key's untranslated text does
// not match when the tables translate it.
TEST_F(ReportExportTest, ReplyKeysMatchOnlyTheirTranslation) {
  const std::u16string key = u"kPreflight_Key_FileTypes";
  const std::optional<std::u16string> kept = StringTable::Lookup(key);
  StringTable::AddEntry(key, u"Types of file");
  MakeTree();
  const fs::path scripts =
      ReportScripts("keys", CaptureScript("[['kPreflight_Key_FileTypes', [['a', 'b']]],"
                                          " [translate('kPreflight_Key_FileTypes'), [['c', 'd']]]]"));
  SetScriptFolder(FolderKeys::kApplicationScripts, scripts);
  QLFile file;
  ZorpVector<QRStringPair> types;
  const ErrorCode code = Prefs(&file, &types);
  StringTable::AddEntry(key, kept.value_or(key));
  EXPECT_EQ(code, kSuccess);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].Key().GetUTF8String(), "c");
}

// A report-script folder name from the tables that holds a separator or ".." is never followed.
TEST_F(ReportExportTest, AFolderNameThatLeavesTheScriptFolderIsRefused) {
  const fs::path scripts = ShippedReportScripts("nested/scripts");
  SetScriptFolder(FolderKeys::kApplicationScripts, scripts / "inner");
  fs::create_directories(scripts / "inner");
  const std::u16string key = u"kPreflight_ReportScriptFolderName";
  const std::optional<std::u16string> kept = StringTable::Lookup(key);
  for (const char16_t* name : {u"../PreflightReport", u"..", u"a/b", u""}) {
    StringTable::AddEntry(key, name);
    MakeTree();
    EXPECT_EQ(Export(fDir / "x.html"), kPreflightReportScriptMissingError) << Utf16ToUtf8(name);
  }
  StringTable::AddEntry(key, kept.value_or(u"PreflightReport"));
  EXPECT_FALSE(fs::exists(fDir / "x.html"));
}

// The report font is the user interface's font for its script system, "family<tab>style"; a script
// system the host has no font for sends an empty family rather than a font that is not there.
TEST_F(ReportExportTest, TheReportFontFollowsTheInterfacesScriptSystem) {
  const fs::path scripts = ReportScripts("font", CaptureScript("true"));
  SetScriptFolder(FolderKeys::kApplicationScripts, scripts);
  LocaleSettings other = WLocaleSetting::GetCurrent();
  other.id = QRLocaleId(kRomanFS, 7, 0);
  {
    ScopedLocale locale(other);
    ASSERT_EQ(Export(fDir / "r.txt"), kSuccess);
  }
  EXPECT_EQ(Captured(scripts)[8][1], "");
}

// The shipped report script writes the report the export asks for.
TEST_F(ReportExportTest, TheShippedScriptWritesTheReport) {
  SetScriptFolder(FolderKeys::kApplicationScripts, ShippedReportScripts("shipped"));
  const fs::path out = fDir / "r.txt";
  ASSERT_EQ(Export(out), kSuccess);
  EXPECT_EQ(
      Read(out),
      "Preflight report\nBook: Doc.qdoc\nProfile: Profile\n\nLinks (1)\n  Missing links (1)\n    logo.png\n");
}

}  // namespace
