// The host quill runs: finding the plug-in, the workspace folder, and refusing a missing or broken plug-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "garbage");
}

}  // namespace
