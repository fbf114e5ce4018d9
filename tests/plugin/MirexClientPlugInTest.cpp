// The static plug-in object, the library's entry, and Load and Unload with the interface binder.
#include <gtest/gtest.h>

#include "host/Binder.h"
#include "plugin/MirexClientPlugIn.h"

namespace {

TEST(MirexClientPlugInTest, GetPlugInAnswersTheOneStaticObject) {
  // Two calls give the same object, which is the static plug-in; GetPlugIn makes nothing.
  IPlugIn* first = GetPlugIn();
  IPlugIn* second = GetPlugIn();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, static_cast<IPlugIn*>(&ThePlugIn()));
}

class MirexClientPlugInLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { ZIBTesting::Reset(); }
  void TearDown() override { ZIBTesting::Reset(); }
  MirexClientPlugIn fPlugIn;
};

TEST_F(MirexClientPlugInLoadTest, LoadStartsTheBinderClientAndUnloadStopsIt) {
  // Load answers true with the client started; a second Load succeeds too; Unload stops the client.
  EXPECT_EQ(fPlugIn.Load(), kTrue);
  EXPECT_TRUE(ZIBClientIsStarted());
  EXPECT_EQ(fPlugIn.Load(), kTrue);
  EXPECT_TRUE(ZIBClientIsStarted());
  EXPECT_EQ(fPlugIn.Unload(), kTrue);
  EXPECT_FALSE(ZIBClientIsStarted());
}

TEST_F(MirexClientPlugInLoadTest, LoadFailsWhenTheBinderCannotBeReachedAndUnloadIsSafeAfter) {
  // No lookup entry, a missing core procedure or a missing core interface: Load answers false, the
  // client stays stopped, and Unload afterwards answers true and leaves it stopped.
  struct Case {
    const char* what;
    bool nilEntry;
    const char* hidden;
  };
  const Case cases[] = {
      {"no entry", true, nullptr},
      {"no interface lookup", false, kZIBGetInterfaceProc},
      {"no unregister counter", false, kZIBGetUnregisterCountProc},
      {"no core interface", false, kZIBCoreInterface},
  };
  for (const Case& c : cases) {
    ZIBTesting::Reset();
    ZIBTesting::SetNilEntry(c.nilEntry);
    ZIBTesting::HideProcedure(c.hidden);
    EXPECT_EQ(fPlugIn.Load(), kFalse) << c.what;
    EXPECT_FALSE(ZIBClientIsStarted()) << c.what;
    EXPECT_EQ(fPlugIn.Unload(), kTrue) << c.what;
    EXPECT_FALSE(ZIBClientIsStarted()) << c.what;
  }
}

TEST_F(MirexClientPlugInLoadTest, UnloadWithoutLoadAnswersTrue) {
  // Unload of a plug-in that never loaded answers true and starts nothing.
  EXPECT_EQ(fPlugIn.Unload(), kTrue);
  EXPECT_FALSE(ZIBClientIsStarted());
}

}  // namespace
