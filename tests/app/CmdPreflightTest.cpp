// `quill preflight` on a small fixture document: a clean run, a run on a copy that embeds a profile
// with document page rules on (made through the profile commands and saved with the document), and
// the refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Host.h"
#include "QuillRun.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightOptions.h"
#include "host/CmdUtils.h"
#include "host/ICommand.h"
#include "host/IDocument.h"
#include "host/IStringData.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/PreflightRuleIDs.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

const fs::path kFixture = fs::path(QUILL_TEST_DIR) / "fixtures" / "two-pages.qdoc";

class CmdPreflightTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", ""}};
  }
  fs::path Copy(const std::string& name) const {
    const fs::path to = fFiles.path() / name;
    fs::copy_file(kFixture, to);
    return to;
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

// Saves a copy of the fixture whose options choose an embedded profile "Page checks" with the given
// rules switched on, made as a user would: profile and rule commands, then the document's options.
std::string MakeDocumentWithEmbeddedProfile(const fs::path& target, const std::vector<const char*>& rulesOn,
                                            const fs::path& home) {
  std::string error;
  std::unique_ptr<quill::Host> host =
      quill::Host::Start({fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so", home}, &error);
  if (!host) return "host: " + error;
  IDocument* raw = nullptr;
  if (hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(kFixture), hostdoc::OpenMode::kNormal, &raw);
      !st.ok())
    return st.message;
  InterfacePtr<IDocument> doc(raw);
  IDataBase* db = ::GetDataBase(doc.get());
  std::string problem;
  {
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    UID uid;
    if (!hub || hub->CreateNewProfile(db, QRString("Page checks"), QRString(""), kTrue, &uid) != kSuccess)
      problem = "the profile could not be made";
    InterfacePtr<IPreflightProfile> profile(
        problem.empty() ? static_cast<IPreflightProfile*>(db->Instantiate(uid, kPreflightProfileIID))
                        : nullptr);
    InterfacePtr<IPreflightProfileRules> rules(profile.get(), kPreflightProfileRulesIID);
    for (const char* id : rulesOn) {
      if (!rules) break;
      InterfacePtr<IPreflightRuleInfo> current(rules->QueryRuleByID(WideString(id)));
      InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kChangeProfileRuleInfoCmdBoss));
      InterfacePtr<IPreflightRuleInfo> info(cmd.get(), kPreflightRuleInfoIID);
      if (!current || !info) {
        problem = std::string("no rule ") + id;
        break;
      }
      InterfacePtr<IUIDData>(cmd.get(), kCommandItemListIID)->Set(profile.get());
      InterfacePtr<IStringData>(cmd.get(), kCommandStringDataIID)->Set(QRString(id));
      info->CopyFrom(current);
      info->SetRuleState(3);
      if (CmdUtils::ProcessCommand(cmd) != kSuccess) problem = std::string("rule ") + id + " not switched on";
    }
    if (problem.empty() && profile) {
      InterfacePtr<IPreflightOptions> current(hub->QueryPreflightOptions(db));
      InterfacePtr<IPreflightOptions> options(hub->CreateOptionsCopy(current));
      options->SetOptionInt(int32(PreflightProfilePolicy::kEmbeddedProfile));
      options->SetProfileName(profile->GetName());
      options->SetTransientFlag(kTrue);
      if (hub->SetDocumentOptions(db, options) != kSuccess) problem = "the options could not be set";
    }
  }
  if (problem.empty())
    if (hostdoc::DocStatus st = hostdoc::SaveDocumentAs(doc.get(), QLFile(target)); !st.ok())
      problem = st.message;
  (void)hostdoc::CloseDocument(doc.get());
  doc.reset();
  for (const std::string& left : host->Shutdown()) problem += (problem.empty() ? "" : "; ") + left;
  return problem;
}

TEST_F(CmdPreflightTest, ACleanDocumentPrintsNoProblemsAndExitsZero) {
  // The session's working profile has no rule that these two pages break.
  const auto r = RunQuill({"preflight", Copy("two-pages.qdoc").string()}, Env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "two-pages.qdoc: profile \"[Basic] (working)\"\n0 problems found\n");
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CmdPreflightTest, AProfileIsNamedAsItIsShown) {
  // --profile takes the name a user sees, also for a profile whose stored name is a key.
  const auto r =
      RunQuill({"preflight", Copy("two-pages.qdoc").string(), "--profile", "[Basic] (working)"}, Env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "two-pages.qdoc: profile \"[Basic] (working)\"\n0 problems found\n");
}

TEST_F(CmdPreflightTest, AnEmbeddedProfileWithPageRulesReportsTheBlankPage) {
  // The copy's options choose its embedded profile with the four document page rules on; with their
  // default data only the blank-pages rule finds something, page 2: the tree names the category, the
  // rule, the page and its fix, and quill exits 1.
  const fs::path doc = fFiles.path() / "embedded.qdoc";
  quilltest::TempFolder maker;
  ASSERT_EQ(MakeDocumentWithEmbeddedProfile(
                doc, {"TRVO_BlankPages", "TRVO_PageCount", "TRVO_PageSizeOrientation", "TRVO_MultiPageSizes"},
                maker.path()),
            "");
  const auto r = RunQuill({"preflight", doc.string()}, Env());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out,
            "embedded.qdoc: profile \"Page checks\"\n"
            "Document\n"
            "  Blank Pages\n"
            "    Page 2\n"
            "      Fix: Put content on the page or remove it from the document.\n"
            "1 problem found\n");
}

TEST_F(CmdPreflightTest, RefusalsExitWithTheirStatus) {
  // Usage faults exit 2 with the usage line; a file that cannot be read exits 3.
  const std::string good = Copy("two-pages.qdoc").string();
  const fs::path broken = fFiles.path() / "broken.qdoc";
  std::ofstream(broken) << "{ not json";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"preflight"}, 2, "quill: preflight needs a document file\n"},
      {{"preflight", good, good}, 2, "quill: preflight takes one document file\n"},
      {{"preflight", good, "--profile"}, 2, "quill: --profile needs a profile name or a profile file\n"},
      {{"preflight", good, "--pages"}, 2, "quill: unknown option --pages\n"},
      {{"preflight", good, "--profile", "Nope"},
       2,
       "quill: no profile named \"Nope\" in the document or the session\n"},
      {{"preflight", (fFiles.path() / "absent.qdoc").string()},
       3,
       "quill: " + (fFiles.path() / "absent.qdoc").string() + ": cannot be read: no such file\n"},
      {{"preflight", fFiles.path().string()}, 3, "quill: " + fFiles.path().string() + ": cannot be read: is a directory\n"},
      {{"preflight", (fFiles.path() / "guide.qbook").string()},
       3,
       "quill: " + (fFiles.path() / "guide.qbook").string() + ": cannot be read: no such file\n"},
  };
  for (const Case& c : cases) {
    const auto r = RunQuill(c.args, Env());
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.firstLine) << c.args.back();
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  const auto r = RunQuill({"preflight", broken.string()}, Env());
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(broken.string()), std::string::npos) << r.err;
}

TEST_F(CmdPreflightTest, NamesInTheResultsAreShownEscapedAndSpecialLinksNeverBlock) {
  // A missing link whose name carries escape sequences, and a link to a FIFO without a writer: the
  // run completes (quill is killed after the timeout), both are reported missing, and nothing raw
  // reaches the terminal, the document's own name included.
  const fs::path file = fFiles.path() / "evil\x1b[2J.qdoc";
  ASSERT_EQ(::mkfifo((fFiles.path() / "pipe.png").c_str(), 0600), 0);
  std::ofstream(file) << R"({
    "format": "quill-document", "version": 1,
    "spreads": [ { "pages": [ {} ], "items": [
      { "kind": "graphicFrame", "bounds": [0, 0, 10, 10],
        "children": [ { "kind": "image", "bounds": [0, 0, 10, 10], "link": "evil" } ] },
      { "kind": "graphicFrame", "bounds": [20, 0, 30, 10],
        "children": [ { "kind": "image", "bounds": [20, 0, 30, 10], "link": "pipe" } ] } ] } ],
    "links": [ { "id": "evil", "path": "gone\u001b]0;owned\u0007\r.png" }, { "id": "pipe", "path": "pipe.png" } ]
  })";
  const auto r = RunQuill({"preflight", file.string()}, Env(), {.timeoutSeconds = 120});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("evil\\e[2J.qdoc: profile \"[Basic] (working)\"\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("    gone\\e]0;owned\\x07\\r.png (page 1)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    pipe.png (page 1)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2 problems found\n"), std::string::npos) << r.out;
  for (const std::string* text : {&r.out, &r.err})
    for (char c : *text) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
}

}  // namespace
