// The command line of a command checked against its registration before anything starts, and the
// check of an input file before a reader gets it.
#include "Command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;

constexpr quill::OptionSpec kOptions[] = {{"--profile", "a profile name"}, {"--pages", "a page range"}};
int RunNothing(quill::Invocation&) { return 0; }
const quill::CommandRegistration gTestCommand{{.name = "test-command",
                                               .usage = "FILE [--profile NAME]",
                                               .run = &RunNothing,
                                               .options = kOptions,
                                               .minOperands = 1,
                                               .maxOperands = 1,
                                               .tooFew = "test-command needs a file",
                                               .tooMany = "test-command takes one file"}};

// What a call writes on its error stream.
class Captured {
 public:
  Captured() : fFile(std::tmpfile()) {}
  ~Captured() { std::fclose(fFile); }
  std::FILE* file() const { return fFile; }
  std::string Text() const {
    std::fflush(fFile);
    std::rewind(fFile);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, fFile)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* fFile;
};

TEST(CommandTest, OptionsAndOperandsAreSplitAndCheckedBeforeAnythingRuns) {
  // Values after a space or "=", "--" ending the options, "-" as a file; every fault a usage error
  // with the usage line, its text escaped and cut.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> operands;  // when sound
    std::string profile;                // when sound: the value of --profile, empty when absent
    std::string error;                  // the first line written; empty when sound
  };
  const std::string usage = "usage: quill test-command FILE [--profile NAME]\n";
  const Case cases[] = {
      {{"a.qdoc"}, {"a.qdoc"}, "", ""},
      {{"a.qdoc", "--profile", "Print"}, {"a.qdoc"}, "Print", ""},
      {{"--profile=Print", "a.qdoc"}, {"a.qdoc"}, "Print", ""},
      {{"--profile", "--pages", "a.qdoc"}, {"a.qdoc"}, "--pages", ""},
      {{"--", "-x"}, {"-x"}, "", ""},
      {{"--profile", "P", "--", "--profile"}, {"--profile"}, "P", ""},
      {{"-"}, {"-"}, "", ""},
      {{}, {}, "", "quill: test-command needs a file\n"},
      {{"a", "b"}, {}, "", "quill: test-command takes one file\n"},
      {{"--", "a", "--", "b"}, {}, "", "quill: test-command takes one file\n"},
      {{"a", "--bogus"}, {}, "", "quill: unknown option --bogus\n"},
      {{"-x", "a"}, {}, "", "quill: unknown option -x\n"},
      {{"a", "--profile"}, {}, "", "quill: --profile needs a profile name\n"},
      {{"a", "--profile="}, {}, "", "quill: --profile needs a profile name\n"},
      {{"a", "--profile", ""}, {}, "", "quill: --profile needs a profile name\n"},
      {{"a", "--profile", "x", "--profile=y"}, {}, "", "quill: --profile is given twice\n"},
      {{"a", "--\x1b[2J\r\n"}, {}, "", "quill: unknown option --\\e[2J\\r\\n\n"},
      {{"a", "--" + std::string(5000, 'z')}, {}, "", "quill: unknown option --" + std::string(38, 'z') + "...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Captured err;
    quill::Invocation call;
    call.args = c.args;
    call.err = err.file();
    const std::optional<int> status = quill::CheckArgs(*quill::FindCommand("test-command"), call);
    if (c.error.empty()) {
      EXPECT_FALSE(status);
      EXPECT_EQ(call.parsed.operands, c.operands);
      const std::string* profile = call.parsed.Value("--profile");
      EXPECT_EQ(profile ? *profile : "", c.profile);
      EXPECT_EQ(err.Text(), "");
    } else {
      ASSERT_TRUE(status);
      EXPECT_EQ(*status, 2);
      EXPECT_EQ(err.Text(), c.error + usage);
    }
  }
}

TEST(CommandTest, AnInputFileThatCannotBeReadSaysWhyWithoutBeingOpened) {
  // Missing, a folder, a FIFO without a writer (the alarm ends a test that would block), a device,
  // a name too long and, for a user the system holds to permissions, a file it may not read.
  quilltest::TempFolder dir;
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string reason;  // empty: readable
  };
  std::vector<Case> cases = {
      {"fine.qdoc", [](const fs::path& p) { std::ofstream(p) << "{}"; }, ""},
      {"missing.qdoc", [](const fs::path&) {}, "no such file"},
      {"folder.qdoc", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
      {"fifo.qdoc", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
      {"zero.qdoc", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a character device"},
      {std::string(300, 'n') + ".qdoc", [](const fs::path&) {}, "the name is too long"},
      {"in/missing-folder.qdoc", [](const fs::path&) {}, "no such file"},
  };
  if (::geteuid() != 0)
    cases.push_back({"secret.qdoc",
                     [](const fs::path& p) {
                       std::ofstream(p) << "{}";
                       fs::permissions(p, fs::perms::none);
                     },
                     "permission denied"});
  ::alarm(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 40));
    const fs::path p = dir.path() / c.name;
    c.make(p);
    Captured err;
    quill::Invocation call;
    call.err = err.file();
    EXPECT_EQ(quill::CheckInputFile(call, p), c.reason.empty());
    EXPECT_EQ(err.Text(), c.reason.empty() ? "" : "quill: " + p.string() + ": cannot be read: " + c.reason + "\n");
  }
  ::alarm(0);
  // A name with control characters is shown escaped.
  Captured err;
  quill::Invocation call;
  call.err = err.file();
  EXPECT_FALSE(quill::CheckInputFile(call, dir.path() / "a\x1b[2J\n.qdoc"));
  EXPECT_EQ(err.Text(), "quill: " + dir.path().string() + "/a\\e[2J\\n.qdoc: cannot be read: no such file\n");
}

}  // namespace
