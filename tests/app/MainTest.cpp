// quill's command line: options, subcommands and usage errors.
#include <gtest/gtest.h>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

TEST(MainTest, VersionAndHelpSucceedWithoutAPlugIn) {
  // --version and --help need no plug-in and print to standard output.
  const std::map<std::string, std::string> noPlugIn{{"QUILL_PLUGIN", "/nonexistent/libpreflight.so"}};
  const auto version = RunQuill({"--version"}, noPlugIn);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quill 0.1.0\n");
  const auto help = RunQuill({"--help"}, noPlugIn);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: quill"), std::string::npos);
  EXPECT_NE(help.out.find("  info "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("QUILL_HOME"), std::string::npos);
}

TEST(MainTest, CommandHelpNeedsNoPlugIn) {
  // `quill info --help` prints the command's usage and summary and starts no session.
  const auto r = RunQuill({"info", "--help"}, {{"QUILL_PLUGIN", "/nonexistent/libpreflight.so"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "usage: quill info\n\nshow the plug-in, its implementations and its services\n");
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(MainTest, UsageErrorsExitWithTwo) {
  // No command, an unknown command and an unknown option: usage on standard error, exit 2.
  struct Case {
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
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
