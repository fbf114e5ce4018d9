// The script utilities, the request utilities, the folder locator and the interchange and rule-visit
// marks.
#include <filesystem>
#include <fstream>

#include "ScriptTestSupport.h"
#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "host/IFolderLocator.h"
#include "host/IIntData.h"
#include "host/IProfileQLXUtils.h"
#include "host/IScriptUtils.h"
#include "host/ScriptReentry.h"

namespace scripttest {
namespace {

namespace fs = std::filesystem;

class ScriptUtilsTest : public ScriptTest {
 protected:
  InterfacePtr<IScriptUtils> Utils() {
    return InterfacePtr<IScriptUtils>(UtilsBoss::QueryUtils<IScriptUtils>());
  }
};

// A proxy is made with its type, parent and integer; the default parent is the application, which
// has no parent of its own.
TEST_F(ScriptUtilsTest, ProxiesCarryTypeParentAndInteger) {
  InterfacePtr<IScript> app(Utils()->QueryDefaultParent());
  ASSERT_TRUE(app);
  EXPECT_EQ(app->GetObjectType(ScriptInfo()), ScriptCodes::kApplicationType);
  EXPECT_EQ(app->QueryParent(kScriptIID, ScriptInfo()), nullptr);
  InterfacePtr<IScript> child(
      Utils()->CreateProxyScriptObject(ScriptInfo(), kProxyScriptBoss, kOtherType, app, 42));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetObjectType(ScriptInfo()), kOtherType);
  InterfacePtr<IIntData> value(child.get(), kIntDataIID);
  EXPECT_EQ(value->Get(), 42);
  ScriptObjectSpecifier spec;
  child->GetScriptObject(&spec, ScriptInfo());
  EXPECT_EQ(spec.form, ScriptCodes::kFormByID);
  EXPECT_EQ(spec.value, ScriptData::Int32(42));
  InterfacePtr<IScript> up(static_cast<IScript*>(child->QueryParent(kScriptIID, ScriptInfo())));
  EXPECT_EQ(GetBossOf(up.get()), GetBossOf(app.get()));
  // The database of a proxy is its parent's: the application's is the session workspace's.
  EXPECT_EQ(child->GetDataBase(ScriptInfo()), GetExecutionContextSession()->GetWorkspaceDataBase());
  EXPECT_EQ(Utils()->CreateProxyScriptObject(ScriptInfo(), ClassID(0x7F3FFFFF), kOtherType, app, 0), nullptr);
}

// The document of an object is found up its parents; the application belongs to none; a closed
// document's objects are gone.
TEST_F(ScriptUtilsTest, TheDocumentOfAnObjectIsFoundUpItsParents) {
  const fs::path file =
      fs::temp_directory_path() / ("quill-script-utils-" + std::to_string(::getpid()) + ".qdoc");
  std::ofstream(file) << R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})";
  IDocument* opened = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &opened).ok());
  InterfacePtr<IDocument> doc(opened);
  InterfacePtr<IScript> docScript(Utils()->QueryScriptObject(doc));
  ASSERT_TRUE(docScript);
  InterfacePtr<IScript> child(
      Utils()->CreateProxyScriptObject(ScriptInfo(), kProxyScriptBoss, kOtherType, docScript, 0));
  InterfacePtr<IScript> grandChild(
      Utils()->CreateProxyScriptObject(ScriptInfo(), kProxyScriptBoss, kOtherType, child, 0));
  InterfacePtr<IDocument> found(Utils()->QueryDocument(grandChild, ScriptInfo()));
  EXPECT_EQ(GetBossOf(found.get()), GetBossOf(doc.get()));
  EXPECT_EQ(child->GetDataBase(ScriptInfo()), ::GetDataBase(doc.get()));
  InterfacePtr<IScript> app(Utils()->QueryDefaultParent());
  EXPECT_EQ(Utils()->QueryDocument(app, ScriptInfo()), nullptr);

  found.reset();
  IDocument* raw = doc.get();
  doc.reset();
  ASSERT_TRUE(hostdoc::CloseDocument(raw).ok());
  EXPECT_TRUE(docScript->HasBeenDeleted(ScriptInfo()));
  EXPECT_TRUE(grandChild->HasBeenDeleted(ScriptInfo()));
  EXPECT_EQ(hostscript::ScriptClient().Get(grandChild, Code("prop")).code, kInvalidScriptObjectError);
  fs::remove(file);
}

// The request utilities answer their codes and say in the request what went wrong.
TEST_F(ScriptUtilsTest, RequestUtilitiesAnswerTheirCodes) {
  InterfacePtr<IScriptRequestUtils> utils(UtilsBoss::QueryUtils<IScriptRequestUtils>());
  ASSERT_TRUE(utils);
  EXPECT_EQ(utils->ReportReadOnly(nullptr, Code("pnam")), kReadOnlyScriptPropertyError);
  EXPECT_EQ(utils->ReportMissingParameter(nullptr, Code("kfil")), kMissingScriptParameterError);
  EXPECT_EQ(utils->ReportBadParameter(nullptr, Code("kfil"), kScriptValueOutOfRangeError),
            kScriptValueOutOfRangeError);
  EXPECT_EQ(utils->ReportBadParameter(nullptr, Code("kfil"), kSuccess), kInvalidScriptValueError);
}

// The script folders come from configuration: absolute paths only; the application's defaults to the
// "scripts" folder beside the first plug-in, which this session has none of.
TEST_F(ScriptUtilsTest, FolderLocatorKeepsAbsoluteFolders) {
  InterfacePtr<IFolderLocator> locator(GetExecutionContextSession(), kFolderLocatorIID);
  ASSERT_TRUE(locator);
  const QRString key("ApplicationScriptsLocation");
  QLFile out;
  ::unsetenv("QUILL_APP_SCRIPTS");
  EXPECT_EQ(locator->GetFolder(&out, key, 0), kFileNotFoundError);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(locator->SetFolder(key, QLFile(fs::path("relative/scripts"))), kInvalidParameterError);
  const fs::path dir = fs::temp_directory_path();
  ASSERT_EQ(locator->SetFolder(key, QLFile(dir)), kSuccess);
  EXPECT_EQ(locator->GetFolder(&out, key, 1), kSuccess);
  EXPECT_EQ(out.GetPath(), dir);
  ASSERT_EQ(locator->SetFolder(key, QLFile(dir / "no-such-folder")), kSuccess);
  EXPECT_EQ(locator->GetFolder(&out, key, 0), kSuccess);
  EXPECT_EQ(locator->GetFolder(&out, key, 1), kFileNotFoundError);
  ASSERT_EQ(locator->SetFolder(key, QLFile()), kSuccess);

  const QRString user("EngineerScriptsLocation");
  ::setenv("QUILL_USER_SCRIPTS", "not/absolute", 1);
  EXPECT_EQ(locator->GetFolder(&out, user, 0), kFileNotFoundError);
  ::setenv("QUILL_USER_SCRIPTS", dir.c_str(), 1);
  EXPECT_EQ(locator->GetFolder(&out, user, 0), kSuccess);
  EXPECT_EQ(out.GetPath(), dir);
  ::unsetenv("QUILL_USER_SCRIPTS");
}

// The interchange flag is off until an interchange scope runs on this thread; the rule-visit mark
// the same; both nest.
TEST_F(ScriptUtilsTest, InterchangeAndRuleVisitMarksNest) {
  InterfacePtr<IProfileQLXUtils> qlx(UtilsBoss::QueryUtils<IProfileQLXUtils>());
  ASSERT_TRUE(qlx);
  EXPECT_FALSE(qlx->IsInterchangeActive());
  EXPECT_FALSE(Utils()->IsInterchangeContext(ScriptInfo()));
  {
    InterchangeScope outer;
    {
      InterchangeScope inner;
      EXPECT_TRUE(qlx->IsInterchangeActive());
    }
    EXPECT_TRUE(Utils()->IsInterchangeContext(ScriptInfo()));
  }
  EXPECT_FALSE(qlx->IsInterchangeActive());
  EXPECT_FALSE(RuleVisitScope::IsVisitRunning());
  {
    RuleVisitScope visit;
    EXPECT_TRUE(RuleVisitScope::IsVisitRunning());
  }
  EXPECT_FALSE(RuleVisitScope::IsVisitRunning());
}

// RunScript takes the file as a file or a path string and answers the run's code, result and text.
TEST_F(ScriptUtilsTest, RunScriptRunsAFile) {
  const fs::path file =
      fs::temp_directory_path() / ("quill-script-run-" + std::to_string(::getpid()) + ".qjs");
  std::ofstream(file) << "if (args.length !== 1) throw new Error('no args'); args[0] * 2";
  ScriptData result;
  QRString text;
  const ScriptData arguments =
      ScriptData::RecordOf({{ScriptCodes::kArgumentsProperty, ScriptData::ListOf({ScriptData::Int32(21)})}});
  EXPECT_EQ(Utils()->RunScript(nullptr, ScriptData::String(QRString(file.string())), arguments, &result,
                               &text, 0, 0, Code("eSrU"), QRString(), nullptr),
            kSuccess);
  EXPECT_EQ(result, ScriptData::Int32(42));
  EXPECT_EQ(Utils()->RunScript(nullptr, ScriptData::File(QLFile(file)), ScriptData::RecordOf({}), &result,
                               &text, 0, 0, Code("eSrU"), QRString(), nullptr),
            kScriptThrewError);
  EXPECT_NE(text.GetUTF8String().find("no args"), std::string::npos) << text.GetUTF8String();
  EXPECT_EQ(Utils()->RunScript(nullptr, ScriptData::Int32(1), arguments, &result, &text, 0, 0, Code("eSrU"),
                               QRString(), nullptr),
            kInvalidScriptValueError);
  fs::remove(file);
}

}  // namespace
}  // namespace scripttest
