// KeyValuePair and QRStringPair: holding, changing and comparing a key and its value.
#include "host/KeyValuePair.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyValuePairTest, StringPairsCompareByCharacters) {
  // A pair of strings holds its key and value; equality follows the strings' own (flags ignored).
  QRStringPair pair(QRString("kPreflightProblemLabel", QRString::TranslateDuringCall::kNo), QRString("Overset"));
  EXPECT_EQ(pair.Key().GetUTF8String(), "kPreflightProblemLabel");
  EXPECT_TRUE(pair.Key().IsTranslatable());
  EXPECT_TRUE(pair == QRStringPair(QRString("kPreflightProblemLabel"), QRString("Overset")));
  pair.SetValue(QRString("Other"));
  EXPECT_FALSE(pair == QRStringPair(QRString("kPreflightProblemLabel"), QRString("Overset")));
  EXPECT_TRUE(QRStringPair().Key().IsNull());
}

}  // namespace
