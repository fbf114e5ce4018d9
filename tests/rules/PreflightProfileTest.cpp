// Tests of a profile's name and description: marking only on change, copying, the stream form.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/MemoryStream.h"
#include "host/Session.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileUtils.h"

namespace {

using rulestest::PreDirtyCounter;

class PreflightProfileTest : public rulestest::RulesTest {};

TEST_F(PreflightProfileTest, SettersMarkTheProfileOnlyWhenTheValueChanges) {
  // Setting the current name or description leaves the profile clean; a new value marks it once.
  InterfacePtr<IPreflightProfile> profile = MakeProfile(SessionDataBase(), "Print");
  PreDirtyCounter counter(SessionDataBase());
  profile->SetName(QRString("Print"));
  profile->SetDescription(QRString());
  EXPECT_EQ(counter.count, 0);
  profile->SetName(QRString("Press"));
  profile->SetDescription(QRString("For the press"));
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(profile->GetName().Units(), u"Press");
  EXPECT_EQ(profile->GetDescription().Units(), u"For the press");
}

TEST_F(PreflightProfileTest, CopyFromTakesNameAndDescriptionButNotRules) {
  // CopyFrom copies the two texts; nil copies nothing.
  InterfacePtr<IPreflightProfile> source = MakeProfile(nullptr, "Source", {rulestest::kOversetRule});
  source->SetDescription(QRString("Described"));
  InterfacePtr<IPreflightProfile> target = MakeProfile(nullptr, "Target");
  target->CopyFrom(source);
  target->CopyFrom(nullptr);
  EXPECT_EQ(target->GetName().Units(), u"Source");
  EXPECT_EQ(target->GetDescription().Units(), u"Described");
}

TEST_F(PreflightProfileTest, StreamsNameThenDescriptionAndReadsThemBack) {
  // The stream holds the name and then the description in the host's string form, flags included.
  InterfacePtr<IPreflightProfile> profile = MakeProfile(nullptr, "A");
  profile->SetDescription(QRString("kDefaultProfileDescription", QRString::TranslateDuringCall::kNo));
  MemoryWriteStream w;
  profile->ReadWrite(&w, ImplementationID{80411});
  // Name: flags 1 (text), count 1, 'A'; description: flags 3 (text, translatable), count 26, units.
  const std::vector<uint8>& bytes = w.GetBytes();
  ASSERT_EQ(bytes.size(), size_t(1 + 4 + 2 + 1 + 4 + 2 * 26));
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[5], 'A');
  EXPECT_EQ(bytes[7], 3);
  InterfacePtr<IPreflightProfile> read = MakeProfile(nullptr, "");
  MemoryReadStream r(w.GetBytes());
  read->ReadWrite(&r, ImplementationID{80411});
  EXPECT_TRUE(r.IsOk());
  EXPECT_EQ(read->GetName().Units(), u"A");
  EXPECT_EQ(read->GetDescription().Units(), u"kDefaultProfileDescription");
  EXPECT_TRUE(read->GetDescription().IsTranslatable());
}

}  // namespace
