// quill's command line: options, subcommands and usage errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

TEST(MainTest, VersionAndHelpSucceedWithoutAPlugIn) {
  // --version and --help need no plug-in and print to standard output.
  const std::map<std::string, std::string> noPlugIn{{"QUILL_PLUGIN", "/nonexistent/libpreflight.so"}};
  // The plug-in path names no file, and a run that tried to load it would end with status 3, so
  // status 0 here shows that the option is answered before any plug-in is looked for.
  const auto version = RunQuill({"--version"}, noPlugIn);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quill 0.1.0\n");
  const auto help = RunQuill({"--help"}, noPlugIn);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: quill"), std::string::npos);
  // The spaces on both sides tie the match to the command's own entry in the list; the bare word
  // could also turn up inside a longer one.
  EXPECT_NE(help.out.find("  info "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("QUILL_HOME"), std::string::npos);
}

TEST(MainTest, CommandHelpNeedsNoPlugIn) {
  // `quill info --help` prints the command's usage and summary and starts no session.
  const auto r = RunQuill({"info", "--help"}, {{"QUILL_PLUGIN", "/nonexistent/libpreflight.so"}});
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole output is compared, so a change to the command's usage or summary text has to be
  // made here too.
  EXPECT_EQ(r.out, "usage: quill info\n\nshow the plug-in, its implementations and its services\n");
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(MainTest, UsageErrorsExitWithTwo) {
  // No command, an unknown command and an unknown option: usage on standard error, exit 2.
  struct Case {
    // An empty list runs quill with no words at all, which is the first case.
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "usage: quill"},
      {{"frobnicate"}, "quill: unknown command 'frobnicate'"},
      {{"--frobnicate"}, "quill: unknown option '--frobnicate'"},
  };
  for (const Case& c : cases) {
    const auto r = RunQuill(c.args, {{"QUILL_PLUGIN", "/nonexistent/libpreflight.so"}});
    EXPECT_EQ(r.status, 2) << c.message;
    // The message is only searched for, so more text may stand around it; the next test pins the
    // start of the output exactly.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

TEST(MainTest, EveryCommandsUsageErrorExitsTwoBeforeAnythingStarts) {
  // Unknown options, missing values and wrong operand counts are usage errors (exit 2, the usage line
  // on standard error) even with a plug-in that cannot be loaded: the command line is checked first.
  struct Case {
    std::vector<std::string> args;
    const char* message;
    // The text that must follow the message directly. The last case has no known command to take a
    // usage line from, so it gives only the beginning that the general usage shares.
    const char* usage;
  };
  // The two cases with an escape byte also check that words from the command line are shown
  // escaped: the byte 0x1b comes out as the two characters \e.
  const Case cases[] = {
      {{"open", "--bogus"}, "quill: unknown option --bogus\n", "usage: quill open FILE\n"},
      {{"open"}, "quill: open needs a document or book file\n", "usage: quill open FILE\n"},
      {{"open", "a.qdoc", "b.qdoc"}, "quill: open takes one document or book file\n", "usage: quill open FILE\n"},
      {{"open", "-x"}, "quill: unknown option -x\n", "usage: quill open FILE\n"},
      {{"preflight", "a.qdoc", "--bogus"}, "quill: unknown option --bogus\n",
       "usage: quill preflight FILE [--profile NAME|FILE.qpf] [--report OUT.html|OUT.txt]\n"},
      {{"preflight"}, "quill: preflight needs a document file\n", "usage: quill preflight FILE [--profile NAME|FILE.qpf] [--report OUT.html|OUT.txt]\n"},
      {{"preflight", "a.qdoc", "--profile"}, "quill: --profile needs a profile name or a profile file\n",
       "usage: quill preflight FILE [--profile NAME|FILE.qpf] [--report OUT.html|OUT.txt]\n"},
      {{"preflight", "a.qdoc", "b.qdoc"}, "quill: preflight takes one document file\n",
       "usage: quill preflight FILE [--profile NAME|FILE.qpf] [--report OUT.html|OUT.txt]\n"},
      {{"preflight", "a.qdoc", "--report"}, "quill: --report needs a report file\n",
       "usage: quill preflight FILE [--profile NAME|FILE.qpf] [--report OUT.html|OUT.txt]\n"},
      {{"script"}, "quill: script needs a script file\n", "usage: quill script FILE.qjs [ARG...]\n"},
      {{"script", "a.qjs", "--bogus"}, "quill: unknown option --bogus\n", "usage: quill script FILE.qjs [ARG...]\n"},
      {{"info", "--bogus"}, "quill: unknown option --bogus\n", "usage: quill info\n"},
      {{"info", "extra"}, "quill: info takes no arguments\n", "usage: quill info\n"},
      {{"open", "--\x1b[2J"}, "quill: unknown option --\\e[2J\n", "usage: quill open FILE\n"},
      {{"\x1b[2Jopen"}, "quill: unknown command '\\e[2Jopen'\n", "usage: quill"},
  };
  // One home serves all the cases, so a single check after the loop catches a file left by any of
  // them.
  quilltest::TempFolder home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto r = RunQuill(c.args, {{"QUILL_PLUGIN", "/nonexistent/libpreflight.so"}, {"QUILL_HOME", home.path().string()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, std::string(c.message).size() + std::string(c.usage).size()),
              std::string(c.message) + c.usage);
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // Nothing started: no workspace was made.
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(MainTest, DoubleDashEndsTheOptions) {
  // After "--" a word starting with "-" is a file, and so is "--help".
  quilltest::TempFolder dir;
  // The copy is named "-x" and the runs below start in its folder, so the word passed is exactly
  // "-x". A full path would begin with a slash and never look like an option.
  std::filesystem::copy_file(std::filesystem::path(QUILL_TEST_DIR) / "fixtures" / "two-pages.qdoc", dir.path() / "-x");
  const std::map<std::string, std::string> env{{"QUILL_HOME", (dir.path() / "home").string()}, {"QUILL_PLUGIN", ""}};
  auto r = RunQuill({"open", "--", "-x"}, env, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("document: -x (-x)\n"), std::string::npos) << r.out;
  r = RunQuill({"preflight", "--", "-x"}, env, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 0) << r.err;
  // Status 0 goes with no problems found; a preflight that reports problems ends with 1.
  EXPECT_EQ(r.out, "-x: profile \"[Basic] (working)\"\n0 problems found\n");
  // No file of this name exists in the folder, so the read error with status 3 proves that the
  // word was taken as a file. Taken as an option, it would have printed the help and ended with 0.
  r = RunQuill({"open", "--", "--help"}, env, {.cwd = dir.path()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("quill: --help: cannot be read: no such file\n"), std::string::npos) << r.err;
}

}  // namespace
