// Test helpers of the graphics manager: a check that every graphics object a test made is gone, and
// the binder client started for the test's life.
#pragma once

#include <gtest/gtest.h>

#include "graphics/Object.h"
#include "host/Binder.h"

namespace gfxtest {

// Starts the binder client with the graphics user's entry; at the end clears the failures set up and
// checks that no graphics object outlives the test.
class GraphicsTest : public ::testing::Test {
 protected:
  GraphicsTest() : fLiveAtStart(qgm::LiveObjectCount()) {
    ZIBTesting::Reset();
    ZIBClientStartup(GRUser::Instance()->GetZIBProcLookup());
  }
  ~GraphicsTest() override {
    ZIBTesting::Reset();
    EXPECT_EQ(qgm::LiveObjectCount(), fLiveAtStart) << "graphics objects left alive";
  }

 private:
  int64 fLiveAtStart;
};

}  // namespace gfxtest
