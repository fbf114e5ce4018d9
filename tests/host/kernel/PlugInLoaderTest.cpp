// Loading plug-in libraries: registrations, boss definitions beside the library, Load, start-up and
// shut-down order, and failures that leave the session as it was.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "KernelTestSupport.h"
#include "host/HostIDs.h"
#include "host/IServiceRegistry.h"
#include "host/Session.h"

namespace kerneltest {
namespace {

namespace fs = std::filesystem;

const fs::path kPlugIns = KERNEL_TEST_PLUGINS;
const fs::path kGood = kPlugIns / "good" / "libkernel_test_plugin.so";
constexpr ClassID kPlugInStartupBoss{9070950};
constexpr ImplementationID kPlugInTagImpl{9070903};

class PlugInLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kernel-loader-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fTemp = pattern;
    fLog = fTemp / "log.txt";
    setenv("KERNEL_TEST_PLUGIN_LOG", fLog.c_str(), 1);
    ASSERT_TRUE(hostkernel::StartSession().ok());
  }
  void TearDown() override {
    for (const std::string& w : hostkernel::ShutdownSession()) ADD_FAILURE() << w;
    unsetenv("KERNEL_TEST_PLUGIN_LOG");
    fs::remove_all(fTemp);
  }
  // What the test plug-in was asked, one word a line.
  std::vector<std::string> Log() const {
    std::ifstream in(fLog);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // A copy of the good plug-in in a folder of its own, with `definitions` as its one boss file (none
  // when empty).
  fs::path CopyPlugIn(const std::string& folder, const std::string& definitions) {
    const fs::path dir = fTemp / folder;
    fs::create_directories(dir);
    fs::copy_file(kGood, dir / kGood.filename());
    if (!definitions.empty()) {
      fs::create_directories(dir / "resources" / "bosses");
      std::ofstream(dir / "resources" / "bosses" / "defs.json") << definitions;
    }
    return dir / kGood.filename();
  }
  static bool HasImplementation(ImplementationID id) {
    for (const auto& i : hostkernel::ListImplementations())
      if (i.id == id) return true;
    return false;
  }
  // The state the failure tests expect to find unchanged.
  static void ExpectNothingOfThePlugIn() {
    EXPECT_FALSE(hostkernel::IsClassDefined(kPlugInStartupBoss));
    EXPECT_FALSE(HasImplementation(kPlugInTagImpl));
    EXPECT_TRUE(hostkernel::ListPlugIns().empty());
    InterfacePtr<ITestTag> tag(GetExecutionContextSession(), ITestTag::kDefaultIID);
    EXPECT_FALSE(tag);
    InterfacePtr<IServiceRegistry> services(GetExecutionContextSession(), kServiceRegistryIID);
    EXPECT_EQ(services->GetServiceProviderCount(kStartupShutdownService), 0);
  }

  fs::path fTemp;
  fs::path fLog;
};

TEST_F(PlugInLoaderTest, AGoodPlugInRegistersDefinesLoadsStartsAndStopsInOrder) {
  // The ID comes from its definitions; a duplicate registration is reported and the first record
  // kept; its add-in reaches the session made before it; start-up and shut-down follow load.
  hostkernel::LoadResult r = hostkernel::LoadPlugIn(kGood);
  ASSERT_TRUE(r.status.ok()) << r.status.message;
  EXPECT_EQ(r.plugin, PluginID{9070900});
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"implementation 9070903 of plug-in 9070900 refused: the ID "
                                                  "is already registered by plug-in 9070900"}));

  InterfacePtr<ITestTag> tag(GetExecutionContextSession(), ITestTag::kDefaultIID);
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->Tag(), 7);

  std::vector<hostkernel::PlugInInfo> plugIns = hostkernel::ListPlugIns();
  ASSERT_EQ(plugIns.size(), 1u);
  EXPECT_EQ(plugIns[0].id, PluginID{9070900});
  EXPECT_EQ(plugIns[0].name, "KernelTestPlugIn");
  EXPECT_EQ(plugIns[0].library, kGood);

  std::vector<hostkernel::ImplementationInfo> mine;
  for (const auto& i : hostkernel::ListImplementations())
    if (i.plugin == PluginID{9070900}) mine.push_back(i);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0].id, ImplementationID{9070901});
  EXPECT_EQ(mine[0].name, "kTestStartupProviderImpl");
  EXPECT_EQ(mine[2].name, "kTestSessionTagImpl");
  EXPECT_FALSE(mine[2].persistent);

  ASSERT_TRUE(hostkernel::FinishStartup().ok());
  std::vector<hostkernel::ServiceInfo> declared;
  for (const auto& service : hostkernel::ListServices())
    if (service.plugin == PluginID{9070900}) declared.push_back(service);
  ASSERT_EQ(declared.size(), 1u);
  EXPECT_EQ(declared[0].service, kStartupShutdownService);
  EXPECT_EQ(declared[0].provider, kPlugInStartupBoss);
  tag.reset();
  for (const std::string& w : hostkernel::ShutdownSession()) ADD_FAILURE() << w;
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"register", "load", "all loaded", "startup", "shutdown", "unload"}));
  ASSERT_TRUE(hostkernel::StartSession().ok());  // for TearDown
}

TEST_F(PlugInLoaderTest, ObjectsOfAPlugInHeldPastShutDownKeepItsLibraryLoaded) {
  // Every implementation object a boss of the plug-in holds counts, as long as the boss lives; a boss
  // released after the session has ended still finds its code and its class's plan.
  ASSERT_TRUE(hostkernel::LoadPlugIn(kGood).status.ok());
  ASSERT_TRUE(hostkernel::FinishStartup().ok());
  constexpr IID kStartupShutdownIID{264};
  InterfacePtr<IQRUnknown> first(CreateObject(kPlugInStartupBoss, kStartupShutdownIID));
  InterfacePtr<IQRUnknown> second(CreateObject(kPlugInStartupBoss, kStartupShutdownIID));
  ASSERT_TRUE(first && second);
  {
    // A boss made and gone again leaves nothing counted.
    InterfacePtr<IQRUnknown> transient(CreateObject(kPlugInStartupBoss, kStartupShutdownIID));
    ASSERT_TRUE(transient);
  }
  second.reset();
  EXPECT_EQ(hostkernel::ShutdownSession(),
            (std::vector<std::string>{
                kGood.string() + ": 2 objects of the plug-in are still alive; its library stays loaded"}));
  InterfacePtr<IQRUnknown> again(first->QueryInterface(kStartupShutdownIID));
  EXPECT_EQ(again.get(), first.get());
  again.reset();
  first.reset();
  ASSERT_TRUE(hostkernel::StartSession().ok());  // for TearDown
}

TEST_F(PlugInLoaderTest, TheSamePlugInLoadsOnce) {
  // A second load of the same library is refused; the first stays loaded.
  ASSERT_TRUE(hostkernel::LoadPlugIn(kGood).status.ok());
  hostkernel::LoadResult again = hostkernel::LoadPlugIn(kGood);
  EXPECT_EQ(again.status.code, kInvalidParameterError);
  EXPECT_EQ(again.status.message, kGood.string() + ": the plug-in is already loaded");
  EXPECT_EQ(hostkernel::ListPlugIns().size(), 1u);
}

TEST_F(PlugInLoaderTest, APlugInWhoseDefinitionsNameNoIDGetsOneFromTheHost) {
  // The host's block starts at 1000; its registrations are kept under that ID.
  hostkernel::LoadResult r = hostkernel::LoadPlugIn(CopyPlugIn("anonymous", R"({"classes": []})"));
  ASSERT_TRUE(r.status.ok()) << r.status.message;
  EXPECT_EQ(r.plugin, PluginID{1000});
  int32 mine = 0;
  for (const auto& i : hostkernel::ListImplementations()) mine += i.plugin == PluginID{1000} ? 1 : 0;
  EXPECT_EQ(mine, 3);
}

TEST_F(PlugInLoaderTest, NoPlugInLoadsAfterStartUpHasEnded) {
  // Its start-up services would never run: the load is refused before the library is touched.
  ASSERT_TRUE(hostkernel::FinishStartup().ok());
  hostkernel::LoadResult r = hostkernel::LoadPlugIn(kGood);
  EXPECT_EQ(r.status.code, kFailure);
  EXPECT_EQ(r.status.message, kGood.string() + ": start-up has ended; plug-ins load before it ends");
  EXPECT_TRUE(Log().empty());
  ExpectNothingOfThePlugIn();
}

TEST_F(PlugInLoaderTest, FailuresLeaveTheSessionAsItWas) {
  // Each failing library gives its code and message; no class, implementation or add-in of it stays.
  const fs::path missing = fTemp / "nowhere" / "libmissing.so";
  const fs::path noEntry = kPlugIns / "noentry" / "libkernel_test_plugin_noentry.so";
  const fs::path failLoad = kPlugIns / "failload" / "libkernel_test_plugin_failload.so";
  const fs::path noResources = CopyPlugIn("bare", "");
  const fs::path badDefinitions = CopyPlugIn(
      "bad",
      R"({"classes": [{"id": 9070951, "name": "kBadBoss", "interfaces": [{"iid": 9070001, "impl": 9070999}]}]})");
  const fs::path badJson = CopyPlugIn("badjson", R"({"classes": )");
  const fs::path twoIDs = CopyPlugIn("twoids", R"({"plugin": {"id": 9070900}})");
  std::ofstream(fTemp / "twoids" / "resources" / "bosses" / "more.json") << R"({"plugin": {"id": 9070901}})";
  const fs::path bosses = fTemp / "bad" / "resources" / "bosses" / "defs.json";

  struct Case {
    fs::path library;
    ErrorCode code;
    std::string message;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {missing, kFileNotFoundError, missing.string() + ": the plug-in library does not exist", {}},
      {noEntry, kFailure, noEntry.string() + ": the library has no entry GetPlugIn", {}},
      {noResources,
       kFileNotFoundError,
       (fTemp / "bare" / "resources" / "bosses").string() + ": the plug-in's boss definitions are missing",
       {}},
      {badDefinitions,
       kInvalidParameterError,
       bosses.string() +
           ": class 9070951 \"kBadBoss\": interface 9070001 names unknown implementation 9070999 "
           "(registered by no plug-in and not by the host)",
       {"register"}},
      {badJson,
       kCorruptDataError,
       (fTemp / "badjson" / "resources" / "bosses" / "defs.json").string() +
           ": malformed JSON: [json.exception.parse_error.101] parse error at line 1, column 13: syntax "
           "error "
           "while parsing value - unexpected end of input; expected '[', '{', or a literal",
       {}},
      {failLoad,
       kFailure,
       failLoad.string() + ": the plug-in's Load failed",
       {"register", "load", "provider made", "unload"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library.string());
    fs::remove(fLog);
    hostkernel::LoadResult r = hostkernel::LoadPlugIn(c.library);
    EXPECT_EQ(r.status.code, c.code);
    EXPECT_EQ(r.status.message, c.message);
    EXPECT_EQ(Log(), c.log);
    ExpectNothingOfThePlugIn();
  }
  // The session still works and takes the good plug-in afterwards.
  EXPECT_TRUE(hostkernel::LoadPlugIn(kGood).status.ok());
}

}  // namespace
}  // namespace kerneltest
