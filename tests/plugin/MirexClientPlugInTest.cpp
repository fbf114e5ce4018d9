// The static plug-in object and the library's entry.
#include "plugin/MirexClientPlugIn.h"

#include <gtest/gtest.h>

namespace {

TEST(MirexClientPlugInTest, GetPlugInAnswersTheOneStaticObject) {
  // Two calls give the same object, which is the static plug-in; GetPlugIn makes nothing.
  IPlugIn* first = GetPlugIn();
  IPlugIn* second = GetPlugIn();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, static_cast<IPlugIn*>(&ThePlugIn()));
}

}  // namespace
