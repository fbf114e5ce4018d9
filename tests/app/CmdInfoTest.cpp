// `quill info` on the built plug-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

class CmdInfoTest : public ::testing::Test {
 protected:
  quilltest::TempFolder fHome;
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", ""}};
  }
};

TEST_F(CmdInfoTest, PrintsThePlugInAndItsRegistrations) {
  // The plug-in found beside quill, its ID, each implementation with its name, each declared service.
  const auto r = RunQuill({"info"}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string plugIn =
      (std::filesystem::path(QUILL_PLUGIN_DIR) / "libpreflight.so").lexically_normal().string();
  EXPECT_NE(r.out.find("plug-in: " + plugIn + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("plug-in ID: 80385\n"), std::string::npos) << r.out;
  const char* lines[] = {
      "implementations (* persistent):\n",
      "  80425 kPreflightErrorStringServiceImpl\n",
      "  80442 kPreflightIdleTaskImpl\n",
      "  80443 kPreflightStartupServiceImpl\n",
      "  80444 kPreflightStartupShutdownImpl\n",
      "  80614 kBeforePackageDocumentRespServiceImpl\n",
      "  80619 kAfterPackageBookDocumentRespServiceImpl\n",
      "  80620 kPreflightStartupSignalRespServiceImpl\n",
      "services:\n",
      "  263 PreflightStartupService\n",
      "  70130 ErrorStringService\n",
      "  80397 PreflightStartupSignalRespService\n",
      "  80385 PackageSignalRespService\n",
      "  80396 PackageSignalRespService\n",
  };
  for (const char* line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CmdInfoTest, ListsImplementationsInIncreasingIDOrderBeforeTheServices) {
  // Implementations come by increasing ID, all before the services heading.
  const auto r = RunQuill({"info"}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t first = r.out.find("  80425 ");
  const size_t later = r.out.find("  80620 ");
  const size_t services = r.out.find("services:\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, later);
  EXPECT_LT(later, services);
}

TEST_F(CmdInfoTest, MarksPersistentImplementationsOnly) {
  // A '*' follows exactly the implementations that stream; the frame's are not persistent, the
  // options (when the engine is in the module) are.
  const auto r = RunQuill({"info"}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  80443 kPreflightStartupServiceImpl\n"), std::string::npos) << r.out;
  if (r.out.find("  80555 ") != std::string::npos) {
    EXPECT_NE(r.out.find("  80555 kPreflightOptionsImpl *\n"), std::string::npos) << r.out;
  }
}

TEST_F(CmdInfoTest, TakesNoArguments) {
  // Any argument is a usage error (exit 2) that shows the usage line.
  const auto r = RunQuill({"info", "extra"}, Env());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("usage: quill info"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

TEST_F(CmdInfoTest, APlugInPathWithControlCharactersIsShownEscaped) {
  // The plug-in's path is printed, and named in a refusal, with its control characters escaped.
  quilltest::TempFolder links;
  const std::filesystem::path folder = links.path() / "plug\x1b[2J\rins";
  std::filesystem::create_directory_symlink(QUILL_PLUGIN_DIR, folder);
  auto r = RunQuill({"info"}, {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", (folder / "libpreflight.so").string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("plug-in: " + links.path().string() + "/plug\\e[2J\\rins/libpreflight.so\n"), std::string::npos)
      << r.out;
  r = RunQuill({"info"}, {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", (folder / "none\n.so").string()}});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quill: " + links.path().string() + "/plug\\e[2J\\rins/none\\n.so: the plug-in library does not exist\n");
}

}  // namespace
