// `quill profile list|rules|export|import|embed|unembed` and `quill preflight --profile FILE.qpf`:
// profiles of the examples round-tripping through profile files, the example rule script's rule in
// the available rules and in a profile, embedding into a document and removing it again, refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

class CmdProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* item :
         {"brochure-pages.qdoc", "brochure-pages-clean.qdoc", "text-rules", "objects", "profiles"})
      fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples" / item, fFiles.path() / item,
               fs::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()},
            {"QUILL_PLUGIN", ""},
            {"QUILL_APP_SCRIPTS", ""},
            {"QUILL_USER_SCRIPTS", ""}};
  }
  quilltest::QuillResult Quill(const std::vector<std::string>& args) const { return RunQuill(args, Env()); }
  fs::path File(const std::string& name) const { return fFiles.path() / name; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The snippet without the profile's name, which an import may change.
  static std::string WithoutName(const std::string& snippet) {
    return std::regex_replace(
        snippet,
        std::regex("<Property code=\"pnam\" name=\"name\" type=\"string\">[^<]*</Property>\n"
                   "    <Object"),
        "<Object", std::regex_constants::format_first_only);
  }

  static std::string ImportedName(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("imported \"(.*)\"")) ? m[1].str() : std::string();
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

TEST_F(CmdProfileTest, EveryExampleProfileRoundTripsThroughAProfileFile) {
  // Each profile of the examples (embedded in a document, or a profile file) comes into the session,
  // is written to a file, read back under a free name and written again: the two files hold the same
  // rules, states and typed rule data.
  for (const char* document :
       {"brochure-pages.qdoc", "brochure-pages-clean.qdoc", "text-rules/text-rules.qdoc",
        "text-rules/text-rules-clean.qdoc", "objects/objects.qdoc", "objects/objects-clean.qdoc",
        "profiles/pages-and-script-rule.qpf"}) {
    SCOPED_TRACE(document);
    const auto from = Quill({"profile", "import", File(document).string()});
    ASSERT_EQ(from.status, 0) << from.err;
    const std::string profile = ImportedName(from.out);
    ASSERT_FALSE(profile.empty()) << from.out;
    const fs::path first = File("first.qpf"), second = File("second.qpf");
    ASSERT_EQ(Quill({"profile", "export", profile, first.string()}).status, 0);
    const auto back = Quill({"profile", "import", first.string()});
    ASSERT_EQ(back.status, 0) << back.err;
    // The name is taken: the copy gets a free one.
    const std::string copy = ImportedName(back.out);
    EXPECT_NE(copy, profile);
    EXPECT_EQ(copy.rfind(std::regex_replace(profile, std::regex(" [0-9]+$"), "") + " ", 0), 0u) << copy;
    ASSERT_EQ(Quill({"profile", "export", copy, second.string()}).status, 0);
    EXPECT_EQ(WithoutName(Read(first)), WithoutName(Read(second)));
  }
  const auto list = Quill({"profile", "list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("[Basic] (working): "), std::string::npos) << list.out;
}

TEST_F(CmdProfileTest, TheExampleRuleScriptsRuleIsAvailableAndRunsInAProfile) {
  const auto rules = Quill({"profile", "rules"});
  ASSERT_EQ(rules.status, 0) << rules.err;
  EXPECT_NE(rules.out.find("EXAMPLE_PageCheck\tscript\tExample script rule: looks at every page"),
            std::string::npos)
      << rules.out;
  EXPECT_NE(rules.out.find("TRVO_MissingFonts\tbuilt-in\tMissing fonts\n"), std::string::npos) << rules.out;
  // The example profile holds the page rules and the script rule, all on: every other rule reports as
  // it does without the script rule, which reports nothing.
  const auto with = Quill({"preflight", File("brochure-pages.qdoc").string(), "--profile",
                           File("profiles/pages-and-script-rule.qpf").string()});
  EXPECT_EQ(with.status, 1) << with.err;
  EXPECT_NE(with.out.find("profile \"Pages and a script rule\""), std::string::npos) << with.out;
  EXPECT_NE(with.out.find("Blank Pages\n    Page 3\n"), std::string::npos) << with.out;
  EXPECT_EQ(with.out.find("EXAMPLE"), std::string::npos) << with.out;
  std::string text = Read(File("profiles/pages-and-script-rule.qpf"));
  const size_t rule = text.rfind("    <Object type=\"PFPR\">", text.find(">EXAMPLE_PageCheck<"));
  ASSERT_NE(rule, std::string::npos);
  text.erase(rule, text.find("    </Object>\n", rule) + 14 - rule);
  ASSERT_EQ(text.find("EXAMPLE"), std::string::npos);
  std::ofstream(File("pages-only.qpf")) << text;
  const auto without = Quill(
      {"preflight", File("brochure-pages.qdoc").string(), "--profile", File("pages-only.qpf").string()});
  EXPECT_EQ(without.status, with.status) << without.err;
  EXPECT_EQ(without.out, with.out);
  // The file's profile was there for the run only.
  const auto list = Quill({"profile", "list"});
  EXPECT_EQ(list.out.find("Pages and a script rule"), std::string::npos) << list.out;
  // A profile file that cannot be read stops the run before anything is opened.
  const auto bad =
      Quill({"preflight", File("brochure-pages.qdoc").string(), "--profile", File("none.qpf").string()});
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("none.qpf: cannot be read"), std::string::npos) << bad.err;
}

TEST_F(CmdProfileTest, ARuleScriptThatThrowsIsToldAndTheOthersStillRegister) {
  const fs::path folder = File("app") / "PreflightRules";
  fs::create_directories(folder);
  std::ofstream(folder / "a-broken.qjs") << "app.scriptRules.add({id: 'TEST_Broken'});\n"
                                            "throw new Error('cannot go on');\n";
  std::ofstream(folder / "b-fine.qjs") << "app.scriptRules.add({id: 'TEST_Fine'}).description = 'fine';\n";
  std::map<std::string, std::string> env = Env();
  env["QUILL_APP_SCRIPTS"] = File("app").string();
  const auto rules = RunQuill({"profile", "rules"}, env);
  ASSERT_EQ(rules.status, 0) << rules.err;
  EXPECT_NE(rules.err.find("a-broken.qjs:2"), std::string::npos) << rules.err;
  EXPECT_NE(rules.err.find("cannot go on"), std::string::npos) << rules.err;
  // What the failing script registered before it threw stays; the next script still ran.
  EXPECT_NE(rules.out.find("TEST_Broken\tscript\t"), std::string::npos) << rules.out;
  EXPECT_NE(rules.out.find("TEST_Fine\tscript\tfine\n"), std::string::npos) << rules.out;
  EXPECT_NE(rules.out.find("TRVO_MissingFonts\tbuilt-in\t"), std::string::npos) << rules.out;
}

TEST_F(CmdProfileTest, AnOlderDocumentIsCheckedWithItsProfileBroughtUpToDate) {
  // Saved by an older version of the plug-in, its embedded profile carries the default profile's
  // name: opened, it is renamed a copy of it, and the run uses it.
  const fs::path older = File("older-profiles.qdoc");
  fs::copy_file(fs::path(QUILL_SOURCE_DIR) / "tests" / "engine" / "fixtures" / "older-profiles.qdoc", older);
  const auto r = Quill({"preflight", older.string()});
  EXPECT_NE(r.out.find("older-profiles.qdoc: profile \"[Basic] (copy)\"\n"), std::string::npos)
      << r.out << r.err;
  EXPECT_NE(r.out.find("Blank Pages\n    Page 3\n"), std::string::npos) << r.out;
}

TEST_F(CmdProfileTest, EmbedAndUnembedSaveTheDocument) {
  const fs::path document = File("brochure-pages-clean.qdoc");
  ASSERT_EQ(Quill({"profile", "import", File("profiles/pages-and-script-rule.qpf").string()}).status, 0);
  const auto embedded = Quill({"profile", "embed", "Pages and a script rule", document.string()});
  ASSERT_EQ(embedded.status, 0) << embedded.err;
  EXPECT_EQ(embedded.out, "embedded \"Pages and a script rule\" in " + document.string() + "\n");
  const auto checked = Quill({"preflight", document.string()});
  EXPECT_NE(checked.out.find("profile \"Pages and a script rule\""), std::string::npos) << checked.out;
  ASSERT_EQ(Quill({"profile", "unembed", document.string()}).status, 0);
  const auto again = Quill({"profile", "unembed", document.string()});
  EXPECT_EQ(again.status, 3);
  EXPECT_NE(again.err.find("has no embedded profile"), std::string::npos) << again.err;
}

TEST_F(CmdProfileTest, RefusalsAndTheirStatuses) {
  std::ofstream(File("plain.qpf")) << "plain text";
  const std::string example = Read(File("profiles/pages-and-script-rule.qpf"));
  auto variant = [&](const char* name, const std::string& from, const std::string& to) {
    std::string text = example;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(File(name)) << text;
    return File(name).string();
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"profile"}, 2, "profile needs one of"},
      {{"profile", "remove"}, 2, "unknown profile command 'remove'"},
      {{"profile", "list", "x"}, 2, "list takes no arguments"},
      {{"profile", "export", "Nobody", File("x.qpf").string()}, 2, "no session profile named \"Nobody\""},
      {{"profile", "export", "[Basic] (working)"}, 2, "export needs a profile name and a file"},
      {{"profile", "import", File("none.qpf").string()}, 3, "cannot be read"},
      {{"profile", "import", File("plain.qpf").string()},
       3,
       "error 103681: The file is not a preflight profile file."},
      {{"profile", "embed", "Nobody", File("brochure-pages.qdoc").string()}, 2, "no session profile named"},
      {{"profile", "import", variant("unknown.qpf", ">TRVO_PageCount<", ">TRVO_Nobody<")},
       3,
       "error 80386: No preflight rule with that ID is known. (at byte "},
      {{"profile", "import", variant("string.qpf", "type=\"integer\">4<", "type=\"string\">four<")},
       3,
       "error 30477: "},
  };
  for (const Case& c : cases) {
    const auto r = Quill(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // No refused file left a profile behind.
  const auto list = Quill({"profile", "list"});
  EXPECT_EQ(list.out.find("Pages and a script rule"), std::string::npos) << list.out;
}

TEST_F(CmdProfileTest, AScriptListsTheSessionsProfiles) {
  const fs::path script = File("list.qjs");
  std::ofstream(script)
      << "var names = [];\n"
         "for (var i = 0; i < app.preflightProfiles.length; i++)\n"
         "  names.push(app.preflightProfiles[i].name + ' (' + app.preflightProfiles[i].rules.length + ')');\n"
         "names.join('\\n');\n";
  ASSERT_EQ(Quill({"profile", "import", File("profiles/pages-and-script-rule.qpf").string()}).status, 0);
  const auto r = Quill({"script", script.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("[Basic] (working) ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Pages and a script rule (5)"), std::string::npos) << r.out;
}

}  // namespace
