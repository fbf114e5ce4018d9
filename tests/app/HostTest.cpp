// The host quill runs: finding the plug-in, the workspace folder, and refusing a missing or broken plug-in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

TEST(HostTest, MissingPlugInExitsWithThreeAndNamesThePath) {
  // A plug-in path that names no file: a clear message on standard error and exit 3.
  quilltest::TempFolder home;
  const auto r = RunQuill(
      {"info"}, {{"QUILL_HOME", home.path().string()}, {"QUILL_PLUGIN", "/nonexistent/libpreflight.so"}});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quill: /nonexistent/libpreflight.so: the plug-in library does not exist\n");
  EXPECT_TRUE(r.out.empty());
}

TEST(HostTest, BrokenPlugInExitsWithThree) {
  // A file that is not a loadable library: exit 3 with the loader's reason.
  quilltest::TempFolder home;
  const fs::path broken = home.path() / "libbroken.so";
  std::ofstream(broken) << "not a library\n";
  const auto r =
      RunQuill({"info"}, {{"QUILL_HOME", home.path().string()}, {"QUILL_PLUGIN", broken.string()}});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find(broken.string() + ": cannot load the plug-in library"), std::string::npos) << r.err;
}

TEST(HostTest, LibraryWithoutTheEntryExitsWithThree) {
  // A real library that lacks GetPlugIn is refused.
  quilltest::TempFolder home;
  const fs::path host = fs::path(QUILL_PLUGIN_DIR) / ".." / "bin" / "libquillhost.so";
  ASSERT_TRUE(fs::exists(host)) << host;
  const auto r = RunQuill({"info"}, {{"QUILL_HOME", home.path().string()}, {"QUILL_PLUGIN", host.string()}});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("has no entry GetPlugIn"), std::string::npos) << r.err;
}

TEST(HostTest, WorkspaceIsSavedInQuillHome) {
  // The session workspace's database is written to $QUILL_HOME at shut-down, the folder made first.
  quilltest::TempFolder root;
  const fs::path home = root.path() / "made" / "here";
  const auto r = RunQuill({"info"}, {{"QUILL_HOME", home.string()}, {"QUILL_PLUGIN", ""}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(home / "workspace.qdb"));
  // A second run reads it back without complaint.
  const auto again = RunQuill({"info"}, {{"QUILL_HOME", home.string()}, {"QUILL_PLUGIN", ""}});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(again.err.empty()) << again.err;
}

TEST(HostTest, WithoutQuillHomeTheWorkspaceLivesUnderXdgConfigHome) {
  // $XDG_CONFIG_HOME/quill holds the workspace when QUILL_HOME is not set.
  quilltest::TempFolder config;
  const auto r = RunQuill(
      {"info"}, {{"QUILL_HOME", ""}, {"QUILL_PLUGIN", ""}, {"XDG_CONFIG_HOME", config.path().string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(config.path() / "quill" / "workspace.qdb"));
}

TEST(HostTest, WithoutAnyConfigFolderTheWorkspaceIsNotKeptAndQuillSaysSo) {
  // No QUILL_HOME, XDG_CONFIG_HOME or HOME: the session runs with a workspace in memory, with a warning.
  const auto r =
      RunQuill({"info"}, {{"QUILL_HOME", ""}, {"QUILL_PLUGIN", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", ""}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("quill: warning: no folder for the session workspace (set QUILL_HOME)"),
            std::string::npos)
      << r.err;
}

TEST(HostTest, RelativeXdgConfigHomeIsIgnored) {
  // A relative XDG_CONFIG_HOME is not a base folder: ~/.config/quill is used instead.
  quilltest::TempFolder home;
  const auto r = RunQuill({"info"}, {{"QUILL_HOME", ""},
                                     {"QUILL_PLUGIN", ""},
                                     {"XDG_CONFIG_HOME", "relative/config"},
                                     {"HOME", home.path().string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(home.path() / ".config" / "quill" / "workspace.qdb"));
}

TEST(HostTest, UnreadableWorkspaceIsKeptAndTheSessionStartsEmpty) {
  // A workspace file that is not a database: a warning, exit 0, and the file is left as it was.
  quilltest::TempFolder home;
  const fs::path file = home.path() / "workspace.qdb";
  std::ofstream(file) << "garbage";
  const auto r = RunQuill({"info"}, {{"QUILL_HOME", home.path().string()}, {"QUILL_PLUGIN", ""}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("quill: warning: " + file.string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("saves nothing of it and leaves the file as it is"), std::string::npos) << r.err;
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "garbage");
}

TEST(HostTest, ASpecialFileInTheWorkspacePlaceIsKeptAndTheSessionStartsEmpty) {
  // A folder, a FIFO without a writer or a device named workspace.qdb: quill starts at once (it is
  // killed after the timeout), warns with the reason, and leaves the thing as it was.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> still;
    const char* reason;
  };
  const Case cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)) && fs::is_empty(p); }, "is a directory"},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }, "is a FIFO"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& p) { return fs::read_symlink(p) == "/dev/zero"; }, "is a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quilltest::TempFolder home;
    const fs::path file = home.path() / "workspace.qdb";
    c.make(file);
    const auto r = RunQuill({"info"}, {{"QUILL_HOME", home.path().string()}, {"QUILL_PLUGIN", ""}}, {.timeoutSeconds = 60});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "quill: warning: " + file.string() + ": " + c.reason +
                         " (the session starts with an empty workspace, saves nothing of it and leaves the file as it "
                         "is; move the file away to start afresh)\n");
    EXPECT_TRUE(c.still(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
  }
}

TEST(HostTest, ConcurrentRunsLeaveAWholeWorkspace) {
  // Two quills that start on no workspace both save one at shut-down, at the same moment: each
  // save replaces the file whole, so the workspace left always reads back, and no temporary file
  // stays behind.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    quilltest::TempFolder home;
    const std::map<std::string, std::string> env{{"QUILL_HOME", home.path().string()}, {"QUILL_PLUGIN", ""}};
    quilltest::QuillResult a, b;
    std::thread first([&] { a = RunQuill({"info"}, env); });
    std::thread second([&] { b = RunQuill({"info"}, env); });
    first.join();
    second.join();
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    const auto again = RunQuill({"info"}, env);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.err.empty()) << again.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"workspace.qdb"});
  }
}

}  // namespace
