// Error strings: the table-driven base, its refusals of bad tables, and the lookup across providers.
#include "host/CErrorStringService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

constexpr PluginID kTestPlugin{70131};
constexpr ClassID kFirstServiceBoss{70132};
constexpr ClassID kSecondServiceBoss{70133};

template <int32 Table>
class TestErrorStrings final : public CErrorStringService {
 public:
  explicit TestErrorStrings(IQRBoss* boss) : CErrorStringService(boss, kTestPlugin, Table) {}
};

// Points $QUILL_RESOURCES at the fixtures for the test's lifetime.
class ErrorStringFixture : public ::testing::Test {
 protected:
  ErrorStringFixture() : fSession(hostkernel::ScopedSession::Startup::kLeaveOpen) {
    if (const char* old = std::getenv("QUILL_RESOURCES")) fOld = old;
    setenv("QUILL_RESOURCES", QUILL_TEST_DIR "/fixtures", 1);
    hostkernel::DefinitionSet set;
    set.source = "error-string tests";
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<TestErrorStrings<901>>(ImplementationID{70134}, "kFirstStringsImpl"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<TestErrorStrings<905>>(ImplementationID{70135}, "kSecondStringsImpl"));
    for (auto [cls, impl, name] : {std::tuple{kFirstServiceBoss, 70134u, "kFirstStringsBoss"},
                                   std::tuple{kSecondServiceBoss, 70135u, "kSecondStringsBoss"}})
      set.classes.push_back({cls,
                             name,
                             {},
                             {{IZorpServiceProvider::kDefaultIID, kErrorStringServiceProviderImpl},
                              {kErrorStringServiceIID, ImplementationID{impl}}}});
    hostkernel::Status s = hostkernel::ApplyDefinitions(set);
    EXPECT_TRUE(s.ok()) << s.message;
    EXPECT_TRUE(hostkernel::FinishStartup().ok());
  }
  ~ErrorStringFixture() override {
    if (fOld.empty())
      unsetenv("QUILL_RESOURCES");
    else
      setenv("QUILL_RESOURCES", fOld.c_str(), 1);
  }

  // A free-standing service over `table` (no boss needed for the table itself).
  static std::unique_ptr<CErrorStringService> Service(int32 table) {
    return std::make_unique<CErrorStringService>(nullptr, kTestPlugin, table);
  }

  std::string fOld;
  hostkernel::ScopedSession fSession;
};

using CErrorStringServiceTest = ErrorStringFixture;

TEST_F(CErrorStringServiceTest, TheTableGivesKeysAndDescriptionsForItsCodes) {
  // Each listed code has its key (translatable, not yet translated); only one has a description.
  auto s = Service(901);
  EXPECT_TRUE(s->HasUserErrorString(80386, nullptr));
  EXPECT_TRUE(s->HasUserErrorString(80387, nullptr));
  EXPECT_FALSE(s->HasUserErrorString(80388, nullptr));
  const QRString text = s->GetUserErrorString(80386, nullptr);
  EXPECT_EQ(text.GetUTF8String(), "kTestUnknownRuleError");
  EXPECT_TRUE(text.IsTranslatable());
  EXPECT_FALSE(text.HasTranslated());
  EXPECT_TRUE(s->HasUserErrorDescription(80386, nullptr));
  EXPECT_EQ(s->GetUserErrorDescription(80386, nullptr).GetUTF8String(), "kTestUnknownRuleErrorDescription");
  EXPECT_FALSE(s->HasUserErrorDescription(80387, nullptr));
  EXPECT_TRUE(s->GetUserErrorString(80388, nullptr).IsNull());
  EXPECT_EQ(s->GetTableError(), "");
}

TEST_F(CErrorStringServiceTest, ABadOrMissingTableAnswersNothingAndNamesTheFault) {
  // Table: table ID -> the end of the message (after the file's path); no code has a text.
  struct Case {
    int32 table;
    std::string fault;
  };
  const Case cases[] = {
      {902, "902.json: entries[1]: code 80386 is listed twice"},
      {903, "903.json: not valid JSON"},
      {906, "906.json: entries[1]: unknown key \"text\""},
      {904, "error-string table 904.json not found (looked beside plug-in 70131 and in $QUILL_RESOURCES/errors)"},
  };
  for (const Case& c : cases) {
    auto s = Service(c.table);
    EXPECT_FALSE(s->HasUserErrorString(80386, nullptr)) << c.table;
    const std::string& error = s->GetTableError();
    ASSERT_GE(error.size(), c.fault.size()) << error;
    EXPECT_EQ(error.substr(error.size() - c.fault.size()), c.fault);
  }
}

TEST_F(CErrorStringServiceTest, TheHostAsksEveryProviderInRegistryOrder) {
  // A code both tables have comes from the first provider; one only the second has comes from it;
  // an unknown code has no text.
  QRString text;
  ASSERT_TRUE(ErrorStringUtils::GetErrorString(80386, &text));
  EXPECT_EQ(text.GetUTF8String(), "kTestUnknownRuleError");
  ASSERT_TRUE(ErrorStringUtils::GetErrorString(80388, &text));
  EXPECT_EQ(text.GetUTF8String(), "kOtherRuleNotInProfileError");
  EXPECT_FALSE(ErrorStringUtils::GetErrorString(12345, &text));
  ASSERT_TRUE(ErrorStringUtils::GetErrorDescription(80386, &text));
  EXPECT_EQ(text.GetUTF8String(), "kTestUnknownRuleErrorDescription");
  EXPECT_FALSE(ErrorStringUtils::GetErrorDescription(80388, &text));
}

}  // namespace
