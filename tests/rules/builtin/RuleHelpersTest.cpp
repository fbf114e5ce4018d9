// The shared helpers of the built-in rules: reading and defaulting rule data, the default
// validation, page sizes and the standard aggregation.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "RuleTestSession.h"
#include "rules/builtin/RuleHelpers.h"

namespace builtintest {
namespace {

using namespace preflight::builtin;

class RuleHelpersTest : public RuleTest {
 protected:
  // Empty rule data on the boss of a rule that has no keys of its own.
  void SetUp() override {
    RuleTest::SetUp();
    fRule = MakeRule("TRVO_MultiPageSizes");
    ASSERT_TRUE(fRule);
    fData = InterfacePtr<IPreflightRuleData>(fRule.get(), kPreflightRuleDataIID);
    ASSERT_TRUE(fData);
  }
  void Store(const char* key, const ScriptData& value) { fData->SetData(QRString(key), value); }

  InterfacePtr<IPreflightRuleInfo> fRule;
  InterfacePtr<IPreflightRuleData> fData;
};

TEST_F(RuleHelpersTest, ReadingByStoredType) {
  // Booleans come from booleans and short integers; numbers from integers and reals truncated toward
  // zero; reals only from reals. Anything else, an absent key and nil data give the default.
  Store("b_bool", ScriptData::Boolean(true));
  Store("b_short", ScriptData::ShortInt(1));
  Store("b_int", ScriptData::Int32(1));
  Store("n_int", ScriptData::Int32(7));
  Store("n_pos", ScriptData::Real(4.9));
  Store("n_neg", ScriptData::Real(-4.9));
  Store("n_bool", ScriptData::Boolean(true));
  Store("n_huge", ScriptData::Real(1e12));
  Store("r_real", ScriptData::Real(5.5));
  Store("r_int", ScriptData::Int32(5));
  EXPECT_TRUE(GetBoolRuleData(fData.get(), "b_bool", false));
  EXPECT_TRUE(GetBoolRuleData(fData.get(), "b_short", false));
  EXPECT_FALSE(GetBoolRuleData(fData.get(), "b_int", false));
  EXPECT_TRUE(GetBoolRuleData(fData.get(), "absent", true));
  EXPECT_TRUE(GetBoolRuleData(nullptr, "b_bool", true));
  EXPECT_EQ(GetNumberRuleData(fData.get(), "n_int", 0), 7);
  EXPECT_EQ(GetNumberRuleData(fData.get(), "n_pos", 0), 4);
  EXPECT_EQ(GetNumberRuleData(fData.get(), "n_neg", 0), -4);
  EXPECT_EQ(GetNumberRuleData(fData.get(), "n_bool", 9), 9);
  // A real beyond 32 bits has no integer to truncate to.
  EXPECT_EQ(GetNumberRuleData(fData.get(), "n_huge", 9), 9);
  EXPECT_EQ(GetNumberRuleData(nullptr, "n_int", 3), 3);
  QRReal r = 0;
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_real", 2.5), 5.5);
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_int", 2.5), 2.5);
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "absent", 1.25), 1.25);
  EXPECT_EQ(GetRealRuleData(nullptr, r, "r_real", 0.5), 0.5);
}

TEST_F(RuleHelpersTest, ReadsFollowEveryChangeOfTheData) {
  // Values read are kept by the data's stamp: each change, and other data with the same keys, must
  // be read afresh.
  QRReal r = 0;
  Store("r_real", ScriptData::Real(5.5));
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_real", 0), 5.5);
  EXPECT_FALSE(GetBoolRuleData(fData.get(), "b_late", false));
  Store("r_real", ScriptData::Real(6.5));
  Store("b_late", ScriptData::Boolean(true));
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_real", 0), 6.5);
  EXPECT_TRUE(GetBoolRuleData(fData.get(), "b_late", false));
  fData->RemoveData(QRString("b_late"));
  EXPECT_FALSE(GetBoolRuleData(fData.get(), "b_late", false));
  // Setting the value it holds changes nothing, and the value read stays right.
  Store("r_real", ScriptData::Real(6.5));
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_real", 0), 6.5);

  InterfacePtr<IPreflightRuleInfo> otherRule = MakeRule("TRVO_MultiPageSizes");
  InterfacePtr<IPreflightRuleData> other(otherRule.get(), kPreflightRuleDataIID);
  ASSERT_TRUE(other);
  other->SetData(QRString("r_real"), ScriptData::Real(1.5));
  EXPECT_EQ(GetRealRuleData(other.get(), r, "r_real", 0), 1.5);
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_real", 0), 6.5);
  fData->CopyFrom(other.get());
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_real", 0), 1.5);
  fData->ClearData();
  EXPECT_EQ(GetRealRuleData(fData.get(), r, "r_real", 0.25), 0.25);
}

TEST_F(RuleHelpersTest, KeptValuesAnswerInAnyOrderOfReading) {
  // Rules read their keys in one order at every visit, and two rules' data in turn; a read in
  // another order, an absent key among them, and the other data between two reads answer as stored.
  const char* const keys[] = {"k0", "k1", "k2", "absent", "k3", "k4"};
  for (int i = 0; i < 6; ++i)
    if (std::string_view(keys[i]) != "absent") Store(keys[i], ScriptData::Real(i + 0.5));
  InterfacePtr<IPreflightRuleInfo> otherRule = MakeRule("TRVO_MultiPageSizes");
  InterfacePtr<IPreflightRuleData> other(otherRule.get(), kPreflightRuleDataIID);
  ASSERT_TRUE(other);
  other->SetData(QRString("k2"), ScriptData::Real(-2));
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5},    {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0},
                                                {2, 2, 0, 5, 3, 1, 4}, {3, 3, 3},          {1, 4, 0}};
  for (const std::vector<int>& order : orders) {
    for (int i : order) {
      SCOPED_TRACE(keys[i]);
      QRReal r = 0;
      EXPECT_EQ(GetRealRuleData(fData.get(), r, keys[i], -1), i == 3 ? -1 : i + 0.5);
      EXPECT_EQ(GetRealRuleData(other.get(), r, "k2", -1), -2);
    }
  }
}

TEST_F(RuleHelpersTest, DefaultingKeepsValuesOfTheRightType) {
  // A key of the expected type keeps its value; one of another type (integer 1 under a boolean key)
  // is replaced by the default; an absent key gets it; obsolete keys go only when present.
  Store("flag", ScriptData::Int32(1));
  Store("count", ScriptData::Int32(12));
  Store("size", ScriptData::Boolean(true));
  Store("old", ScriptData::Int32(3));
  SetDefaultBoolRuleData(fData.get(), "flag", false);
  SetDefaultInt32RuleData(fData.get(), "count", 1);
  SetDefaultRealRuleData(fData.get(), "size", 10.0);
  SetDefaultRealRuleData(fData.get(), "fresh", 0.25);
  RemoveObsoleteRuleData(fData.get(), "old");
  RemoveObsoleteRuleData(fData.get(), "never");
  ScriptData v;
  fData->GetData(QRString("flag"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Boolean(false));
  fData->GetData(QRString("count"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(12));
  fData->GetData(QRString("size"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(10.0));
  fData->GetData(QRString("fresh"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(0.25));
  EXPECT_FALSE(fData->HasData(QRString("old")));
  EXPECT_FALSE(fData->HasData(QRString("never")));
}

TEST_F(RuleHelpersTest, DefaultValidationAsksOnlyForTheKey) {
  // Any value of any type under a key the data holds is accepted; a key it does not hold, and a rule
  // without rule data, answer 30477.
  Store("held", ScriptData::Boolean(true));
  EXPECT_EQ(DefaultValidateRuleData(fRule.get(), QRString("held"), ScriptData::String(QRString("text"))), 0);
  EXPECT_EQ(DefaultValidateRuleData(fRule.get(), QRString("held"), ScriptData::Real(-1)), 0);
  EXPECT_EQ(DefaultValidateRuleData(fRule.get(), QRString("other"), ScriptData::Boolean(true)), 30477);
  EXPECT_EQ(DefaultValidateRuleData(nullptr, QRString("held"), ScriptData::Boolean(true)), 30477);
}

TEST(PageSizeHelpersTest, SameSizeWithinRounding) {
  // Output sizes equal to a thousandth of a point are one size, whichever way they were computed;
  // a hundredth of a point apart, or turned, they are not.
  struct Case {
    QRPageSize a, b;
    bool same;
  };
  const Case cases[] = {
      {QRPageSize(612, 792), QRPageSize(612, 792), true},
      {QRPageSize(595.276, 841.89), QRPageSize(595.2755905511812, 841.8897637795276), true},
      {QRPageSize(612, 792), QRPageSize(1224, 1584, 0.5, 0.5), true},
      {QRPageSize(0.1 * 3 * 2040, 792), QRPageSize(612, 792), true},
      {QRPageSize(15552, 15552), QRPageSize(float(15552.003f), 15552), true},
      {QRPageSize(612, 792), QRPageSize(612.01, 792), false},
      {QRPageSize(612, 792), QRPageSize(792, 612), false},
      {QRPageSize(0, 0), QRPageSize(612, 792), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.OutputWidth() << " by " << c.a.OutputHeight() << " and "
                                      << c.b.OutputWidth() << " by " << c.b.OutputHeight());
    EXPECT_EQ(IsSamePageSize(c.a, c.b), c.same);
    EXPECT_EQ(IsSamePageSize(c.b, c.a), c.same);
  }
}

TEST(PageSizeHelpersTest, TurnedSizeExchangesOutputSides) {
  // A 300 by 200 design scaled 2 and 0.5 prints 600 by 100; turned it prints 100 by 600, the scale
  // factors applied once.
  const QRPageSize turned = TurnedPageSize(QRPageSize(300, 200, 2, 0.5));
  EXPECT_DOUBLE_EQ(turned.OutputWidth(), 100);
  EXPECT_DOUBLE_EQ(turned.OutputHeight(), 600);
  EXPECT_DOUBLE_EQ(turned.XScale(), 0.5);
  EXPECT_DOUBLE_EQ(turned.YScale(), 2);
}

TEST_F(RuleHelpersTest, PageSizesReadFromADocument) {
  // The document's size comes from its page set-up, a page's from its bounds; 0 by 0 for an object
  // the model cannot place.
  IDocument* doc = Open("mixed-sizes.qdoc");
  ASSERT_TRUE(doc);
  const QRPageSize document = GetDocumentPageSize(ID(doc, kOTPage, 31));
  EXPECT_DOUBLE_EQ(document.OutputWidth(), 792);
  EXPECT_DOUBLE_EQ(document.OutputHeight(), 612);
  const QRPageSize page = GetPageSize(ObjectUIDRef(ID(doc, kOTPage, 31)));
  EXPECT_DOUBLE_EQ(page.OutputWidth(), 500);
  EXPECT_DOUBLE_EQ(page.OutputHeight(), 500);
  const QRPageSize none = GetDocumentPageSize(PreflightObjectID());
  EXPECT_EQ(none.OutputWidth(), 0);
  EXPECT_EQ(none.OutputHeight(), 0);
}

}  // namespace
}  // namespace builtintest
