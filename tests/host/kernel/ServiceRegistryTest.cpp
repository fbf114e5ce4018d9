// The service registry: providers made once in class-definition order, counted and found per
// service by index, by class and by default; start-up services run in that order.
#include <string>

#include "KernelTestSupport.h"
#include "host/IServiceRegistry.h"
#include "host/Session.h"
#include "kernel/ServiceRegistry.h"

namespace kerneltest {
namespace {

// Defines small provider classes whose services, default flag and build count are known, applies
// them to a running session and checks what IServiceRegistry answers. ProviderClasses supplies the
// definitions, the fixture applies them before each of its tests, and the tests tell the bosses
// they find apart by tag or by class. The start-up test opens a session of its own, so that its
// classes are defined before FinishStartup. ProvidersBuilt and StartupLog outlive a session and
// are therefore reset before the steps they measure.
constexpr ServiceID kServiceA{9070700};
constexpr ServiceID kServiceB{9070701};

int& ProvidersBuilt() {
  static int built = 0;
  return built;
}

std::vector<std::string>& StartupLog() {
  static std::vector<std::string> log;
  return log;
}

// A provider of one or two services; `Default` marks it as the default provider.
template <uint32 S1, uint32 S2 = 0, bool Default = false>
class TestProvider : public CServiceProvider {
 public:
  explicit TestProvider(IQRBoss* boss) : CServiceProvider(boss) { ++ProvidersBuilt(); }
  void GetName(QRString*) override {}
  ServiceID GetServiceID(ServiceID* out) override { return *out = ServiceID{S1}; }
  bool IsDefaultServiceProvider() override { return Default; }
  bool HasMultipleIDs() const override { return S2 != 0; }
  // Appends without clearing, in the order S1, S2; an S2 of 0 means there is no second service.
  void GetServiceIDs(std::vector<ServiceID>& ids) override {
    ids.push_back(ServiceID{S1});
    if (S2 != 0) ids.push_back(ServiceID{S2});
  }
};

template <char N>
class TestStartup : public CQRUnknown<IStartupShutdownService> {
 public:
  using CQRUnknown::CQRUnknown;
  void Startup() override { StartupLog().push_back(std::string("start ") + N); }
  void Shutdown() override { StartupLog().push_back(std::string("stop ") + N); }
};

constexpr ImplementationID kProviderAImpl{9070710};
constexpr ImplementationID kProviderABImpl{9070711};
constexpr ImplementationID kProviderBDefaultImpl{9070712};
constexpr ImplementationID kProviderStartupImpl{9070713};
constexpr ImplementationID kStartupXImpl{9070714};
constexpr ImplementationID kStartupYImpl{9070715};

// The names follow the numbers, not the order of definition: ProviderClasses defines first, third,
// second.
constexpr ClassID kFirstProvider{9070720};
constexpr ClassID kSecondProvider{9070721};
constexpr ClassID kThirdProvider{9070722};
constexpr ClassID kLateProvider{9070723};

hostkernel::DefinitionSet ProviderClasses() {
  using hostkernel::MakeHostImplementation;
  // Starts from the shared set because the classes below also use its two tag implementations.
  hostkernel::DefinitionSet set = TestImplementations();
  set.implementations.push_back(MakeHostImplementation<TestProvider<9070700>>(kProviderAImpl, ""));
  set.implementations.push_back(MakeHostImplementation<TestProvider<9070700, 9070701>>(kProviderABImpl, ""));
  // The 0 only fills the place of the second service, so that the default flag after it can be
  // set.
  set.implementations.push_back(
      MakeHostImplementation<TestProvider<9070701, 0, true>>(kProviderBDefaultImpl, ""));
  const IID provider = IZorpServiceProvider::kDefaultIID;
  // Definition order, not ID order, is registry order: the second class has the largest ID.
  set.classes.push_back({kFirstProvider,
                         "kFirstProvider",
                         {},
                         {{provider, kProviderAImpl}, {ITestTag::kDefaultIID, kTestTagOneImpl}}});
  set.classes.push_back({kThirdProvider,
                         "kThirdProvider",
                         {},
                         {{provider, kProviderABImpl}, {ITestTag::kDefaultIID, kTestTagTwoImpl}}});
  // This class has no ITestTag, so the tests recognise its boss by class through kBossInfoIID.
  set.classes.push_back({kSecondProvider, "kSecondProvider", {}, {{provider, kProviderBDefaultImpl}}});
  return set;
}

class ServiceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.status().ok());
    ASSERT_TRUE(hostkernel::ApplyDefinitions(ProviderClasses()).ok());
    // The reset follows ApplyDefinitions, so the count covers only providers built from here on.
    ProvidersBuilt() = 0;
    registry = InterfacePtr<IServiceRegistry>(GetExecutionContextSession(), kServiceRegistryIID);
    ASSERT_TRUE(registry);
  }
  // The cast is unchecked: `found` must come from a query for ITestTag::kDefaultIID. Null gives 0,
  // which differs from the tags 1 and 2 used here.
  int32 TagOf(IQRUnknown* found) {
    InterfacePtr<ITestTag> tag(static_cast<ITestTag*>(found));
    return tag ? tag->Tag() : 0;
  }

  // Members are destroyed in reverse order, so `registry` lets go of its interface before
  // `session` ends; swapping the two would hold it past the shut-down.
  hostkernel::ScopedSession session;
  InterfacePtr<IServiceRegistry> registry;
};

TEST_F(ServiceRegistryTest, ProvidersAreCountedAndFoundInDefinitionOrder) {
  // Service A: first, third; service B: third, second (the one that calls itself default).
  EXPECT_EQ(registry->GetServiceProviderCount(kServiceA), 2);
  EXPECT_EQ(registry->GetServiceProviderCount(kServiceB), 2);
  EXPECT_EQ(registry->GetServiceProviderCount(ServiceID{79999}), 0);
  EXPECT_EQ(TagOf(registry->QueryNthServiceProvider(kServiceA, 0, ITestTag::kDefaultIID)), 1);
  EXPECT_EQ(TagOf(registry->QueryNthServiceProvider(kServiceA, 1, ITestTag::kDefaultIID)), 2);
  // With two providers the valid indexes are 0 and 1; the count itself and a negative index both
  // give null.
  EXPECT_EQ(registry->QueryNthServiceProvider(kServiceA, 2, ITestTag::kDefaultIID), nullptr);
  EXPECT_EQ(registry->QueryNthServiceProvider(kServiceA, -1, ITestTag::kDefaultIID), nullptr);

  InterfacePtr<IQRUnknown> second(registry->QueryNthServiceProvider(kServiceB, 1, kBossInfoIID));
  EXPECT_EQ(GetClass(second), kSecondProvider);
  // The default flag wins over position: the third provider comes first for service B, but only
  // the second returns true.
  InterfacePtr<IQRUnknown> byDefault(registry->QueryDefaultServiceProvider(kServiceB, kBossInfoIID));
  EXPECT_EQ(GetClass(byDefault), kSecondProvider);
  // No provider of service A claims to be the default, so the first in order is returned.
  InterfacePtr<IQRUnknown> firstOfA(registry->QueryDefaultServiceProvider(kServiceA, kBossInfoIID));
  EXPECT_EQ(GetClass(firstOfA), kFirstProvider);

  EXPECT_EQ(TagOf(registry->QueryServiceProviderByClassID(kServiceA, kThirdProvider, ITestTag::kDefaultIID)),
            2);
  // The class is a registered provider, but of service A only; the lookup needs both class and
  // service to match.
  EXPECT_EQ(registry->QueryServiceProviderByClassID(kServiceB, kFirstProvider, kBossInfoIID), nullptr);
}

TEST_F(ServiceRegistryTest, EachProviderBossIsMadeOnceAndLaterClassesComeLast) {
  // Queries share the same provider bosses; a provider class defined later joins at the end
  // without the others being made again.
  InterfacePtr<IQRUnknown> a(registry->QueryNthServiceProvider(kServiceA, 0, kBossInfoIID));
  InterfacePtr<IQRUnknown> again(registry->QueryNthServiceProvider(kServiceA, 0, kBossInfoIID));
  EXPECT_EQ(a.get(), again.get());
  // One build for each of the three classes, although only service A was queried and the third
  // provider serves two services.
  EXPECT_EQ(ProvidersBuilt(), 3);

  hostkernel::DefinitionSet late;
  late.source = "late";
  // Reuses an implementation registered by the fixture's set, so this set needs no implementations
  // of its own.
  late.classes.push_back(
      {kLateProvider, "kLateProvider", {}, {{IZorpServiceProvider::kDefaultIID, kProviderAImpl}}});
  ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(late)).ok());
  EXPECT_EQ(registry->GetServiceProviderCount(kServiceA), 3);
  InterfacePtr<IQRUnknown> last(registry->QueryNthServiceProvider(kServiceA, 2, kBossInfoIID));
  EXPECT_EQ(GetClass(last), kLateProvider);
  // Only the late boss was added: 3 + 1 = 4. Rebuilding the earlier ones would give a higher
  // count.
  EXPECT_EQ(ProvidersBuilt(), 4);
  InterfacePtr<IQRUnknown> stillFirst(registry->QueryNthServiceProvider(kServiceA, 0, kBossInfoIID));
  EXPECT_EQ(stillFirst.get(), a.get());

  // The host's own providers (the text area's caption data provider) are listed too; these are the
  // test's.
  std::vector<hostkernel::ServiceInfo> services = hostkernel::ListServices();
  std::erase_if(services, [](const hostkernel::ServiceInfo& s) { return s.service != kServiceA && s.service != kServiceB; });
  // The listing has one entry for each pair of provider and service, kept together by provider:
  // first A, third A, third B, second B, late A.
  ASSERT_EQ(services.size(), 5u);
  EXPECT_EQ(services[0].service, kServiceA);
  EXPECT_EQ(services[0].provider, kFirstProvider);
  EXPECT_EQ(services[1].provider, kThirdProvider);
  EXPECT_EQ(services[2].provider, kThirdProvider);
  EXPECT_EQ(services[2].service, kServiceB);
  EXPECT_EQ(services[4].provider, kLateProvider);
}

TEST(ServiceRegistryStartup, StartupAndShutdownRunInRegistryOrder) {
  // Both start-up services start in definition order at FinishStartup, once, and stop in the same
  // order at shut-down.
  StartupLog().clear();
  {
    // Start-up stays open here, so the classes below can be defined before FinishStartup runs
    // their services.
    hostkernel::ScopedSession session(hostkernel::ScopedSession::Startup::kLeaveOpen);
    using hostkernel::MakeHostImplementation;
    hostkernel::DefinitionSet set;
    set.source = "startup";
    // Both classes share this provider implementation; they differ only in the start-up
    // implementation, whose letter shows up in the log.
    set.implementations.push_back(MakeHostImplementation<TestProvider<263>>(kProviderStartupImpl, ""));
    set.implementations.push_back(MakeHostImplementation<TestStartup<'Y'>>(kStartupYImpl, ""));
    set.implementations.push_back(MakeHostImplementation<TestStartup<'X'>>(kStartupXImpl, ""));
    const IID provider = IZorpServiceProvider::kDefaultIID;
    const IID startup = IStartupShutdownService::kDefaultIID;
    // Y has the larger class ID but is defined first, so a registry sorted by ID would log X
    // before Y and fail the test.
    set.classes.push_back(
        {ClassID{9070731}, "kStartupY", {}, {{provider, kProviderStartupImpl}, {startup, kStartupYImpl}}});
    set.classes.push_back(
        {ClassID{9070730}, "kStartupX", {}, {{provider, kProviderStartupImpl}, {startup, kStartupXImpl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
    // Applying the definitions must not start anything by itself.
    EXPECT_TRUE(StartupLog().empty());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    // The second call also succeeds, yet adds no further start entries to the log.
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    EXPECT_EQ(StartupLog(), (std::vector<std::string>{"start Y", "start X"}));
  }
  // Checked outside the block because the stop entries are written when `session` is destroyed at
  // its end.
  EXPECT_EQ(StartupLog(), (std::vector<std::string>{"start Y", "start X", "stop Y", "stop X"}));
}

}  // namespace
}  // namespace kerneltest
