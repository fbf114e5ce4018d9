// A book's preflight options: their defaults, setters that store only a different value (FlagA always),
// the copy through the setters and the stream form in its fixed order.
#include <gtest/gtest.h>

#include "engine/IPreflightBookOptions.h"
#include "host/MemoryStream.h"
#include "plugin/PreflightImplIDs.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

namespace fs = std::filesystem;
using moduletest::ModuleTest;

class PreflightBookOptionsTest : public ModuleTest {
 protected:
  InterfacePtr<IPreflightBookOptions> NewOptions() {
    return InterfacePtr<IPreflightBookOptions>(Hub()->CreateBookOptionsCopy(nullptr));
  }
};

TEST_F(PreflightBookOptionsTest, NewOptionsHoldTheDefaults) {
  InterfacePtr<IPreflightBookOptions> o = NewOptions();
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->GetFlagA());
  EXPECT_EQ(o->GetModeA(), 2);
  EXPECT_FALSE(o->GetFlagB());
  EXPECT_FALSE(o->GetFlagC());
  EXPECT_EQ(o->GetModeB(), 1);
  EXPECT_EQ(o->GetProfileName().GetUTF8String(), "kDefaultProfileName");
  EXPECT_TRUE(o->GetProfileName().IsTranslatable());
  EXPECT_FALSE(o->GetFlagD());
}

TEST_F(PreflightBookOptionsTest, ACopyTakesEveryFieldAndTheStreamRestoresThemInOrder) {
  // Every field changed, copied into a fresh object, written, and read back into a third.
  InterfacePtr<IPreflightBookOptions> o = NewOptions();
  o->SetFlagA(kFalse);
  o->SetModeA(0);
  o->SetFlagB(kTrue);
  o->SetFlagC(kTrue);
  o->SetModeB(0);
  o->SetProfileName(QRString("Press"));
  o->SetFlagD(kTrue);
  InterfacePtr<IPreflightBookOptions> copy(Hub()->CreateBookOptionsCopy(o));
  MemoryWriteStream w;
  copy->ReadWrite(&w, kPreflightBookOptionsImpl);
  ASSERT_TRUE(w.IsOk());
  // FlagA, ModeA, FlagB, FlagC, ModeB (16, 32, 16, 16, 32 bits), then the name, then FlagD.
  const std::vector<uint8> head{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
  ASSERT_GT(w.GetBytes().size(), head.size() + 2);
  EXPECT_EQ(std::vector<uint8>(w.GetBytes().begin(), w.GetBytes().begin() + long(head.size())), head);
  EXPECT_EQ((std::vector<uint8>(w.GetBytes().end() - 2, w.GetBytes().end())), (std::vector<uint8>{1, 0}));

  InterfacePtr<IPreflightBookOptions> read = NewOptions();
  MemoryReadStream r(w.GetBytes());
  read->ReadWrite(&r, kPreflightBookOptionsImpl);
  ASSERT_TRUE(r.IsOk());
  EXPECT_FALSE(read->GetFlagA());
  EXPECT_EQ(read->GetModeA(), 0);
  EXPECT_TRUE(read->GetFlagB());
  EXPECT_TRUE(read->GetFlagC());
  EXPECT_EQ(read->GetModeB(), 0);
  EXPECT_EQ(read->GetProfileName().GetUTF8String(), "Press");
  EXPECT_TRUE(read->GetFlagD());
}

TEST_F(PreflightBookOptionsTest, AStreamThatEndsEarlyChangesNothing) {
  InterfacePtr<IPreflightBookOptions> o = NewOptions();
  const std::vector<uint8> cut{0, 0, 1, 0, 0, 0};
  MemoryReadStream r(cut);
  o->ReadWrite(&r, kPreflightBookOptionsImpl);
  EXPECT_FALSE(r.IsOk());
  EXPECT_TRUE(o->GetFlagA());
  EXPECT_EQ(o->GetModeA(), 2);
}

}  // namespace
